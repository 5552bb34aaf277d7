/*
 * Draws a toggle of fixed size that keeps only the origin of any frame it is given. A tap that
 * ends inside flips the state and sends value-changed, while setOn changes the state silently.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/GraphicsContext.h"

namespace kit {

Switch::Switch(const Rect& frame) : Control(Rect(frame.origin, kSize)) {}

void Switch::setFrame(const Rect& frame) { Control::setFrame(Rect(frame.origin, kSize)); }

void Switch::setOn(bool on, bool) {
  if (on_ == on) return;
  on_ = on;
  setNeedsDisplay();
}

void Switch::setOnTintColor(const Color& c) {
  onTint_ = c;
  setNeedsDisplay();
}

void Switch::endTracking(const Touch& touch, const Event& event) {
  if (!isTouchInside()) return;
  on_ = !on_;
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventValueChanged, &event);
}

void Switch::drawRect(GraphicsContext& g, const Rect&) {
  Rect b = bounds();
  double r = b.height() / 2;
  g.setFillColor(on_ ? onTint_ : Color::fromBytes(229, 229, 229));
  g.fillRoundedRect(b, r);
  Rect knob = b.insetBy(2, 2);
  knob.size.width = knob.height();
  // The knob is a square inset by 2. At 51 by 31 it is 27 wide and sits at x 2 when off or x 22
  // when on.
  if (on_) knob.origin.x = b.maxX() - 2 - knob.width();
  g.setFillColor(Color::white());
  g.fillEllipse(knob);
  if (!isEnabled()) {
    g.setFillColor(Color::white(1, 0.5));
    g.fillRoundedRect(b, r);
  }
}

}  // namespace kit
