// The synthetic camera: a moving test scene at the sensor sizes, for machines without a
// webcam and for tests (manual-step mode).
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringFormat.h"
#include "platform/media/CaptureBackends.h"
#include "platform/media/ImageCodec.h"
#include "platform/foundation/LargeBuffer.h"

namespace kit {

namespace {

constexpr double kFramesPerSecond = 30;

// Still sizes as stored (landscape): four times the frame area at the back, unless the
// options ask for another back still.
Size stillSize(CaptureDevicePosition position, Size backStill) {
  if (position == CaptureDevicePosition::Front) return {1280, 960};
  return backStill.isEmpty() ? Size{1704, 1280} : backStill;
}

class SyntheticStream : public CaptureStream {
 public:
  SyntheticStream(CaptureDevice& device, bool manualStep, Size backStill)
      : device_(device), manualStep_(manualStep), backStill_(backStill) {
    if (manualStep_) CaptureDevices::manualStepper().reset();
  }

  bool nextFrame(CaptureFrame* frame, std::string* error) override {
    if (manualStep_) {
      if (!CaptureDevices::manualStepper().waitForStep(interrupted_)) return interruptedAnswer(error);
    } else if (!waitForNextTick()) {
      return interruptedAnswer(error);
    }
    const Size size = sensorFrameSize(device_.position());
    const int width = int(size.width), height = int(size.height);
    // The scene and the frame reuse their memory from frame to frame.
    drawSyntheticScene(upright_, height, width, frameNumber_++, device_.position(), device_.isTorchActive());
    frame->width = width;
    frame->height = height;
    frame->sharedBGRA.reset();
    frame->bgra.resize(size_t(width) * height * 4);
    cv::Mat sensor(height, width, CV_8UC4, frame->bgra.data());
    cv::rotate(cv::Mat(width, height, CV_8UC4, upright_.data()), sensor, cv::ROTATE_90_COUNTERCLOCKWISE);
    frame->time = Clock::now();
    // The synthetic lens settles within one frame.
    if (device_.isAdjustingFocus()) device_.finishFocusAdjustment();
    return true;
  }

  std::vector<uint8_t> captureStill(std::string* error) override {
    const Size size = stillSize(device_.position(), backStill_);
    const int width = int(size.width), height = int(size.height);
    const bool lit = device_.flashMode() == CaptureFlashMode::On || device_.isTorchActive();
    // The scene and its turn reuse their memory from shot to shot (stills come one at a
    // time, on the session's completion thread), and the JPEG is encoded from the turned
    // buffer itself.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    sizeLargeBuffer(stillUpright_, bytes);
    sizeLargeBuffer(stillSensor_, bytes);
    drawSyntheticScene(stillUpright_, height, width, frameNumber_, device_.position(), lit);
    cv::Mat sensor(height, width, CV_8UC4, stillSensor_.data());
    cv::rotate(cv::Mat(width, height, CV_8UC4, stillUpright_.data()), sensor, cv::ROTATE_90_COUNTERCLOCKWISE);
    return encodeJPEGFromBGR(sensor.data, width, height, sensor.step, 4, ImageOrientation::Right, 0.9, error);
  }

  void interrupt() override {
    interrupted_ = true;
    CaptureDevices::manualStepper().wake();
    std::lock_guard<std::mutex> lock(mutex_);
    cv_.notify_all();
  }

 private:
  bool interruptedAnswer(std::string* error) {
    if (error) *error = "interrupted";
    return false;
  }

  bool waitForNextTick() {
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / kFramesPerSecond));
    auto now = std::chrono::steady_clock::now();
    if (next_ == std::chrono::steady_clock::time_point{} || next_ < now - period) next_ = now;
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait_until(lock, next_, [&] { return bool(interrupted_); });
    next_ += period;
    return !interrupted_;
  }

  CaptureDevice& device_;
  const bool manualStep_;
  const Size backStill_;
  std::atomic<bool> interrupted_{false};
  std::mutex mutex_;
  std::condition_variable cv_;
  std::chrono::steady_clock::time_point next_{};
  std::atomic<long> frameNumber_{0};
  std::vector<uint8_t> upright_;  // the reader thread's
  std::vector<uint8_t> stillUpright_, stillSensor_;  // the completion thread's
};

cv::Scalar bgr(double r, double g, double b) { return cv::Scalar(b, g, r, 255); }

}  // namespace

std::vector<uint8_t> drawSyntheticScene(int width, int height, long frameNumber, CaptureDevicePosition position,
                                        bool torch) {
  std::vector<uint8_t> pixels;
  drawSyntheticScene(pixels, width, height, frameNumber, position, torch);
  return pixels;
}

void drawSyntheticScene(std::vector<uint8_t>& pixels, int width, int height, long frameNumber,
                        CaptureDevicePosition position, bool torch) {
  // Every pixel is drawn below: the gradient covers the whole canvas first.
  pixels.resize(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4);
  if (width <= 0 || height <= 0) return;
  cv::Mat canvas(height, width, CV_8UC4, pixels.data());
  const bool front = position == CaptureDevicePosition::Front;
  // Sky-to-ground gradient, warmer at the front so the two positions differ at a glance.
  for (int y = 0; y < height; ++y) {
    const double t = double(y) / std::max(height - 1, 1);
    cv::Scalar colour = front ? bgr(230 - 90 * t, 170 - 40 * t, 120 + 40 * t) : bgr(90 + 60 * t, 150 + 40 * t, 220 - 120 * t);
    canvas.row(y).setTo(colour);
  }
  const double s = width / 640.0;  // the scene scales with the picture
  // Hard edges: a strip of black and white bars along the bottom, a grey-step column.
  const int bar = std::max(1, int(20 * s));
  for (int x = 0, i = 0; x < width; x += bar, ++i) {
    cv::rectangle(canvas, cv::Rect(x, height - 3 * bar, bar, 3 * bar), i % 2 ? bgr(250, 250, 250) : bgr(15, 15, 15),
                  cv::FILLED);
  }
  for (int i = 0; i < 8; ++i) {
    const double v = 255.0 * i / 7;
    cv::rectangle(canvas, cv::Rect(width - 2 * bar, int((60 + 30 * i) * s), 2 * bar, int(30 * s)), bgr(v, v, v),
                  cv::FILLED);
  }
  // A face-like figure drifting left and right.
  const double phase = frameNumber / kFramesPerSecond;
  const cv::Point centre(int(width * (0.5 + 0.2 * std::sin(phase * 0.8))), int(height * 0.45));
  const cv::Size face(int(150 * s), int(200 * s));
  cv::ellipse(canvas, cv::Point(centre.x, centre.y + int(240 * s)), cv::Size(int(230 * s), int(130 * s)), 0, 180,
              360, bgr(60, 80, 140), cv::FILLED, cv::LINE_AA);
  cv::ellipse(canvas, centre, face, 0, 0, 360, bgr(236, 190, 160), cv::FILLED, cv::LINE_AA);
  cv::ellipse(canvas, cv::Point(centre.x, centre.y - int(120 * s)), cv::Size(int(160 * s), int(110 * s)), 0, 180, 360,
              bgr(50, 35, 25), cv::FILLED, cv::LINE_AA);
  for (int side : {-1, 1}) {
    const cv::Point eye(centre.x + side * int(55 * s), centre.y - int(20 * s));
    cv::ellipse(canvas, eye, cv::Size(int(24 * s), int(14 * s)), 0, 0, 360, bgr(250, 250, 250), cv::FILLED, cv::LINE_AA);
    cv::circle(canvas, eye, int(9 * s), bgr(40, 30, 20), cv::FILLED, cv::LINE_AA);
  }
  cv::ellipse(canvas, cv::Point(centre.x, centre.y + int(70 * s)), cv::Size(int(50 * s), int(22 * s)), 0, 0, 180,
              bgr(170, 60, 60), std::max(1, int(6 * s)), cv::LINE_AA);
  // Text with the frame number.
  const std::string label = formatString("QV %s %ld", front ? "front" : "back", frameNumber);
  cv::putText(canvas, label, cv::Point(int(24 * s), int(60 * s)), cv::FONT_HERSHEY_SIMPLEX, 1.4 * s,
              bgr(255, 255, 255), std::max(1, int(3 * s)), cv::LINE_AA);
  if (torch) canvas.convertTo(canvas, -1, 1.0, 40);
  // Opaque everywhere (convertTo and anti-aliasing leave alpha alone, but be certain).
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
}

std::shared_ptr<CaptureDevice> makeSyntheticCaptureDevice(CaptureDevicePosition position,
                                                          const SyntheticCameraOptions& options) {
  const bool front = position == CaptureDevicePosition::Front;
  CaptureCapabilities capabilities;
  capabilities.hasFlash = front ? options.frontFlash : options.backFlash;
  capabilities.hasTorch = front ? options.frontTorch : options.backTorch;
  capabilities.focusPoint = !front;
  capabilities.exposurePoint = true;
  capabilities.maxZoom = 4;
  const bool manual = options.manualStep;
  const Size backStill = options.backStill;
  return std::make_shared<CaptureDevice>(
      front ? "synthetic-front" : "synthetic-back", front ? "Synthetic front camera" : "Synthetic back camera",
      position, capabilities,
      [manual, backStill](CaptureDevice& device, std::string*) -> std::unique_ptr<CaptureStream> {
        return std::make_unique<SyntheticStream>(device, manual, backStill);
      });
}

}  // namespace kit
