// A horizontal slider: a thumb dragged along a track between a minimum and a maximum
// value. Dragging the thumb sends value-changed (continuously, or once at the end).
#pragma once

#include <map>

#include "platform/media/Image.h"
#include "platform/ui/Control.h"

namespace kit {

class Slider : public Control {
 public:
  explicit Slider(const Rect& frame = {});

  double value() const { return value_; }
  // Clamped to [minimum, maximum]; sends no action (code changes are not the user's).
  void setValue(double value);
  double minimumValue() const { return min_; }
  double maximumValue() const { return max_; }
  void setMinimumValue(double v);
  void setMaximumValue(double v);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool on) { continuous_ = on; }

  void setThumbImage(const Image& image, unsigned state);
  void setMinimumTrackImage(const Image& image, unsigned state, const EdgeInsets& caps = {});
  void setMaximumTrackImage(const Image& image, unsigned state, const EdgeInsets& caps = {});
  const Color& minimumTrackTintColor() const { return minTint_; }
  void setMinimumTrackTintColor(const Color& c);
  const Color& maximumTrackTintColor() const { return maxTint_; }
  void setMaximumTrackTintColor(const Color& c);

  // The thumb's frame for the current value.
  Rect thumbRect() const;

  bool beginTracking(const Touch& touch, const Event& event) override;
  bool continueTracking(const Touch& touch, const Event& event) override;
  void endTracking(const Touch& touch, const Event& event) override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  Size thumbSize() const;
  double valueAt(double x) const;
  const Image& pick(const std::map<unsigned, Image>& table) const;
  double value_ = 0, min_ = 0, max_ = 1;
  bool continuous_ = true;
  double grabOffset_ = 0;  // finger x minus thumb centre x at the grab
  std::map<unsigned, Image> thumbs_, minTracks_, maxTracks_;
  EdgeInsets minCaps_, maxCaps_;
  Color minTint_ = Color::fromBytes(0, 122, 255);
  Color maxTint_ = Color::fromBytes(183, 183, 183);
};

}  // namespace kit
