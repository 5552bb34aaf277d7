// View block animations: the changes a block makes to views' animatable properties take
// effect in the model at once, and each changed property gets a layer animation from its
// old value to the new one, so the presentation moves on the clock. The completion runs
// once every animation of the block has stopped (finished = false when one was removed
// or replaced first), and also when the block animated nothing (on the next loop turn).
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace kit {

// The platform's option bits.
enum ViewAnimationOptions : unsigned {
  ViewAnimationOptionLayoutSubviews = 1 << 0,         // animate the layout the block causes
  ViewAnimationOptionAllowUserInteraction = 1 << 1,   // animated views keep taking touches
  ViewAnimationOptionBeginFromCurrentState = 1 << 2,  // start from what is shown now
  ViewAnimationOptionCurveEaseInOut = 0 << 16,
  ViewAnimationOptionCurveEaseIn = 1 << 16,
  ViewAnimationOptionCurveEaseOut = 2 << 16,
  ViewAnimationOptionCurveLinear = 3 << 16,
  ViewAnimationOptionTransitionNone = 0 << 20,
  ViewAnimationOptionTransitionFlipFromLeft = 1 << 20,
  ViewAnimationOptionTransitionFlipFromRight = 2 << 20,
};

class ViewAnimation {
 public:
  // The duration of an animation that names none (a named begin/commit animation).
  static constexpr double kDefaultDuration = 0.2;

  using Block = std::function<void()>;
  using Completion = std::function<void(bool finished)>;

  static void animate(double duration, double delay, unsigned options, const Block& animations,
                      Completion completion = nullptr);
  static void animate(double duration, const Block& animations, Completion completion = nullptr);

  // Off: blocks apply their changes without animating (completions still run).
  static void setAnimationsEnabled(bool enabled);
  static bool areAnimationsEnabled();
  static void performWithoutAnimation(const Block& changes);

  // Replaces `from` with `to` in from's superview at once and shows the change as a
  // flip (the old face turns away in the first half, the new one in the second).
  static void transitionFromView(const ViewPtr& from, const ViewPtr& to, double duration,
                                 unsigned options, Completion completion = nullptr);
  // Runs `animations` on `view`'s content and shows the change as a flip of the view.
  static void transitionWithView(const ViewPtr& view, double duration, unsigned options,
                                 const Block& animations, Completion completion = nullptr);
};

}  // namespace kit
