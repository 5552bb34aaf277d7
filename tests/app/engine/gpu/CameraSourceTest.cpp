#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/engine/gpu/BaseImageFilter.h"
#include "app/engine/gpu/GlintShaders.h"
#include "app/engine/gpu/GlintStillCamera.h"
#include "app/engine/gpu/GlintView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Queue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Application.h"
#include "tests/app/engine/gpu/GpuTestSupport.h"
#include "tests/support/TestEnv.h"
#include "tests/support/Waits.h"

namespace {

using gpu_test::RecordingTarget;

class RecordingDelegate : public GlintStillCameraDelegate {
 public:
  void deviceStarted() override { ++started; }
  void deviceStopped() override {}
  void deviceFrameReceived() override { ++framesReceived; }
  void snapShotForRudareNight(const kit::Image& frame) override { handedOff.push_back(frame); }
  int started = 0, framesReceived = 0;
  std::vector<kit::Image> handedOff;
};

// A device whose frames stop after `framesBeforeFailure` (the device was unplugged, say).
class FailingStream : public kit::CaptureStream {
 public:
  FailingStream(int framesBeforeFailure, std::atomic<int>* opened) : left_(framesBeforeFailure) { ++*opened; }
  bool nextFrame(kit::CaptureFrame* frame, std::string* error) override {
    if (left_-- <= 0 || interrupted_) {
      *error = "unplugged";
      return false;
    }
    frame->width = 4;
    frame->height = 3;
    frame->bgra.assign(4 * 3 * 4, 200);
    return true;
  }
  std::vector<uint8_t> captureStill(std::string* error) override {
    *error = "no stills";
    return {};
  }
  void interrupt() override { interrupted_ = true; }

 private:
  int left_;
  std::atomic<bool> interrupted_{false};
};

// Frames on manual steps, each showing the picture set last: a grey level and its id
// (0: a new picture every frame, as a live sensor's).
class ScriptedPictureStream : public kit::CaptureStream {
 public:
  struct Picture {
    std::atomic<int> grey{0};
    std::atomic<uint64_t> id{0};
  };
  explicit ScriptedPictureStream(Picture* picture) : picture_(picture) {}
  bool nextFrame(kit::CaptureFrame* frame, std::string* error) override {
    if (!kit::CaptureDevices::manualStepper().waitForStep(interrupted_)) {
      *error = "interrupted";
      return false;
    }
    frame->width = 8;
    frame->height = 6;
    frame->bgra.assign(8 * 6 * 4, uint8_t(picture_->grey));
    frame->pictureID = picture_->id;
    frame->time = kit::Clock::now();
    return true;
  }
  std::vector<uint8_t> captureStill(std::string* error) override {
    *error = "no stills";
    return {};
  }
  void interrupt() override {
    interrupted_ = true;
    kit::CaptureDevices::manualStepper().wake();
  }

 private:
  Picture* picture_;
  std::atomic<bool> interrupted_{false};
};

class CameraSourceTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    kit::SyntheticCameraOptions options;
    options.manualStep = true;
    kit::CaptureDevices::useSynthetic(options);
  }
  void TearDown() override {
    kit::CaptureDevices::reset();
    KitTest::TearDown();
  }
  // Starts the camera and waits (in real time, pumping the main loop) until it runs.
  void start(GlintStillCamera& camera) {
    camera_ = &camera;
    camera.startCameraCapture();
    ASSERT_TRUE(kit_test::waitUntil([&] { return camera.running(); }));
    // The camera runs before its queue tells the delegate so: the queue's turn ends first,
    // then the main loop delivers what it sent.
    camera.waitForCaptureQueue();
    kit::RunLoop::main().runUntilIdle();
  }
  // One manual step, waited for until `done` holds. The step waits until the last frame
  // was handled to its end, else its frame would be dropped as late.
  [[nodiscard]] bool stepUntil(const std::function<bool()>& done) {
    if (camera_ && !kit_test::waitUntil([&] { return !camera_->isFrameInFlight(); })) return false;
    kit::CaptureDevices::manualStepper().step();
    return kit_test::waitUntil(done);
  }
  GlintVideoCamera* camera_ = nullptr;  // the camera last started
};

TEST_F(CameraSourceTest, StepsGiveFramesThroughATurnedLookToThePreview) {
  auto camera = std::make_shared<GlintStillCamera>(1);
  auto look = std::make_shared<BaseImageFilter>(kGlintPassthroughFragmentShaderString);
  auto view = std::make_shared<GlintView>(kit::Rect{0, 0, 320, 426}, 2.0);
  std::vector<kit::Image> shown;
  view->setDisplayHandler([&](const kit::Image& frame) { shown.push_back(frame); });
  auto recorder = std::make_shared<RecordingTarget>();
  camera->addTarget(recorder);
  camera->addTarget(look);
  look->addTarget(view);
  RecordingDelegate delegate;
  camera->setErebugNightDelegate(&delegate);
  start(*camera);
  EXPECT_EQ(delegate.started, 1);

  const int N = 4;
  for (int n = 1; n <= N; ++n) ASSERT_TRUE(stepUntil([&] { return recorder->frames == n; })) << n;
  EXPECT_EQ(recorder->sizes.back(), (kit::Size{852, 640}));
  ASSERT_EQ(int(shown.size()), N);
  EXPECT_EQ(look->inputTextureSize(), (kit::Size{640, 852}));
  EXPECT_EQ(view->sizeInPixels(), (kit::Size{640, 852}));
  // The synthetic scene is upright after the turn: sky (blue-ish) at the top, the black
  // and white bars along the bottom.
  kit::Image upright = look->imageFromCurrentlyProcessedOutput();
  ASSERT_EQ(upright.pixelWidth(), 640);
  EXPECT_GT(upright.pixelAt(320, 5).b, upright.pixelAt(320, 5).r);
  kit::RGBA8 bar0 = upright.pixelAt(5, 845), bar1 = upright.pixelAt(25, 845);
  EXPECT_GT(std::abs(int(bar0.g) - int(bar1.g)), 200);
  camera->stopCameraCapture();
  camera->waitForCaptureQueue();
  EXPECT_FALSE(camera->isRunning());
}

// A frame waits for the main thread, and a quitting program's main thread waits for the
// background work: the quit notice stops the camera, so the exit does not wait in vain.
TEST_F(CameraSourceTest, QuittingStopsTheCameraSoTheExitNeedNotWaitForAFrame) {
  auto camera = std::make_shared<GlintStillCamera>(1);
  start(*camera);
  kit::CaptureDevices::manualStepper().step();
  // The frame then waits for the main loop, which is not run here; the camera's queue
  // does not wait with it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!camera->isFrameInFlight() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  ASSERT_TRUE(camera->isFrameInFlight());
  EXPECT_TRUE(kit::finishBackgroundWork(10));
  kit::NotificationCenter::defaultCenter().post(kit::kAppWillTerminate, nullptr);
  EXPECT_TRUE(kit::finishBackgroundWork(10));
  EXPECT_FALSE(camera->isRunning());
  kit::RunLoop::main().runUntilIdle();  // the waiting frame finds the camera stopped
}

// Frames arriving while one waits for the main thread replace it: the main thread gets
// the newest frame, once, and nothing is left in flight.
TEST_F(CameraSourceTest, AFrameArrivingWhileOneWaitsReplacesItAsTheNewest) {
  struct TimedTarget : RecordingTarget {
    void newFrameReadyAtTime(GlintFrameTime time) override {
      RecordingTarget::newFrameReadyAtTime(time);
      times.push_back(time);
    }
    std::vector<GlintFrameTime> times;
  };
  auto camera = std::make_shared<GlintStillCamera>(1);
  auto recorder = std::make_shared<TimedTarget>();
  camera->addTarget(recorder);
  start(*camera);
  kit::CaptureSession& session = camera->captureSession();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto waitFor = [&](const std::function<bool()>& done) {
    while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    return done();
  };
  // Two frames handed over without the main loop running in between; the session drops
  // neither.
  double betweenFrames = 0;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(waitFor([&] { return !session.isFrameInFlight(); }));
    betweenFrames = kit::Clock::now();
    const uint64_t handled = session.handledFrameCount();
    kit::CaptureDevices::manualStepper().step();
    // The camera holds the frame once the session has handled it to its end.
    ASSERT_TRUE(waitFor([&] { return session.handledFrameCount() == handled + 1; }));
    ASSERT_TRUE(camera->isFrameInFlight());
  }
  EXPECT_EQ(session.droppedFrameCount(), 0u);
  ASSERT_TRUE(kit_test::waitUntil([&] { return !camera->isFrameInFlight(); }));
  kit::RunLoop::main().runUntilIdle();
  ASSERT_EQ(recorder->times.size(), 1u);
  EXPECT_GE(recorder->times[0], betweenFrames);
  camera->removeAllTargets();
}

TEST_F(CameraSourceTest, FirstFrameNoticeOncePerRunningPeriodAlsoWhilePaused) {
  auto camera = std::make_shared<GlintStillCamera>(1);
  auto recorder = std::make_shared<RecordingTarget>();
  camera->addTarget(recorder);
  RecordingDelegate delegate;
  camera->setErebugNightDelegate(&delegate);
  int notices = 0;
  kit::Observation observation = kit::NotificationCenter::defaultCenter().observe(
      kReceiveVideoFrameNotification, [&](const kit::Notification&) { ++notices; });

  camera->setPause(true);
  for (int period = 1; period <= 2; ++period) {
    start(*camera);
    for (int n = 0; n < 3; ++n) {
      ASSERT_TRUE(stepUntil([&] { return delegate.framesReceived == period && notices == period; }));
    }
    kit::RunLoop::main().runUntilIdle();
    EXPECT_EQ(notices, period);
    camera->stopCameraCapture();
    camera->waitForCaptureQueue();
  }
  EXPECT_EQ(recorder->frames, 0) << "paused: no pushes";
  EXPECT_FALSE(kit::Application::shared().isIdleTimerDisabled());
}

// The first frame of each running period has a still taken and decoded in the
// background, so that the first shot finds the still memory and the coders warm.
TEST_F(CameraSourceTest, TheStillPathIsReadiedWithTheFirstFrameOfEachRunningPeriod) {
  auto camera = std::make_shared<GlintStillCamera>(1);
  auto recorder = std::make_shared<RecordingTarget>();
  camera->addTarget(recorder);
  for (int period = 1; period <= 2; ++period) {
    start(*camera);
    EXPECT_FALSE(camera->isStillWarm()) << "before the first frame of period " << period;
    ASSERT_TRUE(stepUntil([&] { return recorder->frames == period; }));
    EXPECT_TRUE(kit_test::waitUntil([&] { return camera->isStillWarm(); })) << period;
    camera->stopCameraCapture();
    camera->waitForCaptureQueue();
  }
}

TEST_F(CameraSourceTest, HandOffFramesAreTurnedImagesOfTheFrameSize) {
  auto camera = std::make_shared<GlintStillCamera>(1);
  auto recorder = std::make_shared<RecordingTarget>();
  camera->addTarget(recorder);
  RecordingDelegate delegate;
  camera->setErebugNightDelegate(&delegate);
  start(*camera);
  camera->setIsRudareNight(true);
  for (int n = 1; n <= 2; ++n) ASSERT_TRUE(stepUntil([&] { return int(delegate.handedOff.size()) == n; }));
  EXPECT_EQ(recorder->frames, 0) << "the chain gets nothing during hand-off";
  const kit::Image& frame = delegate.handedOff[0];
  EXPECT_EQ(frame.orientation(), kit::ImageOrientation::Right);
  EXPECT_EQ(frame.pixelWidth(), 852);
  EXPECT_EQ(frame.pixelHeight(), 640);
  EXPECT_EQ(frame.scale(), 1.0);
  camera->setIsRudareNight(false);
  ASSERT_TRUE(stepUntil([&] { return recorder->frames == 1; }));
}

TEST_F(CameraSourceTest, StillDecisionTable) {
  struct Case {
    int type, flag;  // 1 back, 2 front; flag 1: no live filter
    int width, height;  // of the image as drawn
    bool filtered, jpeg;
  };
  const Case cases[] = {
      {1, 1, 1280, 1704, false, true},  // back, no filter: the full still and its data
      {2, 1, 640, 852, false, false},   // front, no filter: mirrored redraw, no data
      {1, 0, 640, 852, true, true},     // back with a live filter
      {2, 0, 640, 852, true, true},     // front with a live filter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " flag " + std::to_string(c.flag));
    auto camera = std::make_shared<GlintStillCamera>(c.type);
    auto look = std::make_shared<BaseImageFilter>(kGlintPassthroughFragmentShaderString);
    camera->addTarget(look);
    start(*camera);
    ASSERT_TRUE(stepUntil([&] { return look->inputTextureSize().width > 0; }));
    kit::Image live = look->imageFromCurrentlyProcessedOutput();

    bool answered = false;
    kit::Image image, filtered;
    std::vector<uint8_t> jpeg;
    camera->capturePhotoProcessedUpToFilterExtend(
        look, c.type, c.flag,
        [&](const kit::Image& i, const kit::Image& f, const std::string& error, const std::vector<uint8_t>& data) {
          EXPECT_TRUE(kit::RunLoop::main().isMainThread());
          EXPECT_EQ(error, "");
          image = i;
          filtered = f;
          jpeg = data;
          answered = true;
        });
    ASSERT_TRUE(kit_test::waitUntil([&] { return answered; }));
    EXPECT_EQ(image.uprightPixelWidth(), c.width);
    EXPECT_EQ(image.uprightPixelHeight(), c.height);
    EXPECT_EQ(!filtered.isEmpty(), c.filtered);
    EXPECT_EQ(!jpeg.empty(), c.jpeg);
    if (c.jpeg) {
      EXPECT_EQ(kit::readJPEGOrientation(jpeg), kit::ImageOrientation::Right);
    }
    if (c.filtered) {
      // The filtered image is the live look of the latest preview frame.
      EXPECT_EQ(filtered.pixelWidth(), c.type == 1 ? 640 : 480) << "the preview size";
      EXPECT_EQ(filtered.toBytes(kit::PixelLayout::RGBA), live.toBytes(kit::PixelLayout::RGBA));
    }
    if (c.type == 2 && c.flag == 1) {
      // Mirrored: the scene's grey-step column stands at the left edge instead of the right.
      kit::Image shown = image.upright();
      kit::RGBA8 left = shown.pixelAt(5, 200), right = shown.pixelAt(634, 200);
      EXPECT_EQ(int(left.r), int(left.g));
      EXPECT_NE(int(right.r), int(right.g));
    }
    camera->stopCameraCapture();
    camera->waitForCaptureQueue();
  }
}

TEST_F(CameraSourceTest, UnexpectedStopRestartsBoundedExplicitStopDoesNot) {
  std::atomic<int> opened{0};
  auto device = std::make_shared<kit::CaptureDevice>(
      "flaky", "Flaky", kit::CaptureDevicePosition::Back, kit::CaptureCapabilities{},
      [&opened](kit::CaptureDevice&, std::string*) { return std::make_unique<FailingStream>(0, &opened); });
  kit::CaptureDevices::useDevices({device});
  auto camera = std::make_shared<GlintStillCamera>(1);
  camera->startCameraCapture();
  // The first restart is at once, then after 0.5 s and 2 s of the clock; then it gives up.
  ASSERT_TRUE(kit_test::waitUntil([&] { return opened == 2; }));
  for (int expected : {3, 4}) {
    ASSERT_TRUE(kit_test::waitUntil([&] { return camera->restartAttempts() == expected - 1 && !camera->isRunning(); }))
        << "restart " << expected - 1 << " did not end";
    advance(2.0);
    ASSERT_TRUE(kit_test::waitUntil([&] { return opened == expected; })) << expected;
  }
  kit::RunLoop::main().runUntil([] { return false; }, 0.2);
  advance(10.0);
  kit::RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(opened, 4);
  EXPECT_TRUE(logContains("stays off"));

  // A device that keeps delivering is restarted after it fails, and an explicit stop
  // is never undone.
  opened = 0;
  auto steady = std::make_shared<kit::CaptureDevice>(
      "steady", "Steady", kit::CaptureDevicePosition::Back, kit::CaptureCapabilities{},
      [&opened](kit::CaptureDevice&, std::string*) { return std::make_unique<FailingStream>(1000000, &opened); });
  kit::CaptureDevices::useDevices({steady});
  auto second = std::make_shared<GlintStillCamera>(1);
  start(*second);
  second->stopCameraCapture();
  second->waitForCaptureQueue();
  advance(5.0);
  kit::RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(second->isRunning());
}

TEST_F(CameraSourceTest, SwitchingCamerasAndAMissingFront) {
  auto camera = std::make_shared<GlintStillCamera>(1);
  ASSERT_TRUE(camera->inputCamera());
  camera->rotateCamera();
  EXPECT_EQ(camera->inputCamera()->position(), kit::CaptureDevicePosition::Front);
  camera->rotateCamera();
  EXPECT_EQ(camera->inputCamera()->position(), kit::CaptureDevicePosition::Back);

  kit::SyntheticCameraOptions backOnly;
  backOnly.manualStep = true;
  backOnly.front = false;
  kit::CaptureDevices::useSynthetic(backOnly);
  auto lone = std::make_shared<GlintStillCamera>(1);
  auto recorder = std::make_shared<RecordingTarget>();
  lone->addTarget(recorder);
  start(*lone);
  auto before = lone->inputCamera();
  lone->rotateCamera();
  EXPECT_EQ(lone->inputCamera(), before);
  EXPECT_TRUE(lone->isRunning());
  ASSERT_TRUE(stepUntil([&] { return recorder->frames == 1; }));
  EXPECT_EQ(recorder->sizes.back(), (kit::Size{852, 640}));
  lone->stopCameraCapture();
  lone->waitForCaptureQueue();
}

// The pager leaves the camera page while the program goes away, or comes back to it:
// what the camera was last asked holds on the program's return, and a start completes
// once, on the camera's queue, and tells the delegate on the main thread.
TEST_F(CameraSourceTest, AStartOrStopAskedForWhileAwayHoldsOnTheReturn) {
  class ProbeCamera : public GlintStillCamera {
   public:
    ProbeCamera() : GlintStillCamera(1) {}
    std::atomic<int> completes{0};
    std::atomic<bool> completedElsewhere{false};

   protected:
    void startComplete() override {
      if (!videoProcessingQueue().isCurrent()) completedElsewhere = true;
      ++completes;
      GlintStillCamera::startComplete();
    }
  };
  struct Case {
    const char* what;
    bool runningBefore;
    std::string asks;  // 'a' a start, 'o' a stop, while away
    bool runsAfter;
    int completes;  // starts completed on the return
  };
  const Case cases[] = {
      {"a stop", true, "o", false, 0},
      {"a start", false, "a", true, 1},
      {"a start of a camera that runs on the return", true, "a", true, 0},
      {"a start, then a stop", false, "ao", false, 0},
      {"a stop, then a start", true, "oa", true, 1},
  };
  kit::NotificationCenter& centre = kit::NotificationCenter::defaultCenter();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto camera = std::make_shared<ProbeCamera>();
    RecordingDelegate delegate;
    camera->setErebugNightDelegate(&delegate);
    kit::CaptureSession& session = camera->captureSession();
    start(*camera);
    if (!c.runningBefore) {
      camera->stopCameraCapture();
      camera->waitForCaptureQueue();
    }
    const int completesBefore = camera->completes, startedBefore = delegate.started;

    centre.post(kit::kAppDidEnterBackground);
    ASSERT_TRUE(kit_test::waitUntil([&] { return session.isInterrupted() && !session.isRunning(); }));
    for (char ask : c.asks) {
      if (ask == 'a') camera->startCameraCapture();
      else camera->stopCameraCapture();
    }
    camera->waitForCaptureQueue();
    centre.post(kit::kAppWillEnterForeground);
    // The return, then what it queued on the camera's queue, then what that sent to the
    // main thread.
    ASSERT_TRUE(kit::finishBackgroundWork(10));
    ASSERT_TRUE(kit::finishBackgroundWork(10));
    kit::RunLoop::main().runUntilIdle();

    EXPECT_FALSE(session.isInterrupted());
    EXPECT_EQ(session.isRunning(), c.runsAfter);
    EXPECT_EQ(camera->running(), c.runsAfter);
    EXPECT_EQ(camera->completes - completesBefore, c.completes);
    EXPECT_FALSE(camera->completedElsewhere);
    EXPECT_EQ(delegate.started - startedBefore, c.completes);
    EXPECT_EQ(camera->restartAttempts(), 0);
    camera->stopCameraCapture();
    camera->waitForCaptureQueue();
    ASSERT_TRUE(kit::finishBackgroundWork(10));
    kit::RunLoop::main().runUntilIdle();
  }
}

// A still picture is pushed through the chain once, not on every frame that repeats it;
// a new picture, a live sensor's frame (id 0), a target change, a pause and time passing
// each push the frame again.
TEST_F(CameraSourceTest, AnUnchangedPictureIsPushedOnceAndAChangedOneAtOnce) {
  ScriptedPictureStream::Picture picture;
  auto device = std::make_shared<kit::CaptureDevice>(
      "still", "Still", kit::CaptureDevicePosition::Back, kit::CaptureCapabilities{},
      [&picture](kit::CaptureDevice&, std::string*) { return std::make_unique<ScriptedPictureStream>(&picture); });
  kit::CaptureDevices::useDevices({device});
  auto camera = std::make_shared<GlintStillCamera>(1);
  auto recorder = std::make_shared<RecordingTarget>();
  auto look = std::make_shared<BaseImageFilter>(kGlintPassthroughFragmentShaderString, false);
  auto view = std::make_shared<GlintView>(kit::Rect{0, 0, 8, 6}, 1.0);
  std::vector<int> shownGrey;
  view->setDisplayHandler([&](const kit::Image& frame) { shownGrey.push_back(frame.pixelAt(4, 3).g); });
  camera->addTarget(recorder);
  camera->addTarget(look);
  look->addTarget(view);
  start(*camera);
  // One frame of `grey` and `id`, handled to its end; answers whether it was pushed.
  auto frame = [&](int grey, uint64_t id) {
    picture.grey = grey;
    picture.id = id;
    const int pushedBefore = recorder->frames;
    const uint64_t handled = camera->captureSession().handledFrameCount();
    EXPECT_TRUE(stepUntil([&] { return camera->captureSession().handledFrameCount() > handled; }));
    EXPECT_TRUE(kit_test::waitUntil([&] { return !camera->isFrameInFlight(); })) << "the frame stayed in flight";
    return recorder->frames > pushedBefore;
  };
  struct Step {
    const char* what;
    int grey;
    uint64_t id;
    std::function<void()> before;
    bool pushed;
  };
  const Step steps[] = {
      {"the first frame of a picture", 40, 7, nullptr, true},
      {"the same picture again", 40, 7, nullptr, false},
      {"and again", 40, 7, nullptr, false},
      {"a new picture", 90, 8, nullptr, true},
      {"the new picture repeated", 90, 8, nullptr, false},
      {"a live frame", 120, 0, nullptr, true},
      {"another live frame", 150, 0, nullptr, true},
      {"a still picture after live frames", 60, 9, nullptr, true},
      {"after a pause", 60, 9, [&] { camera->setPause(true); camera->setPause(false); }, true},
      {"after a target came", 60, 9, [&] { camera->addTarget(std::make_shared<RecordingTarget>()); }, true},
      {"before the redraw time", 60, 9, [&] { kit::Clock::advanceManual(GlintVideoCamera::kUnchangedRedrawSeconds / 2); }, false},
      {"at the redraw time", 60, 9, [&] { kit::Clock::advanceManual(GlintVideoCamera::kUnchangedRedrawSeconds); }, true},
  };
  for (const Step& step : steps) {
    if (step.before) step.before();
    const size_t shownBefore = shownGrey.size();
    EXPECT_EQ(frame(step.grey, step.id), step.pushed) << step.what;
    if (step.pushed) {
      ASSERT_EQ(shownGrey.size(), shownBefore + 1) << step.what;
      EXPECT_NEAR(shownGrey.back(), step.grey, 1) << step.what;
    } else {
      EXPECT_EQ(shownGrey.size(), shownBefore) << step.what << ": the preview keeps what it shows";
    }
  }
  camera->stopCameraCapture();
  camera->waitForCaptureQueue();
}

}  // namespace
