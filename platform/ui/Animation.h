// Layer animations on the main loop's clock. An animation attached to a view changes
// nothing in the view's model state: it moves the view's presentation state (what the
// renderer draws and what presentationState() answers) from its begin time to its end,
// then tells its delegate and, unless told otherwise, removes itself. The view is its own
// layer: key paths name parts of its LayerState.
//
// Key paths: "position" (Point), "position.x", "position.y", "bounds" (Rect),
// "opacity", "transform" (AffineTransform), "transform.scale", "transform.scale.x",
// "transform.scale.y", "transform.rotation" (also "transform.rotation.z"),
// "transform.translation" (Point), "transform.translation.x", "transform.translation.y",
// "backgroundColor" (Color), "cornerRadius", "borderWidth", "borderColor".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Color.h"
#include "platform/foundation/Geometry.h"

namespace kit {

struct LayerState;

// Maps the fraction of time elapsed to the fraction of the change made, as a cubic
// Bezier curve from (0, 0) to (1, 1) through two control points.
class TimingFunction {
 public:
  TimingFunction() = default;  // linear
  TimingFunction(double x1, double y1, double x2, double y2);
  static TimingFunction linear() { return {}; }
  static TimingFunction easeIn() { return {0.42, 0, 1, 1}; }
  static TimingFunction easeOut() { return {0, 0, 0.58, 1}; }
  static TimingFunction easeInEaseOut() { return {0.42, 0, 0.58, 1}; }
  double evaluate(double t) const;
  bool operator==(const TimingFunction&) const = default;

 private:
  double x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
};

using AnimationValue = std::variant<double, Point, Rect, AffineTransform, Color>;

// The value of a key path in a state, and setting it; false for an unknown key path.
std::optional<AnimationValue> valueForKeyPath(const LayerState& state, const std::string& keyPath);
bool setValueForKeyPath(LayerState& state, const std::string& keyPath, const AnimationValue& value);
// Straight interpolation of two values of one kind (transforms by scale, rotation and
// translation); `to` when the kinds differ.
AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t);

// A path made of lines and curves, for keyframe animations of "position".
class Path {
 public:
  void moveTo(Point p);
  void addLineTo(Point p);
  void addQuadCurveTo(Point control, Point end);
  void addCurveTo(Point control1, Point control2, Point end);
  bool isEmpty() const { return segments_.empty(); }
  // The point at `t` in 0..1, each segment taking an equal share of t.
  Point pointAt(double t) const;

 private:
  struct Segment {
    Point p0, c1, c2, p1;
  };
  std::vector<Segment> segments_;
  Point current_;
};

// What an animation keeps showing outside its active time.
enum class FillMode { Removed, Forwards, Backwards, Both };

class Animation;

// Told when an animation starts and when it stops; `finished` is false when it was
// removed before its end.
class AnimationDelegate {
 public:
  virtual ~AnimationDelegate() = default;
  virtual void animationDidStart(Animation& animation) {}
  virtual void animationDidStop(Animation& animation, bool finished) {}
};

// A delegate made of two functions (either may be empty).
class AnimationCallbacks : public AnimationDelegate {
 public:
  using Start = std::function<void()>;
  using Stop = std::function<void(bool finished)>;
  explicit AnimationCallbacks(Stop stop, Start start = nullptr)
      : start_(std::move(start)), stop_(std::move(stop)) {}
  static std::shared_ptr<AnimationCallbacks> make(Stop stop, Start start = nullptr) {
    return std::make_shared<AnimationCallbacks>(std::move(stop), std::move(start));
  }
  void animationDidStart(Animation&) override {
    if (start_) start_();
  }
  void animationDidStop(Animation&, bool finished) override {
    if (stop_) stop_(finished);
  }

 private:
  Start start_;
  Stop stop_;
};

class Animation {
 public:
  // The repeat count of an animation that runs until it is removed: the largest float.
  static constexpr double kRepeatForever = 3.40282346638528859811704183484516925e+38;

  virtual ~Animation() = default;

  // Seconds of one cycle. 0 means the default: 0.25 s for an animation added to a view,
  // the group's duration for an animation inside a group.
  double duration = 0;
  // When the animation begins, on Clock::now()'s scale; 0 means when it is added. Inside
  // a group, seconds after the group begins.
  double beginTime = 0;
  double repeatCount = 0;  // cycles; 0 means one; kRepeatForever: never ends by itself
  // Each cycle runs forwards and then backwards over the same duration again.
  bool autoreverses = false;
  TimingFunction timingFunction;
  FillMode fillMode = FillMode::Removed;
  bool removedOnCompletion = true;
  // Kept (owned) until the animation is gone, so a delegate may live on its animation.
  std::shared_ptr<AnimationDelegate> delegate;
  // Set by view block animations: the view takes no touches while this runs.
  bool blocksInteraction = false;

  // Seconds of the whole animation with `parentDuration` as the default cycle length
  // (infinite when it repeats for ever).
  double activeDuration(double parentDuration = 0.25) const;
  bool repeatsForever() const { return repeatCount >= kRepeatForever; }
  // Applies the animation at `localTime` seconds after its begin (clamped to its active
  // time) over `state`, whose values before it are the "current" ones.
  void applyAt(LayerState& state, double localTime, double parentDuration = 0.25) const;

 protected:
  // Applies at `progress` 0..1 of one cycle (timing already applied), which is
  // `cycleTime` seconds into a cycle of `cycleLength` seconds.
  virtual void applyProgress(LayerState& state, double progress, double cycleTime,
                             double cycleLength) const = 0;
};

using AnimationPtr = std::shared_ptr<Animation>;

// Moves one key path from a value to another; a missing end is the current value.
// With only byValue, moves from the current value by that much (numbers and points).
class BasicAnimation : public Animation {
 public:
  BasicAnimation() = default;
  explicit BasicAnimation(std::string keyPath) : keyPath(std::move(keyPath)) {}
  static std::shared_ptr<BasicAnimation> make(const std::string& keyPath) {
    return std::make_shared<BasicAnimation>(keyPath);
  }
  std::string keyPath;
  std::optional<AnimationValue> fromValue, toValue, byValue;

 protected:
  void applyProgress(LayerState& state, double progress, double cycleTime,
                     double cycleLength) const override;
};

// Moves one key path through a list of values (at keyTimes, else evenly spaced), or,
// when a path is set, moves "position" along the path.
class KeyframeAnimation : public Animation {
 public:
  KeyframeAnimation() = default;
  explicit KeyframeAnimation(std::string keyPath) : keyPath(std::move(keyPath)) {}
  static std::shared_ptr<KeyframeAnimation> make(const std::string& keyPath) {
    return std::make_shared<KeyframeAnimation>(keyPath);
  }
  std::string keyPath;
  std::vector<AnimationValue> values;
  std::vector<double> keyTimes;  // 0..1, one per value
  std::optional<Path> path;

 protected:
  void applyProgress(LayerState& state, double progress, double cycleTime,
                     double cycleLength) const override;
};

// Runs its animations together on its own timeline; they are clipped to its duration.
class AnimationGroup : public Animation {
 public:
  static std::shared_ptr<AnimationGroup> make() { return std::make_shared<AnimationGroup>(); }
  std::vector<AnimationPtr> animations;

 protected:
  void applyProgress(LayerState& state, double progress, double cycleTime,
                     double cycleLength) const override;
};

// True while any view has an animation attached (the shell keeps redrawing).
bool animationsInFlight();

}  // namespace kit
