// The zoom bar: value and knob height map both ways within the knob's travel, drags of
// the knob report clamped values and switch paging off while they last, and the bar
// hides itself 4 s after it was last shown.
#include <gmock/gmock.h>

#include "app/camera/QVCameraZoomBar.h"
#include "tests/app/camera/bars/CameraBarsTestSupport.h"
#include "tests/app/services/FakeNavigator.h"

using ::testing::ElementsAre;

namespace {

class FakeTouchLayer : public QVCameraZoomBarDelegate {
 public:
  std::vector<double> values;
  void zoomControlChanged(double v) override { values.push_back(v); }
};

class ZoomBarTest : public CameraBarsTest {
 protected:
  void SetUp() override {
    CameraBarsTest::SetUp();
    // As the preview's touch layer makes it.
    bar = std::make_shared<QVCameraZoomBar>(kit::Rect(272, 125, 42, 220));
    bar->setMinValue(1.0);
    bar->setMaxValue(4.0);
    bar->setValue(1.0);
    bar->setDelegate(&layer);
    bar->setNavigator(navigator);
    window->addSubview(bar);
  }
  // A point of the bar in window coordinates.
  static kit::Point at(double y) { return {272 + 21, 125 + y}; }

  std::shared_ptr<QVCameraZoomBar> bar;
  FakeTouchLayer layer;
  std::shared_ptr<FakeNavigator> navigator = std::make_shared<FakeNavigator>();
};

TEST_F(ZoomBarTest, ValuesMapToKnobHeightsWithinItsTravel) {
  double h = 220, s = bar->slider()->bounds().height();
  ASSERT_GT(s, 0);
  EXPECT_EQ(bar->slider()->bounds().width(), bar->slider()->image().size().width / 2);
  EXPECT_EQ(bar->background()->frame().height(), 220 - 14);
  EXPECT_DOUBLE_EQ(bar->background()->center().y, 110);
  EXPECT_DOUBLE_EQ(bar->slider()->center().y, h - s / 2);
  bar->setValue(4.0);
  EXPECT_DOUBLE_EQ(bar->slider()->center().y, s / 2);
  EXPECT_DOUBLE_EQ(bar->value(), 4.0);
  bar->setValue(6.0);  // not clamped: beyond the track
  EXPECT_LT(bar->slider()->center().y, 0);
  for (double v : {1.0, 1.7, 2.5, 4.0}) EXPECT_NEAR(bar->yToValue(bar->valueToY(v)), v, 1e-9);
  EXPECT_DOUBLE_EQ(bar->yToValue(-50), 4.0);
  EXPECT_DOUBLE_EQ(bar->yToValue(h + 50), 1.0);
}

TEST_F(ZoomBarTest, DragsOfTheKnobReportClampedValuesAndHoldPaging) {
  bar->setHidden(false);
  double knobY = bar->slider()->center().y;
  down(at(knobY));
  EXPECT_TRUE(bar->dragSlider());
  EXPECT_TRUE(shows(bar->slider()->image(), "zoom_slider_pressed.png"));
  EXPECT_THAT(navigator->paging, ElementsAre(false));
  move(at(-40));   // above the track
  move(at(300));   // below it
  move(at(110));
  up(at(-10));
  ASSERT_EQ(layer.values.size(), 4u);
  EXPECT_DOUBLE_EQ(layer.values[0], 4.0);
  EXPECT_DOUBLE_EQ(layer.values[1], 1.0);
  EXPECT_NEAR(layer.values[2], 2.5, 1e-9);
  EXPECT_DOUBLE_EQ(layer.values[3], 4.0);
  EXPECT_FALSE(bar->dragSlider());
  EXPECT_TRUE(shows(bar->slider()->image(), "zoom_slider_normal.png"));
  EXPECT_THAT(navigator->paging, ElementsAre(false, true));
  EXPECT_DOUBLE_EQ(bar->value(), 1.0);  // the bar never moves its own knob
}

TEST_F(ZoomBarTest, TouchOutsideTheKnobStartsNothing) {
  bar->setHidden(false);
  down(at(20));
  EXPECT_FALSE(bar->dragSlider());
  EXPECT_TRUE(navigator->paging.empty());
  move(at(60));
  up(at(60));
  EXPECT_TRUE(layer.values.empty());
  EXPECT_THAT(navigator->paging, ElementsAre(true));  // the end still re-enables paging
}

TEST_F(ZoomBarTest, HidesFourSecondsAfterItWasLastShown) {
  bar->setHidden(true);
  bar->setHidden(false);  // t = 0
  advance(3);
  bar->setHidden(false);  // t = 3
  advance(3.9);
  EXPECT_FALSE(bar->isHidden());
  advance(0.2);  // t = 7.1
  EXPECT_TRUE(bar->isHidden());
  EXPECT_FALSE(bar->hidePending());

  bar->setHidden(false);
  bar->setHidden(true);
  EXPECT_FALSE(bar->hidePending());
  bar->kit::View::setHidden(false);  // shown behind the bar's back: no timer of its own
  advance(5);
  EXPECT_FALSE(bar->isHidden());
}

}  // namespace
