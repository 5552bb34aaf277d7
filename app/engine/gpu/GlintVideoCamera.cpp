#include "app/engine/gpu/GlintVideoCamera.h"

#include <GLES2/gl2ext.h>

#include <mutex>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/gl/GLTexture.h"
#include "platform/ui/Application.h"

// The newest frame waiting for the main thread. `posted` holds from the moment a frame is
// handed over until the main thread has handled the last one waiting, so exactly one
// main-thread task serves the frames at a time. Closed when the camera goes away: a
// frame waiting then is dropped unhandled.
struct GlintVideoCamera::FrameGate {
  std::mutex mutex;
  std::shared_ptr<const kit::CaptureFrame> pending;
  bool posted = false;
  bool closed = false;
};
GlintVideoCamera::GlintVideoCamera(int cameraPosition)
    : gate_(std::make_shared<FrameGate>()), session_(std::make_unique<kit::CaptureSession>()) {
  auto position = cameraPosition == 2 ? kit::CaptureDevicePosition::Front : kit::CaptureDevicePosition::Back;
  std::shared_ptr<kit::CaptureDevice> device = kit::CaptureDevices::deviceWithPosition(position);
  if (device && session_->canAddInput(device)) session_->addInput(device);
  session_->setAlwaysDiscardsLateVideoFrames(true);
  session_->setVideoFrameHandler(&videoProcessingQueue_,
                                 [this](std::shared_ptr<const kit::CaptureFrame> frame) {
                                   deliverOnMain(std::move(frame));
                                 });
  // A start asked for while the program is away completes when the session runs on the
  // return, told on whatever thread ran it; the completion is the video queue's.
  runningObservation_ = session_->addRunningObserver([this](bool running, bool) {
    if (running) videoProcessingQueue_.async([this] { completeStart(); });
  });
  // The program's exit waits for the camera's queue, so the camera stops first.
  terminate_ = kit::NotificationCenter::defaultCenter().observe(
      kit::kAppWillTerminate, [this](const kit::Notification&) { shutDown(); }, nullptr, true);
}

GlintVideoCamera::~GlintVideoCamera() { shutDown(); }

void GlintVideoCamera::shutDown() {
  {
    std::lock_guard<std::mutex> lock(gate_->mutex);
    if (gate_->closed) return;
    gate_->closed = true;
    gate_->pending.reset();
  }
  // Once removed, no completion is queued any more: the drain below runs the last.
  session_->removeRunningObserver(runningObservation_);
  session_->setVideoFrameHandler(nullptr, nullptr);
  videoProcessingQueue_.drain();
  session_->stopRunning();
}

bool GlintVideoCamera::isShutDown() const {
  std::lock_guard<std::mutex> lock(gate_->mutex);
  return gate_->closed;
}

void GlintVideoCamera::deliverOnMain(std::shared_ptr<const kit::CaptureFrame> frame) {
  {
    std::lock_guard<std::mutex> lock(gate_->mutex);
    if (gate_->closed) return;
    gate_->pending = std::move(frame);  // an older frame still waiting is stale
    if (gate_->posted) return;
    gate_->posted = true;
  }
  postToMain();
}

void GlintVideoCamera::postToMain() {
  std::shared_ptr<FrameGate> gate = gate_;
  kit::MainQueue::async([this, gate] {
    // The camera lives while the gate is open: both are settled on the main thread.
    {
      std::lock_guard<std::mutex> lock(gate->mutex);
      if (gate->closed) return;
    }
    handleOnMain();
  });
}

void GlintVideoCamera::handleOnMain() {
  std::shared_ptr<const kit::CaptureFrame> frame;
  {
    std::lock_guard<std::mutex> lock(gate_->mutex);
    frame = std::move(gate_->pending);
  }
  if (frame) processVideoSampleBuffer(*frame);
  {
    std::lock_guard<std::mutex> lock(gate_->mutex);
    if (gate_->closed) return;
    if (!gate_->pending) {
      gate_->posted = false;
      return;
    }
  }
  // A newer frame came while this one was handled: serve it after whatever else the
  // main thread has waiting, so the live chain never starves the interface.
  postToMain();
}

bool GlintVideoCamera::isFrameInFlight() const {
  // The session first: a frame it still holds is handed over before it lets go.
  if (session_->isFrameInFlight()) return true;
  std::lock_guard<std::mutex> lock(gate_->mutex);
  return gate_->posted;
}

void GlintVideoCamera::waitForCaptureQueue() {
  auto reached = std::make_shared<std::atomic<bool>>(false);
  videoProcessingQueue_.async([reached] { *reached = true; });
  kit::RunLoop::main().runUntil([&] { return bool(*reached); }, 30);
}

void GlintVideoCamera::startCameraCapture() {
  startingCaptureTime_ = kit::Clock::now();
  videoProcessingQueue_.async([this] {
    // A session that runs, or runs again on the program's return, was started before.
    if (!session_->startRunning()) return;
    startPending_ = true;
    completeStart();  // or, away, with the running notice of the return
  });
}

void GlintVideoCamera::stopCameraCapture() {
  videoProcessingQueue_.async([this] {
    // Away, the session does not run, but it would on the return: that is what stops.
    if (!session_->stopRunning()) return;
    startPending_ = false;
    stopComplete();
  });
}

void GlintVideoCamera::completeStart() {
  // Checked here, on the video queue: the session may have gone away again meanwhile.
  if (!startPending_ || !session_->isRunning() || isShutDown()) return;
  startPending_ = false;
  startComplete();
}

void GlintVideoCamera::setPause(bool pause) {
  pause_ = pause;
  pushNextFrame();
  kit::Application::shared().setIdleTimerDisabled(!pause);
}

void GlintVideoCamera::rotateCamera() {
  std::shared_ptr<kit::CaptureDevice> current = session_->input();
  auto wanted = current && current->position() == kit::CaptureDevicePosition::Back
                    ? kit::CaptureDevicePosition::Front
                    : kit::CaptureDevicePosition::Back;
  std::shared_ptr<kit::CaptureDevice> device = kit::CaptureDevices::deviceWithPosition(wanted);
  if (!device || device == current) return;
  session_->beginConfiguration();
  if (current) session_->removeInput(current);
  if (session_->canAddInput(device)) {
    session_->addInput(device);
  } else if (current) {
    session_->addInput(current);
  }
  session_->commitConfiguration();
}

void GlintVideoCamera::addTargetAtTextureLocation(const std::shared_ptr<GlintInput>& target, int index) {
  GlintOutput::addTargetAtTextureLocation(target, index);
  pushNextFrame();
}

void GlintVideoCamera::removeTarget(const std::shared_ptr<GlintInput>& target) {
  GlintOutput::removeTarget(target);
  pushNextFrame();
}

void GlintVideoCamera::removeAllTargets() {
  GlintOutput::removeAllTargets();
  pushNextFrame();
}

void GlintVideoCamera::processVideoSampleBuffer(const kit::CaptureFrame& frame) {
  if (pause_ || !frame.pixels()) return;
  if (frame.pictureID != 0 && frame.pictureID == pushedPictureID_ && frame.time >= pushedAt_ &&
      frame.time - pushedAt_ < kUnchangedRedrawSeconds) {
    return;
  }
  pushedPictureID_ = frame.pictureID;
  pushedAt_ = frame.time;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  const GLuint texture = getOutputTexture();
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, texture);
  kit::glSetLinearClampSampling();
  if (frame.width == uploadedWidth_ && frame.height == uploadedHeight_ &&
      kit::GLContext::shared().supportsBGRAUpload()) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                    frame.pixels());
  } else {
    kit::glLoadBoundTexture(frame.width, frame.height, frame.pixels(), kit::GLPixelOrder::BGRA);
    uploadedWidth_ = frame.width;
    uploadedHeight_ = frame.height;
  }
  std::vector<std::shared_ptr<GlintInput>> targets = this->targets();
  std::vector<int> indices = targetTextureIndices();
  for (size_t i = 0; i < targets.size(); ++i) {
    targets[i]->setInputSize({double(frame.width), double(frame.height)});
    targets[i]->setInputTextureAtIndex(texture, indices[i]);
    targets[i]->newFrameReadyAtTime(frame.time);
  }
}
