// A window: the root view of a tree shown on the screen. Windows are hidden until made
// visible; the application lists them in creation order and draws them bottom to top.
// A window delivers the touches that began in it: first to the gesture recognisers of
// the hit view and its ancestors, then to the hit view (which passes what it does not
// handle up the responder chain).
#pragma once

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"

namespace kit {

class ViewController;

class Window : public View {
 public:
  explicit Window(const Rect& frame = {});
  ~Window() override;

  void makeKeyWindow();
  void makeKeyAndVisible();
  bool isKeyWindow() const;

  // Delivers this window's changed touches of the event.
  virtual void sendEvent(const Event& event);

  Responder* nextResponder() const override;

  // The controller whose view fills the window. It appears at once; when the device
  // turns, the controller on screen is asked whether it may follow and, when it may,
  // gets the rotation callbacks.
  void setRootViewController(std::shared_ptr<ViewController> controller);
  ViewController* rootViewController() const { return root_.get(); }
  static constexpr double kRotationDuration = 0.3;

 private:
  void deviceTurned(int orientation);
  std::shared_ptr<ViewController> root_;
  Observation orientationObservation_;
};

}  // namespace kit
