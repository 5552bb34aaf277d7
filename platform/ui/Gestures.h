// The concrete gesture recognisers: tap, long press, pan, pinch and swipe. Make them with
// std::make_shared (they keep weak references to themselves for their timers).
#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace kit {

// Discrete: recognised when the required number of taps, each with the required number
// of fingers, ends within the multi-tap interval without moving far.
class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  static constexpr double kMultiTapInterval = 0.35;  // seconds between taps
  static constexpr double kAllowableMovement = 10;   // points
  static constexpr double kMultiTapDistance = 45;    // points between the taps of one gesture

  int numberOfTapsRequired = 1;
  int numberOfTouchesRequired = 1;

 protected:
  void touchesBegan(const TouchList& touches, const Event& event) override;
  void touchesMoved(const TouchList& touches, const Event& event) override;
  void touchesEnded(const TouchList& touches, const Event& event) override;
  void reset() override;

 private:
  int taps_ = 0;
  size_t maxTouches_ = 0;
  uint64_t generation_ = 0;  // invalidates the multi-tap timer of an earlier tap
  Point start_, firstTap_;
};

// Continuous: begins when the fingers stay down `minimumPressDuration` without moving more
// than `allowableMovement`; changes as they move; ends when they lift.
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  double minimumPressDuration = 0.5;
  double allowableMovement = 10;
  int numberOfTouchesRequired = 1;

 protected:
  void touchesBegan(const TouchList& touches, const Event& event) override;
  void touchesMoved(const TouchList& touches, const Event& event) override;
  void touchesEnded(const TouchList& touches, const Event& event) override;
  void reset() override;

 private:
  Point start_;
  bool timing_ = false;
};

// Continuous: begins once the fingers moved `kHysteresis` points; reports the
// translation since the start and the velocity. A finger lifted away from where it last
// moved reports that last stretch as a change before the pan ends.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  static constexpr double kHysteresis = 10;
  size_t minimumNumberOfTouches = 1;
  size_t maximumNumberOfTouches = 1000;

  Point translationInView(const View* view) const;
  void setTranslation(Point translation, const View* view);
  // Points per second in `view` coordinates, from the last two moves.
  Point velocityInView(const View* view) const;

 protected:
  void touchesBegan(const TouchList& touches, const Event& event) override;
  void touchesMoved(const TouchList& touches, const Event& event) override;
  void touchesEnded(const TouchList& touches, const Event& event) override;
  void reset() override;

 private:
  Point start_;  // window coordinates of the centroid the translation counts from
  Point last_, velocity_;
  double lastTime_ = 0;
};

// Continuous, two fingers: scale is the fingers' distance over their distance when the
// gesture began (times any scale set meanwhile); ends when a finger lifts.
class PinchGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  static constexpr double kHysteresis = 8;  // points of distance change before it begins

  double scale() const { return scale_; }
  // Restarts the scale from `scale` at the current distance (handlers reset it to 1).
  void setScale(double scale);
  double velocity() const { return velocity_; }  // scale per second

 protected:
  void touchesBegan(const TouchList& touches, const Event& event) override;
  void touchesMoved(const TouchList& touches, const Event& event) override;
  void touchesEnded(const TouchList& touches, const Event& event) override;
  void reset() override;

 private:
  double distance() const;
  double startDistance_ = 0, base_ = 1, scale_ = 1, velocity_ = 0, lastTime_ = 0;
};

enum SwipeDirection : unsigned {
  SwipeDirectionRight = 1 << 0,
  SwipeDirectionLeft = 1 << 1,
  SwipeDirectionUp = 1 << 2,
  SwipeDirectionDown = 1 << 3,
};

// Discrete: recognised when the fingers travel `kMinimumDistance` in an allowed direction
// within `kMaximumDuration`, staying mostly on that axis.
class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  static constexpr double kMinimumDistance = 50;
  static constexpr double kMaximumDuration = 0.5;
  unsigned direction = SwipeDirectionRight;
  int numberOfTouchesRequired = 1;

 protected:
  void touchesBegan(const TouchList& touches, const Event& event) override;
  void touchesMoved(const TouchList& touches, const Event& event) override;
  void touchesEnded(const TouchList& touches, const Event& event) override;
  void reset() override;

 private:
  Point start_;
  double startTime_ = 0;
};

}  // namespace kit
