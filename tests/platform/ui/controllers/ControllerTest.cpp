// View controllers: loading, appearance callbacks through the navigation stack and
// modal screens, unloading, and rotation driven by the device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/foundation/SystemNotifications.h"
#include "tests/platform/ui/views/UiTestSupport.h"

namespace {

using namespace kit;

// Writes every callback into a shared log as "<name>.<call>".
class Logged : public ViewController {
 public:
  // The title is the name, which the navigation bar shows as its title and as the back button
  // text.
  Logged(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {
    setTitle(name_);
  }
  void loadView() override {
    log_.push_back(name_ + ".load");
    // The base loadView is still called after logging, so the controller really gets a view.
    ViewController::loadView();
  }
  void viewDidLoad() override { log_.push_back(name_ + ".didLoad"); }
  void viewWillAppear(bool) override { log_.push_back(name_ + ".willAppear"); }
  void viewDidAppear(bool) override { log_.push_back(name_ + ".didAppear"); }
  void viewWillDisappear(bool) override { log_.push_back(name_ + ".willDisappear"); }
  void viewDidDisappear(bool) override { log_.push_back(name_ + ".didDisappear"); }
  void viewDidUnload() override { log_.push_back(name_ + ".unload"); }
  // Orientation 1 is always accepted; any other orientation is accepted only when turns is true.
  bool shouldAutorotateToInterfaceOrientation(int o) override { return turns || o == 1; }
  void willRotateToInterfaceOrientation(int o, double) override {
    log_.push_back(name_ + ".willRotate" + std::to_string(o));
  }
  void didRotateFromInterfaceOrientation(int o) override {
    log_.push_back(name_ + ".didRotateFrom" + std::to_string(o));
  }
  bool turns = false;

 private:
  std::string name_;
  // This refers to the fixture's vector, which must outlive the controller.
  std::vector<std::string>& log_;
};

class ControllerTest : public kit_test::UiTest {
 protected:
  std::shared_ptr<Logged> make(const std::string& name) { return std::make_shared<Logged>(name, log); }
  std::vector<std::string> take() {
    auto out = std::move(log);
    // A moved-from vector is valid but unspecified, so clear() is what guarantees the log starts
    // empty again.
    log.clear();
    return out;
  }
  using Log = std::vector<std::string>;
  Log log;
};

TEST_F(ControllerTest, ViewLoadsOnceOnFirstUseAndUnloadsOnlyOffScreen) {
  auto a = make("a");
  EXPECT_FALSE(a->isViewLoaded());
  ViewPtr v = a->view();
  // view() loads only on the first call and then keeps returning the same view.
  EXPECT_EQ(a->view(), v);
  EXPECT_EQ(take(), (Log{"a.load", "a.didLoad"}));
  EXPECT_EQ(v->nextResponder(), a.get());
  window->addSubview(v);
  // Nothing is unloaded while the view is in a window.
  a->unloadViewIfHidden();
  EXPECT_TRUE(a->isViewLoaded());
  v->removeFromSuperview();
  a->unloadViewIfHidden();
  EXPECT_FALSE(a->isViewLoaded());
  EXPECT_EQ(take(), (Log{"a.unload"}));
}

TEST_F(ControllerTest, AnimatedPushAndPopSendWillAtOnceAndDidWhenTheSlideEnds) {
  auto root = make("root");
  auto nav = std::make_shared<NavigationController>(root);
  window->setRootViewController(nav);
  // Becoming the window's root loads the root screen and runs its whole appearance without any
  // slide.
  EXPECT_EQ(take(), (Log{"root.load", "root.didLoad", "root.willAppear", "root.didAppear"}));

  auto b = make("b");
  nav->pushViewController(b, true);
  // The will calls are sent at once, and the did calls wait for the slide to end.
  EXPECT_EQ(take(), (Log{"b.load", "b.didLoad", "root.willDisappear", "b.willAppear"}));
  EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "b");
  EXPECT_EQ(nav->navigationBar()->backButton()->currentTitle(), "root");
  EXPECT_FALSE(nav->navigationBar()->backButton()->isHidden());
  advance(NavigationController::kTransitionDuration / 2);
  // Mid-slide: the new screen comes from the right, both are in the tree.
  EXPECT_GT(b->view()->presentationState().center.x, b->view()->center().x);
  EXPECT_EQ(root->view()->superview(), nav->view().get());
  advance(NavigationController::kTransitionDuration);
  EXPECT_EQ(take(), (Log{"root.didDisappear", "b.didAppear"}));
  EXPECT_EQ(root->view()->superview(), nullptr);
  EXPECT_EQ(b->navigationController(), nav.get());

  // The bar's back button pops.
  ASSERT_EQ(b->view()->frame(), kit::Rect(0, 44, 320, 524));
  // The tap at (30, 22) lands inside the 44-high bar above b's view, on the back button.
  tap({30, 22});
  EXPECT_EQ(nav->topViewController(), root.get());
  advance(1);
  EXPECT_EQ(take(), (Log{"b.willDisappear", "root.willAppear", "b.didDisappear", "root.didAppear"}));
  EXPECT_EQ(b->navigationController(), nullptr);
}

TEST_F(ControllerTest, PopToAndPopToRootReturnThePoppedAndOnlyTheTopSeesCallbacks) {
  auto root = make("root"), b = make("b"), c = make("c"), d = make("d");
  auto nav = std::make_shared<NavigationController>(root);
  window->setRootViewController(nav);
  for (auto& x : {b, c, d}) nav->pushViewController(x, false);
  take();
  // Popping to the controller already on top pops nothing.
  EXPECT_TRUE(nav->popToViewController(d.get(), false).empty());  // already on top
  auto popped = nav->popToViewController(b.get(), false);
  ASSERT_EQ(popped.size(), 2u);
  // The popped controllers come back in stack order, c before d.
  EXPECT_EQ(popped[0], c);
  // Only the outgoing top d and the new top b get callbacks; c never appeared, so it gets none.
  EXPECT_EQ(take(), (Log{"d.willDisappear", "b.willAppear", "d.didDisappear", "b.didAppear"}));
  EXPECT_EQ(nav->popToRootViewControllerAnimated(false).size(), 1u);
  // The root is never popped, so nothing is returned.
  EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);  // the root stays
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ControllerTest, HiddenBarGivesTheWholeViewToTheTop) {
  auto root = make("root");
  auto nav = std::make_shared<NavigationController>(root);
  nav->setNavigationBarHidden(true);
  window->setRootViewController(nav);
  EXPECT_TRUE(nav->navigationBar()->isHidden());
  EXPECT_EQ(root->view()->frame(), kit::Rect(0, 0, 320, 568));
  nav->setNavigationBarHidden(false);
  // Showing the bar shifts the top view down by the bar's 44 and shrinks its height from 568 to
  // 524.
  EXPECT_EQ(root->view()->frame(), kit::Rect(0, 44, 320, 524));
}

TEST_F(ControllerTest, ModalScreenSlidesUpAndDismissesFromEitherSide) {
  auto root = make("root"), modal = make("modal");
  window->setRootViewController(root);
  take();
  bool presented = false;
  root->presentViewController(modal, true, [&] { presented = true; });
  EXPECT_EQ(root->presentedViewController(), modal.get());
  EXPECT_EQ(modal->presentingViewController(), root.get());
  // The presented view goes straight into the window, before its slide begins.
  EXPECT_EQ(modal->view()->superview(), window.get());
  advance(ViewController::kModalDuration / 2);
  // While it slides up, the presentation is still below the model position.
  EXPECT_GT(modal->view()->presentationState().center.y, modal->view()->center().y);
  EXPECT_FALSE(presented);
  advance(ViewController::kModalDuration);
  EXPECT_TRUE(presented);
  EXPECT_EQ(take(), (Log{"modal.load", "modal.didLoad", "root.willDisappear", "modal.willAppear",
                         "root.didDisappear", "modal.didAppear"}));
  // Without animation, the whole dismissal with all its callbacks is done before the call returns.
  modal->dismissViewController(false);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(modal->view()->superview(), nullptr);
  EXPECT_EQ(take(), (Log{"modal.willDisappear", "root.willAppear", "modal.didDisappear", "root.didAppear"}));
}

TEST_F(ControllerTest, DeviceTurnsReachTheScreenOnlyWhenItAgrees) {
  auto root = make("root"), top = make("top");
  auto nav = std::make_shared<NavigationController>(root);
  window->setRootViewController(nav);
  nav->pushViewController(top, false);
  take();
  // Posts a device orientation change carrying o in the info under kOrientationKey.
  auto turn = [](int o) {
    Value info;
    info.set(kOrientationKey, o);
    NotificationCenter::defaultCenter().post(kDeviceOrientationDidChange, nullptr, info);
  };
  turn(3);  // the top screen says no
  EXPECT_TRUE(take().empty());
  // A rejected turn leaves the interface orientation where it was.
  EXPECT_EQ(nav->interfaceOrientation(), 1);
  top->turns = true;
  turn(3);
  EXPECT_EQ(take(), (Log{"top.willRotate3", "top.didRotateFrom1"}));
  EXPECT_EQ(nav->interfaceOrientation(), 3);
  turn(2);  // upside down is not among the supported orientations
  turn(7);  // face up: no interface orientation
  // Neither 2 nor 7 reaches the top screen, even though it now accepts every orientation.
  EXPECT_TRUE(take().empty());
}

}  // namespace
