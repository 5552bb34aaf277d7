// Layer animations: presentation values on the manual clock, key paths, fill modes,
// delegates, keyframes along a path, groups and timing curves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"
#include "tests/support/TestEnv.h"

namespace {

using namespace kit;

// Records delegate calls with the clock time they came at.
struct Recorder : AnimationDelegate {
  std::vector<std::string> calls;
  std::vector<double> times;
  double start;
  Recorder() : start(Clock::now()) {}
  void animationDidStart(Animation&) override { note("start"); }
  void animationDidStop(Animation&, bool finished) override { note(finished ? "stop:yes" : "stop:no"); }
  void note(const std::string& s) {
    calls.push_back(s);
    times.push_back(Clock::now() - start);
  }
};

class LayerAnimationTest : public kit_test::KitTest {
 protected:
  std::shared_ptr<View> view = std::make_shared<View>(Rect(0, 0, 100, 100));
};

// Adding an animation does not touch the model, so the view's own center stays (50, 50) while the
// presentation runs from (0, 0) toward (100, 50).
TEST_F(LayerAnimationTest, PresentationMovesOnTheClockWhileTheModelStays) {
  auto rec = std::make_shared<Recorder>();
  auto a = BasicAnimation::make("position");
  a->fromValue = Point{0, 0};
  a->toValue = Point{100, 50};
  a->duration = 1;
  a->delegate = rec;
  view->addAnimation(a, "move");
  advance(0.5);
  // At 0.5 s of a 1 s animation the presentation is halfway: (0.5 * 100, 0.5 * 50) = (50, 25).
  EXPECT_EQ(view->presentationState().center, (Point{50, 25}));
  EXPECT_EQ(view->center(), (Point{50, 50}));
  EXPECT_TRUE(animationsInFlight());
  // The second half brings the clock to exactly the duration, and that alone is enough to finish
  // and remove the animation.
  advance(0.5);
  // Removed on completion: the presentation is the model again.
  EXPECT_EQ(view->presentationState().center, (Point{50, 50}));
  EXPECT_TRUE(view->animationKeys().empty());
  EXPECT_FALSE(animationsInFlight());
  ASSERT_EQ(rec->calls, (std::vector<std::string>{"start", "stop:yes"}));
  // The start call is stamped 0, the time the animation was added, not the time of a later
  // advance.
  EXPECT_DOUBLE_EQ(rec->times[0], 0);
  EXPECT_NEAR(rec->times[1], 1.0, 1e-9);
}

// Each key path animates over 0.4 s and is read at 0.2 s, so the expected value is the midpoint:
// for example scale 1 to 0.1 gives 1 + 0.5 * (0.1 - 1) = 0.55, and bounds 100x100 to 200x50 give
// 150x75.
TEST_F(LayerAnimationTest, KeyPathsSampledHalfway) {
  struct Case {
    const char* keyPath;
    // In these cases the variant holds a double, a Rect or an AffineTransform, and the checks
    // below dispatch on which one it is.
    AnimationValue from, to, half;
  };
  const double pi = std::acos(-1.0);
  std::vector<Case> cases = {
      {"transform.translation.x", 0.0, -320.0, -160.0},
      {"transform.translation.y", 568.0, 0.0, 284.0},
      {"transform.scale", 1.0, 0.1, 0.55},
      {"transform.rotation", 0.0, pi / 2, pi / 4},
      {"opacity", 1.0, 0.0, 0.5},
      {"bounds", Rect(0, 0, 100, 100), Rect(0, 0, 200, 50), Rect(0, 0, 150, 75)},
      {"transform", AffineTransform::identity(), AffineTransform::scale(0.1, 0.1),
       AffineTransform::scale(0.55, 0.55)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.keyPath);
    auto a = BasicAnimation::make(c.keyPath);
    a->fromValue = c.from;
    a->toValue = c.to;
    a->duration = 0.4;
    // Every case reuses the key "k", which is free again because the previous case's animation has
    // finished and been removed.
    view->addAnimation(a, "k");
    advance(0.2);
    // The value comes back as an optional-like result, and it is empty when the key path cannot be
    // read from the state.
    auto got = valueForKeyPath(view->presentationState(), c.keyPath);
    ASSERT_TRUE(got);
    if (auto d = std::get_if<double>(&*got)) {
      EXPECT_NEAR(*d, std::get<double>(c.half), 1e-9);
    } else if (auto r = std::get_if<Rect>(&*got)) {
      // Only the size is compared because every Rect here keeps its origin at (0, 0).
      Rect e = std::get<Rect>(c.half);
      EXPECT_NEAR(r->width(), e.width(), 1e-9);
      EXPECT_NEAR(r->height(), e.height(), 1e-9);
    } else {
      // For transforms only members a and d are compared.
      auto m = std::get<AffineTransform>(*got), e = std::get<AffineTransform>(c.half);
      EXPECT_NEAR(m.a, e.a, 1e-9);
      EXPECT_NEAR(m.d, e.d, 1e-9);
    }
    // The second 0.2 s completes the 0.4 s run, and once the animation is removed the presentation
    // equals the model state.
    advance(0.2);
    EXPECT_EQ(view->presentationState(), view->layerState());
  }
}

// Opacity runs from 1 to 0.2 over 0.3 s and, because removedOnCompletion is false, the forwards
// fill keeps showing 0.2 long after the end.
TEST_F(LayerAnimationTest, FillForwardsKeepsTheEndOnlyWhenNotRemoved) {
  auto kept = BasicAnimation::make("opacity");
  kept->fromValue = 1.0;
  kept->toValue = 0.2;
  kept->duration = 0.3;
  kept->fillMode = FillMode::Forwards;
  kept->removedOnCompletion = false;
  view->addAnimation(kept, "kept");
  advance(1);
  EXPECT_NEAR(view->presentationState().alpha, 0.2, 1e-9);
  EXPECT_EQ(view->animationKeys(), std::vector<std::string>{"kept"});
  // A finished animation that is only being held by its fill still keeps its key, yet it does not
  // count as in flight.
  EXPECT_FALSE(animationsInFlight());  // finished, only held
  view->removeAnimation("kept");
  // Removing the held animation drops the fill, and the presentation shows the model alpha of 1
  // again.
  EXPECT_EQ(view->presentationState().alpha, 1);
}

TEST_F(LayerAnimationTest, RemovedOrReplacedAnimationsStopUnfinished) {
  auto first = std::make_shared<Recorder>(), second = std::make_shared<Recorder>();
  auto a = BasicAnimation::make("opacity");
  a->toValue = 0.0;
  a->duration = 1;
  a->delegate = first;
  view->addAnimation(a, "fade");
  advance(0.1);
  auto b = BasicAnimation::make("opacity");
  b->toValue = 0.5;
  b->duration = 1;
  b->delegate = second;
  // Replacing "fade" stops the first animation unfinished straight away, before the clock moves
  // again.
  view->addAnimation(b, "fade");  // same key: replaces
  EXPECT_EQ(first->calls, (std::vector<std::string>{"start", "stop:no"}));
  view->removeAllAnimations();
  // The replacement never received "start" because the clock was not advanced after it was added,
  // so its only call is the unfinished stop.
  EXPECT_EQ(second->calls, (std::vector<std::string>{"stop:no"}));
  advance(2);
  EXPECT_EQ(second->calls.size(), 1u);  // no late finish
}

// An autoreversing animation runs there and back in each cycle; one that repeats for
// ever never stops by itself, keeps its key until removed, and then tells its delegate.
TEST_F(LayerAnimationTest, AutoreversesAndRepeatsForeverUntilRemovedByKey) {
  auto rec = std::make_shared<Recorder>();
  auto wiggle = BasicAnimation::make("transform.rotation.z");
  wiggle->fromValue = 0.1;
  wiggle->toValue = -0.1;
  wiggle->duration = 0.1;
  wiggle->autoreverses = true;
  wiggle->repeatCount = Animation::kRepeatForever;
  wiggle->delegate = rec;
  view->addAnimation(wiggle, "wiggle");
  // Reading "transform.rotation" returns the angle that was set through "transform.rotation.z".
  auto angle = [&] { return std::get<double>(*valueForKeyPath(view->presentationState(), "transform.rotation")); };
  // The from value already shows before any advance.
  EXPECT_NEAR(angle(), 0.1, 1e-9);
  advance(0.05);
  EXPECT_NEAR(angle(), 0, 1e-9);
  advance(0.05);
  EXPECT_NEAR(angle(), -0.1, 1e-9);
  advance(0.05);  // on the way back
  EXPECT_NEAR(angle(), 0, 1e-9);
  advance(0.04);
  // After 0.19 s in total the animation is 0.09 s into the 0.1 s return leg, so -0.1 + 0.9 * 0.2 =
  // 0.08; the looser tolerance allows for the summed clock steps.
  EXPECT_NEAR(angle(), 0.08, 1e-6);
  // An hour of clock time does not end an animation that repeats for ever.
  advance(3600);
  EXPECT_EQ(view->animationForKey("wiggle"), wiggle);
  EXPECT_TRUE(animationsInFlight());
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"start"}));
  view->removeAnimation("wiggle");
  advance(0.01);
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"start", "stop:no"}));
  EXPECT_FALSE(animationsInFlight());
  // Once it is removed the presentation transform is the model's default transform again.
  EXPECT_EQ(view->presentationState().transform, AffineTransform());

  // A counted autoreversing animation lasts twice its cycles and ends where it began.
  auto twice = BasicAnimation::make("opacity");
  twice->fromValue = 1.0;
  twice->toValue = 0.0;
  twice->duration = 0.5;
  twice->autoreverses = true;
  twice->repeatCount = 2;
  twice->fillMode = FillMode::Forwards;
  twice->removedOnCompletion = false;
  // One cycle is there and back (2 * 0.5 s) and two cycles make 2.0 s.
  EXPECT_DOUBLE_EQ(twice->activeDuration(), 2.0);
  view->addAnimation(twice, "fade");
  advance(0.75);
  // At 0.75 s the animation is halfway through the first return leg, so alpha is 0 + 0.5 * (1 - 0)
  // = 0.5.
  EXPECT_NEAR(view->presentationState().alpha, 0.5, 1e-9);
  advance(1.5);
  // At 2.25 s the active 2 s are over, and the forwards fill holds the final value, which is the
  // start value 1.0 because the animation autoreverses.
  EXPECT_NEAR(view->presentationState().alpha, 1.0, 1e-9);
}

TEST_F(LayerAnimationTest, BeginTimeInTheFutureWaitsAndStartsThen) {
  auto rec = std::make_shared<Recorder>();
  auto a = BasicAnimation::make("position.x");
  a->fromValue = 0.0;
  a->toValue = 100.0;
  a->duration = 1;
  // beginTime is an absolute clock time, here 0.5 s after now.
  a->beginTime = Clock::now() + 0.5;
  a->delegate = rec;
  view->addAnimation(a);
  advance(0.25);
  EXPECT_EQ(view->presentationState().center.x, 50);  // the model: nothing applied yet
  EXPECT_TRUE(rec->calls.empty());
  advance(0.75);
  // At 1.0 s the animation is 0.5 s into its 1 s run, so x = 50, which happens to equal the model
  // value.
  EXPECT_NEAR(view->presentationState().center.x, 50, 1e-9);  // halfway through
  advance(1);
  ASSERT_EQ(rec->calls, (std::vector<std::string>{"start", "stop:yes"}));
  // Start arrives at beginTime (0.5 s) and stop at beginTime + duration (1.5 s).
  EXPECT_NEAR(rec->times[0], 0.5, 1e-9);
  EXPECT_NEAR(rec->times[1], 1.5, 1e-9);
}

TEST_F(LayerAnimationTest, KeyframeFollowsAQuadraticCurve) {
  Point p0{10, 400}, c{100, 500}, p2{36, 530};
  Path path;
  path.moveTo(p0);
  path.addQuadCurveTo(c, p2);
  auto a = KeyframeAnimation::make("position");
  a->path = path;
  a->duration = 1;
  view->addAnimation(a);
  // Each pass advances 0.25 s, so the clock fraction matches t; the expected point is the
  // quadratic Bezier u^2*p0 + 2ut*c + t^2*p2, e.g. t = 0.5 gives (61.5, 482.5).
  for (double t : {0.25, 0.5, 0.75}) {
    SCOPED_TRACE(t);
    advance(0.25);
    double u = 1 - t;
    Point want{u * u * p0.x + 2 * u * t * c.x + t * t * p2.x, u * u * p0.y + 2 * u * t * c.y + t * t * p2.y};
    Point got = view->presentationState().center;
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
  }
}

TEST_F(LayerAnimationTest, KeyframeValuesHonourKeyTimes) {
  auto a = KeyframeAnimation::make("transform.scale.x");
  a->values = {0.0, 0.0, 1.0};
  a->keyTimes = {0, 0.5, 1};
  a->duration = 1;
  view->addAnimation(a);
  // At 0.4 s the animation is inside the first segment, keyTimes 0 to 0.5, whose two values are
  // both 0, so member a of the transform reads 0.
  advance(0.4);
  EXPECT_NEAR(view->presentationState().transform.a, 0, 1e-9);
  // At 0.75 s it is halfway through the second segment, (0.75 - 0.5) / 0.5, so the value is 0 +
  // 0.5 * (1 - 0) = 0.5.
  advance(0.35);
  EXPECT_NEAR(view->presentationState().transform.a, 0.5, 1e-9);
}

TEST_F(LayerAnimationTest, GroupChildrenTakeTheGroupsDurationAndTiming) {
  // No duration is set on move, so it runs over the group's 2 s.
  auto move = BasicAnimation::make("position.x");
  move->fromValue = 0.0;
  move->toValue = 100.0;
  auto fade = BasicAnimation::make("opacity");
  fade->fromValue = 1.0;
  fade->toValue = 0.0;
  fade->duration = 0.5;  // a shorter child stops applying at its end
  auto group = AnimationGroup::make();
  group->animations = {move, fade};
  group->duration = 2;
  group->timingFunction = TimingFunction::easeInEaseOut();
  auto rec = std::make_shared<Recorder>();
  group->delegate = rec;
  view->addAnimation(group);
  advance(1);
  // At 1 s of 2 the eased fraction is 0.5, so x = 50, which shows that move follows the group's
  // duration and curve.
  EXPECT_NEAR(view->presentationState().center.x, 50, 1e-6);  // ease-in-out is symmetric
  EXPECT_EQ(view->presentationState().alpha, 1);               // fade over, not filled
  advance(0.5);
  // At 1.5 s a linear curve would give 75, and the easing puts the value past that.
  EXPECT_GT(view->presentationState().center.x, 75);  // eased: ahead of linear late on
  advance(0.5);
  // The group's stop arrives at its 2 s duration.
  EXPECT_NEAR(rec->times.back(), 2, 1e-9);
}

TEST(TimingFunctionTest, CurvesKeepEndsAndBendTheMiddle) {
  // Every curve maps 0 to 0 and 1 to 1, and only the middle differs.
  for (auto f : {TimingFunction::linear(), TimingFunction::easeIn(), TimingFunction::easeOut(),
                 TimingFunction::easeInEaseOut()}) {
    EXPECT_NEAR(f.evaluate(0), 0, 1e-9);
    EXPECT_NEAR(f.evaluate(1), 1, 1e-9);
  }
  EXPECT_DOUBLE_EQ(TimingFunction::linear().evaluate(0.3), 0.3);
  // easeIn lags behind linear at the midpoint and easeOut runs ahead of it, while easeInEaseOut
  // passes through (0.5, 0.5).
  EXPECT_LT(TimingFunction::easeIn().evaluate(0.5), 0.4);
  EXPECT_GT(TimingFunction::easeOut().evaluate(0.5), 0.6);
  EXPECT_NEAR(TimingFunction::easeInEaseOut().evaluate(0.5), 0.5, 1e-6);
}

TEST_F(LayerAnimationTest, TheRendererDrawsThePresentation) {
  auto root = std::make_shared<View>(Rect(0, 0, 300, 20));
  root->setBackgroundColor(Color::white());
  // The box's model center x is 10, and the animation moves it from 10 to 210, which is 110 at 0.5
  // s.
  auto box = std::make_shared<View>(Rect(0, 0, 20, 20));
  box->setBackgroundColor(Color::red());
  root->addSubview(box);
  auto a = BasicAnimation::make("position.x");
  a->fromValue = 10.0;
  a->toValue = 210.0;
  a->duration = 1;
  box->addAnimation(a);
  advance(0.5);
  Image img = renderViewToImage(*root, 1);
  // A pixel at x 110 is red, so the box is drawn where the presentation is.
  EXPECT_EQ(img.pixelAt(110, 10).r, 255);
  EXPECT_EQ(img.pixelAt(110, 10).g, 0);
  // The pixel at the model position shows the white root, so the box is not drawn there.
  EXPECT_EQ(img.pixelAt(10, 10).g, 255);  // not where the model is
}

TEST_F(LayerAnimationTest, ADiscardedViewStillTellsItsDelegate) {
  auto rec = std::make_shared<Recorder>();
  auto a = BasicAnimation::make("opacity");
  a->toValue = 0.0;
  a->duration = 1;
  a->delegate = rec;
  view->addAnimation(a);
  // Dropping the fixture's pointer discards the view while its animation is still running.
  view.reset();
  RunLoop::main().runUntilIdle();
  // The delegate still gets an unfinished stop once the run loop has drained.
  EXPECT_EQ(rec->calls.back(), "stop:no");
  EXPECT_FALSE(animationsInFlight());
}

}  // namespace
