/*
 * Draws a busy indicator of twelve spokes whose brightness follows a step counter. A repeating
 * main-loop timer moves the counter on twelve times a second and asks for a redraw. The timer's
 * presence is what counts as animating. Stopping drops the timer and, when hidesWhenStopped_ is
 * set, hides the view.
 */
#include "platform/ui/ActivityIndicator.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/GraphicsContext.h"

namespace kit {

ActivityIndicator::ActivityIndicator(Style style) : style_(style) {
  setUserInteractionEnabled(false);
  setStyle(style);
  setHidden(true);
}

ActivityIndicator::~ActivityIndicator() {
  if (timer_) timer_->invalidate();
}

void ActivityIndicator::setStyle(Style style) {
  style_ = style;
  double side = style == Style::WhiteLarge ? 37 : 20;
  // The centre is read before the bounds change and put back after, so a style change resizes the
  // view about the same centre.
  Point c = center();
  setBounds(Rect(0, 0, side, side));
  setCenter(c);
  color_ = style == Style::Gray ? Color::gray() : Color::white();
  setNeedsDisplay();
}

void ActivityIndicator::setColor(const Color& c) {
  color_ = c;
  setNeedsDisplay();
}

void ActivityIndicator::startAnimating() {
  setHidden(false);
  if (timer_) return;
  timer_ = RunLoop::main().schedule(1.0 / 12, true, [this] {
    step_ = (step_ + 1) % 12;
    setNeedsDisplay();
  });
}

void ActivityIndicator::stopAnimating() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicator::setHidesWhenStopped(bool on) {
  hidesWhenStopped_ = on;
  if (on && !isAnimating()) setHidden(true);
}

void ActivityIndicator::drawRect(GraphicsContext& g, const Rect&) {
  const Rect& b = bounds();
  double r = std::min(b.width(), b.height()) / 2;
  g.setLineWidth(std::max(2.0, r * 0.22));
  for (int i = 0; i < 12; ++i) {
    double angle = (i - 3) * M_PI / 6;
    // Example: with step_ 5, spoke 5 has age 0 and full alpha, while spoke 6 has age 11 and alpha
    // times 3/14.
    int age = (step_ - i + 12) % 12;  // the leading spoke is the brightest
    g.setStrokeColor(color_.withAlpha(color_.a * (1.0 - age / 14.0)));
    Point c = b.center();
    g.moveTo({c.x + std::cos(angle) * r * 0.45, c.y + std::sin(angle) * r * 0.45});
    g.lineTo({c.x + std::cos(angle) * r * 0.9, c.y + std::sin(angle) * r * 0.9});
    g.strokePath();
  }
}

}  // namespace kit
