// The shot paths of the capture view on a camera stepped frame by frame: what the page
// hears for each kind of look, with which sizes and compare flag, on which thread.
#include <gtest/gtest.h>

#include "app/filters/QVFilterLabel.h"
#include "app/engine/gpu/GlintView.h"
#include "app/engine/looks/Manga.h"
#include "app/frame/QVImageView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "tests/app/camera/capture/CaptureTestSupport.h"

namespace {

using capture_test::CameraSetup;
using capture_test::CaptureTest;

// Filter indexes of the catalogue used below.
constexpr int kPlain = 0;
constexpr int kCrayon = 11;  // live look 2, final the same
constexpr int kOil = 16;     // no live look, offline final 8
constexpr int kNight = 21;   // multi-frame, final 13
constexpr int kNightLike = 20;  // single and multi input

// Each test builds the capture view through makeView on a camera that is stepped by hand. The page
// records each shot's kind, image, processed image, JPEG data, compare flag and thread.
class CameraViewShotTest : public CaptureTest {
 protected:
  // Orientation 1 unless a test passes another.
  void shoot(int orientation = 1) { view->takePhotoWithOrientation(orientation); }
  // A frame in slot 0 of the live look, so its still has a look to answer.
  void primePreview() {
    // Watching the preview and stepping one frame fills slot 0 of the live look before the shot.
    watchPreview();
    stepFrame();
  }
};

// Plain look, back camera: the shot is "captured" on the main thread at the full 1200 x 1600. Its
// JPEG data decodes to the same size, and no offline step runs.
TEST_F(CameraViewShotTest, PlainBackShotGivesTheFullStillWithItsJpeg) {
  makeView({}, kPlain);
  primePreview();
  shoot();
  ASSERT_TRUE(waitForShots(1));
  const auto& shot = page.shots[0];
  EXPECT_EQ(shot.kind, "captured");
  EXPECT_TRUE(shot.onMain);
  EXPECT_EQ(shot.image.size(), (kit::Size{1200, 1600}));
  EXPECT_FALSE(shot.data.empty());
  EXPECT_EQ(kit::decodeImage(shot.data).size(), shot.image.size());
  EXPECT_TRUE(QVCameraView::stillCamera()->pause()) << "the camera waits while the page handles the photo";
  EXPECT_FALSE(page.has("process"));
}

TEST_F(CameraViewShotTest, LiveOnlyLookAnswersThePreviewLookWithoutCompare) {
  makeView({}, kCrayon);
  // Crayon has live look 2, and its final equals it, so finalOfFilter is 0.
  EXPECT_EQ(view->prevFilterId(), 2);
  EXPECT_EQ(view->finalOfFilter(), 0) << "a final equal to the live look is no offline step";
  primePreview();
  shoot();
  ASSERT_TRUE(waitForShots(1));
  const auto& shot = page.shots[0];
  EXPECT_EQ(shot.kind, "succeed");
  EXPECT_TRUE(shot.onMain);
  // Both the raw and the processed image come at 640 x 852. shouldVS is false, so the page is
  // asked for no compare view.
  EXPECT_EQ(shot.image.size(), (kit::Size{640, 852}));
  EXPECT_EQ(shot.processed.size(), (kit::Size{640, 852}));
  EXPECT_FALSE(shot.shouldVS);
  EXPECT_FALSE(page.has("process"));
}

TEST_F(CameraViewShotTest, OfflineLookRunsOnTheShotAndAsksForCompare) {
  // Oil has no live look (prevFilterId 0) and an offline final of 8. The page hears "process", and
  // shouldVS asks for a compare.
  makeView({}, kOil);
  EXPECT_EQ(view->prevFilterId(), 0);
  EXPECT_EQ(view->finalOfFilter(), 8);
  primePreview();
  shoot();
  ASSERT_TRUE(waitForShots(1));
  EXPECT_TRUE(page.has("process"));
  const auto& shot = page.shots[0];
  EXPECT_EQ(shot.kind, "succeed");
  EXPECT_TRUE(shot.onMain);
  EXPECT_TRUE(shot.shouldVS);
  EXPECT_EQ(shot.image.size(), (kit::Size{640, 852}));
  EXPECT_FALSE(shot.processed.isEmpty());
  EXPECT_FALSE(view->isProcessing()) << "the operation is released with its result";
}

TEST_F(CameraViewShotTest, ZoomedShotsAreCroppedToWhatThePreviewShowed) {
  // Without a look: the crop of the full still at its own resolution, without JPEG.
  makeView({}, kPlain);
  primePreview();
  // Zoom 2 on the plain look crops the 1200-wide still to 600. The height follows the preview's
  // aspect: with cameraSize 345 x 460 it is 460 / 345 * 600 = 800. No JPEG is made for a crop.
  view->videoView()->setZoomScale(2.0);
  shoot();
  ASSERT_TRUE(waitForShots(1));
  EXPECT_EQ(page.shots[0].kind, "captured");
  const kit::Size preview = view->cameraSize();
  EXPECT_EQ(page.shots[0].image.size(), (kit::Size{600, std::round(preview.height / preview.width * 600)}));
  EXPECT_TRUE(page.shots[0].data.empty());

  // With a live-only look: the crop at 640 x 852 and the live look applied offline.
  QVCameraView::stillCamera()->setPause(false);
  view->switchFilterWithFilterIndex(kCrayon);
  // The look switch settles on the run loop before zoom is set and a frame is stepped.
  kit::RunLoop::main().runUntilIdle();
  view->videoView()->setZoomScale(2.0);
  stepFrame();
  shoot();
  ASSERT_TRUE(waitForShots(2));
  EXPECT_TRUE(page.has("process"));
  EXPECT_EQ(page.shots[1].kind, "succeed");
  EXPECT_EQ(page.shots[1].image.size(), (kit::Size{640, 852}));
  EXPECT_FALSE(page.shots[1].shouldVS);
}

// zoomPhoto cuts the still's centre to the preview's aspect, 300 x 400. Zoom 2 gives 1000 / 2 =
// 500 wide and 500 * 400 / 300 = 666.7, rounded to 667. Zoom 4 gives 250 x 333. With rescale the
// crop comes out at 640 x 852 whatever the zoom.
TEST(CameraViewZoomPhoto, CropsTheCentreThePreviewShowed) {
  // A still whose left half is black and right half white, 1000 x 1400 upright.
  std::vector<uint8_t> px(1000 * 1400 * 4, 255);
  // Only the RGB bytes of the left 500 columns are zeroed; alpha stays 255.
  for (int y = 0; y < 1400; ++y)
    for (int x = 0; x < 500; ++x) std::fill_n(&px[(size_t(y) * 1000 + x) * 4], 3, 0);
  kit::Image still = kit::Image::fromRGBA(std::move(px), 1000, 1400);
  const kit::Size preview{300, 400};
  struct Case {
    double zoom;
    bool rescale;
    int width, height;
  } cases[] = {{2.0, false, 500, 667}, {4.0, false, 250, 333}, {2.0, true, 640, 852}, {1.5, true, 640, 852}};
  for (const auto& c : cases) {
    kit::Image crop = QVCameraView::zoomPhoto(still, preview, c.zoom, c.rescale);
    SCOPED_TRACE(c.zoom);
    EXPECT_EQ(crop.pixelWidth(), c.width);
    EXPECT_EQ(crop.pixelHeight(), c.height);
    // Centred: the black-white edge stays in the middle; the crop lies inside the still.
    const int mid = crop.pixelWidth() / 2, row = crop.pixelHeight() / 2;
    EXPECT_LT(crop.pixelAt(mid - 3, row).r, 30);
    EXPECT_GT(crop.pixelAt(mid + 3, row).r, 225);
    EXPECT_EQ(crop.pixelAt(1, 1).a, 255);
    EXPECT_EQ(crop.pixelAt(crop.pixelWidth() - 2, crop.pixelHeight() - 2).a, 255);
  }
}

// A failing still ends in "error" on the main thread, and the camera is not left paused.
TEST_F(CameraViewShotTest, FailedStillEndsInCaptureErrorAndTheCameraRunsOn) {
  CameraSetup setup;
  setup.failStill = true;
  makeView(setup, kPlain);
  primePreview();
  shoot();
  ASSERT_TRUE(waitForShots(1));
  EXPECT_EQ(page.shots[0].kind, "error");
  EXPECT_TRUE(page.shots[0].onMain);
  EXPECT_FALSE(QVCameraView::stillCamera()->pause());
}

TEST_F(CameraViewShotTest, MultiFrameShotKeepsTheFourthFrameAndMergesSeven) {
  makeView({}, kNight);
  // The night look takes many input frames, so the shot starts collecting instead of returning at
  // once.
  EXPECT_TRUE(view->isMultiInputFilter());
  primePreview();
  shoot();
  ASSERT_TRUE(view->isCollectingFrames());
  EXPECT_TRUE(QVCameraView::stillCamera()->isRudareNight());
  // Seven distinct frames handed over as the still camera does.
  std::vector<kit::Image> frames;
  for (int k = 0; k < QVCameraView::kFramesPerMultiShot; ++k) {
    // Each frame is 852 x 640 with Right orientation. Red is 30 * k, so the frames differ and one
    // can be told from another; the largest value used is 180.
    frames.push_back(kit::Image::filled(852, 640, {uint8_t(30 * k), 80, 120, 255}).withOrientation(kit::ImageOrientation::Right));
    view->snapShotForRudareNight(frames.back());
  }
  // The last frame ends the collection, clears the night flag and pauses the camera.
  EXPECT_FALSE(view->isCollectingFrames());
  EXPECT_FALSE(QVCameraView::stillCamera()->isRudareNight());
  EXPECT_TRUE(QVCameraView::stillCamera()->pause());
  ASSERT_TRUE(waitForShots(1));
  EXPECT_TRUE(page.has("process"));
  const auto& shot = page.shots[0];
  EXPECT_EQ(shot.kind, "succeed");
  // kReferenceFrame counts from 1, hence the -1 index into the frames.
  EXPECT_TRUE(shot.image.isSameImage(frames[QVCameraView::kReferenceFrame - 1]));
  EXPECT_TRUE(shot.shouldVS);
  EXPECT_FALSE(shot.processed.isEmpty());
}

TEST_F(CameraViewShotTest, MultiFrameShotCollectsLiveFramesFromTheCamera) {
  makeView({}, kNight);
  primePreview();
  shoot();
  // Each frame is handled to its end before the next is given: none is dropped as late.
  for (int k = 0; k < QVCameraView::kFramesPerMultiShot; ++k) ASSERT_NO_FATAL_FAILURE(stepCamera()) << k;
  // Waiting stops when collecting ends or a shot has arrived, whichever comes first.
  ASSERT_TRUE(kit_test::waitUntil([&] { return !view->isCollectingFrames() || !page.shots.empty(); }));
  ASSERT_TRUE(waitForShots(1));
  EXPECT_EQ(page.shots[0].kind, "succeed");
  // The result keeps the camera frame's 852 width and Right orientation.
  EXPECT_EQ(page.shots[0].image.pixelWidth(), 852);
  EXPECT_EQ(page.shots[0].image.orientation(), kit::ImageOrientation::Right);
}

TEST_F(CameraViewShotTest, FrontMultiFrameShotIsMirrored) {
  makeView({}, kNight);
  // After the switch the device position reads 2, and zoom is set to 1.0 before the shot.
  switchToFront();
  EXPECT_EQ(view->devicePosition(), 2);
  primePreview();
  view->videoView()->setZoomScale(1.0);
  shoot();
  ASSERT_TRUE(view->isCollectingFrames());
  // A frame whose left half (as shown) is dark, large enough for the merge to align.
  std::vector<uint8_t> px(96 * 72 * 4, 250);
  // Left 48 of 96 columns at 10, the rest at 250.
  for (int y = 0; y < 72; ++y)
    for (int x = 0; x < 48; ++x) std::fill_n(&px[(size_t(y) * 96 + x) * 4], 3, 10);
  kit::Image frame = kit::Image::fromRGBA(std::move(px), 96, 72);
  for (int k = 0; k < QVCameraView::kFramesPerMultiShot; ++k) view->snapShotForRudareNight(frame);
  ASSERT_TRUE(waitForShots(1));
  // Upright, the left edge is bright and the right edge is dark: the reverse of the frame given.
  const kit::Image raw = page.shots[0].image.upright();
  EXPECT_GT(raw.pixelAt(2, 36).r, 200) << "the reference frame comes back mirrored";
  EXPECT_LT(raw.pixelAt(93, 36).r, 40);
}

TEST_F(CameraViewShotTest, MultiFrameShotWithoutFramesTimesOut) {
  makeView({}, kNight);
  primePreview();
  shoot();
  ASSERT_TRUE(view->isCollectingFrames());
  // Nothing arrives just before kMultiFrameTimeout; just after it, one "error" shot arrives and
  // both collecting and the night flag are off.
  advance(QVCameraView::kMultiFrameTimeout - 0.1);
  EXPECT_TRUE(page.shots.empty());
  advance(0.2);
  ASSERT_EQ(page.shots.size(), 1u);
  EXPECT_EQ(page.shots[0].kind, "error");
  EXPECT_FALSE(view->isCollectingFrames());
  EXPECT_FALSE(QVCameraView::stillCamera()->isRudareNight());
}

TEST_F(CameraViewShotTest, FrontScreenFlashLightsTheScreenBeforeTheCapture) {
  makeView({}, kPlain);
  switchToFront();
  // Flash mode 2 on the front camera uses the screen: full brightness and a fully opaque board
  // over the view.
  view->control()->btnFlash()->setFlashMode(2);
  ASSERT_EQ(view->flashMode(), 2);
  primePreview();
  kit::Screen::main().setBrightness(0.3);
  shoot();
  EXPECT_DOUBLE_EQ(kit::Screen::main().brightness(), 1.0);
  ASSERT_NE(view->shutterBoard(), nullptr);
  EXPECT_EQ(view->shutterBoard()->superview(), view.get());
  EXPECT_DOUBLE_EQ(view->shutterBoard()->alpha(), 1.0);
  advance(QVCameraView::kScreenFlashLead - 0.05);
  // A predicate that never holds just spins the main loop for 0.2 s, so an early capture would
  // have time to land.
  kit::RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_TRUE(page.shots.empty()) << "no capture before the screen is lit for the lead time";
  advance(0.05);
  ASSERT_TRUE(waitForShots(1));
  EXPECT_EQ(page.shots[0].kind, "captured");
  // The front screen-flash shot is 640 x 852 without JPEG. Afterwards the brightness goes back to
  // the 0.3 set before.
  EXPECT_EQ(page.shots[0].image.size(), (kit::Size{640, 852}));
  EXPECT_TRUE(page.shots[0].data.empty());
  EXPECT_DOUBLE_EQ(kit::Screen::main().brightness(), 0.3);
  advance(0.5);
  EXPECT_EQ(view->shutterBoard()->superview(), nullptr) << "the white board fades out";
}

TEST_F(CameraViewShotTest, BackShutterBlinksBlack) {
  makeView({}, kPlain);
  primePreview();
  shoot();
  ASSERT_NE(view->shutterBoard(), nullptr);
  // The back shutter board shows at 0.75 and is removed within 0.1 s.
  EXPECT_DOUBLE_EQ(view->shutterBoard()->alpha(), 0.75);
  advance(0.1);
  EXPECT_EQ(view->shutterBoard()->superview(), nullptr);
  ASSERT_TRUE(waitForShots(1));
}

TEST_F(CameraViewShotTest, ZoomFollowsTheLookAndTheCamera) {
  makeView({}, kPlain);
  struct Case {
    int index;
    bool zoom;
    int tip;
  } cases[] = {{kPlain, true, 0}, {kCrayon, true, 0}, {kNight, false, 1}, {3, false, 2}, {42, false, 3}, {kNightLike, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    view->switchFilterWithFilterIndex(c.index);
    kit::RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->videoView()->zoom(), c.zoom);
    EXPECT_EQ(view->getZoomTipsType(), c.tip);
  }
  view->switchFilterWithFilterIndex(kCrayon);
  view->videoView()->setZoomScale(2.5);
  // The front camera turns zoom off, resets the scale to 1.0 and gives tip 0. Switching back turns
  // zoom on but keeps the 1.0.
  switchToFront();
  EXPECT_FALSE(view->videoView()->zoom());
  EXPECT_DOUBLE_EQ(view->getZoomScale(), 1.0);
  EXPECT_EQ(view->getZoomTipsType(), 0);
  switchToFront();  // back again
  EXPECT_TRUE(view->videoView()->zoom());
  EXPECT_DOUBLE_EQ(view->getZoomScale(), 1.0) << "the front camera reset the zoom";
}

TEST_F(CameraViewShotTest, StartingTheCameraGivesTheComicLookBackToTheCamera) {
  // The counters are static, so they are reset before the test and again after it for the tests
  // that follow.
  Manga::resetCountersForTesting();
  makeView({}, 42);
  Manga::updateEditPhoto();  // the editor picked the comic look meanwhile
  view->stopCamera();
  view->startCamera();
  kit::RunLoop::main().runUntilIdle();
  // Starting the camera clears the editor's claim and keeps filter index 42.
  EXPECT_FALSE(Manga::isEditPhoto());
  EXPECT_EQ(view->filterIndex(), 42);
  EXPECT_EQ(Manga::cameraCounter(), 5) << "starting the camera does not advance the backgrounds";
  Manga::resetCountersForTesting();
}

TEST_F(CameraViewShotTest, FlashModesDriveFlashAndTorch) {
  makeView({}, kPlain);
  auto device = QVCameraView::stillCamera()->inputCamera();
  struct Case {
    int mode;
    kit::CaptureFlashMode flash;
    bool torch;
  } cases[] = {{3, kit::CaptureFlashMode::Off, true},
               {2, kit::CaptureFlashMode::On, false},
               {0, kit::CaptureFlashMode::Auto, false},
               {1, kit::CaptureFlashMode::Off, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    view->setCameraFlash(c.mode);
    EXPECT_EQ(device->flashMode(), c.flash);
    EXPECT_EQ(device->isTorchActive(), c.torch);
  }
  // A device held by someone else keeps its settings.
  view->setCameraFlash(3);
  // The torch is lit by mode 3 and the test then holds the device lock. The request for mode 1
  // cannot configure the device, and the torch stays on.
  ASSERT_TRUE(device->lockForConfiguration());
  view->setCameraFlash(1);
  device->unlockForConfiguration();
  EXPECT_TRUE(device->isTorchActive());
}

TEST_F(CameraViewShotTest, PreviewPointsRoundTripThroughTheSensor) {
  makeView({}, kPlain);
  const kit::Size s = view->cameraSize();
  // 345 x 460 is the video frame of the tall preview layer.
  EXPECT_EQ(s, (kit::Size{345, 460}));
  // The preview's top-left is the sensor's (0, 1) at the back; the centre is the centre.
  auto topLeft = view->transformAVCaptureDevicePoint({0, 0});
  EXPECT_NEAR(topLeft.x, 0, 1e-9);
  EXPECT_NEAR(topLeft.y, 1, 1e-9);
  auto centre = view->transformAVCaptureDevicePoint({s.width / 2, s.height / 2});
  EXPECT_NEAR(centre.x, 0.5, 1e-9);
  EXPECT_NEAR(centre.y, 0.5, 1e-9);
  const kit::Point points[] = {{10, 20}, {172.5, 230}, {300, 400}, {5, 455}};
  // Points are checked for both camera positions, and each maps back to itself.
  for (int position : {1, 2}) {
    if (position == 2) switchToFront();
    for (kit::Point p : points) {
      kit::Point back = view->unTransformAVCaptureDevicePoint(view->transformAVCaptureDevicePoint(p));
      EXPECT_NEAR(back.x, p.x, 1e-9);
      EXPECT_NEAR(back.y, p.y, 1e-9);
    }
  }
  // The front camera mirrors the second coordinate.
  auto front = view->transformAVCaptureDevicePoint({0, 0});
  // At the front the second coordinate is x / width, so (0, 0) maps to y 0.
  EXPECT_NEAR(front.y, 0, 1e-9);
}

TEST_F(CameraViewShotTest, FocusAndExposureReachTheDeviceInsideTheSensorOnly) {
  makeView({}, kPlain);
  auto device = QVCameraView::stillCamera()->inputCamera();
  const kit::Size s = view->cameraSize();
  // (0.25 w, 0.5 h) maps to (0.5, 1 - 0.25) = (0.5, 0.75). Flag 1 moves only the focus point.
  view->setCameraOptionAtPoint(1, {s.width * 0.25, s.height * 0.5});
  EXPECT_NEAR(device->focusPointOfInterest().x, 0.5, 1e-9);
  EXPECT_NEAR(device->focusPointOfInterest().y, 0.75, 1e-9);
  EXPECT_NEAR(device->exposurePointOfInterest().y, 0.5, 1e-9) << "flag 1 leaves exposure alone";
  view->setCameraOptionAtPoint(3, {s.width * 0.5, s.height * 0.25});
  // (0.5 w, 0.25 h) with flag 3 puts exposure at x 0.25.
  EXPECT_NEAR(device->exposurePointOfInterest().x, 0.25, 1e-9);
  // Outside the sensor: ignored.
  view->setCameraOptionAtPoint(3, {-40, 10});
  // x -40 lies outside the sensor, so the request is dropped and exposure keeps 0.25.
  EXPECT_NEAR(device->exposurePointOfInterest().x, 0.25, 1e-9);
}

TEST_F(CameraViewShotTest, DeviceRefocusPulsesTheIndicatorWhileObserved) {
  makeView({}, kPlain);
  // Activation starts watching the device's focus adjustments.
  view->setActive(true);
  EXPECT_TRUE(view->observeAdjustFocus());
  watchPreview();
  stepFrame();  // the lens settles on the centre the activation asked for
  // Two seconds lets the lens settle and the indicator hide, so the change below is the only
  // pulse.
  advance(2.0);
  auto device = QVCameraView::stillCamera()->inputCamera();
  ASSERT_FALSE(device->isAdjustingFocus());
  ASSERT_TRUE(view->videoView()->focusView()->isHidden());
  ASSERT_TRUE(device->lockForConfiguration());
  // A focus point set on the device under its lock shows the indicator at that point mapped back
  // to the preview, within one point. It hides again after a second.
  device->setFocusPointOfInterest({0.25, 0.75});
  device->unlockForConfiguration();
  kit::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(view->videoView()->focusView()->isHidden());
  const kit::Point expected = view->unTransformAVCaptureDevicePoint({0.25, 0.75});
  EXPECT_NEAR(view->videoView()->focusView()->center().x, expected.x, 1);
  EXPECT_NEAR(view->videoView()->focusView()->center().y, expected.y, 1);
  advance(1.0);
  EXPECT_TRUE(view->videoView()->focusView()->isHidden());

  // Deactivation stops the watching and leaves the flash off.
  view->setActive(false);
  EXPECT_FALSE(view->observeAdjustFocus());
  EXPECT_EQ(device->flashMode(), kit::CaptureFlashMode::Off);
}

TEST_F(CameraViewShotTest, ModeLabelAndVideoFrameNotice) {
  makeView({}, kPlain);
  EXPECT_DOUBLE_EQ(view->modeLabel()->alpha(), 0);
  EXPECT_EQ(view->modeLabel()->text(), "普通模式");
  // The label fades in with its new text within 0.3 s.
  view->setModeViewWithTextAndAnimation(false, "夜景模式", true);
  advance(0.3);
  EXPECT_DOUBLE_EQ(view->modeLabel()->alpha(), 1);
  EXPECT_EQ(view->modeLabel()->text(), "夜景模式");

  view->addVideoFrameListener();
  view->addVideoFrameListener();
  kit::NotificationCenter::defaultCenter().post(kReceiveVideoFrameNotification);
  kit::NotificationCenter::defaultCenter().post(kReceiveVideoFrameNotification);
  // Two adds and two posts bring the page one "frame": the first notice removes the listener, and
  // the second add made no extra listener.
  EXPECT_EQ(std::count(page.calls.begin(), page.calls.end(), "frame"), 1) << "one notice, then the listener goes";
}

}  // namespace
