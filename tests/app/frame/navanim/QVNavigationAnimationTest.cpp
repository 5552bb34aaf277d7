// The screenshot transitions of the navigation stack: geometry by type and direction,
// the touch gate, and the animator's own lifetime.
#include "app/frame/QVNavigationAnimation.h"

#include <gtest/gtest.h>

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "tests/platform/ui/views/UiTestSupport.h"

namespace {

using namespace kit;

// A view controller whose view is a 320x568 RecordingView in the given colour, so the test can
// tell screens apart by pixel and see the touches each one got.
class Screen : public ViewController {
 public:
  explicit Screen(Color c) : color(c) {}
  void loadView() override {
    auto v = std::make_shared<kit_test::RecordingView>(kit::Rect(0, 0, 320, 568));
    v->setBackgroundColor(color);
    setView(v);
  }
  // The static_cast holds only after loadView has installed the RecordingView.
  kit_test::RecordingView& recorder() { return static_cast<kit_test::RecordingView&>(*view()); }
  Color color;
};

// Counts how often the renderer drew it: a screenshot taken shows up here.
class DrawCounter : public View {
 public:
  using View::View;
  // Counts drawRect calls, so a screenshot of the window shows up as draws > 0.
  void drawRect(GraphicsContext&, const kit::Rect&) override { ++draws; }
  int draws = 0;
};

class NavigationAnimationTest : public kit_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    root = std::make_shared<Screen>(Color::blue());
    nav = std::make_shared<NavigationController>(root);
    // With the bar hidden, the navigation view fills the whole 320x568 screen, which the frame
    // checks below depend on.
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
  }
  double navOffset(const char* key) {
    // std::get throws if the key path holds a value other than a double.
    return std::get<double>(*valueForKeyPath(nav->view()->presentationState(), key));
  }
  double layerOffset(const std::shared_ptr<QVNavigationAnimation>& a, const char* key) {
    return std::get<double>(*valueForKeyPath(a->subLayer()->presentationState(), key));
  }
  bool ignoring() { return Application::shared().isIgnoringInteractionEvents(); }
  std::shared_ptr<Screen> root;
  std::shared_ptr<NavigationController> nav;
};

TEST_F(NavigationAnimationTest, DefaultPushBlocksTouchesAndSlidesTheNewScreenInFromTheLeft) {
  auto next = std::make_shared<Screen>(Color::green());
  // The weak pointer lets the test see when the animator itself is destroyed.
  auto anim = QVNavigationAnimation::animationWithNavigation(nav.get());
  std::weak_ptr<QVNavigationAnimation> weak = anim;
  // An empty image makes the animator take its own screenshot, here of the blue root screen.
  anim->pushViewControllerAndImage(next, {});
  // The stack changed at once; the picture of the old screen lies behind, to the right.
  EXPECT_EQ(nav->topViewController(), next.get());
  ASSERT_NE(anim->subLayer(), nullptr);
  EXPECT_EQ(nav->view()->subviews().front().get(), anim->subLayer());
  // The picture lies one screen width to the right, at x = 320, beside the new screen.
  EXPECT_EQ(anim->subLayer()->frame(), kit::Rect(320, 0, 320, 568));
  EXPECT_EQ(anim->subLayer()->image().pixelWidth(), 320);  // one pixel per point
  EXPECT_EQ(anim->subLayer()->image().pixelAt(10, 10).b, 255);  // the old (blue) screen
  EXPECT_TRUE(ignoring());
  anim.reset();  // the caller lets go; the animation keeps it

  // Half of the 0.3 s default: the translation has gone from -320 halfway toward 0, giving -160.
  advance(0.15);
  EXPECT_NEAR(navOffset("transform.translation.x"), -160, 1e-6);
  // The caller has dropped the animator, but it is still alive while the animation runs.
  EXPECT_FALSE(weak.expired());
  // Touches are swallowed while the gate is closed, so the new screen records nothing.
  tap({100, 100});
  EXPECT_TRUE(next->recorder().calls.empty());
  EXPECT_TRUE(ignoring());

  // At 0.3 s the gate opens, the animator is freed and the picture is removed.
  advance(0.15);
  EXPECT_FALSE(ignoring());
  EXPECT_TRUE(weak.expired());
  for (auto& v : nav->view()->subviews())  // the picture is gone
    EXPECT_EQ(dynamic_cast<ImageView*>(v.get()), nullptr);
  EXPECT_EQ(nav->view()->presentationState().transform, AffineTransform::identity());
  tap({100, 100});
  // The tap now reaches the new screen, which records its begin and end phases.
  EXPECT_EQ(next->recorder().phases(), "be");
}

TEST_F(NavigationAnimationTest, DirectionsGiveKeyPathFrameAndStartValue) {
  struct Case {
    int direction;
    const char* keyPath;
    kit::Rect frame;
    double start;
  };
  // Directions 0 and 1 move along y and 2 and 3 along x; the picture sits one screen away on the
  // side opposite the start offset, and an unknown direction such as 9 acts like 2.
  for (Case c : {Case{0, "transform.translation.y", {0, 568, 320, 568}, -568},
                 Case{1, "transform.translation.y", {0, -568, 320, 568}, 568},
                 Case{2, "transform.translation.x", {320, 0, 320, 568}, -320},
                 Case{3, "transform.translation.x", {-320, 0, 320, 568}, 320},
                 Case{9, "transform.translation.x", {320, 0, 320, 568}, -320}}) {
    SCOPED_TRACE(c.direction);
    auto anim = QVNavigationAnimation::animationWithNavigation(nav.get());
    anim->setDirection(c.direction);
    // A given 4x4 image is used as the picture instead of a screenshot.
    anim->pushViewControllerAndImage(std::make_shared<Screen>(Color::red()), Image::filled(4, 4, {}));
    EXPECT_EQ(anim->subLayer()->frame(), c.frame);
    EXPECT_NEAR(navOffset(c.keyPath), c.start, 1e-6);
    // 0.3 s lets each run finish before the next case, so the gate is open again.
    advance(0.3);
    EXPECT_FALSE(ignoring());
  }
}

TEST_F(NavigationAnimationTest, MoveInNeedsBothStopsBeforeTouchesReturn) {
  auto anim = QVNavigationAnimation::animationWithNavigation(nav.get());
  anim->setType(QVNavigationAnimation::kTypeMoveIn);
  anim->setDirection(3);
  anim->pushViewControllerAndImage(std::make_shared<Screen>(Color::red()), {});
  // Move-in runs two animations, one on the navigation view and one on the picture, and both must
  // end.
  EXPECT_EQ(anim->remainCount(), 2);
  advance(0.1);
  // The old screen stands still: the picture moves against the navigation view.
  EXPECT_NEAR(navOffset("transform.translation.x") + layerOffset(anim, "transform.translation.x"), 320,
              1e-6);
  // With direction 3 the picture's frame is at x = -320; frame x plus both offsets stays 0, so on
  // screen the picture stays put.
  EXPECT_NEAR(anim->subLayer()->frame().x() + navOffset("transform.translation.x") +
                  layerOffset(anim, "transform.translation.x"),
              0, 1e-6);
  // One of the two ends early: still blocked.
  anim->subLayer()->removeAllAnimations();
  EXPECT_EQ(anim->remainCount(), 1);
  EXPECT_TRUE(ignoring());
  advance(0.2);
  EXPECT_FALSE(ignoring());
  // The picture layer is released once both animations have ended.
  EXPECT_EQ(anim->subLayer(), nullptr);
}

TEST_F(NavigationAnimationTest, PopWithAGivenScreenshotUsesItAndRevealSlidesItAway) {
  auto top = std::make_shared<Screen>(Color::red());
  // Pushed without animation, so the stack already has two screens before the pop.
  nav->pushViewController(top, false);
  auto counter = std::make_shared<DrawCounter>(kit::Rect(0, 0, 10, 10));
  window->addSubview(counter);
  Image given = Image::filled(8, 8, {9, 9, 9, 255});
  auto anim = QVNavigationAnimation::animationWithNavigation(nav.get());
  anim->setType(QVNavigationAnimation::kTypeReveal);
  anim->setDirection(0);
  anim->setDuration(0.5f);
  anim->popViewController(given);
  EXPECT_EQ(nav->topViewController(), root.get());
  // The picture is the caller's image object itself.
  EXPECT_TRUE(anim->subLayer()->image().isSameImage(given));
  // No drawing happened, so no screenshot of the window was taken.
  EXPECT_EQ(counter->draws, 0);  // no picture of its own was taken
  // Reveal: the picture lies on top and only it moves.
  EXPECT_EQ(nav->view()->subviews().back().get(), anim->subLayer());
  advance(0.25);
  // Halfway through the 0.5 s duration, the picture has moved up half of 568 points, giving -284.
  EXPECT_NEAR(layerOffset(anim, "transform.translation.y"), -284, 1e-6);
  EXPECT_EQ(nav->view()->presentationState().transform, AffineTransform::identity());
  advance(0.25);
  EXPECT_FALSE(ignoring());
  // Without one, the key window is drawn for the picture.
  QVNavigationAnimation::animationWithNavigation(nav.get())->pushViewControllerAndImage(top, {});
  // With no image given, the key window is drawn to make the picture.
  EXPECT_GT(counter->draws, 0);
  // This lets the push finish so touches are open again before teardown.
  advance(0.3);
}

TEST_F(NavigationAnimationTest, PopToAndPopToRootChangeTheStackAtOnce) {
  auto a = std::make_shared<Screen>(Color::red()), b = std::make_shared<Screen>(Color::green());
  nav->pushViewController(a, false);
  nav->pushViewController(b, false);
  // The stack shrinks at once, from three screens to two, before any animation time passes.
  QVNavigationAnimation::animationWithNavigation(nav.get())->popToViewControllerAndImage(a.get(), {});
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  advance(0.3);
  QVNavigationAnimation::animationWithNavigation(nav.get())->popToRootViewControllerWithImage({});
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // popToRoot also blocks touches until its 0.3 s animation ends.
  EXPECT_TRUE(ignoring());
  advance(0.3);
  EXPECT_FALSE(ignoring());
}

TEST_F(NavigationAnimationTest, AnUnknownTypeAnimatesNothingAndLeavesTouchesOn) {
  auto anim = QVNavigationAnimation::animationWithNavigation(nav.get());
  // 5 is none of the known types.
  anim->setType(5);
  anim->pushViewControllerAndImage(std::make_shared<Screen>(Color::red()), {});
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_FALSE(ignoring());
  // The push still happens, but no animation is added and touches are not blocked.
  EXPECT_TRUE(nav->view()->animationKeys().empty());
}

TEST_F(NavigationAnimationTest, TheGateOpensWhenTheNavigationViewGoesMidway) {
  auto anim = QVNavigationAnimation::animationWithNavigation(nav.get());
  anim->pushViewControllerAndImage(std::make_shared<Screen>(Color::red()), {});
  advance(0.1);
  // The window drops the navigation controller, and then the test's own reference goes too.
  window->setRootViewController(nullptr);
  nav.reset();  // the navigation view and its animation go
  advance(0.01);
  // The gate opens even though the animation never finished.
  EXPECT_FALSE(ignoring());
}

}  // namespace
