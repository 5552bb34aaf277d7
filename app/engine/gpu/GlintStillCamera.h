// The one camera source of the program: the live video camera plus the JPEG still, the
// hand-off of raw frames for multi-frame shots, the first-frame notice of each running
// period, and a bounded restart of a session that stopped on its own.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/engine/gpu/GlintVideoCamera.h"

class GlintFilter;

// Posted on the main thread for the first frame after every start of the session.
inline constexpr const char* kReceiveVideoFrameNotification = "receiveVideoFrame";

class GlintStillCameraDelegate {
 public:
  virtual ~GlintStillCameraDelegate() = default;
  virtual void deviceStarted() = 0;
  virtual void deviceStopped() = 0;  // declared for the delegate; never sent
  virtual void deviceFrameReceived() = 0;
  // One video frame as an image (orientation Right, the frame's pixel size, scale 1).
  virtual void snapShotForRudareNight(const kit::Image& frame) = 0;
};

class GlintStillCamera : public GlintVideoCamera {
 public:
  // (image, filtered image, error text, JPEG data); empty values stand for none.
  using CaptureHandler = std::function<void(const kit::Image& image, const kit::Image& filtered,
                                            const std::string& error, const std::vector<uint8_t>& jpeg)>;

  // The camera at `type` (1 back, 2 front), frame hand-off off.
  explicit GlintStillCamera(int type = 1);
  ~GlintStillCamera() override;

  void startCameraCapture() override;
  // An explicit stop never restarts.
  void stopCameraCapture() override;
  bool isRunning() const { return captureSession().isRunning(); }
  bool running() const { return running_; }
  // The next frame is announced again (the frame notification and deviceFrameReceived),
  // as the first frame of a start is: a page that comes back to a camera that kept
  // running waits for it.
  void announceNextFrame() { receiveVideoFrameNotify_ = false; }
  // Whether the still path has been readied since the last start: with the first frame
  // of a running period, a still no one sees is taken and decoded on the completion
  // thread, so that the stream's still memory and the coders are warm before the first
  // shot. Any thread.
  bool isStillWarm() const { return *stillWarm_; }

  void setErebugNightDelegate(GlintStillCameraDelegate* delegate) { delegate_ = delegate; }
  GlintStillCameraDelegate* erebugNightDelegate() const { return delegate_; }
  void setIsRudareNight(bool value) { isRudareNight_ = value; }
  bool isRudareNight() const { return isRudareNight_; }

  // Takes a JPEG still. Front shots (type 2) are mirrored; front shots and shots with a
  // filter (flag not 1) are redrawn upright at 640 x 852; with a filter the filtered
  // image is the filter's look of the latest preview frame. The handler runs on the main
  // thread (the filter's GL work with it) with:
  //   flag not 1: (redrawn, filtered, error, JPEG)
  //   flag 1, front: (mirrored redrawn, none, error, none)
  //   flag 1, back: (decoded full still, none, error, JPEG)
  //   failure: (none, none, error, none)
  void capturePhotoProcessedUpToFilterExtend(const std::shared_ptr<GlintFilter>& filter, int cameraType, int flag,
                                             CaptureHandler handler);

  // Unexpected stops in a row without a frame between them before restarts give up.
  static constexpr int kMaxRestarts = 3;
  int restartAttempts() const { return restartAttempts_; }

 protected:
  void startComplete() override;
  void processVideoSampleBuffer(const kit::CaptureFrame& frame) override;

 private:
  // `interrupted`: the session stopped for the program's background.
  void runningChanged(bool running, bool interrupted);
  // With the first frame of each running period: readies what a shot needs (see
  // isStillWarm).
  void warmUpStill();
  void restartAfterUnexpectedStop();

  GlintStillCameraDelegate* delegate_ = nullptr;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  std::atomic<bool> hasRegister_{false};
  std::atomic<bool> receiveVideoFrameNotify_{false};
  std::atomic<bool> isRudareNight_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> explicitlyStopped_{false};
  // Shared with the warm-up still, which may end after the camera.
  std::shared_ptr<std::atomic<bool>> stillWarm_ = std::make_shared<std::atomic<bool>>(false);
  bool stillWarmUpAsked_ = false;  // main thread
  int runningObservation_ = 0;
  int restartAttempts_ = 0;  // main thread
};
