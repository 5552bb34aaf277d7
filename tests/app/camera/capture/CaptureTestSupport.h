// Fixture for the capture view: the skin fixture, a fresh filter model, and a camera
// whose frames come one manual step at a time. The back camera shows a chosen picture
// (a real photograph for looks, the synthetic scene otherwise); stills can be made to
// fail. The process-wide still camera is dropped after each test.
#pragma once

#include <atomic>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/camera/QVCameraView.h"
#include "app/camera/QVCaptureEngineLinks.h"
#include "app/filters/QVFilterManager.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/engine/offline/CPUImageFilter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/CaptureBackends.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/ImageCodec.h"
#include "tests/app/frame/skin/SkinTestSupport.h"
#include "tests/support/Waits.h"

namespace capture_test {

// Frames of an upright picture, one per manual step; stills of the same picture at
// `stillWidth` x `stillHeight` (upright), or failing.
class PictureStream : public kit::CaptureStream {
 public:
  PictureStream(kit::CaptureDevice& device, kit::Image picture, kit::Size still, bool failStill)
      : device_(device), picture_(std::move(picture)), still_(still), failStill_(failStill) {}

  bool nextFrame(kit::CaptureFrame* frame, std::string* error) override {
    if (!kit::CaptureDevices::manualStepper().waitForStep(interrupted_)) {
      *error = "interrupted";
      return false;
    }
    const kit::Size size = kit::sensorFrameSize(device_.position());
    const std::vector<uint8_t> bgra = picture_.toBytes(kit::PixelLayout::BGRX);
    frame->width = int(size.width);
    frame->height = int(size.height);
    frame->bgra = kit::sensorFrameFromUpright(bgra.data(), picture_.pixelWidth(), picture_.pixelHeight(),
                                              picture_.bytesPerRow(), 4, frame->width, frame->height);
    frame->time = kit::Clock::now();
    if (device_.isAdjustingFocus()) device_.finishFocusAdjustment();
    return true;
  }
  std::vector<uint8_t> captureStill(std::string* error) override {
    if (failStill_) {
      *error = "the sensor gave no still";
      return {};
    }
    const kit::Image upright = picture_.resized(int(still_.width), int(still_.height));
    const std::vector<uint8_t> bgra = upright.toBytes(kit::PixelLayout::BGRX);
    kit::Image sensor = kit::sensorStillFromUpright(bgra.data(), upright.pixelWidth(), upright.pixelHeight(),
                                                    upright.bytesPerRow(), 4);
    return kit::encodeJPEG(sensor, 0.9, error);
  }
  void interrupt() override {
    interrupted_ = true;
    kit::CaptureDevices::manualStepper().wake();
  }

 private:
  kit::CaptureDevice& device_;
  kit::Image picture_;
  kit::Size still_;
  bool failStill_;
  std::atomic<bool> interrupted_{false};
};

struct CameraSetup {
  kit::Image backPicture;  // empty: a generated test card
  kit::Size backStill{1200, 1600};
  bool failStill = false;
  bool front = true;
};

// A test card: colour bars over a vertical grey ramp, with a dark disc right of centre,
// so turns, mirrors and crops show.
inline kit::Image testCard(int width, int height) {
  std::vector<uint8_t> px(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &px[(size_t(y) * width + x) * 4];
      const int bar = x * 6 / width;
      const uint8_t ramp = uint8_t(40 + 200 * y / height);
      p[0] = bar & 1 ? 230 : ramp;
      p[1] = bar & 2 ? 220 : ramp;
      p[2] = bar & 4 ? 210 : ramp;
      p[3] = 255;
      const double dx = x - 0.7 * width, dy = y - 0.4 * height;
      if (dx * dx + dy * dy < 0.01 * width * width) p[0] = p[1] = p[2] = 20;
    }
  return kit::Image::fromRGBA(std::move(px), width, height);
}

inline void useCameras(const CameraSetup& setup) {
  kit::CaptureCapabilities back{true, true, true, true, 1};
  kit::CaptureCapabilities front{false, false, true, true, 1};
  kit::Image picture = setup.backPicture.isEmpty() ? testCard(480, 640) : setup.backPicture;
  std::vector<std::shared_ptr<kit::CaptureDevice>> devices;
  devices.push_back(std::make_shared<kit::CaptureDevice>(
      "test-back", "Test back", kit::CaptureDevicePosition::Back, back,
      [picture, setup](kit::CaptureDevice& device, std::string*) {
        return std::make_unique<PictureStream>(device, picture, setup.backStill, setup.failStill);
      }));
  if (setup.front)
    devices.push_back(std::make_shared<kit::CaptureDevice>(
        "test-front", "Test front", kit::CaptureDevicePosition::Front, front,
        [picture, setup](kit::CaptureDevice& device, std::string*) {
          return std::make_unique<PictureStream>(device, picture, kit::Size{960, 1280}, setup.failStill);
        }));
  kit::CaptureDevices::useDevices(std::move(devices));
}

// What the camera page hears, with the thread each call came on.
class RecordingPage : public QVCameraViewDelegate {
 public:
  struct Shot {
    std::string kind;  // "captured", "succeed", "error"
    kit::Image image, processed;
    std::vector<uint8_t> data;
    bool shouldVS = false;
    bool onMain = false;
  };
  std::vector<Shot> shots;
  std::vector<std::string> calls;

  void cameraStarted() override { calls.push_back("started"); }
  void cameraStopped() override { calls.push_back("stopped"); }
  void videoFrameStarted() override { calls.push_back("frame"); }
  void cameraPositionChanged(bool front) override { calls.push_back(front ? "front" : "back"); }
  void photoCapturedWithImageAndData(const kit::Image& image, const std::vector<uint8_t>& data) override {
    shots.push_back({"captured", image, {}, data, false, kit::RunLoop::main().isMainThread()});
  }
  void photoProcessStarted() override { calls.push_back("process"); }
  void photoSucceedWithRawAndProcessedShouldVS(const kit::Image& raw, const kit::Image& processed,
                                               bool shouldVS) override {
    shots.push_back({"succeed", raw, processed, {}, shouldVS, kit::RunLoop::main().isMainThread()});
  }
  void isCameraRresponding(bool responding) override { calls.push_back(responding ? "responding" : "idle"); }
  void snapshotPhotosStarted() override {}
  void photoCaptureError() override { shots.push_back({"error", {}, {}, {}, false, kit::RunLoop::main().isMainThread()}); }
  bool has(const std::string& call) const {
    for (const auto& c : calls)
      if (c == call) return true;
    return false;
  }
};

class CaptureTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    QVFilterManager::resetForTesting();
    QVCaptureEngineLinks::resetForTesting();
  }
  void TearDown() override {
    if (HasFailure())
      for (const auto& line : logLines()) std::cerr << "log: " << line << "\n";
    if (view) view->removeFromSuperview();
    view.reset();
    CPUImageFilter::waitUntilAllOperationsAreFinished();
    kit::RunLoop::main().runUntilIdle();
    QVCameraView::resetStillCameraForTesting();
    kit::CaptureDevices::reset();
    QVFilterManager::resetForTesting();
    QVCaptureEngineLinks::resetForTesting();
    kit::Screen::main().setBrightness(0.5);
    SkinTest::TearDown();
  }

  // The camera view on the window with a running camera and the look of `filterIndex`.
  void makeView(const CameraSetup& setup = {}, int filterIndex = 0) {
    useCameras(setup);
    view = std::make_shared<QVCameraView>(kit::Rect{0, 0, 320, 568 - 54});
    view->setDelegate(&page);
    window->addSubview(view);
    auto camera = QVCameraView::stillCamera();
    ASSERT_TRUE(kit_test::waitUntil([&] { return camera->running(); }));
    kit::RunLoop::main().runUntilIdle();
    view->switchFilterWithFilterIndex(filterIndex);
    kit::RunLoop::main().runUntilIdle();
  }
  // One frame through the live chain (waits until the preview showed it).
  void stepFrame() {
    const uint64_t before = presented;
    ASSERT_NO_FATAL_FAILURE(stepCamera());
    ASSERT_TRUE(kit_test::waitUntil([&] { return presented > before; }));
  }
  // One manual step, given once the last frame was handled to its end (else the new frame
  // would be dropped as late), and waited for until the camera handled its frame to its
  // end too (the main loop's part included).
  static void stepCamera() {
    const auto& camera = QVCameraView::stillCamera();
    ASSERT_NE(camera, nullptr);
    const kit::CaptureSession& session = camera->captureSession();
    ASSERT_TRUE(kit_test::waitUntil([&] { return !camera->isFrameInFlight(); }));
    const uint64_t handled = session.handledFrameCount();
    kit::CaptureDevices::manualStepper().step();
    ASSERT_TRUE(kit_test::waitUntil([&] { return session.handledFrameCount() > handled && !camera->isFrameInFlight(); }))
        << "the camera did not handle the frame";
  }
  void watchPreview() {
    view->videoView()->video()->setDisplayHandler([this](const kit::Image&) { ++presented; });
  }
  // Waits (pumping the main loop and the offline queue) until the page heard `count` shots.
  [[nodiscard]] bool waitForShots(size_t count) {
    return kit_test::waitUntil([&] { return page.shots.size() >= count; });
  }
  void switchToFront() {
    view->control()->btnCameraPressed();
    kit::RunLoop::main().runUntilIdle();
  }

  RecordingPage page;
  std::shared_ptr<QVCameraView> view;
  uint64_t presented = 0;
};

}  // namespace capture_test
