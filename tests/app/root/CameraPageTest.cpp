// The road of a shot on the camera page, the program launched as it runs: the shutter,
// the save into "Camera Roll" with the orientation of the device, the statistics line,
// the thumbnail flight, compare, countdown, the save queue, send-back mode, and the
// touch gate after each path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/album/QVAlbumData.h"
#include "app/filters/QVFilterManager.h"
#include "app/frame/QVButton.h"
#include "app/share/SharePhotoMessage.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Application.h"
#include "app/engine/gpu/GlintView.h"
#include "tests/app/camera/capture/CaptureTestSupport.h"
#include "tests/app/root/ShotTestSupport.h"
#include "tests/fakes/chat/FakeChatApp.h"

namespace {

namespace fs = std::filesystem;

class CameraPageTest : public ShotTest {
 protected:
  // The shot reached the page: saving (or saved), compare or preview.
  bool shotArrived() {
    return camera().queuedPhotos() > 0 || camera().compareView() || camera().previewView() ||
           linesWithID(3) > 0;
  }
  bool queueEmpty() { return camera().queuedPhotos() == 0; }

  static std::optional<kit::ImageOrientation> orientationOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return kit::readJPEGOrientation(bytes);
  }
  // Both pictures, as drawn (orientation applied), show the same thing: the same shape
  // and, on a grid of 20 x 20 points, about the same colours.
  static void expectSamePicture(const kit::Image& shown, const kit::Image& expected) {
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_NEAR(double(shown.uprightPixelWidth()) / shown.uprightPixelHeight(),
                double(expected.uprightPixelWidth()) / expected.uprightPixelHeight(), 0.01);
    const kit::Image a = shown.upright(), b = expected.upright();
    constexpr int kGrid = 20;
    double difference = 0;
    for (int i = 0; i < kGrid; ++i) {
      for (int j = 0; j < kGrid; ++j) {
        const double fx = (j + 0.5) / kGrid, fy = (i + 0.5) / kGrid;
        kit::RGBA8 p = a.pixelAt(int(fx * a.pixelWidth()), int(fy * a.pixelHeight()));
        kit::RGBA8 q = b.pixelAt(int(fx * b.pixelWidth()), int(fy * b.pixelHeight()));
        difference += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
      }
    }
    EXPECT_LT(difference / (3 * kGrid * kGrid), 12) << "mean difference per channel";
  }
  bool stillPaused() { return QVCameraView::stillCamera()->pause(); }
  void tapView(const kit::View& view) {
    kit::Point p = view.convertPointToView(view.bounds().center(), nullptr);
    down(p);
    up(p);
  }
  void pressShutter() { camera().btnPhotoPressed(*camera().toolbar()->btnPhoto()); }
};

TEST_F(CameraPageTest, AShotIsSavedWithItsOrientationRecordedFlownAndTheCameraResumes) {
  launchAndSettle();
  pressShutter();
  EXPECT_EQ(camera().touchGateCount(), 1);
  EXPECT_FALSE(camera().takePhotoEnabled());
  ASSERT_TRUE(waitFor([&] { return shotArrived(); }));
  ASSERT_NE(camera().animView(), nullptr);  // the flight is set up with the save
  const kit::Image flown = camera().animView()->image();
  ASSERT_TRUE(waitFor([&] { return queueEmpty(); }));

  auto files = cameraRoll();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(orientationOf(files[0]), kit::orientationFromExif(6));
  // The thumbnail is the photo as it will be seen: the stored still is turned (EXIF 6),
  // the flight is not.
  expectSamePicture(flown, kit::decodeImageFile(files[0]));
  auto lines = linesOf(3);
  ASSERT_EQ(lines.size(), 1u);
  // cameraViewMode, front, flash, filter, landscape, volume key, timer, manual focus,
  // manual exposure, mode, countdown type, zoom
  EXPECT_NE(lines[0].find(",0,0,"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(",0,0,0,0,0,1,1,1.000000]"), std::string::npos) << lines[0];
  EXPECT_EQ(camera().touchGateCount(), 0);
  EXPECT_TRUE(camera().takePhotoEnabled());

  // The flight starts 0.2 s after the save, and with it the camera comes back.
  advance(0.25);
  EXPECT_FALSE(stillPaused());
  advance(1.0);
  EXPECT_EQ(camera().animView(), nullptr);
}

TEST_F(CameraPageTest, ALandscapeShotIsTaggedUpright) {
  launchAndSettle();
  ShakeDelegateCtrl::getShakeDelegate().checkOrientation2({-1, 0, 0});
  ASSERT_EQ(ShakeDelegateCtrl::getShakeDelegate().qvGetOrientation(), 3);
  pressShutter();
  ASSERT_TRUE(waitFor([&] { return shotArrived() && queueEmpty(); }));
  auto files = cameraRoll();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(orientationOf(files[0]), kit::orientationFromExif(1));
  auto lines = linesOf(3);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(camera().photoOrientation(), 3);
}

// The capture view's answer for an offline look (index 16) that asks for the compare view.
TEST_F(CameraPageTest, AnOfflineLookShowsTheCompareViewAndCancelRecordsTheTouches) {
  launchAndSettle();
  camera().switchFilterWithIndex(16);
  kit::Image raw = capture_test::testCard(640, 852), processed = capture_test::testCard(640, 852);
  camera().photoProcessStarted();
  camera().photoSucceedWithRawAndProcessedShouldVS(raw, processed, true);
  ASSERT_NE(camera().compareView(), nullptr);
  EXPECT_TRUE(camera().cameraView()->isHidden());
  EXPECT_TRUE(stillPaused());
  EXPECT_EQ(camera().touchGateCount(), 0);
  EXPECT_EQ(camera().queuedPhotos(), 0u);
  camera().compareView()->setCompareCount(2);
  camera().compareCancel();
  auto lines = linesOf(4);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(lines[0].size() - 5), ",0,2]");  // cancelled, after 2 touches
  EXPECT_TRUE(camera().takePhotoEnabled());
  EXPECT_FALSE(stillPaused());
  EXPECT_FALSE(camera().cameraView()->isHidden());
  EXPECT_EQ(camera().touchGateCount(), 0);
  advance(0.3);
  EXPECT_EQ(camera().compareView(), nullptr);
  EXPECT_TRUE(cameraRoll().empty());

  // Leaving the page without a compare view records nothing more.
  camera().beginAppearanceTransition(false, false);
  camera().endAppearanceTransition();
  EXPECT_EQ(linesOf(4).size(), 1u);
}

TEST_F(CameraPageTest, CompareOkSavesTheResult) {
  launchAndSettle();
  camera().switchFilterWithIndex(16);
  kit::Image raw = capture_test::testCard(640, 852), processed = capture_test::testCard(640, 852);
  camera().photoSucceedWithRawAndProcessedShouldVS(raw, processed, true);
  ASSERT_NE(camera().compareView(), nullptr);
  EXPECT_TRUE(camera().compareOk(processed));
  EXPECT_EQ(camera().touchGateCount() + camera().queuedPhotos(), 2u);
  ASSERT_TRUE(waitFor([&] { return queueEmpty(); }));
  EXPECT_EQ(cameraRoll().size(), 1u);
  EXPECT_EQ(linesOf(4).size(), 1u);
  EXPECT_EQ(linesOf(3).size(), 1u);
  advance(0.25);  // the flight starts: the compare view goes, the camera comes back
  EXPECT_EQ(camera().compareView(), nullptr);
  EXPECT_FALSE(stillPaused());
  EXPECT_EQ(camera().touchGateCount(), 0);
}

TEST_F(CameraPageTest, ACountdownShotIsMarkedAsTimed) {
  launchAndSettle();
  camera().countdownTypeChangeNotify(1);  // 3 s
  pressShutter();
  ASSERT_TRUE(camera().countdown()->isRunning());
  // The shutter again stops it and gives the volume keys back.
  pressShutter();
  EXPECT_FALSE(camera().countdown()->isRunning());
  EXPECT_TRUE(camera().takePhotoEnabled());
  pressShutter();
  ASSERT_TRUE(camera().countdown()->isRunning());
  advance(3.5);
  ASSERT_TRUE(waitFor([&] { return shotArrived() && queueEmpty(); }));
  auto lines = linesOf(3);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(",0,0,1,"), std::string::npos) << lines[0];  // shutter 0, timer 1
  EXPECT_EQ(camera().touchGateCount(), 0);
}

TEST_F(CameraPageTest, QueuedPhotosAreWrittenOneAfterTheOtherInOrder) {
  launchAndSettle();
  kit::Image first = kit::Image::filled(64, 48, {250, 10, 10, 255});
  kit::Image second = kit::Image::filled(64, 48, {10, 10, 250, 255});
  camera().savePhoto(first, {});
  camera().savePhoto(second, {});
  EXPECT_EQ(camera().queuedPhotos(), 2u);
  ASSERT_TRUE(waitFor([&] { return queueEmpty(); }));
  auto files = cameraRoll();
  ASSERT_EQ(files.size(), 2u);
  kit::Image a = kit::decodeImageFile(files[0]), b = kit::decodeImageFile(files[1]);
  EXPECT_GT(a.pixelAt(5, 5).r, 200);
  EXPECT_GT(b.pixelAt(5, 5).b, 200);
  EXPECT_EQ(linesOf(3).size(), 2u);
  EXPECT_EQ(camera().touchGateCount(), 0);
}

TEST_F(CameraPageTest, TheChatAppsPictureRequestIsAnsweredWithTheShotInsteadOfSavingIt) {
  launchAndSettle();
  // The chat app asks for a picture: the camera goes into send-back mode.
  std::string appId = kit::Bundle::infoString(CameraAppDelegate::kTJAppIdKey);
  kit::UrlInbox::shared().claimScheme(appId);
  kit_test::FakeChatApp chat;
  chat.writeRecord(appId, {{"command", "2000"}, {"returnFromApp", "0"}, {"result", "1"},
                           {"account", "friend-42"}, {"sdkver", "1.2"}});
  ASSERT_TRUE(chat.openProgram(appId + "://pallowin/cmd"));
  kit::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(camera().fromOhterApp());
  size_t opened = chat.openedUrls().size();

  tapView(*camera().toolbar()->btnPhoto());
  ASSERT_TRUE(waitFor([&] { return camera().previewView() != nullptr; }));
  EXPECT_EQ(camera().queuedPhotos(), 0u);
  EXPECT_EQ(camera().touchGateCount(), 0);
  kit::Image shot = camera().previewView()->imageView()->image();
  tapView(*camera().previewView()->tickButton());

  // The answer reaches the chat app: the photo at full JPEG quality on the file board, a
  // thumbnail fitted into 80 x 120 at quality 0.6, and the chat app opened.
  EXPECT_EQ(camera().previewView(), nullptr);
  auto records = chat.takeRecords();
  ASSERT_TRUE(records && records->count(appId));
  const kit::Value::Dictionary& answer = *records->at(appId).dictionary();
  EXPECT_EQ(answer.at("command").toString(), "1010");
  EXPECT_EQ(answer.at("returnFromApp").toString(), "1");
  EXPECT_EQ(answer.at("result").toString(), "0");
  EXPECT_EQ(answer.at("account").toString(), "friend-42");
  EXPECT_EQ(chat.payload(), kit::encodeJPEG(shot, 1.0));
  const kit::Data* thumb = answer.at("thumbData").data();
  ASSERT_NE(thumb, nullptr);
  kit::Image thumbImage = kit::decodeImage(*thumb);
  EXPECT_EQ(thumbImage.pixelWidth(), 80);
  EXPECT_LE(thumbImage.pixelHeight(), 120);
  EXPECT_EQ(*thumb, kit::encodeJPEG(SharePhotoMessage::imageScaleToSize(shot, 80, 120), 0.6));
  EXPECT_GT(chat.openedUrls().size(), opened);

  EXPECT_TRUE(camera().takePhotoEnabled());
  EXPECT_EQ(linesOf(19).size(), 1u);
  EXPECT_TRUE(cameraRoll().empty());
  // The next background entry ends send-back mode.
  kit::Application::shared().enterBackground();
  EXPECT_FALSE(camera().fromOhterApp());
}

TEST_F(CameraPageTest, VolumeKeysShootOnlyWhenThePageMayTakeAShot) {
  launchAndSettle();
  camera().setTakePhotoEnabled(false);
  camera().volumeKeys()->volumeUp()();
  EXPECT_EQ(camera().touchGateCount(), 0);
  camera().setTakePhotoEnabled(true);
  kit::Application::shared().beginIgnoringInteractionEvents();
  camera().volumeKeys()->volumeUp()();
  EXPECT_EQ(camera().touchGateCount(), 0);
  kit::Application::shared().endIgnoringInteractionEvents();
  camera().volumeKeys()->volumeDown()();
  EXPECT_EQ(camera().touchGateCount(), 1);
  ASSERT_TRUE(waitFor([&] { return shotArrived() && queueEmpty(); }));
  auto lines = linesOf(3);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(",0,1,0,"), std::string::npos) << lines[0];  // shutter 1, timer 0
}

TEST_F(CameraPageTest, TheCameraIsOffWhileTheProgramIsAwayAndLiveAgainOnItsReturn) {
  launchAndSettle();
  const auto& still = QVCameraView::stillCamera();
  kit::CaptureSession& session = still->captureSession();
  kit::Application::shared().enterBackground();
  ASSERT_TRUE(waitFor([&] { return session.isInterrupted() && !session.isRunning(); }));
  // The stop is the background's, not a failure: nothing starts the camera while away.
  advance(3);
  EXPECT_FALSE(session.isRunning());
  EXPECT_EQ(still->restartAttempts(), 0);
  EXPECT_FALSE(logContains("stopped on its own"));

  kit::Application::shared().enterForeground();
  ASSERT_TRUE(waitFor([&] { return session.isRunning(); }));
  const uint64_t handled = session.handledFrameCount();
  kit::CaptureDevices::manualStepper().step();
  ASSERT_TRUE(waitFor([&] { return session.handledFrameCount() > handled; }));
  EXPECT_TRUE(waitFor([&] { return camera().toolbar()->isUserInteractionEnabled(); }))
      << "the bars come back with the first frame";
  advance(0.1);
  EXPECT_FALSE(still->pause());
}

TEST_F(CameraPageTest, ACaptureErrorGivesTheShutterBack) {
  launchAndSettle();
  pressShutter();
  camera().photoCaptureError();
  EXPECT_EQ(camera().touchGateCount(), 0);
  EXPECT_TRUE(camera().takePhotoEnabled());
  EXPECT_TRUE(waitFor([&] { return shotArrived() && queueEmpty(); })) << "the real shot did not land";
}

}  // namespace
