// A window: the root view of a tree shown on the screen. Windows are hidden until made
// visible; the application lists them in creation order and draws them bottom to top.
// A window delivers the touches that began in it: first to the gesture recognisers of
// the hit view and its ancestors, then to the hit view (which passes what it does not
// handle up the responder chain).
#pragma once

#include "platform/ui/View.h"

namespace kit {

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
};

}  // namespace kit
