#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Queue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/media/CaptureBackends.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/ImageCodec.h"
#include "tests/support/TestEnv.h"
#include "tests/support/Waits.h"

namespace {

// An upright 1280 x 720 picture: red on the top half, blue below, with a green patch in
// the middle of the top edge.
std::vector<uint8_t> uprightPicture(int width, int height) {
  std::vector<uint8_t> bgr(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &bgr[(size_t(y) * width + x) * 3];
      const bool top = y < height / 2;
      p[0] = top ? 0 : 255;
      p[1] = 0;
      p[2] = top ? 255 : 0;
      if (y < height / 10 && std::abs(x - width / 2) < width / 20) p[1] = 255, p[2] = 0, p[0] = 0;
    }
  }
  return bgr;
}

// Collects frames a session hands out, on a queue of its own. It stops the session
// before it goes, so no frame is handed to a sink that is being destroyed.
class FrameSink {
 public:
  explicit FrameSink(kit::CaptureSession& session) : session_(session) {
    session.setVideoFrameHandler(&queue_, [this](std::shared_ptr<const kit::CaptureFrame> frame) {
      std::lock_guard<std::mutex> lock(mutex_);
      frames_.push_back(std::move(frame));
      cv_.notify_all();
    });
  }
  bool waitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::duration<double>(kit_test::waitSeconds()),
                        [&] { return frames_.size() >= count; });
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
  }
  std::shared_ptr<const kit::CaptureFrame> frame(size_t i) {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.at(i);
  }
  ~FrameSink() { session_.stopRunning(); }

 private:
  kit::CaptureSession& session_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::shared_ptr<const kit::CaptureFrame>> frames_;
  // Declared last: destroyed first, so frames already queued land before the vector goes.
  kit::SerialQueue queue_{"test.frames"};
};

// A session running one device, with a sink collecting its frames.
struct RunningSession {
  explicit RunningSession(const std::shared_ptr<kit::CaptureDevice>& device) {
    session.addInput(device);
    session.startRunning();
  }
  kit::CaptureSession session;
  FrameSink sink{session};
};

std::vector<uint8_t> takeStill(kit::CaptureSession& session, std::string* error) {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  std::vector<uint8_t> still;
  session.captureStillImageAsynchronously([&](std::vector<uint8_t> jpeg, const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex);
    still = std::move(jpeg);
    *error = message;
    done = true;
    cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(mutex);
  cv.wait_for(lock, std::chrono::duration<double>(kit_test::waitSeconds()), [&] { return done; });
  return still;
}

// Polls what other threads bring about.
[[nodiscard]] bool eventually(const std::function<bool()>& done) { return kit_test::pollUntil(done); }

class CaptureTest : public kit_test::KitTest {
 protected:
  void TearDown() override {
    kit::CaptureDevices::reset();
    KitTest::TearDown();
  }
};

TEST_F(CaptureTest, WebcamPicturesBecomeSensorFramesAndTurnedStills) {
  const int w = 1280, h = 720;
  std::vector<uint8_t> bgr = uprightPicture(w, h);
  std::vector<uint8_t> frame = kit::sensorFrameFromUpright(bgr.data(), w, h, size_t(w) * 3, 3, 852, 640);
  ASSERT_EQ(frame.size(), size_t(852 * 640 * 4));
  // Turned a quarter clockwise the frame is the upright crop: the top of the picture
  // is the frame's left side, and the green patch sits at the middle of that side.
  kit::Image sensor = kit::Image::fromBytes(frame.data(), 852, 640, 852 * 4, kit::PixelLayout::BGRX, 1.0,
                                            kit::ImageOrientation::Right);
  kit::Image upright = sensor.upright();
  ASSERT_EQ(upright.pixelWidth(), 640);
  ASSERT_EQ(upright.pixelHeight(), 852);
  EXPECT_EQ(upright.pixelAt(320, 10).g, 255) << "the green patch, top centre";
  EXPECT_EQ(upright.pixelAt(20, 200).r, 255);
  EXPECT_EQ(upright.pixelAt(620, 700).b, 255);
  EXPECT_EQ(upright.pixelAt(20, 200).a, 255);
  // Undistorted: the crop is 540 x 720 (3:4), so the 128-wide patch becomes 640/540 wider.
  int greenWidth = 0;
  for (int x = 0; x < 640; ++x) greenWidth += upright.pixelAt(x, 10).g > 128 ? 1 : 0;
  EXPECT_NEAR(greenWidth, 127 * 640 / 540, 3);

  kit::Image still = kit::sensorStillFromUpright(bgr.data(), w, h, size_t(w) * 3, 3);
  EXPECT_EQ(still.orientation(), kit::ImageOrientation::Right);
  EXPECT_EQ(still.pixelWidth(), 720);
  EXPECT_EQ(still.pixelHeight(), 540);
  EXPECT_TRUE(kit::sensorFrameFromUpright(nullptr, 0, 0, 0, 3, 852, 640).empty());
}

TEST_F(CaptureTest, SyntheticCameraAtBothPositionsWithFramesAndStills) {
  kit::SyntheticCameraOptions options;
  options.manualStep = true;
  kit::CaptureDevices::useSynthetic(options);
  ASSERT_EQ(kit::CaptureDevices::videoDevices().size(), 2u);
  struct Case {
    kit::CaptureDevicePosition position;
    int frameWidth, frameHeight, stillWidth, stillHeight;
    bool flash;
  };
  for (const Case& c : {Case{kit::CaptureDevicePosition::Back, 852, 640, 1704, 1280, true},
                        Case{kit::CaptureDevicePosition::Front, 640, 480, 1280, 960, false}}) {
    auto device = kit::CaptureDevices::deviceWithPosition(c.position);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->hasFlash(), c.flash);
    EXPECT_EQ(device->hasTorch(), c.flash);
    kit::CaptureSession session;
    ASSERT_TRUE(session.addInput(device));
    EXPECT_FALSE(session.canAddInput(device)) << "one input";
    FrameSink sink(session);
    session.startRunning();
    ASSERT_TRUE(session.isRunning());
    kit::CaptureDevices::manualStepper().step();
    ASSERT_TRUE(sink.waitFor(1));
    EXPECT_EQ(sink.frame(0)->width, c.frameWidth);
    EXPECT_EQ(sink.frame(0)->height, c.frameHeight);
    EXPECT_EQ(sink.frame(0)->bgra.size(), size_t(c.frameWidth * c.frameHeight * 4));
    std::string error;
    std::vector<uint8_t> still = takeStill(session, &error);
    ASSERT_FALSE(still.empty()) << error;
    int width = 0, height = 0;
    ASSERT_TRUE(kit::imagePixelSize(still, &width, &height));
    EXPECT_EQ(width, c.stillWidth);
    EXPECT_EQ(height, c.stillHeight);
    EXPECT_EQ(kit::readJPEGOrientation(still), kit::ImageOrientation::Right);
    session.stopRunning();
    EXPECT_FALSE(session.isRunning());
    EXPECT_TRUE(takeStill(session, &error).empty());
    EXPECT_EQ(error, "the capture session is not running");
  }
}

TEST_F(CaptureTest, LateFramesAreDroppedWhileOneIsInFlight) {
  kit::SyntheticCameraOptions options;
  options.manualStep = true;
  kit::CaptureDevices::useSynthetic(options);
  kit::CaptureSession session;
  session.addInput(kit::CaptureDevices::deviceWithPosition(kit::CaptureDevicePosition::Back));
  kit::SerialQueue queue("test.slow");
  std::mutex mutex;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> handled{0};
  session.setVideoFrameHandler(&queue, [&](std::shared_ptr<const kit::CaptureFrame>) {
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return release; });
    ++handled;
  });
  session.startRunning();
  kit::CaptureDevices::manualStepper().step(5);
  EXPECT_TRUE(eventually([&] { return session.droppedFrameCount() >= 4; }));
  EXPECT_EQ(session.droppedFrameCount(), 4u);
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  cv.notify_all();
  queue.drain();
  EXPECT_EQ(handled, 1);
  session.stopRunning();
}

TEST_F(CaptureTest, TheBackgroundClosesTheCameraAndTheReturnOpensItAgain) {
  kit::SyntheticCameraOptions options;
  options.manualStep = true;
  kit::CaptureDevices::useSynthetic(options);
  kit::CaptureManualStepper& stepper = kit::CaptureDevices::manualStepper();
  kit::NotificationCenter& centre = kit::NotificationCenter::defaultCenter();
  // What the running observers heard: running, and whether the session was interrupted.
  std::mutex mutex;
  std::vector<std::pair<bool, bool>> told;
  RunningSession running(kit::CaptureDevices::deviceWithPosition(kit::CaptureDevicePosition::Back));
  kit::CaptureSession& session = running.session;
  const int token = session.addRunningObserver([&](bool isRunning, bool interrupted) {
    std::lock_guard<std::mutex> lock(mutex);
    told.emplace_back(isRunning, interrupted);
  });
  stepper.step();
  ASSERT_TRUE(running.sink.waitFor(1));

  centre.post(kit::kAppDidEnterBackground);
  ASSERT_TRUE(eventually([&] { return session.isInterrupted() && !session.isRunning(); }));
  // Away, no camera is open to draw a frame: steps wait untaken, a start waits for the
  // return and a still has nothing to come from.
  const uint64_t drawn = stepper.stepsTaken();
  stepper.step(3);
  session.startRunning();
  EXPECT_FALSE(session.isRunning());
  std::string error;
  EXPECT_TRUE(takeStill(session, &error).empty());
  EXPECT_EQ(stepper.stepsTaken(), drawn);
  EXPECT_EQ(running.sink.count(), 1u);

  centre.post(kit::kAppWillEnterForeground);
  ASSERT_TRUE(eventually([&] { return session.isRunning(); }));
  EXPECT_FALSE(session.isInterrupted());
  stepper.step();
  ASSERT_TRUE(running.sink.waitFor(2));
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(told, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}}));
  }

  // Stopped while away, it stays stopped on the return.
  centre.post(kit::kAppDidEnterBackground);
  ASSERT_TRUE(eventually([&] { return session.isInterrupted(); }));
  session.stopRunning();
  centre.post(kit::kAppWillEnterForeground);
  ASSERT_TRUE(eventually([&] { return !session.isInterrupted(); }));
  EXPECT_FALSE(session.isRunning());
  session.removeRunningObserver(token);
}

// Starts and stops asked for while the program is away take effect on its return, in
// the order asked: from the test's thread once the session is interrupted, or from
// another thread while an observer is being told the interruption's stop (the session's
// own thread is applying the interruption then). The observers hear each change once,
// in order, and none while a start or stop on another thread waits for them.
TEST_F(CaptureTest, StartsAndStopsAskedForWhileAwayHoldOnTheReturn) {
  kit::SyntheticCameraOptions options;
  options.manualStep = true;
  kit::CaptureDevices::useSynthetic(options);
  kit::NotificationCenter& centre = kit::NotificationCenter::defaultCenter();
  using Told = std::vector<std::pair<bool, bool>>;  // running, interrupted
  const std::pair<bool, bool> awayStop{false, true}, returnStart{true, false}, lastStop{false, false};
  struct Case {
    const char* what;
    bool runningBefore;
    bool whileInterrupting;  // asked from another thread while the interruption is told
    std::string asks;        // 'a' a start, 'o' a stop
    std::vector<bool> answers;
    bool runsAfter;
    Told told;  // before the test's own last stop
  };
  const Case cases[] = {
      {"a stop", true, false, "o", {true}, false, {awayStop}},
      {"a start", false, false, "a", {true}, true, {returnStart}},
      {"a start of a session that runs on the return", true, false, "a", {false}, true, {awayStop, returnStart}},
      {"a start, then a stop", false, false, "ao", {true, true}, false, {}},
      {"a stop, then a start", true, false, "oa", {true, true}, true, {awayStop, returnStart}},
      {"a stop of a stopped session", false, false, "o", {false}, false, {}},
      {"a stop as the interruption is applied", true, true, "o", {true}, false, {awayStop}},
      {"a stop and a start as it is applied", true, true, "oa", {true, true}, true, {awayStop, returnStart}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::CaptureSession session;
    session.addInput(kit::CaptureDevices::deviceWithPosition(kit::CaptureDevicePosition::Back));
    auto ask = [&session](const std::string& asks) {
      std::vector<bool> answers;
      for (char a : asks) answers.push_back(a == 'a' ? session.startRunning() : session.stopRunning());
      return answers;
    };
    std::mutex mutex;
    Told told;
    std::thread asker;
    std::promise<std::vector<bool>> asked;
    std::future<std::vector<bool>> answered = asked.get_future();
    bool askedInTime = false;
    const int token = session.addRunningObserver([&](bool running, bool interrupted) {
      bool inTime = false;
      if (c.whileInterrupting && !running && interrupted) {
        std::thread thread([&] { asked.set_value(ask(c.asks)); });
        inTime = answered.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        std::lock_guard<std::mutex> lock(mutex);
        asker = std::move(thread);
      }
      std::lock_guard<std::mutex> lock(mutex);
      askedInTime = askedInTime || inTime;
      told.emplace_back(running, interrupted);
    });
    if (c.runningBefore) {
      ASSERT_TRUE(session.startRunning());
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      told.clear();
    }
    centre.post(kit::kAppDidEnterBackground);
    ASSERT_TRUE(eventually([&] { return session.isInterrupted(); }));
    if (c.whileInterrupting) {
      ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return !told.empty();
      }));
      std::thread thread;
      {
        std::lock_guard<std::mutex> lock(mutex);
        thread = std::move(asker);
        EXPECT_TRUE(askedInTime) << "the observer was told with the session held";
      }
      ASSERT_TRUE(thread.joinable());
      thread.join();
      EXPECT_EQ(answered.get(), c.answers);
    } else {
      EXPECT_EQ(ask(c.asks), c.answers);
    }
    EXPECT_FALSE(session.isRunning());

    centre.post(kit::kAppWillEnterForeground);
    ASSERT_TRUE(eventually([&] { return !session.isInterrupted(); }));
    // The return is applied with the session held: this stop comes after it.
    EXPECT_EQ(session.stopRunning(), c.runsAfter);
    Told expected = c.told;
    if (c.runsAfter) expected.push_back(lastStop);
    EXPECT_TRUE(eventually([&] {
      std::lock_guard<std::mutex> lock(mutex);
      return told.size() >= expected.size();
    }));
    session.removeRunningObserver(token);
    EXPECT_EQ(told, expected);
  }
}

// A change an observer makes is told after the one it heard has reached every observer,
// so the last thing each observer hears is how the session is.
TEST_F(CaptureTest, AnObserversOwnStopIsToldAfterTheReturnItHeard) {
  kit::SyntheticCameraOptions options;
  options.manualStep = true;
  kit::CaptureDevices::useSynthetic(options);
  kit::NotificationCenter& centre = kit::NotificationCenter::defaultCenter();
  kit::CaptureSession session;
  session.addInput(kit::CaptureDevices::deviceWithPosition(kit::CaptureDevicePosition::Back));
  std::mutex mutex;
  std::vector<bool> heardFirst, heardSecond;
  const int first = session.addRunningObserver([&](bool running, bool) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      heardFirst.push_back(running);
    }
    if (running) session.stopRunning();
  });
  const int second = session.addRunningObserver([&](bool running, bool) {
    std::lock_guard<std::mutex> lock(mutex);
    heardSecond.push_back(running);
  });
  centre.post(kit::kAppDidEnterBackground);
  ASSERT_TRUE(eventually([&] { return session.isInterrupted(); }));
  ASSERT_TRUE(session.startRunning());
  centre.post(kit::kAppWillEnterForeground);
  ASSERT_TRUE(eventually([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return heardSecond.size() >= 2;
  }));
  EXPECT_FALSE(session.isRunning());
  session.removeRunningObserver(first);
  session.removeRunningObserver(second);
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(heardFirst, (std::vector<bool>{true, false}));
  EXPECT_EQ(heardSecond, (std::vector<bool>{true, false}));
}

TEST_F(CaptureTest, PropertiesNeedTheLockAndAreTruthful) {
  kit::CaptureDevices::useSynthetic({});
  auto back = kit::CaptureDevices::deviceWithPosition(kit::CaptureDevicePosition::Back);
  EXPECT_FALSE(back->setTorchMode(kit::CaptureTorchMode::On)) << "not locked";
  ASSERT_TRUE(back->lockForConfiguration());
  std::string error;
  EXPECT_FALSE(back->lockForConfiguration(&error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(back->setTorchMode(kit::CaptureTorchMode::On));
  EXPECT_TRUE(back->isTorchActive());
  EXPECT_TRUE(back->setFocusPointOfInterest({0.2, 0.3}));
  EXPECT_TRUE(back->setVideoZoomFactor(2.0));
  EXPECT_FALSE(back->setVideoZoomFactor(0.5));
  back->unlockForConfiguration();
  EXPECT_EQ(back->focusPointOfInterest(), (kit::Point{0.2, 0.3}));
  EXPECT_TRUE(back->isAdjustingFocus()) << "a new point starts a focus adjustment";

  // A file-fed camera (as a webcam) has no flash, torch or focus control: requests are
  // refused and recorded.
  auto file = kit::makeFileCaptureDevice(dirs().path(), kit::CaptureDevicePosition::Back);
  EXPECT_FALSE(file->hasFlash());
  EXPECT_FALSE(file->isFocusPointOfInterestSupported());
  ASSERT_TRUE(file->lockForConfiguration());
  EXPECT_FALSE(file->setFlashMode(kit::CaptureFlashMode::On));
  EXPECT_FALSE(file->setFocusPointOfInterest({0.5, 0.1}));
  EXPECT_TRUE(file->setTorchMode(kit::CaptureTorchMode::Off));
  file->unlockForConfiguration();
  EXPECT_EQ(file->unappliedRequests(), (std::vector<std::string>{"flash mode 1", "focus point 0.50,0.10"}));
}

TEST_F(CaptureTest, TheSyntheticLensSettlesOnANewFocusPointWithinAFrame) {
  kit::SyntheticCameraOptions options;
  options.manualStep = true;
  kit::CaptureDevices::useSynthetic(options);
  auto back = kit::CaptureDevices::deviceWithPosition(kit::CaptureDevicePosition::Back);
  std::vector<bool> changes;
  std::mutex mutex;
  int token = back->addAdjustingFocusObserver([&](bool adjusting) {
    std::lock_guard<std::mutex> lock(mutex);
    changes.push_back(adjusting);
  });
  kit::CaptureSession session;
  session.addInput(back);
  FrameSink sink(session);
  session.startRunning();
  ASSERT_TRUE(back->lockForConfiguration());
  back->setFocusPointOfInterest({0.7, 0.4});
  back->unlockForConfiguration();
  kit::CaptureDevices::manualStepper().step();
  ASSERT_TRUE(sink.waitFor(1));
  session.stopRunning();
  back->removeAdjustingFocusObserver(token);
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  EXPECT_FALSE(back->isAdjustingFocus());
}

TEST_F(CaptureTest, FileFedCameraLoopsAFolderAndAVideo) {
  const std::string folder = dirs().file("pictures");
  std::filesystem::create_directories(folder);
  for (int i = 0; i < 2; ++i) {
    cv::Mat picture(720, 1280, CV_8UC3, i == 0 ? cv::Scalar(0, 0, 255) : cv::Scalar(255, 0, 0));
    ASSERT_TRUE(cv::imwrite(folder + "/" + std::to_string(i) + ".png", picture));
  }
  std::filesystem::create_directories(folder + "/ignored.png.d");

  kit::CaptureDevices::useBackend("file:" + folder);
  auto device = kit::CaptureDevices::deviceWithPosition(kit::CaptureDevicePosition::Back);
  ASSERT_TRUE(device);
  RunningSession running(device);
  kit::CaptureSession& session = running.session;
  FrameSink& sink = running.sink;
  // Each picture stays for 3 s of the program's clock while frames keep coming; then the
  // next one in name order, and round again.
  auto centreIsRed = [&](size_t i) {
    const kit::CaptureFrame& frame = *sink.frame(i);
    EXPECT_EQ(frame.width, 852);
    const uint8_t* centre = frame.pixels() + (size_t(320) * 852 + 426) * 4;
    return centre[2] == 255 && centre[0] == 0;
  };
  ASSERT_TRUE(sink.waitFor(3));
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(centreIsRed(i)) << i;
  // Frames of one picture say that they show the same picture.
  const uint64_t redPicture = sink.frame(0)->pictureID;
  EXPECT_NE(redPicture, 0u);
  for (size_t i = 1; i < 3; ++i) EXPECT_EQ(sink.frame(i)->pictureID, redPicture) << i;
  std::string error;
  std::vector<uint8_t> still = takeStill(session, &error);
  EXPECT_EQ(kit::readJPEGOrientation(still), kit::ImageOrientation::Right);
  kit::Image shot = kit::decodeImage(still);
  ASSERT_FALSE(shot.isEmpty()) << error;
  EXPECT_GT(shot.pixelAt(shot.pixelWidth() / 2, shot.pixelHeight() / 2).r, 200) << "the still is the picture shown";
  // Each turn of the clock brings the next picture; the one after blue is red again.
  uint64_t shownBefore = redPicture;
  for (bool wantRed : {false, true}) {
    kit::Clock::advanceManual(3.0);
    // Frames read before the turn may still be on their way: look for the change.
    size_t next = sink.count();
    while (sink.waitFor(next + 1) && centreIsRed(next) != wantRed && next < 100) ++next;
    EXPECT_EQ(centreIsRed(next), wantRed);
    EXPECT_NE(sink.frame(next)->pictureID, shownBefore) << "a new picture, a new id";
    EXPECT_NE(sink.frame(next)->pictureID, redPicture) << "a picture read again is a new one";
    shownBefore = sink.frame(next)->pictureID;
  }
  session.stopRunning();

  // A short video written with OpenCV's own MJPEG writer.
  const std::string video = dirs().file("clip.avi");
  {
    cv::VideoWriter writer(video, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30,
                           cv::Size(320, 240));
    if (!writer.isOpened()) GTEST_SKIP() << "no MJPEG writer";
    for (int i = 0; i < 3; ++i) writer.write(cv::Mat(240, 320, CV_8UC3, cv::Scalar(0, 200, 0)));
  }
  kit::CaptureDevices::useBackend("file:" + video, kit::CaptureDevicePosition::Front);
  auto front = kit::CaptureDevices::deviceWithPosition(kit::CaptureDevicePosition::Front);
  ASSERT_TRUE(front);
  RunningSession videoRun(front);
  kit::CaptureSession& videoSession = videoRun.session;
  FrameSink& videoSink = videoRun.sink;
  ASSERT_TRUE(videoSink.waitFor(5)) << "loops past the third frame";
  EXPECT_EQ(videoSink.frame(4)->width, 640);
  EXPECT_GT(int(videoSink.frame(4)->bgra[(240 * 640 + 320) * 4 + 1]), 150);
  // Every frame of a video (or a webcam) is a new picture, even when it looks the same.
  EXPECT_NE(videoSink.frame(3)->pictureID, videoSink.frame(4)->pictureID);
  videoSession.stopRunning();
}

// PNG and JPEG pictures are read by the media library's own codecs, other formats by
// OpenCV's reader in the loaded module; either way a frame is what OpenCV's reading of
// the file (upright by its EXIF orientation) gives.
TEST_F(CaptureTest, PictureFilesOfEachKindGiveTheFramesOfTheirUprightPicture) {
  const int w = 1280, h = 720;
  std::vector<uint8_t> bgr = uprightPicture(w, h);
  const cv::Mat stored(h, w, CV_8UC3, bgr.data());
  // Stored on its side and tagged to be turned a quarter clockwise, as a phone's photo.
  cv::Mat bgrx;
  cv::cvtColor(stored, bgrx, cv::COLOR_BGR2BGRA);
  const kit::Image tagged = kit::Image::fromBytes(bgrx.data, w, h, bgrx.step, kit::PixelLayout::BGRX, 1.0,
                                                  kit::ImageOrientation::Right);
  const std::string jpeg = dirs().file("side.jpg"), png = dirs().file("plain.png"), bmp = dirs().file("plain.bmp");
  {
    std::vector<uint8_t> bytes = kit::encodeJPEG(tagged, 0.95);
    ASSERT_FALSE(bytes.empty());
    FILE* f = std::fopen(jpeg.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  ASSERT_TRUE(cv::imwrite(png, stored));
  ASSERT_TRUE(cv::imwrite(bmp, stored));

  struct Case {
    std::string file;
    int tolerance;  // JPEG decoders may round differently
  };
  for (const Case& c : {Case{jpeg, 3}, Case{png, 0}, Case{bmp, 0}}) {
    SCOPED_TRACE(c.file);
    const cv::Mat upright = cv::imread(c.file, cv::IMREAD_COLOR);
    ASSERT_FALSE(upright.empty());
    const std::vector<uint8_t> expected = kit::sensorFrameFromUpright(upright.data, upright.cols, upright.rows,
                                                                      upright.step, 3, 852, 640);
    kit::CaptureDevices::useBackend("file:" + c.file);
    auto device = kit::CaptureDevices::deviceWithPosition(kit::CaptureDevicePosition::Back);
    ASSERT_TRUE(device);
    RunningSession running(device);
    FrameSink& sink = running.sink;
    ASSERT_TRUE(sink.waitFor(2));
    const auto frame = sink.frame(1);
    ASSERT_EQ(frame->width, 852);
    ASSERT_TRUE(frame->pixels());
    EXPECT_TRUE(frame->bgra.empty()) << "the frames of one picture share its pixels";
    EXPECT_EQ(frame->sharedBGRA, sink.frame(0)->sharedBGRA);
    int worst = 0;
    for (size_t i = 0; i < expected.size(); ++i) worst = std::max(worst, std::abs(int(frame->pixels()[i]) - expected[i]));
    EXPECT_LE(worst, c.tolerance);
    running.session.stopRunning();
  }
}

TEST_F(CaptureTest, ADeviceThatCannotOpenFallsBackToSyntheticWithOneLine) {
  kit::CaptureDevices::useBackend("/dev/video-missing");
  auto device = kit::CaptureDevices::deviceWithPosition(kit::CaptureDevicePosition::Back);
  ASSERT_TRUE(device);
  kit::CaptureSession session;
  session.addInput(device);
  FrameSink sink(session);
  session.startRunning();
  EXPECT_TRUE(session.isRunning());
  ASSERT_TRUE(sink.waitFor(1));
  EXPECT_EQ(sink.frame(0)->width, 852);
  EXPECT_TRUE(logContains("using the synthetic camera"));
  session.stopRunning();
}

TEST_F(CaptureTest, RealWebcamWhenPresent) {
  const std::string path = kit::firstWebcamPath();
  if (path.empty()) GTEST_SKIP() << "no V4L2 webcam on this machine";
  kit::CaptureDevices::useBackend(path);
  kit::CaptureSession session;
  session.addInput(kit::CaptureDevices::deviceWithPosition(kit::CaptureDevicePosition::Back));
  FrameSink sink(session);
  session.startRunning();
  ASSERT_TRUE(sink.waitFor(2));
  EXPECT_EQ(sink.frame(1)->width, 852);
  EXPECT_EQ(sink.frame(1)->height, 640);
  std::string error;
  EXPECT_EQ(kit::readJPEGOrientation(takeStill(session, &error)), kit::ImageOrientation::Right) << error;
  session.stopRunning();
}

}  // namespace
