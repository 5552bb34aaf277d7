#include <gtest/gtest.h>

#include <set>

#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "tests/platform/ui/views/UiTestSupport.h"

using namespace kit;
using kit_test::RecordingView;

namespace {

class TouchTest : public kit_test::UiTest {};

// Records which control events arrive, in order.
std::shared_ptr<std::string> recordEvents(Control& c) {
  auto log = std::make_shared<std::string>();
  struct Named {
    unsigned event;
    const char* name;
  };
  for (Named n : {Named{ControlEventTouchDown, "down "}, {ControlEventTouchDownRepeat, "repeat "},
                  {ControlEventTouchDragInside, "in "}, {ControlEventTouchDragOutside, "out "},
                  {ControlEventTouchDragEnter, "enter "}, {ControlEventTouchDragExit, "exit "},
                  {ControlEventTouchUpInside, "upIn "}, {ControlEventTouchUpOutside, "upOut "},
                  {ControlEventTouchCancel, "cancel "}})
    c.addTarget(nullptr, [log, n](Control&, const Event*) { *log += n.name; }, n.event);
  return log;
}

}  // namespace

TEST_F(TouchTest, ButtonSendsTouchDownUpInsideAndDragOutside) {
  auto button = std::make_shared<Button>(Rect(100, 100, 60, 40));
  window->addSubview(button);
  auto log = recordEvents(*button);

  down({120, 120});
  EXPECT_TRUE(button->isHighlighted());
  up({120, 120});
  EXPECT_EQ(*log, "down upIn ");
  EXPECT_FALSE(button->isHighlighted());

  // Dragging beyond the tracking margin goes outside; a lift there is up-outside.
  advance(1);  // no double tap
  log->clear();
  down({120, 120});
  move({150, 130});
  move({300, 400});
  EXPECT_FALSE(button->isHighlighted());
  move({300, 401});
  up({300, 401});
  EXPECT_EQ(*log, "down in out exit out upOut ");

  // Within the margin a lift still counts as inside; a quick second tap repeats.
  log->clear();
  down({120, 120});
  up({100 + 60 + Control::kTrackingMargin - 5, 120});
  advance(1);
  tap({120, 120});
  advance(0.1);
  tap({120, 120});
  EXPECT_EQ(*log, "down upIn down upIn down repeat upIn ");
}

TEST_F(TouchTest, DisabledButtonGetsNoTouchesAndTheyReachTheViewBelow) {
  auto below = std::make_shared<RecordingView>(Rect(0, 0, 320, 568));
  auto button = std::make_shared<Button>(Rect(100, 100, 60, 40));
  window->addSubview(below);
  window->addSubview(button);
  auto log = recordEvents(*button);
  button->setEnabled(false);
  tap({120, 120});
  EXPECT_EQ(*log, "");
  EXPECT_EQ(below->phases(), "be");
}

TEST_F(TouchTest, ViewWhoseHitTestAnswersNoneLetsTheTouchFallThrough) {
  // A container that passes touches on its own area through, keeping its subviews live.
  struct PassThrough : View {
    using View::View;
    View* hitTest(Point p, const Event* e) override {
      View* hit = View::hitTest(p, e);
      return hit == this ? nullptr : hit;
    }
  };
  auto below = std::make_shared<RecordingView>(Rect(0, 0, 320, 568));
  auto cover = std::make_shared<PassThrough>(Rect(0, 0, 320, 568));
  auto child = std::make_shared<RecordingView>(Rect(10, 10, 50, 50));
  window->addSubview(below);
  window->addSubview(cover);
  cover->addSubview(child);

  tap({200, 200});
  EXPECT_EQ(below->phases(), "be");
  tap({20, 20});
  EXPECT_EQ(child->phases(), "be");
  EXPECT_EQ(below->phases(), "be");
}

TEST_F(TouchTest, TapCountCountsQuickNearbyTapsOnly) {
  auto v = std::make_shared<RecordingView>(Rect(0, 0, 320, 568));
  window->addSubview(v);
  auto counts = [&] {
    std::vector<int> out;
    for (auto& c : v->calls)
      if (c.phase == 'b') out.push_back(c.tapCount);
    return out;
  };
  tap({100, 100});
  advance(0.2);
  tap({105, 102});  // quick and near: a double tap
  advance(0.2);
  tap({107, 100});  // and a triple
  EXPECT_EQ(counts(), (std::vector<int>{1, 2, 3}));

  v->calls.clear();
  advance(1.0);
  tap({100, 100});  // too late
  advance(0.1);
  tap({250, 400});  // too far
  down({250, 400});
  move({250, 300});
  up({250, 300});   // a drag is no tap ...
  advance(0.1);
  tap({250, 300});  // ... so the next one starts afresh
  EXPECT_EQ(counts(), (std::vector<int>{1, 1, 2, 1}));
}

TEST_F(TouchTest, UnhandledTouchesGoUpTheResponderChain) {
  auto parent = std::make_shared<RecordingView>(Rect(0, 0, 200, 200));
  auto child = std::make_shared<RecordingView>(Rect(10, 10, 50, 50));
  window->addSubview(parent);
  parent->addSubview(child);
  child->passUp = true;
  tap({20, 20});
  EXPECT_EQ(child->phases(), "be");
  EXPECT_EQ(parent->phases(), "be");
  child->passUp = false;
  tap({20, 20});
  EXPECT_EQ(parent->phases(), "be");
}

TEST_F(TouchTest, SeveralFingersKeepTheirObjectsAndPreviousLocations) {
  struct Tracker : View {
    using View::View;
    std::vector<std::pair<Point, Point>> moves;  // previous, current
    std::set<const Touch*> seen;
    void touchesBegan(const TouchList& t, const Event&) override {
      for (auto& x : t) seen.insert(x.get());
    }
    void touchesMoved(const TouchList& t, const Event& e) override {
      for (auto& x : t) {
        seen.insert(x.get());
        moves.push_back({x->previousLocationInView(this), x->locationInView(this)});
      }
      allAtMove = e.allTouches().size();
    }
    size_t allAtMove = 0;
  };
  auto v = std::make_shared<Tracker>(Rect(10, 20, 300, 500));
  v->setMultipleTouchEnabled(true);
  window->addSubview(v);
  Application::shared().sendTouches({{1, TouchPhase::Began, {50, 50}}, {2, TouchPhase::Began, {150, 150}}});
  Application::shared().sendTouches({{2, TouchPhase::Moved, {160, 170}}});
  EXPECT_EQ(v->seen.size(), 2u);
  ASSERT_EQ(v->moves.size(), 1u);
  EXPECT_EQ(v->moves[0].first, (Point{140, 130}));  // view coordinates
  EXPECT_EQ(v->moves[0].second, (Point{150, 150}));
  EXPECT_EQ(v->allAtMove, 2u);  // the resting finger is part of the event

  // Without multiple touch the view follows one finger; the second is not delivered.
  auto single = std::make_shared<RecordingView>(Rect(0, 0, 320, 568));
  window->addSubview(single);
  Application::shared().sendTouches({{3, TouchPhase::Began, {50, 50}}});
  Application::shared().sendTouches({{4, TouchPhase::Began, {60, 60}}});
  Application::shared().sendTouches({{3, TouchPhase::Ended, {50, 50}}, {4, TouchPhase::Ended, {60, 60}}});
  EXPECT_EQ(single->phases(), "be");
  EXPECT_EQ(single->calls.back().count, 1u);
}

TEST_F(TouchTest, IgnoreGateNestsAndDropsFingersThatComeDownWhileClosed) {
  auto v = std::make_shared<RecordingView>(Rect(0, 0, 320, 568));
  window->addSubview(v);
  auto& app = Application::shared();
  app.beginIgnoringInteractionEvents();
  app.beginIgnoringInteractionEvents();
  tap({10, 10});
  app.endIgnoringInteractionEvents();
  EXPECT_TRUE(app.isIgnoringInteractionEvents());
  down({10, 10});  // comes down while closed ...
  app.endIgnoringInteractionEvents();
  EXPECT_FALSE(app.isIgnoringInteractionEvents());
  move({20, 20});
  up({20, 20});  // ... and stays ignored to its lift
  EXPECT_EQ(v->phases(), "");
  tap({10, 10});
  EXPECT_EQ(v->phases(), "be");

  // A finger already down when the gate closes finishes its gesture.
  down({10, 10});
  app.beginIgnoringInteractionEvents();
  up({10, 10});
  EXPECT_EQ(v->phases(), "bebe");
  app.endIgnoringInteractionEvents();

  // An end without a begin never opens the gate below zero.
  app.endIgnoringInteractionEvents();
  EXPECT_TRUE(logContains("without a matching begin"));
  app.beginIgnoringInteractionEvents();
  EXPECT_TRUE(app.isIgnoringInteractionEvents());
}

TEST_F(TouchTest, SliderAndSwitchReportValueChangesMadeByTheFinger) {
  // A 223-point track and the 23-point default thumb: 200 points of travel.
  auto slider = std::make_shared<Slider>(Rect(20, 200, 223, 30));
  window->addSubview(slider);
  std::vector<double> values;
  slider->addTarget(nullptr, [&](Control& c, const Event*) {
    values.push_back(static_cast<Slider&>(c).value());
  }, ControlEventValueChanged);

  down({31, 215});   // on the thumb
  move({131, 215});  // half way
  move({400, 215});  // past the end: clamped
  up({400, 215});
  EXPECT_EQ(values, (std::vector<double>{0.5, 1.0}));

  // Not continuous: one report when the finger lifts.
  values.clear();
  slider->setContinuous(false);
  slider->setValue(0);
  advance(1);
  down({31, 215});
  move({81, 215});
  move({131, 215});
  up({131, 215});
  EXPECT_EQ(values, (std::vector<double>{0.5}));

  // A touch on the track away from the thumb grabs nothing.
  values.clear();
  slider->setValue(0);
  advance(1);
  down({180, 215});
  move({200, 215});
  up({200, 215});
  EXPECT_EQ(slider->value(), 0);
  EXPECT_TRUE(values.empty());

  auto toggle = std::make_shared<Switch>(Rect(20, 300, 10, 10));
  window->addSubview(toggle);
  EXPECT_EQ(toggle->bounds().size, Switch::kSize);
  int changes = 0;
  toggle->addTarget(nullptr, [&](Control&, const Event*) { ++changes; }, ControlEventValueChanged);
  advance(1);
  tap({40, 315});
  EXPECT_TRUE(toggle->isOn());
  advance(1);
  down({40, 315});
  move({40, 500});  // dragged away and let go outside: no toggle
  up({40, 500});
  EXPECT_TRUE(toggle->isOn());
  toggle->setOn(false);  // by code: no action
  toggle->setEnabled(false);
  advance(1);
  tap({40, 315});
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(changes, 1);
}
