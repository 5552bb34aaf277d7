// An on/off switch: a tap toggles it and sends value-changed.
#pragma once

#include "platform/ui/Control.h"

namespace kit {

class Switch : public Control {
 public:
  static constexpr Size kSize{51, 31};
  // Always kSize; the frame's origin is kept.
  explicit Switch(const Rect& frame = {});

  bool isOn() const { return on_; }
  // Sends no action (code changes are not the user's).
  void setOn(bool on, bool animated = false);
  const Color& onTintColor() const { return onTint_; }
  void setOnTintColor(const Color& c);

  void setFrame(const Rect& frame) override;
  void endTracking(const Touch& touch, const Event& event) override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  bool on_ = false;
  Color onTint_ = Color::fromBytes(76, 217, 100);
};

}  // namespace kit
