// The capture view of the camera page. It owns the live chain from the one process-wide
// still camera through the current GPU look to the preview, and a shot pipeline
// (QVShotPipeline) that takes a shot from the shutter to the finished photo handed to
// the camera page. It also applies flash, torch, focus and exposure to the capture
// device, maps points between the preview and the sensor, and decides when digital zoom
// is allowed.
//
// Threads: every operation, every delegate call and every view change runs on the main
// thread (the still camera answers there, offline results arrive there).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/camera/QVCameraControlView.h"
#include "app/camera/QVCameraVideoView.h"
#include "app/engine/gpu/GlintStillCamera.h"
#include "app/camera/QVShotPipeline.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "platform/ui/View.h"

class GPUCanvas;
class GlintFilter;
class QVFilterLabel;
class QVFilterManager;

namespace kit {
class CaptureDevice;
}

// The camera page's side. Every call arrives on the main thread.
class QVCameraViewDelegate {
 public:
  virtual ~QVCameraViewDelegate() = default;
  virtual void cameraStarted() = 0;
  virtual void cameraStopped() = 0;
  virtual void videoFrameStarted() = 0;
  virtual void cameraPositionChanged(bool front) = 0;
  // A shot without any look: the image and, for a full back-camera still, its JPEG
  // bytes (empty otherwise).
  virtual void photoCapturedWithImageAndData(const kit::Image& image, const std::vector<uint8_t>& data) = 0;
  // An offline look started on the shot.
  virtual void photoProcessStarted() = 0;
  // A shot with a look: the unprocessed and the processed image, and whether the
  // compare view is to be shown.
  virtual void photoSucceedWithRawAndProcessedShouldVS(const kit::Image& raw, const kit::Image& processed,
                                                       bool shouldVS) = 0;
  virtual void isCameraRresponding(bool responding) = 0;
  // Declared for the page; never sent.
  virtual void snapshotPhotosStarted() = 0;
  // The shot failed with nothing to show.
  virtual void photoCaptureError() = 0;
};

class QVCameraView : public kit::View,
                     public QVCameraControlViewDelegate,
                     public QVCameraVideoViewDelegate,
                     public GlintStillCameraDelegate {
 public:
  static constexpr int kFramesPerMultiShot = 7;
  // The frame of a multi-frame shot kept as the unprocessed image (1-based).
  static constexpr int kReferenceFrame = 4;
  // A multi-frame shot whose frames stop arriving ends with photoCaptureError after this.
  static constexpr double kMultiFrameTimeout = 3.0;
  // The front screen flash is lit this long before the capture.
  static constexpr double kScreenFlashLead = 0.5;
  static constexpr int kStillWidth = 640, kStillHeight = 852;
  static constexpr int kMangaIndex = 42;

  // ---- the process-wide still camera
  // Creates (back camera) and starts it when it does not exist yet.
  static void preStartCameraDevice();
  // YES when the still camera exists and its device is the front one.
  static bool frontCamera();
  // The still camera (null before preStartCameraDevice).
  static const std::shared_ptr<GlintStillCamera>& stillCamera();
  // Stops and drops it (tests).
  static void resetStillCameraForTesting();

  // Frame (0, 0, 320, H - 54) from the camera page. Builds the live chain and the
  // subviews; owned by a shared_ptr (results find the view through it).
  explicit QVCameraView(const kit::Rect& frame);
  ~QVCameraView() override;

  void setDelegate(QVCameraViewDelegate* delegate) { delegate_ = delegate; }
  QVCameraViewDelegate* delegate() const { return delegate_; }

  // ---- camera life
  void startCamera();
  void stopCamera();
  // Frames stop (clear: the preview goes black); focus is no longer watched.
  void pauseCamera(bool clear);
  void resumeCamera();
  void setActive(bool active);
  bool active() const { return active_; }
  bool isRunning() const;

  // ---- looks
  // The filter index (0..47) picked; the live chain follows its live look.
  void switchFilterWithFilterIndex(int index);
  // Rebuilds the live chain for a GPU look id, on the main queue.
  void switchGPUFilter(int filterId);
  int filterIndex() const { return filterIndex_; }
  // The look id in the live chain (0 = the plain look).
  int prevFilterId() const { return prevFilterId_; }
  // The final look id, or 0 when it is the live one.
  int finalOfFilter() const;
  bool hasFilter() const;
  bool isMultiInputFilter() const;
  // Present for callers; the final id, else the live id.
  int filterId() const;

  // ---- shots
  // Starts a shot with the device orientation 1..4.
  void takePhotoWithOrientation(int orientation);
  // Starts an offline look on the images, after telling the delegate.
  void applyFilterWithImages(int filterId, const std::vector<kit::Image>& images);
  void setMultiPhotosMode(bool multi);
  bool multiPhotosMode() const;
  bool backFlash() const;
  void setBackFlash(bool back);

  // The part of a decoded still that a preview of `previewSize` zoomed by `zoom`
  // showed: (w / zoom) x (H / W) * (w / zoom) of the image's w x h, centred; with
  // `rescale` drawn on a 640 x 852 canvas instead.
  static kit::Image zoomPhoto(const kit::Image& still, kit::Size previewSize, double zoom, bool rescale);

  // ---- views
  void setModeViewWithTextAndAnimation(bool hide, const std::string& text, bool animated);
  // The touch layer 54 points up (YES) or back.
  void setVideoUp(bool up);
  void addSubviewBelowControl(const std::shared_ptr<kit::View>& view);
  void addSubviewAboveControl(const std::shared_ptr<kit::View>& view);
  // The camera's next frame is announced as a first frame is (videoFrameStarted).
  void announceNextFrame();
  void addVideoFrameListener();
  void removeVideoFrameListener();
  void receiveVideoFrame();
  void clearVideo();
  double getZoomScale() const;
  kit::Rect getVideoViewFrame() const;
  kit::Point getVideoViewCenter() const;
  bool pointOnButtons(kit::Point p) const;
  void qvOrientationChangedNotify(int orientation);
  void updateZoomStatus();

  // ---- state read by the page
  int devicePosition() const;
  int flashMode() const;
  bool isAutoFocus() const;
  bool isAutoExposure() const;
  int getNoiseLevel() const;
  bool needFBBDenoiseWrapper() const { return getNoiseLevel() != 0; }

  // ---- preview <-> sensor points (the sensor's 0..1 square)
  kit::Point transformAVCaptureDevicePoint(kit::Point p) const;
  kit::Point unTransformAVCaptureDevicePoint(kit::Point p) const;
  kit::Size cameraSize() const { return cameraSize_; }
  // Watches the device's focus adjustments (back camera only).
  void setObserveAdjustFocus(bool observe);
  bool observeAdjustFocus() const { return observeAdjustFocus_; }

  // ---- parts
  QVCameraControlView* control() const { return control_.get(); }
  QVCameraVideoView* videoView() const { return videoView_.get(); }
  QVFilterLabel* modeLabel() const { return modeLabel_.get(); }
  kit::View* shutterBoard() const { return shot_->shutterBoard(); }
  const std::shared_ptr<GlintFilter>& filter() const { return filter_; }
  const std::shared_ptr<GPUCanvas>& frameAndMaskRenderer() const { return frameAndMaskRenderer_; }
  bool isCollectingFrames() const { return shot_->isCollectingFrames(); }
  bool isProcessing() const { return shot_->isProcessing(); }

  // QVCameraControlViewDelegate
  void cameraPositionChanged(bool front) override;
  const float* getCurVertex() override;
  void cameraControlResposing(bool) override {}
  void setCameraFlash(int flashMode) override;
  bool cameraHasFlash() override;
  bool cameraHasFront() override;
  bool cameraHasNoise() override { return false; }

  // QVCameraVideoViewDelegate
  void setCameraOptionAtPoint(int flags, kit::Point point) override;
  void settingFocusExposure(bool setting) override;
  int getZoomTipsType() override;

  // GlintStillCameraDelegate
  void deviceStarted() override;
  void deviceStopped() override;
  void deviceFrameReceived() override;
  void snapShotForRudareNight(const kit::Image& frame) override;

  // The offline look's result (the shot pipeline is the look's delegate).
  void processFinished(const kit::Image& result) { shot_->processFinished(result); }

 private:
  void initCamera();
  void initSubviews();
  void setFrameVertex();
  void rebuildLiveChain(int filterId);
  void setLiveSize();
  std::shared_ptr<kit::CaptureDevice> deviceForControlPosition() const;
  std::weak_ptr<QVCameraView> weakSelf();

  QVCameraViewDelegate* delegate_ = nullptr;
  QVFilterManager* filterManager_ = nullptr;
  int filterIndex_ = 0;
  int prevFilterId_ = 0;
  kit::Size cameraSize_;
  bool isAddedunnningLisner_ = false;
  int frameObservation_ = 0;
  std::shared_ptr<QVCameraControlView> control_;
  std::shared_ptr<QVFilterLabel> modeLabel_;
  bool active_ = false;
  bool observeAdjustFocus_ = false;
  std::shared_ptr<kit::CaptureDevice> observedDevice_;
  int focusObservation_ = 0;
  std::shared_ptr<GlintFilter> filter_;
  std::shared_ptr<QVCameraVideoView> videoView_;
  std::shared_ptr<GPUCanvas> frameAndMaskRenderer_;
  // The shutter-to-photo road; it goes before the view's parts do.
  std::unique_ptr<QVShotPipeline> shot_;
  // Outlives this view inside queued blocks: they check it before touching the view.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
