// A stack of view controllers shown one at a time under a navigation bar: push slides
// the new screen in from the right, pop slides back; the stack changes at once, the
// slide follows on the clock (appearance callbacks: will-* at once, did-* when the
// slide ends). The bar shows the top controller's title and, above the root, a back
// button that pops.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace kit {

class NavigationController;

class NavigationBar : public View {
 public:
  static constexpr double kHeight = 44;
  explicit NavigationBar(const Rect& frame = {});
  Label* titleLabel() const { return title_.get(); }
  Button* backButton() const { return back_.get(); }
  void layoutSubviews() override;

 private:
  friend class NavigationController;
  std::shared_ptr<Label> title_;
  std::shared_ptr<Button> back_;
};

class NavigationController : public ViewController {
 public:
  static constexpr double kTransitionDuration = 0.35;

  explicit NavigationController(ViewControllerPtr root = nullptr);

  const std::vector<ViewControllerPtr>& viewControllers() const { return stack_; }
  void setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated = false);
  ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
  // The top controller, or what it presents modally.
  ViewController* visibleViewController() const;

  void pushViewController(ViewControllerPtr controller, bool animated);
  // Null when only the root is left.
  ViewControllerPtr popViewControllerAnimated(bool animated);
  // The controllers taken off (empty when `controller` is not on the stack or on top).
  std::vector<ViewControllerPtr> popToViewController(const ViewController* controller, bool animated);
  std::vector<ViewControllerPtr> popToRootViewControllerAnimated(bool animated);

  NavigationBar* navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  // The top controller decides.
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  unsigned supportedInterfaceOrientations() const override;

  void titleDidChange(ViewController* controller);

 protected:
  ViewController* rotationChild() override { return topViewController(); }

 private:
  // Shows `to` in place of `from`; `forward` slides from the right.
  void transition(ViewController* from, ViewControllerPtr to, bool animated, bool forward);
  void finishTransition();
  Rect contentFrame();
  void updateBar();
  bool onScreen();

  std::vector<ViewControllerPtr> stack_;
  std::shared_ptr<NavigationBar> bar_;
  bool barHidden_ = false;
  // The transition in flight: the outgoing controller is held until it ends.
  ViewControllerPtr outgoing_;
  ViewControllerPtr incoming_;
  bool transitioning_ = false;
};

}  // namespace kit
