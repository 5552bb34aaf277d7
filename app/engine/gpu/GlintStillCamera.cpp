#include "app/engine/gpu/GlintStillCamera.h"

#include "app/engine/gpu/GlintFilter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Application.h"

namespace {

constexpr int kRedrawWidth = 640, kRedrawHeight = 852;
// Delays of the restarts after an unexpected stop, in seconds.
constexpr double kRestartDelays[GlintStillCamera::kMaxRestarts] = {0.0, 0.5, 2.0};

kit::Image redrawnUpright(const kit::Image& image) {
  return image.drawnOnCanvas(kRedrawWidth, kRedrawHeight, kit::Rect{0, 0, kRedrawWidth, kRedrawHeight});
}

}  // namespace

GlintStillCamera::GlintStillCamera(int type) : GlintVideoCamera(type) {}

GlintStillCamera::~GlintStillCamera() {
  *alive_ = false;
  if (hasRegister_) captureSession().removeRunningObserver(runningObservation_);
  shutDown();
}

void GlintStillCamera::startCameraCapture() {
  kit::Application::shared().setIdleTimerDisabled(true);
  explicitlyStopped_ = false;
  // Observed before the start is queued, so the running notice of this start is seen.
  if (!hasRegister_.exchange(true)) {
    std::shared_ptr<std::atomic<bool>> alive = alive_;
    runningObservation_ = captureSession().addRunningObserver([this, alive](bool running, bool interrupted) {
      // Told on whichever thread tells the session's changes; the decision is made on the
      // main thread.
      kit::MainQueue::async([this, alive, running, interrupted] {
        if (*alive) runningChanged(running, interrupted);
      });
    });
  }
  GlintVideoCamera::startCameraCapture();
}

void GlintStillCamera::stopCameraCapture() {
  kit::Application::shared().setIdleTimerDisabled(false);
  running_ = false;
  explicitlyStopped_ = true;
  if (hasRegister_.exchange(false)) captureSession().removeRunningObserver(runningObservation_);
  GlintVideoCamera::stopCameraCapture();
}

void GlintStillCamera::runningChanged(bool running, bool interrupted) {
  if (running) {
    receiveVideoFrameNotify_ = false;
    // A new stream: its still memory is fresh again.
    stillWarmUpAsked_ = false;
    *stillWarm_ = false;
    return;
  }
  // The program's end stops the session too (shutDown): that is no unexpected stop.
  // Nor is the background's: the session runs again on its own on the return.
  if (!explicitlyStopped_ && !isShutDown() && !interrupted) restartAfterUnexpectedStop();
}

void GlintStillCamera::restartAfterUnexpectedStop() {
  if (restartAttempts_ >= kMaxRestarts) {
    KIT_LOGE("the camera stopped %d times without delivering a frame; it stays off", restartAttempts_ + 1);
    return;
  }
  const double delay = kRestartDelays[restartAttempts_++];
  KIT_LOG("the camera stopped on its own; restarting in %.1f s", delay);
  std::shared_ptr<std::atomic<bool>> alive = alive_;
  kit::MainQueue::after(delay, [this, alive] {
    if (*alive && !explicitlyStopped_) startCameraCapture();
  });
}

void GlintStillCamera::startComplete() {
  running_ = true;
  std::shared_ptr<std::atomic<bool>> alive = alive_;
  kit::MainQueue::async([this, alive] {
    if (*alive && delegate_) delegate_->deviceStarted();
  });
}

void GlintStillCamera::processVideoSampleBuffer(const kit::CaptureFrame& frame) {
  restartAttempts_ = 0;
  if (!stillWarmUpAsked_) {
    stillWarmUpAsked_ = true;
    warmUpStill();
  }
  if (!receiveVideoFrameNotify_.exchange(true)) {
    kit::NotificationCenter::defaultCenter().post(kReceiveVideoFrameNotification);
    std::shared_ptr<std::atomic<bool>> alive = alive_;
    kit::MainQueue::async([this, alive] {
      if (*alive && delegate_) delegate_->deviceFrameReceived();
    });
  }
  if (pause()) return;
  if (isRudareNight_) {
    kit::Image image = kit::Image::fromBytes(frame.pixels(), frame.width, frame.height, frame.bytesPerRow(),
                                             kit::PixelLayout::BGRX, 1.0, kit::ImageOrientation::Right);
    if (delegate_) delegate_->snapShotForRudareNight(image);
    pushNextFrame();  // the chain's turn comes back with the next frame
    return;
  }
  GlintVideoCamera::processVideoSampleBuffer(frame);
}

void GlintStillCamera::warmUpStill() {
  // A still no one sees, taken and decoded on the completion thread as a shot is: the
  // stream's still buffers get their memory and the coders their first use now, not in
  // the user's first shot. A shot asked for meanwhile waits behind it.
  std::shared_ptr<std::atomic<bool>> warm = stillWarm_;
  captureSession().captureStillImageAsynchronously([warm](std::vector<uint8_t> jpeg, const std::string&) {
    if (!jpeg.empty()) kit::decodeImage(jpeg, 1.0);
    *warm = true;
  });
}

void GlintStillCamera::capturePhotoProcessedUpToFilterExtend(const std::shared_ptr<GlintFilter>& filter,
                                                             int cameraType, int flag, CaptureHandler handler) {
  captureSession().captureStillImageAsynchronously(
      [filter, cameraType, flag, handler](std::vector<uint8_t> jpeg, const std::string& error) {
        // Decoding, mirroring and the redraw run here, on the completion thread; the GL
        // filtering and the answer run on the main thread, where the live chain renders.
        auto answer = [handler](kit::Image image, kit::Image filtered, std::string text, std::vector<uint8_t> data) {
          kit::MainQueue::async([handler, image, filtered, text, data] {
            if (handler) handler(image, filtered, text, data);
          });
        };
        if (jpeg.empty()) {
          KIT_LOGE("imageSampleBuffer == nil");
          answer({}, {}, error.empty() ? "no still" : error, {});
          return;
        }
        std::string decodeError;
        kit::Image image = kit::decodeImage(jpeg, 1.0, &decodeError);
        if (image.isEmpty()) {
          KIT_LOGE("the still cannot be decoded: %s", decodeError.c_str());
          answer({}, {}, decodeError, {});
          return;
        }
        if (cameraType == 2) image = image.upright().flippedHorizontally().withScale(1.0);
        kit::Image redrawn;
        if (cameraType == 2 || flag != 1) redrawn = redrawnUpright(image);
        if (flag != 1) {
          kit::MainQueue::async([handler, filter, redrawn, error, jpeg] {
            kit::Image filtered = filter ? filter->imageByFilteringImage(redrawn) : kit::Image();
            if (handler) handler(redrawn, filtered, error, jpeg);
          });
          return;
        }
        if (cameraType == 2) {
          answer(redrawn.withOrientation(image.orientation()), {}, error, {});
          return;
        }
        answer(image, {}, error, jpeg);
      });
}
