#include <gtest/gtest.h>

#include "platform/ui/Gestures.h"
#include "tests/platform/ui/views/UiTestSupport.h"

using namespace kit;
using kit_test::RecordingView;

namespace {

const char* name(GestureState s) {
  switch (s) {
    case GestureState::Possible: return "possible";
    case GestureState::Began: return "began";
    case GestureState::Changed: return "changed";
    case GestureState::Ended: return "ended";
    case GestureState::Cancelled: return "cancelled";
    case GestureState::Failed: return "failed";
  }
  return "?";
}

class GestureTest : public kit_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    target = std::make_shared<RecordingView>(Rect(0, 0, 320, 568));
    window->addSubview(target);
  }
  // Attaches the recogniser and logs the state of every action.
  template <class R>
  std::shared_ptr<R> attach(std::string& log) {
    auto r = std::make_shared<R>([&log](GestureRecognizer& g) {
      log += name(g.state());
      log += ' ';
    });
    target->addGestureRecognizer(r);
    return r;
  }
  std::shared_ptr<RecordingView> target;
};

}  // namespace

TEST_F(GestureTest, LongPressBeginsAfterTheDelayChangesAndEnds) {
  std::string log;
  auto press = attach<LongPressGestureRecognizer>(log);
  down({100, 100});
  advance(0.4);
  EXPECT_EQ(log, "");
  advance(0.2);
  EXPECT_EQ(log, "began ");
  move({140, 160});  // once begun, moving is no failure
  up({140, 160});
  EXPECT_EQ(log, "began changed ended ");
  // The view saw the touch begin, then lost it to the recogniser.
  EXPECT_EQ(target->phases(), "bc");
  EXPECT_EQ(press->state(), GestureState::Possible);  // reset for the next gesture

  // Too short or moved too far before the delay: fails, no action; the view keeps it.
  log.clear();
  target->calls.clear();
  tap({100, 100});
  advance(1);
  down({100, 100});
  move({100, 130});
  advance(1);
  up({100, 130});
  EXPECT_EQ(log, "");
  EXPECT_EQ(target->phases(), "bebme");

  // Disabling mid-gesture cancels it.
  down({100, 100});
  advance(0.6);
  press->setEnabled(false);
  EXPECT_EQ(log, "began cancelled ");
  up({100, 100});
  EXPECT_EQ(log, "began cancelled ");
}

TEST_F(GestureTest, PinchReportsTheScaleOfTwoFingers) {
  std::string log;
  auto pinch = attach<PinchGestureRecognizer>(log);
  std::vector<double> scales;
  pinch->addTarget(this, [&](GestureRecognizer& g) {
    scales.push_back(static_cast<PinchGestureRecognizer&>(g).scale());
  });
  auto& app = Application::shared();
  app.sendTouches({{1, TouchPhase::Began, {100, 200}}, {2, TouchPhase::Began, {200, 200}}});
  app.sendTouches({{1, TouchPhase::Moved, {98, 200}}});  // below the hysteresis
  EXPECT_EQ(log, "");
  app.sendTouches({{1, TouchPhase::Moved, {75, 200}}, {2, TouchPhase::Moved, {225, 200}}});
  app.sendTouches({{1, TouchPhase::Moved, {50, 200}}, {2, TouchPhase::Moved, {250, 200}}});
  pinch->setScale(1);  // a handler taking the scale step by step
  app.sendTouches({{2, TouchPhase::Moved, {450, 200}}});
  app.sendTouches({{1, TouchPhase::Ended, {50, 200}}});
  app.sendTouches({{2, TouchPhase::Ended, {450, 200}}});
  EXPECT_EQ(log, "began changed changed ended ");
  ASSERT_EQ(scales.size(), 4u);
  EXPECT_DOUBLE_EQ(scales[0], 1.5);
  EXPECT_DOUBLE_EQ(scales[1], 2.0);
  EXPECT_DOUBLE_EQ(scales[2], 2.0);  // 400 / 200 after the reset to 1
  EXPECT_EQ(pinch->state(), GestureState::Possible);
}

TEST_F(GestureTest, TapsByCountAndFingersAndSingleWaitsForDoubleToFail) {
  std::string singleLog, doubleLog;
  auto single = attach<TapGestureRecognizer>(singleLog);
  auto twice = attach<TapGestureRecognizer>(doubleLog);
  twice->numberOfTapsRequired = 2;
  single->requireGestureRecognizerToFail(twice);

  tap({100, 100});
  EXPECT_EQ(singleLog, "");  // waiting: it may be a double tap
  advance(TapGestureRecognizer::kMultiTapInterval + 0.01);
  EXPECT_EQ(singleLog, "ended ");
  EXPECT_EQ(doubleLog, "");

  singleLog.clear();
  tap({100, 100});
  advance(0.1);
  tap({103, 101});
  advance(1);
  EXPECT_EQ(doubleLog, "ended ");
  EXPECT_EQ(singleLog, "");

  // Two quick taps far apart are no double tap: the first is a single tap.
  doubleLog.clear();
  tap({100, 100});
  advance(0.1);
  tap({250, 400});
  advance(1);
  EXPECT_EQ(doubleLog, "");
  EXPECT_EQ(singleLog.substr(0, 6), "ended ");
  singleLog.clear();

  // A tap that wanders off is no tap.
  doubleLog.clear();
  down({100, 100});
  move({100, 140});
  up({100, 140});
  advance(1);
  EXPECT_EQ(singleLog + doubleLog, "");

  // Two fingers required: one finger fails, two succeed.
  std::string twoLog;
  auto two = attach<TapGestureRecognizer>(twoLog);
  two->numberOfTouchesRequired = 2;
  tap({50, 50});
  advance(1);
  auto& app = Application::shared();
  app.sendTouches({{1, TouchPhase::Began, {50, 50}}, {2, TouchPhase::Began, {90, 50}}});
  app.sendTouches({{1, TouchPhase::Ended, {50, 50}}, {2, TouchPhase::Ended, {90, 50}}});
  EXPECT_EQ(twoLog, "ended ");
}

TEST_F(GestureTest, PanAndSwipeFollowTheFinger) {
  std::string panLog;
  auto pan = attach<PanGestureRecognizer>(panLog);
  Point translation;
  pan->addTarget(this, [&](GestureRecognizer& g) {
    translation = static_cast<PanGestureRecognizer&>(g).translationInView(target.get());
  });
  down({100, 100});
  move({104, 100});
  EXPECT_EQ(panLog, "");
  move({130, 80});
  move({160, 60});
  up({160, 60});
  EXPECT_EQ(panLog, "began changed ended ");
  EXPECT_EQ(translation, (Point{60, -40}));
  target->removeGestureRecognizer(pan.get());

  std::string swipeLog;
  auto swipe = attach<SwipeGestureRecognizer>(swipeLog);
  swipe->direction = SwipeDirectionLeft;
  down({200, 100});
  move({120, 110});
  up({120, 110});
  EXPECT_EQ(swipeLog, "ended ");
  swipeLog.clear();
  down({100, 100});
  move({200, 100});  // wrong way
  up({200, 100});
  advance(1);
  down({200, 100});
  advance(1);  // too slow
  move({100, 100});
  up({100, 100});
  EXPECT_EQ(swipeLog, "");
}

TEST_F(GestureTest, RecogniserThatLetsTouchesThroughAndOneThatRecognisesTogether) {
  std::string tapLog, pressLog;
  auto tapper = attach<TapGestureRecognizer>(tapLog);
  tapper->setCancelsTouchesInView(false);
  tap({10, 10});
  EXPECT_EQ(tapLog, "ended ");
  EXPECT_EQ(target->phases(), "be");  // the view still got its touch

  struct Together : GestureRecognizerDelegate {
    bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override { return true; }
  } together;
  auto press = attach<LongPressGestureRecognizer>(pressLog);
  auto pan = attach<PanGestureRecognizer>(pressLog);
  press->setDelegate(&together);
  down({100, 100});
  advance(0.6);
  move({150, 100});
  up({150, 100});
  // The pan may run beside the long press; without the delegate it would have failed.
  EXPECT_EQ(pressLog, "began changed began ended ended ");
}

TEST_F(GestureTest, ActionsThatStopTheirRecogniserAndGesturesInQuickSuccession) {
  // A tap whose action switches its own recogniser off (a one-shot tap).
  std::string tapLog;
  auto once = attach<TapGestureRecognizer>(tapLog);
  once->addTarget(this, [&](GestureRecognizer& g) { g.setEnabled(false); });
  tap({50, 50});
  tap({50, 50});
  EXPECT_EQ(tapLog, "ended ");
  EXPECT_EQ(once->state(), GestureState::Possible);
  target->removeGestureRecognizer(once.get());

  // A quick tap fails the long press; a press that follows at once still begins.
  std::string pressLog;
  attach<LongPressGestureRecognizer>(pressLog);
  tap({100, 100});
  advance(0.1);
  down({100, 100});
  advance(0.6);
  up({100, 100});
  EXPECT_EQ(pressLog, "began ended ");
}
