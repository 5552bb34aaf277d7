/*
 * Turns touch callbacks into state changes for five recognisers: tap, long press, pan, pinch and
 * swipe. Each reads the touches' location through locationInView(nullptr), which is in window
 * coordinates, and moves itself on with setState. Tap and long press schedule timers with after().
 * Pan and pinch keep anchor points, timestamps and a baseline so they can report translation,
 * scale and velocity. Each reset() calls the base reset first and then clears only the
 * recogniser's own gesture state.
 */
#include "platform/ui/Gestures.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace kit {

namespace {
double distanceBetween(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
const View* windowView(const View* view) { return view->window(); }
// Touch locations are kept in window coordinates.
Point fromWindow(const View* view, Point p) {
  // Passing the window as the source view makes `p` read as window coordinates and come back in
  // `view`'s coordinates.
  return view->convertPointFromView(p, windowView(view));
}
}  // namespace

// --- Tap

void TapGestureRecognizer::touchesBegan(const TouchList&, const Event&) {
  ++generation_;  // the finger came back in time: no failure for the earlier tap
  // Fingers of one tap lift one at a time, so the peak count is kept for touchesEnded to check
  // against numberOfTouchesRequired.
  maxTouches_ = std::max(maxTouches_, activeTouchCount());
  if (int(activeTouchCount()) > numberOfTouchesRequired) {
    setState(GestureState::Failed);
    return;
  }
  // Only the first finger of a tap sets start_, so later fingers of the same tap do not move the
  // anchor.
  if (activeTouchCount() != 1) return;
  start_ = locationInView(nullptr);
  // For example, a second tap 50 points from the first exceeds kMultiTapDistance (45) and fails
  // the gesture.
  if (taps_ == 0) firstTap_ = start_;
  else if (distanceBetween(start_, firstTap_) > kMultiTapDistance)
    setState(GestureState::Failed);  // a tap somewhere else starts a new gesture
}

void TapGestureRecognizer::touchesMoved(const TouchList&, const Event&) {
  // Drifting more than kAllowableMovement (10 points) from where the tap began fails it.
  if (distanceBetween(locationInView(nullptr), start_) > kAllowableMovement)
    setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchList&, const Event&) {
  if (activeTouchCount() > 0) return;  // wait for every finger of this tap
  // For example, with two fingers required, a tap where only one finger ever landed leaves
  // maxTouches_ at 1 and fails.
  if (int(maxTouches_) != numberOfTouchesRequired) {
    setState(GestureState::Failed);
    return;
  }
  maxTouches_ = 0;
  // With two taps required, the first tap leaves taps_ at 1 and arms the timer; the second reaches
  // 2 and ends the gesture.
  if (++taps_ >= numberOfTapsRequired) {
    setState(GestureState::Ended);
    return;
  }
  // A new touch or a reset bumps generation_, so the timer only fails the gesture if no newer tap
  // began within kMultiTapInterval (0.35 s).
  uint64_t gen = ++generation_;
  after(kMultiTapInterval, [this, gen] {
    if (gen == generation_ && state() == GestureState::Possible) setState(GestureState::Failed);
  });
}

// Bumping generation_ turns any pending multi-tap timer into a no-op for the next gesture.
void TapGestureRecognizer::reset() {
  GestureRecognizer::reset();
  taps_ = 0;
  maxTouches_ = 0;
  ++generation_;
}

// --- Long press

void LongPressGestureRecognizer::touchesBegan(const TouchList&, const Event&) {
  // Once the press has begun or failed, more fingers landing change nothing.
  if (state() != GestureState::Possible) return;
  if (int(activeTouchCount()) > numberOfTouchesRequired) {
    setState(GestureState::Failed);
    return;
  }
  // With two fingers required, the first finger returns here and the second starts the timer;
  // timing_ stops a later touch from starting a second one.
  if (int(activeTouchCount()) != numberOfTouchesRequired || timing_) return;
  start_ = locationInView(nullptr);
  timing_ = true;
  after(minimumPressDuration, [this] {
    timing_ = false;
    // The press begins only if it is still Possible and the same number of fingers is down when
    // the duration elapses.
    if (state() == GestureState::Possible && int(activeTouchCount()) == numberOfTouchesRequired)
      setState(GestureState::Began);
  });
}

void LongPressGestureRecognizer::touchesMoved(const TouchList&, const Event&) {
  // Before the press begins, moving beyond allowableMovement fails it; after it begins, every move
  // is reported as a change.
  if (state() == GestureState::Possible) {
    if (distanceBetween(locationInView(nullptr), start_) > allowableMovement)
      setState(GestureState::Failed);
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Changed);
  }
}

void LongPressGestureRecognizer::touchesEnded(const TouchList&, const Event&) {
  // Lifting before the duration elapses fails the press; after it begins, it ends only when every
  // finger is up.
  if (state() == GestureState::Possible) setState(GestureState::Failed);
  else if (activeTouchCount() == 0) setState(GestureState::Ended);
}

void LongPressGestureRecognizer::reset() {
  GestureRecognizer::reset();
  // Clearing timing_ lets the next press start its own timer.
  timing_ = false;
}

// --- Pan

void PanGestureRecognizer::touchesBegan(const TouchList&, const Event& event) {
  // Too many fingers fail only a gesture that has not begun; a running pan ignores the extra
  // finger.
  if (activeTouchCount() > maximumNumberOfTouches) {
    if (state() == GestureState::Possible) setState(GestureState::Failed);
    return;
  }
  // A finger joining a pan in progress moves the centroid; keep the translation steady.
  Point c = locationInView(nullptr);
  // Adding the jump to start_ keeps last_ minus start_ unchanged: with start (0,0), last (30,0)
  // and a new centroid (20,10), start_ becomes (-10,10) and the translation stays (30,0).
  Point shift{c.x - last_.x, c.y - last_.y};
  if (state() == GestureState::Possible && activeTouchCount() == 1) {
    start_ = c;
  } else {
    start_.x += shift.x;
    start_.y += shift.y;
  }
  last_ = c;
  lastTime_ = event.timestamp();
}

void PanGestureRecognizer::touchesMoved(const TouchList&, const Event& event) {
  Point c = locationInView(nullptr);
  double dt = event.timestamp() - lastTime_;
  // The dt > 0 check skips events with equal timestamps, and the previous velocity is kept for
  // them.
  if (dt > 0) velocity_ = {(c.x - last_.x) / dt, (c.y - last_.y) / dt};
  last_ = c;
  lastTime_ = event.timestamp();
  if (state() == GestureState::Possible) {
    if (activeTouchCount() < minimumNumberOfTouches) return;
    // start_ is not moved when the pan begins, so the first reported translation already includes
    // the 10 points of hysteresis.
    if (distanceBetween(c, start_) < kHysteresis) return;
    setState(GestureState::Began);
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Changed);
  }
}

void PanGestureRecognizer::touchesEnded(const TouchList&, const Event& event) {
  size_t left = activeTouchCount();
  if (state() == GestureState::Possible) {
    // All fingers lifting before the pan began fails it.
    if (left == 0) setState(GestureState::Failed);
    return;
  }
  // A finger may lift away from where it last moved (a quick flick reports few moves):
  // where it left counts as the pan's last move.
  Point lifted = locationInView(nullptr);
  if (lifted != last_ && (state() == GestureState::Began || state() == GestureState::Changed)) {
    double dt = event.timestamp() - lastTime_;
    if (dt > 0) velocity_ = {(lifted.x - last_.x) / dt, (lifted.y - last_.y) / dt};
    last_ = lifted;
    lastTime_ = event.timestamp();
    setState(GestureState::Changed);
    if (state() != GestureState::Changed) return;  // an action ended it meanwhile
  }
  // Falling below minimumNumberOfTouches ends the pan even if some fingers are still down.
  if (left == 0 || left < minimumNumberOfTouches) {
    setState(GestureState::Ended);
    return;
  }
  // The remaining fingers carry on: re-anchor so the translation does not jump.
  Point c{0, 0};
  size_t n = 0;
  for (auto& t : touches())
    if (t->phase() != TouchPhase::Ended && t->phase() != TouchPhase::Cancelled) {
      Point p = t->locationInView(nullptr);
      c.x += p.x;
      c.y += p.y;
      ++n;
    }
  c = {c.x / n, c.y / n};
  // For example, with start (0,0) and last (40,0), a remaining centroid of (50,5) moves start_ to
  // (10,5), so the translation stays (40,0).
  start_.x += c.x - last_.x;
  start_.y += c.y - last_.y;
  last_ = c;
}

// The translation is last_ minus start_, both stored in window coordinates and converted into
// `view` when one is given.
Point PanGestureRecognizer::translationInView(const View* view) const {
  Point a = start_, b = last_;
  if (view) {
    a = fromWindow(view, a);
    b = fromWindow(view, b);
  }
  return {b.x - a.x, b.y - a.y};
}

// Moves start_ so the current translation equals `translation`; setTranslation({0,0}) makes the
// next reading the change since this call. With a view, the subtraction is done in the view's
// coordinates and the result is mapped back to the window.
void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
  Point now = last_;
  if (view) {
    Point v = fromWindow(view, now);
    Point s{v.x - translation.x, v.y - translation.y};
    start_ = view->convertPointToView(s, windowView(view));
  } else {
    start_ = {now.x - translation.x, now.y - translation.y};
  }
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
  if (!view) return velocity_;
  // Subtracting the converted origin removes the offset of the mapping and leaves only its linear
  // part, which is right for a velocity vector.
  Point o = fromWindow(view, {0, 0});
  Point v = fromWindow(view, velocity_);
  return {v.x - o.x, v.y - o.y};
}

// start_ and last_ are not cleared here, because the first touch of the next pan re-anchors them.
void PanGestureRecognizer::reset() {
  GestureRecognizer::reset();
  velocity_ = {};
}

// --- Pinch

double PinchGestureRecognizer::distance() const {
  // Uses the first two touches still down; with fewer than two it returns 0, which the callers
  // treat as no distance.
  Point pts[2];
  size_t n = 0;
  for (auto& t : touches()) {
    if (t->phase() == TouchPhase::Ended || t->phase() == TouchPhase::Cancelled) continue;
    if (n < 2) pts[n++] = t->locationInView(nullptr);
  }
  return n == 2 ? distanceBetween(pts[0], pts[1]) : 0;
}

void PinchGestureRecognizer::touchesBegan(const TouchList&, const Event& event) {
  if (activeTouchCount() > 2) {
    if (state() == GestureState::Possible) setState(GestureState::Failed);
    return;
  }
  // When the second finger lands, the current distance and the scale carried so far become the new
  // baseline.
  if (activeTouchCount() == 2) {
    startDistance_ = distance();
    base_ = scale_;
    lastTime_ = event.timestamp();
  }
}

void PinchGestureRecognizer::touchesMoved(const TouchList&, const Event& event) {
  // startDistance_ stays 0 after a reset or when both fingers landed on one point, and this check
  // avoids dividing by it.
  if (activeTouchCount() != 2 || startDistance_ <= 0) return;
  double d = distance();
  if (state() == GestureState::Possible) {
    if (std::fabs(d - startDistance_) < kHysteresis) return;
    // The scale at Began already includes the hysteresis: base 1, start 100 and d 110 give 1.1.
    double next = base_ * d / startDistance_;
    velocity_ = 0;
    scale_ = next;
    lastTime_ = event.timestamp();
    setState(GestureState::Began);
    return;
  }
  double next = base_ * d / startDistance_;
  double dt = event.timestamp() - lastTime_;
  // For example, going from a scale of 1.1 to 1.2 in 0.05 s gives a velocity of 2 per second.
  velocity_ = dt > 0 ? (next - scale_) / dt : 0;
  scale_ = next;
  lastTime_ = event.timestamp();
  if (state() == GestureState::Began || state() == GestureState::Changed)
    setState(GestureState::Changed);
}

void PinchGestureRecognizer::touchesEnded(const TouchList&, const Event&) {
  // An active pinch ends when any finger lifts; a pinch that never began fails only when all
  // fingers are up.
  if (state() == GestureState::Began || state() == GestureState::Changed)
    setState(GestureState::Ended);
  else if (state() == GestureState::Possible && activeTouchCount() == 0)
    setState(GestureState::Failed);
}

// Rebases at the current distance: setScale(1) at 150 points means 300 points later reads as 2.
// With fewer than two fingers down, the old startDistance_ is kept.
void PinchGestureRecognizer::setScale(double scale) {
  scale_ = scale;
  base_ = scale;
  double d = distance();
  if (d > 0) startDistance_ = d;
}

void PinchGestureRecognizer::reset() {
  GestureRecognizer::reset();
  startDistance_ = 0;
  base_ = scale_ = 1;
  velocity_ = 0;
}

// --- Swipe

void SwipeGestureRecognizer::touchesBegan(const TouchList&, const Event& event) {
  // Every finger that lands re-anchors start_ and startTime_ below, unless there are too many
  // fingers, which fails the swipe.
  if (int(activeTouchCount()) > numberOfTouchesRequired) {
    setState(GestureState::Failed);
    return;
  }
  start_ = locationInView(nullptr);
  startTime_ = event.timestamp();
}

void SwipeGestureRecognizer::touchesMoved(const TouchList&, const Event& event) {
  // The time limit is checked only on moves, measured from the last finger that landed.
  if (event.timestamp() - startTime_ > kMaximumDuration) {
    setState(GestureState::Failed);
    return;
  }
  if (int(activeTouchCount()) != numberOfTouchesRequired) return;
  Point c = locationInView(nullptr);
  double dx = c.x - start_.x, dy = c.y - start_.y;
  unsigned dir = 0;
  double along = 0, across = 0;
  // The dominant axis picks the candidate direction; a tie counts as horizontal.
  if (std::fabs(dx) >= std::fabs(dy)) {
    dir = dx > 0 ? SwipeDirectionRight : SwipeDirectionLeft;
    along = std::fabs(dx);
    across = std::fabs(dy);
  } else {
    dir = dy > 0 ? SwipeDirectionDown : SwipeDirectionUp;
    along = std::fabs(dy);
    across = std::fabs(dx);
  }
  if (along < kMinimumDistance) return;
  // Decided on the first move past kMinimumDistance: dx 60 with dy 25 is a valid right swipe,
  // while dy 35 exceeds half of 60 and fails.
  if ((direction & dir) && across <= along / 2) setState(GestureState::Ended);
  else setState(GestureState::Failed);
}

void SwipeGestureRecognizer::touchesEnded(const TouchList&, const Event&) {
  // Lifting every finger before the swipe is decided fails it.
  if (activeTouchCount() == 0 && state() == GestureState::Possible) setState(GestureState::Failed);
}

// start_ and startTime_ need no clearing, because touchesBegan sets them.
void SwipeGestureRecognizer::reset() { GestureRecognizer::reset(); }

}  // namespace kit
