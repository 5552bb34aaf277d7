#include "app/engine/gpu/GlintVideoCamera.h"

#include <GLES2/gl2ext.h>

#include <condition_variable>
#include <mutex>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/gl/GLTexture.h"
#include "platform/ui/Application.h"

// Hands frames from the video queue to the main thread and waits for them, unless the
// camera is going away: then the wait ends and a pending frame is skipped, so that a
// camera released on the main thread never waits on a queue that waits on it.
struct GlintVideoCamera::FrameGate {
  std::mutex mutex;
  std::condition_variable cv;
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
  // A frame handed to the main thread waits for it; the program's exit waits for the
  // camera's queue, so the camera stops first.
  terminate_ = kit::NotificationCenter::defaultCenter().observe(
      kit::kAppWillTerminate, [this](const kit::Notification&) { shutDown(); }, nullptr, true);
}

GlintVideoCamera::~GlintVideoCamera() { shutDown(); }

void GlintVideoCamera::shutDown() {
  {
    std::lock_guard<std::mutex> lock(gate_->mutex);
    if (gate_->closed) return;
    gate_->closed = true;
  }
  gate_->cv.notify_all();
  session_->setVideoFrameHandler(nullptr, nullptr);
  videoProcessingQueue_.drain();
  session_->stopRunning();
}

void GlintVideoCamera::deliverOnMain(std::shared_ptr<const kit::CaptureFrame> frame) {
  auto gate = gate_;
  auto done = std::make_shared<bool>(false);
  kit::MainQueue::async([this, gate, done, frame] {
    // The camera lives while the gate is open: both are settled on the main thread.
    bool open;
    {
      std::lock_guard<std::mutex> lock(gate->mutex);
      open = !gate->closed;
    }
    if (open) processVideoSampleBuffer(*frame);
    {
      std::lock_guard<std::mutex> lock(gate->mutex);
      *done = true;
    }
    gate->cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(gate->mutex);
  gate->cv.wait(lock, [&] { return *done || gate->closed; });
}

void GlintVideoCamera::waitForCaptureQueue() {
  auto reached = std::make_shared<std::atomic<bool>>(false);
  videoProcessingQueue_.async([reached] { *reached = true; });
  kit::RunLoop::main().runUntil([&] { return bool(*reached); }, 30);
}

void GlintVideoCamera::startCameraCapture() {
  startingCaptureTime_ = kit::Clock::now();
  videoProcessingQueue_.async([this] {
    if (session_->isRunning()) return;
    session_->startRunning();
    if (session_->isRunning()) startComplete();
  });
}

void GlintVideoCamera::stopCameraCapture() {
  videoProcessingQueue_.async([this] {
    if (!session_->isRunning()) return;
    session_->stopRunning();
    stopComplete();
  });
}

void GlintVideoCamera::setPause(bool pause) {
  pause_ = pause;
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

void GlintVideoCamera::processVideoSampleBuffer(const kit::CaptureFrame& frame) {
  if (pause_ || frame.bgra.empty()) return;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  const GLuint texture = getOutputTexture();
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, texture);
  kit::glSetLinearClampSampling();
  if (frame.width == uploadedWidth_ && frame.height == uploadedHeight_ &&
      kit::GLContext::shared().supportsBGRAUpload()) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                    frame.bgra.data());
  } else {
    kit::glLoadBoundTexture(frame.width, frame.height, frame.bgra.data(), kit::GLPixelOrder::BGRA);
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
