// The preview touch layer: the focus and exposure state machine driven by fingers and
// the manual clock, the pulse, pinch zoom with its clamp and snap, and the zoom tips.
#include <gtest/gtest.h>

#include "app/camera/QVCameraVideoView.h"
#include "app/engine/gpu/GlintView.h"
#include "app/frame/QVImageView.h"
#include "platform/ui/Gestures.h"
#include "tests/app/frame/skin/SkinTestSupport.h"

namespace {

// RecordingCapture keeps each option request as its flags and point, and each settingFocusExposure
// value. It answers getZoomTipsType from tipType. In these tests flag 1 is focus, 2 is exposure
// and 3 is both.
class RecordingCapture : public QVCameraVideoViewDelegate {
 public:
  struct Option {
    int flags;
    kit::Point point;
  };
  std::vector<Option> options;
  std::vector<bool> settings;
  int tipType = 0;
  void setCameraOptionAtPoint(int flags, kit::Point point) override { options.push_back({flags, point}); }
  void settingFocusExposure(bool setting) override { settings.push_back(setting); }
  int getZoomTipsType() override { return tipType; }
};

// The layer sits at (0, 54) in the window, as on a tall screen.
class CameraVideoViewTest : public SkinTest {
 protected:
  // Zoom is switched on before the layer enters the window, as the pinch tests expect.
  void SetUp() override {
    SkinTest::SetUp();
    layer = std::make_shared<QVCameraVideoView>(kit::Rect{0, 54, 320, 460});
    layer->setDelegate(&capture);
    layer->setZoom(true);
    window->addSubview(layer);
  }
  // The layer leaves the window and is released before the skin fixture tears down.
  void TearDown() override {
    layer->removeFromSuperview();
    layer.reset();
    SkinTest::TearDown();
  }
  // Points in the layer's own coordinates.
  static kit::Point inWindow(kit::Point p) { return {p.x, p.y + 54}; }
  // tapAt and drag take points in the layer's coordinates and shift them down 54 into the window.
  void tapAt(kit::Point p) { tap(inWindow(p)); }
  // One midpoint move and then the end point, so a drag gives the layer at least two moves before
  // the lift.
  void drag(kit::Point from, kit::Point to) {
    down(inWindow(from));
    move(inWindow({(from.x + to.x) / 2, (from.y + to.y) / 2}));
    move(inWindow(to));
    up(inWindow(to));
  }
  bool indicatorsShown() const { return !layer->focusView()->isHidden() && !layer->exposureView()->isHidden(); }
  bool indicatorsHidden() const { return layer->focusView()->isHidden() && layer->exposureView()->isHidden(); }

  // Two fingers spreading from `d0` to `d1` points apart about the layer's centre.
  void pinch(double d0, double d1, bool lift = true) {
    // The layer's centre (160, 230) is (160, 284) in the window. Both fingers stay on that
    // horizontal line, d0 apart.
    const kit::Point c = inWindow({160, 230});
    kit::Application::shared().sendTouches(
        {{1, kit::TouchPhase::Began, {c.x - d0 / 2, c.y}}, {2, kit::TouchPhase::Began, {c.x + d0 / 2, c.y}}});
    // Four equal steps. For example 50 to 400 gives distances of 137.5, 225, 312.5 and 400.
    for (int k = 1; k <= 4; ++k) {
      const double d = d0 + (d1 - d0) * k / 4;
      kit::Application::shared().sendTouches(
          {{1, kit::TouchPhase::Moved, {c.x - d / 2, c.y}}, {2, kit::TouchPhase::Moved, {c.x + d / 2, c.y}}});
    }
    // With lift false both fingers stay down after the last move.
    if (lift)
      kit::Application::shared().sendTouches(
          {{1, kit::TouchPhase::Ended, {c.x - d1 / 2, c.y}}, {2, kit::TouchPhase::Ended, {c.x + d1 / 2, c.y}}});
  }

  RecordingCapture capture;
  std::shared_ptr<QVCameraVideoView> layer;
};

TEST_F(CameraVideoViewTest, BuildsThePreviewIndicatorsAndZoomBar) {
  EXPECT_TRUE(layer->clipsToBounds());
  // On the 460-tall layer the video is 460 * 3 / 4 = 345 wide and centred at x = (320 - 345) / 2 =
  // -12.5, with the overhang clipped. The 426-tall layer gives the video its own frame.
  EXPECT_EQ(layer->video()->frame(), (kit::Rect{-12.5, 0, 345, 460}));
  EXPECT_TRUE(indicatorsHidden());
  EXPECT_DOUBLE_EQ(layer->exposureView()->alpha(), 0.75);
  EXPECT_EQ(layer->zoomBar()->frame(), (kit::Rect{272, 125, 42, 220}));
  EXPECT_TRUE(layer->zoomBar()->isHidden());
  EXPECT_EQ(layer->touchStatus(), QVCameraVideoView::kIdle);
  auto shortLayer = std::make_shared<QVCameraVideoView>(kit::Rect{0, 0, 320, 426});
  EXPECT_EQ(shortLayer->video()->frame(), (kit::Rect{0, 0, 320, 426}));
}

TEST_F(CameraVideoViewTest, TapSetsFocusAndExposureTogetherAndHidesLater) {
  tapAt({100, 150});
  ASSERT_EQ(capture.options.size(), 1u);
  // A tap asks for focus and exposure together (flags 3) at the tap point in layer coordinates.
  EXPECT_EQ(capture.options[0].flags, 3);
  EXPECT_EQ(capture.options[0].point, (kit::Point{100, 150}));
  EXPECT_EQ(layer->touchStatus(), QVCameraVideoView::kShownTogether);
  EXPECT_TRUE(indicatorsShown());
  // The focus indicator is centred half a point right of the tap.
  EXPECT_EQ(layer->focusView()->center().x, 100.5);
  // After a tap focus is no longer automatic, while exposure stays automatic.
  EXPECT_FALSE(layer->isAutoFocus());
  EXPECT_TRUE(layer->isAutoExposure());
  EXPECT_FALSE(layer->focusView()->animationKeys().empty()) << "the focus pulse runs";
  // The indicators hide between 1.9 and 2.1 s and the state returns to idle. hideFE stays false
  // because they were never apart.
  advance(1.9);
  EXPECT_TRUE(indicatorsShown());
  advance(0.2);
  EXPECT_TRUE(indicatorsHidden());
  EXPECT_EQ(layer->touchStatus(), QVCameraVideoView::kIdle);
  EXPECT_FALSE(layer->hideFE());
}

TEST_F(CameraVideoViewTest, DraggingExposureMovesOnlyExposureThenTapsShowAndReset) {
  tapAt({100, 150});
  capture.options.clear();
  // Grab the exposure indicator (at the tap) and drag it away.
  drag({100, 150}, {200, 300});
  ASSERT_FALSE(capture.options.empty());
  // Each move reports exposure only, flag 2, and the last one reports the drop point.
  for (const auto& o : capture.options) EXPECT_EQ(o.flags, 2);
  EXPECT_EQ(capture.options.back().point, (kit::Point{200, 300}));
  EXPECT_FALSE(layer->isAutoExposure());
  EXPECT_TRUE(layer->FESetted());
  EXPECT_EQ(layer->touchStatus(), QVCameraVideoView::kShownApart);
  EXPECT_EQ(layer->exposureView()->center(), (kit::Point{200, 300}));
  EXPECT_EQ(capture.settings.back(), true) << "the page hears that an indicator is handled";

  // Once apart, the hide sets hideFE, so the next tap only reveals the indicators.
  advance(2.0);
  EXPECT_TRUE(indicatorsHidden());
  EXPECT_TRUE(layer->hideFE());
  capture.options.clear();
  // The next tap only shows them again where they were.
  tapAt({50, 50});
  // That reveal sends no option to the delegate.
  EXPECT_TRUE(capture.options.empty());
  EXPECT_TRUE(indicatorsShown());
  EXPECT_EQ(layer->exposureView()->center(), (kit::Point{200, 300}));
  EXPECT_EQ(layer->touchStatus(), QVCameraVideoView::kShownApart);
  // The tap after that, away from both, sets a new common point.
  tapAt({40, 420});
  ASSERT_EQ(capture.options.size(), 1u);
  // A tap away from both indicators sends flags 3 and joins them again.
  EXPECT_EQ(capture.options[0].flags, 3);
  EXPECT_EQ(layer->touchStatus(), QVCameraVideoView::kShownTogether);
}

TEST_F(CameraVideoViewTest, SmallMoveOnAnIndicatorCountsAsATap) {
  // A move of (3, 4), 5 points, does not count as a drag. The lift sets a new common point there.
  tapAt({150, 200});
  capture.options.clear();
  down(inWindow({150, 200}));
  move(inWindow({153, 204}));
  up(inWindow({153, 204}));
  ASSERT_FALSE(capture.options.empty());
  EXPECT_EQ(capture.options.back().flags, 3) << "a new common point at the lift";
  EXPECT_EQ(capture.options.back().point, (kit::Point{153, 204}));
  EXPECT_EQ(layer->touchStatus(), QVCameraVideoView::kShownTogether);
}

TEST_F(CameraVideoViewTest, DraggingTheFocusIndicatorMovesFocusOnly) {
  tapAt({100, 150});
  capture.options.clear();
  // 30 points below the centre: outside the exposure grab area, inside the focus one.
  drag({100, 215}, {60, 380});
  ASSERT_FALSE(capture.options.empty());
  // Only focus is reported, flag 1, on each move.
  for (const auto& o : capture.options) EXPECT_EQ(o.flags, 1);
  EXPECT_FALSE(layer->isAutoFocus());
  EXPECT_EQ(layer->touchStatus(), QVCameraVideoView::kShownApart);
}

TEST_F(CameraVideoViewTest, MovingElsewhereHidesTheIndicators) {
  tapAt({100, 150});
  // A touch that moves away from the indicators hides them at its first move and cancels the
  // pending hide.
  down(inWindow({280, 420}));
  move(inWindow({260, 400}));
  EXPECT_TRUE(indicatorsHidden());
  EXPECT_EQ(layer->touchStatus(), QVCameraVideoView::kIdle);
  EXPECT_FALSE(layer->hideTimerPending());
  up(inWindow({260, 400}));
}

TEST_F(CameraVideoViewTest, DeviceRefocusPulsesOnlyWhenIdle) {
  // A device refocus while idle shows only the focus indicator, and it is gone within a second.
  layer->cameraAdjustFocusAt({120, 100});
  EXPECT_FALSE(layer->focusView()->isHidden());
  EXPECT_TRUE(layer->exposureView()->isHidden());
  advance(1.0);
  EXPECT_TRUE(layer->focusView()->isHidden());

  tapAt({100, 150});
  const kit::Point before = layer->focusView()->center();
  // Once a tap has left the layer out of idle, a device refocus leaves the focus indicator where
  // it is.
  layer->cameraAdjustFocusAt({10, 10});
  EXPECT_EQ(layer->focusView()->center(), before);
}

TEST_F(CameraVideoViewTest, ResetCentresAndAsksBothSettingsAtTheCentre) {
  tapAt({30, 40});
  capture.options.clear();
  // Reset makes two separate requests, focus then exposure, both at the layer's centre (160, 230).
  // Both modes return to automatic.
  layer->resetCameraVideo();
  ASSERT_EQ(capture.options.size(), 2u);
  EXPECT_EQ(capture.options[0].flags, 1);
  EXPECT_EQ(capture.options[1].flags, 2);
  EXPECT_EQ(capture.options[0].point, (kit::Point{160, 230}));
  EXPECT_TRUE(layer->isAutoFocus());
  EXPECT_TRUE(layer->isAutoExposure());
  EXPECT_EQ(layer->touchStatus(), QVCameraVideoView::kShownTogether) << "the touch state stays";
}

TEST_F(CameraVideoViewTest, PinchClampsAtFourAndSnapsBackBelowOnePointOne) {
  // Spreading 50 to 400 asks for 8x, which is clamped to 4.0. The zoom bar appears and takes
  // touches.
  pinch(50, 400);
  EXPECT_DOUBLE_EQ(layer->zoomScale(), 4.0);
  EXPECT_DOUBLE_EQ(layer->video()->transform().a, 4.0);
  EXPECT_FALSE(layer->zoomBar()->isHidden());
  EXPECT_TRUE(layer->zoomBar()->isUserInteractionEnabled());

  layer->setZoomScale(1.0);
  // From 1.0, a spread of 100 to 109 gives 1.09, which is below 1.1 and snaps back to 1.0.
  pinch(100, 109);
  EXPECT_DOUBLE_EQ(layer->zoomScale(), 1.0);
  EXPECT_DOUBLE_EQ(layer->video()->transform().a, 1.0);

  // 100 to 200 doubles the scale from 1.0 to about 2.0.
  pinch(100, 200);
  EXPECT_NEAR(layer->zoomScale(), 2.0, 0.05);
  // The preview scales about its own centre.
  EXPECT_EQ(layer->video()->center(), (kit::Point{160, 230}));
  // Zoom off shows 1.0 and keeps the stored scale.
  layer->setZoom(false);
  // With zoom off the layer reports 1.0 and the video is unscaled. Turning zoom back on restores
  // the stored 2.0.
  EXPECT_DOUBLE_EQ(layer->zoomScale(), 1.0);
  EXPECT_DOUBLE_EQ(layer->video()->transform().a, 1.0);
  layer->setZoom(true);
  EXPECT_NEAR(layer->zoomScale(), 2.0, 0.05);
}

TEST_F(CameraVideoViewTest, ZoomBarSnapsSmallValues) {
  // Values from the zoom bar snap the same way: 1.05 becomes 1.0. 2.5 is kept and also set on the
  // bar.
  layer->zoomControlChanged(1.05);
  EXPECT_DOUBLE_EQ(layer->zoomScale(), 1.0);
  layer->zoomControlChanged(2.5);
  EXPECT_DOUBLE_EQ(layer->zoomScale(), 2.5);
  EXPECT_DOUBLE_EQ(layer->zoomBar()->value(), 2.5);
}

TEST_F(CameraVideoViewTest, PinchWithoutZoomShowsTheTipOfTheLook) {
  layer->setZoom(false);
  // Tip types 1 to 3 each give their own text and type 0 gives no tip. With zoom off the video
  // stays unscaled either way.
  struct Case {
    int type;
    const char* text;
  } cases[] = {{1, "夜景不支持缩放"}, {2, "高清自拍不支持缩放"}, {3, "Manga不支持缩放"}, {0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    capture.tipType = c.type;
    pinch(100, 200);
    if (c.text) {
      ASSERT_NE(layer->zoomTips(), nullptr);
      EXPECT_EQ(layer->zoomTips()->description(), c.text);
    } else {
      EXPECT_EQ(layer->zoomTips(), nullptr);
    }
    EXPECT_DOUBLE_EQ(layer->video()->transform().a, 1.0);
  }
  // A tip turns with the device, and goes by itself.
  capture.tipType = 1;
  pinch(100, 200);
  // Orientation 2 turns the tip by 180 degrees, so its transform's a is cos 180° = -1.
  layer->qvOrientationChangedNotify(2);
  EXPECT_NEAR(layer->zoomTips()->transform().a, -1, 1e-9);
  // The tip removes itself by 2.1 s.
  advance(2.1);
  EXPECT_EQ(layer->zoomTips(), nullptr);
}

}  // namespace
