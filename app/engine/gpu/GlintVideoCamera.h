// The head of a live GPU chain: a capture session whose video frames become the output
// texture and are pushed to every target. Frames arrive on the serial queue
// "com.quorvane.videoProcessingQueue" and are handed to the main thread without making
// that queue wait: one frame is in flight there at a time, and a frame arriving meanwhile
// replaces any older one still waiting, so the main thread always gets the newest.
//
// A frame the source marks as the picture pushed last (a file camera showing one photo)
// is not uploaded or pushed again: the chain's output stands. It is pushed again when
// the targets change, after a pause, and at least every kUnchangedRedrawSeconds, so that
// a look changed meanwhile (a parameter, a grain that moves) shows on a still picture.
#pragma once

#include <atomic>
#include <memory>

#include "app/engine/gpu/GlintOutput.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Queue.h"
#include "platform/media/CaptureSession.h"

class GlintVideoCamera : public GlintOutput {
 public:
  // The last device at `cameraPosition` (1 back, 2 front); configured, not running.
  explicit GlintVideoCamera(int cameraPosition = 1);
  ~GlintVideoCamera() override;

  // On the video queue: starts the session when it neither runs nor is to run again on
  // the program's return, then startComplete() on the video queue once it runs: at once,
  // or, asked for while the program is away, on its return.
  virtual void startCameraCapture();
  // On the video queue: stops a session that runs or is to run on the program's return,
  // then stopComplete(). A start still waiting for the return never completes then.
  virtual void stopCameraCapture();

  // Paused: frames are dropped (the screen may dim again). The next frame after a pause
  // is pushed even when its picture is unchanged.
  void setPause(bool pause);
  bool pause() const { return pause_; }

  // Front <-> back. Nothing changes when the other device is missing or refused.
  void rotateCamera();

  kit::CaptureSession& captureSession() { return *session_; }
  const kit::CaptureSession& captureSession() const { return *session_; }
  // The device in use (null when the position had none).
  std::shared_ptr<kit::CaptureDevice> inputCamera() const { return session_->input(); }
  double startingCaptureTime() const { return startingCaptureTime_; }
  // Waits until the start and stop requests queued so far have run, serving the frames
  // the queue hands to the main thread meanwhile (tests, tools; main thread).
  void waitForCaptureQueue();
  // True while a frame is on its way to the main thread or being handled there; whoever
  // steps a manual camera frame by frame waits for this to clear before the next step.
  bool isFrameInFlight() const;

  // How long an unchanged picture stands before it is pushed through the chain again.
  static constexpr double kUnchangedRedrawSeconds = 0.2;

  // Target changes push the next frame even when its picture is unchanged.
  void addTargetAtTextureLocation(const std::shared_ptr<GlintInput>& target, int index) override;
  void removeTarget(const std::shared_ptr<GlintInput>& target) override;
  void removeAllTargets() override;

 protected:
  virtual void startComplete() {}
  virtual void stopComplete() {}
  // One frame, on the main thread: dropped while paused or when it shows the picture
  // pushed last (see above); otherwise uploaded and pushed to every target (size,
  // texture at its index, frame time).
  virtual void processVideoSampleBuffer(const kit::CaptureFrame& frame);
  // The next frame is pushed whatever its picture.
  void pushNextFrame() { pushedPictureID_ = 0; }
  // Stops frame delivery for good; subclasses call it first in their destructor.
  void shutDown();
  // Whether shutDown ran (the program is ending or the camera is going away).
  bool isShutDown() const;
  kit::SerialQueue& videoProcessingQueue() { return videoProcessingQueue_; }

 private:
  struct FrameGate;
  void deliverOnMain(std::shared_ptr<const kit::CaptureFrame> frame);
  // On the video queue: startComplete() for a start that has not completed, once the
  // session runs.
  void completeStart();
  void postToMain();
  void handleOnMain();

  std::shared_ptr<FrameGate> gate_;
  std::unique_ptr<kit::CaptureSession> session_;
  std::atomic<bool> pause_{false};
  int runningObservation_ = 0;
  bool startPending_ = false;  // video queue
  double startingCaptureTime_ = 0;
  int uploadedWidth_ = 0, uploadedHeight_ = 0;
  // The picture id of the frame pushed last and when it was pushed (0: push the next).
  std::atomic<uint64_t> pushedPictureID_{0};
  double pushedAt_ = 0;
  kit::SerialQueue videoProcessingQueue_{"com.quorvane.videoProcessingQueue"};
  kit::Observation terminate_;  // the program quitting stops the camera
};
