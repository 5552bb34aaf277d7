/*
 * Keeps a value inside a minimum and maximum, maps it to a thumb position within the bounds, and
 * maps drag positions back to values. Images stored per control state replace the default drawn
 * track and thumb; pick chooses among them. A drag starts only near the thumb and sends
 * value-changed on each change, or once at release when not continuous.
 */
#include "platform/ui/Slider.h"

#include <algorithm>

#include "platform/ui/GraphicsContext.h"

namespace kit {

Slider::Slider(const Rect& frame) : Control(frame) {}

void Slider::setValue(double v) {
  // The upper bound is max(min_, max_) so std::clamp never gets a low above its high; an unchanged
  // value skips the redraw.
  v = std::clamp(v, min_, std::max(min_, max_));
  if (v == value_) return;
  value_ = v;
  setNeedsDisplay();
}

void Slider::setMinimumValue(double v) {
  min_ = v;
  if (max_ < min_) max_ = min_;
  // Re-applies the current value so it is clamped into the range just changed.
  setValue(value_);
}

void Slider::setMaximumValue(double v) {
  max_ = v;
  if (min_ > max_) min_ = max_;
  setValue(value_);
}

void Slider::setThumbImage(const Image& image, unsigned state) {
  thumbs_[state] = image;
  setNeedsDisplay();
}

void Slider::setMinimumTrackImage(const Image& image, unsigned state, const EdgeInsets& caps) {
  minTracks_[state] = image;
  minCaps_ = caps;
  setNeedsDisplay();
}

void Slider::setMaximumTrackImage(const Image& image, unsigned state, const EdgeInsets& caps) {
  maxTracks_[state] = image;
  maxCaps_ = caps;
  setNeedsDisplay();
}

void Slider::setMinimumTrackTintColor(const Color& c) {
  minTint_ = c;
  setNeedsDisplay();
}

void Slider::setMaximumTrackTintColor(const Color& c) {
  maxTint_ = c;
  setNeedsDisplay();
}

// Tries the current state, then the normal state, and otherwise returns a function-local static
// empty image, so the reference stays valid after the call.
const Image& Slider::pick(const std::map<unsigned, Image>& table) const {
  static const Image none;
  auto it = table.find(state());
  if (it == table.end()) it = table.find(ControlStateNormal);
  return it == table.end() ? none : it->second;
}

Size Slider::thumbSize() const {
  const Image& t = pick(thumbs_);
  return t.isEmpty() ? Size{23, 23} : t.size();
}

Rect Slider::thumbRect() const {
  const Rect& b = bounds();
  Size ts = thumbSize();
  // Travel is the width minus the thumb width, so the thumb stays inside the bounds: width 200,
  // thumb 23 and value halfway give x = minX + 88.5. An empty range puts the thumb at the left.
  double span = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
  double x = b.minX() + span * std::max(0.0, b.width() - ts.width);
  return {x, b.midY() - ts.height / 2, ts.width, ts.height};
}

double Slider::valueAt(double thumbCentreX) const {
  const Rect& b = bounds();
  double travel = std::max(1e-9, b.width() - thumbSize().width);
  // This inverts thumbRect: a centre at minX + 100 gives (100 - 11.5) / 177 = 0.5. The 1e-9 floor
  // avoids a zero divisor when the thumb fills the width.
  double span = (thumbCentreX - b.minX() - thumbSize().width / 2) / travel;
  return min_ + std::clamp(span, 0.0, 1.0) * (max_ - min_);
}

bool Slider::beginTracking(const Touch& touch, const Event&) {
  Point p = touch.locationInView(this);
  // The touch area is the thumb grown by 10 on each side. The stored offset keeps the thumb from
  // jumping under the finger.
  Rect grab = thumbRect().insetBy(-10, -10);
  if (!grab.contains(p)) return false;
  grabOffset_ = p.x - thumbRect().midX();
  return true;
}

bool Slider::continueTracking(const Touch& touch, const Event& event) {
  double v = valueAt(touch.locationInView(this).x - grabOffset_);
  if (v != value_) {
    setValue(v);
    if (continuous_) sendActionsForControlEvents(ControlEventValueChanged, &event);
  }
  return true;
}

void Slider::endTracking(const Touch& touch, const Event& event) {
  if (!continuous_) sendActionsForControlEvents(ControlEventValueChanged, &event);
}

void Slider::drawRect(GraphicsContext& g, const Rect&) {
  const Rect& b = bounds();
  Rect thumb = thumbRect();
  const Image& minImg = pick(minTracks_);
  const Image& maxImg = pick(maxTracks_);
  // Both track halves use the minimum image's height, or 2 without one. They meet at the thumb
  // centre.
  double trackH = minImg.isEmpty() ? 2 : minImg.size().height;
  Rect left(b.minX(), b.midY() - trackH / 2, thumb.midX() - b.minX(), trackH);
  Rect right(thumb.midX(), b.midY() - trackH / 2, b.maxX() - thumb.midX(), trackH);
  if (!minImg.isEmpty()) g.drawImage(minImg, left, minCaps_);
  else {
    g.setFillColor(minTint_);
    g.fillRoundedRect(left, trackH / 2);
  }
  if (!maxImg.isEmpty()) g.drawImage(maxImg, right, maxCaps_);
  else {
    g.setFillColor(maxTint_);
    g.fillRoundedRect(right, trackH / 2);
  }
  const Image& t = pick(thumbs_);
  if (!t.isEmpty()) {
    g.drawImage(t, thumb);
  } else {
    g.setFillColor(Color::white());
    g.fillEllipse(thumb);
    g.setStrokeColor(Color::white(0, 0.2));
    g.setLineWidth(0.5);
    // Insetting by half the 0.5 line width keeps the stroke inside the thumb rect.
    g.strokeEllipse(thumb.insetBy(0.25, 0.25));
  }
}

}  // namespace kit
