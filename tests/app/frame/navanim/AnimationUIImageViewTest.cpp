// The photo's flight into the album button: timing of its start and end, the path and
// the shrinking, and an early removal.
#include "app/frame/AnimationUIImageView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnv.h"

namespace {

using namespace kit;

// Records each delegate call's name and the seconds since t0 at which it came.
struct Listener : AnimationUIImageViewDelegate {
  std::vector<std::string> calls;
  std::vector<double> times;
  // This value is set when the fixture is built; SetUp and each loop reset it so times are counted
  // from the flight request.
  double t0 = Clock::now();
  void saveAnimationDidStop() override { note("stop"); }
  void saveAnimationDidStart() override { note("start"); }
  void note(const char* s) {
    calls.push_back(s);
    times.push_back(Clock::now() - t0);
  }
};

class AnimationUIImageViewTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // As the camera page makes it: just off the left edge of the screen.
    view = std::make_shared<AnimationUIImageView>(kit::Rect(-320, 0, 320, 426),
                                                  Image::filled(4, 4, {200, 0, 0, 255}));
    // The delegate is a plain pointer into the fixture; ADiscardedWaitingViewNeverFlies clears it
    // before the view goes.
    view->setDelegate(&listener);
    listener.t0 = Clock::now();
  }
  std::shared_ptr<AnimationUIImageView> view;
  Listener listener;
  // start is the full-width photo under the 54 point top bar; target is the 26 point album button
  // near the bottom.
  const kit::Rect start{0, 54, 320, 426}, target{23, 518, 26, 26};
};

TEST_F(AnimationUIImageViewTest, DelayedFlightStartsAfterTheDelayAndEnds042sLater) {
  // 0.2 s delay; the expected stop at 0.62 means the flight itself lasts 0.42 s.
  view->savePhotoAnimationToRectAfterDelay(start, target, 0.2);
  advance(0.19);
  EXPECT_TRUE(listener.calls.empty());
  // Total time becomes 0.41 = 0.2 delay + 0.21, half of the 0.42 s flight.
  advance(0.2 + 0.21 - 0.19);
  // Halfway along the bowed path, shrunk halfway (ease-in-out is symmetric).
  Point p0 = start.center(), p2 = target.center();
  // The control point takes x midway between the target's left edge and the start centre, and y
  // raised above the start by half the drop: c = ((23 + 160) / 2, 267 + (267 - 518) / 2) = (91.5,
  // 141.5).
  Point c{(target.x() + p0.x) / 2, p0.y + (p0.y - target.y()) / 2};
  // A quadratic Bézier at t = 0.5 weights p0, c and p2 by 0.25, 0.5 and 0.25; with p2 = (36, 531)
  // that gives (94.75, 270.25).
  Point mid{0.25 * p0.x + 0.5 * c.x + 0.25 * p2.x, 0.25 * p0.y + 0.5 * c.y + 0.25 * p2.y};
  EXPECT_NEAR(view->presentationState().center.x, mid.x, 1e-6);
  EXPECT_NEAR(view->presentationState().center.y, mid.y, 1e-6);
  // 0.55 is the midpoint of 1 and 0.1, matching the existing note that the photo is shrunk halfway
  // at this point.
  EXPECT_NEAR(view->presentationState().transform.a, 0.55, 1e-6);
  advance(0.3);
  ASSERT_EQ(listener.calls, (std::vector<std::string>{"start", "stop"}));
  EXPECT_NEAR(listener.times[0], 0.2, 1e-6);
  EXPECT_NEAR(listener.times[1], 0.62, 1e-6);
  // The group is gone: the view is back at its own (off-screen) frame.
  EXPECT_TRUE(view->animationKeys().empty());
  // With the animation group removed, the drawn state equals the model state again.
  EXPECT_EQ(view->presentationState(), view->layerState());
}

TEST_F(AnimationUIImageViewTest, NoDelayStartsAtOnce) {
  // Zero and negative delays both count as no delay.
  for (double delay : {0.0, -1.0}) {
    listener.calls.clear();
    listener.times.clear();
    listener.t0 = Clock::now();
    view->savePhotoAnimationToRectAfterDelay(start, target, delay);
    // The view jumps to the start centre as soon as the call returns, before the run loop turns.
    EXPECT_EQ(view->presentationState().center, start.center());
    // The start callback arrives only through the run loop, though at time 0.
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(listener.calls, std::vector<std::string>{"start"});
    EXPECT_EQ(listener.times[0], 0);
    advance(0.42);
    EXPECT_EQ(listener.calls.back(), "stop");
  }
}

// Removal at 0.1 s must report stop right away, once, and no later stop may follow.
TEST_F(AnimationUIImageViewTest, RemovalEndsTheFlightAtOnceWithOneStop) {
  view->savePhotoAnimationToRectAfterDelay(start, target, 0);
  advance(0.1);
  view->removeAnimotion();
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"start", "stop"}));
  EXPECT_NEAR(listener.times[1], 0.1, 1e-6);
  advance(1);
  EXPECT_EQ(listener.calls.size(), 2u);
}

TEST_F(AnimationUIImageViewTest, ADiscardedWaitingViewNeverFlies) {
  view->savePhotoAnimationToRectAfterDelay(start, target, 0.2);
  view->setDelegate(nullptr);
  // The view goes while still waiting out its delay, so the pending start must not fire.
  view.reset();
  advance(1);
  EXPECT_TRUE(listener.calls.empty());
}

}  // namespace
