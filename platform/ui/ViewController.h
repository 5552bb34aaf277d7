// A view controller: owns one view, made on first use (loadView, then viewDidLoad), is
// told when the view appears and disappears and when the interface turns, and can show
// another controller modally over its own screen. Containers (the navigation
// controller) forward appearance and rotation to the controller they show.
// Make controllers with std::make_shared.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace kit {

class NavigationController;

// Interface orientations use the device orientation codes: 1 portrait, 2 upside down,
// 3 landscape right (device turned left), 4 landscape left. Masks hold 1 << code.
enum InterfaceOrientationMask : unsigned {
  InterfaceOrientationMaskPortrait = 1 << 1,
  InterfaceOrientationMaskPortraitUpsideDown = 1 << 2,
  InterfaceOrientationMaskLandscapeRight = 1 << 3,
  InterfaceOrientationMaskLandscapeLeft = 1 << 4,
  InterfaceOrientationMaskLandscape = (1 << 3) | (1 << 4),
  InterfaceOrientationMaskAll = 30,
  InterfaceOrientationMaskAllButUpsideDown = 26,
};

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
 public:
  ViewController();
  ~ViewController() override;

  // The view, loaded on first use.
  ViewPtr view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(ViewPtr view);
  // Makes the view; the default is a plain view the size of the screen.
  virtual void loadView();
  virtual void viewDidLoad() {}
  // Drops the view while it is in no window (as after a memory warning): viewDidUnload
  // follows, and the next view() loads it again.
  void unloadViewIfHidden();
  virtual void viewDidUnload() {}

  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}

  // --- Rotation. The window asks the controller on screen whether it may turn to a
  // new device orientation; when it may, the callbacks below follow. The window does not
  // turn the views: controllers lay themselves out in the callbacks.
  virtual bool shouldAutorotateToInterfaceOrientation(int orientation) { return orientation == 1; }
  virtual unsigned supportedInterfaceOrientations() const {
    return InterfaceOrientationMaskAllButUpsideDown;
  }
  virtual void willRotateToInterfaceOrientation(int orientation, double duration) {}
  virtual void willAnimateRotationToInterfaceOrientation(int orientation, double duration) {}
  virtual void didRotateFromInterfaceOrientation(int fromOrientation) {}
  int interfaceOrientation() const { return orientation_; }

  const std::string& title() const { return title_; }
  virtual void setTitle(const std::string& title);

  // The navigation controller holding this one (null when none).
  NavigationController* navigationController() const;
  ViewController* parentViewController() const { return parent_; }

  // --- Modal screens: the controller's view covers the screen (sliding up from the
  // bottom when animated); dismissing it from either side takes it away again.
  static constexpr double kModalDuration = 0.3;
  void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion = nullptr);
  void dismissViewController(bool animated, std::function<void()> completion = nullptr);
  ViewController* presentedViewController() const { return presented_.get(); }
  ViewController* presentingViewController() const { return presenting_; }

  Responder* nextResponder() const override;

  // --- Appearance bookkeeping for containers and the window: each call is passed on
  // only when it changes the state (no double will-appear).
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  bool isAppeared() const { return appearance_ == Appearance::Appeared; }
  // Rotation as the window drives it (also forwarded by containers).
  void rotateToInterfaceOrientation(int orientation, double duration);
  // The controller on screen for rotation: the top of the modal chain.
  ViewController* frontmostController();

 protected:
  // Containers set the parent of the controllers they hold.
  void setParent(ViewController* parent) { parent_ = parent; }
  // Rotation callbacks go on to these (containers answer the one they show).
  virtual ViewController* rotationChild() { return nullptr; }

 private:
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  ViewPtr view_;
  std::string title_;
  ViewController* parent_ = nullptr;
  std::shared_ptr<ViewController> presented_;
  ViewController* presenting_ = nullptr;
  Appearance appearance_ = Appearance::Disappeared;
  bool transitionAnimated_ = false;
  int orientation_ = 1;
  friend class NavigationController;
};

using ViewControllerPtr = std::shared_ptr<ViewController>;

}  // namespace kit
