// The part of the camera page the user touches: it holds the live preview, shows the
// focus and exposure indicators, turns taps and drags into focus and exposure requests,
// scales the preview for digital zoom (pinch or the zoom bar) and shows a tip when zoom
// is not available. It never talks to the capture device: every request goes to its
// delegate, the capture view.
#pragma once

#include <memory>

#include "app/camera/QVCameraZoomBar.h"
#include "app/frame/QVTips.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

class GlintView;
class QVImageView;

namespace kit {
class PinchGestureRecognizer;
}

class QVCameraVideoViewDelegate {
 public:
  virtual ~QVCameraVideoViewDelegate() = default;
  // flags: 1 focus, 2 exposure, 3 both; the point in this layer's coordinates.
  virtual void setCameraOptionAtPoint(int flags, kit::Point point) = 0;
  // YES while the touch handles an indicator.
  virtual void settingFocusExposure(bool setting) = 0;
  // 0 none, 1 night, 2 HD selfie, 3 manga.
  virtual int getZoomTipsType() = 0;
};

class QVCameraVideoView : public kit::View, public QVCameraZoomBarDelegate, public QVTipsDelegate {
 public:
  // Touch states.
  enum TouchStatus {
    kDraggingFocus = 0,
    kDraggingExposure = 1,
    kShownTogether = 2,  // both indicators at one point after a tap
    kShownApart = 3,     // shown after a separate setting, or shown again
    kIdle = 4,
  };
  static constexpr double kMinZoom = 1.0, kMaxZoom = 4.0;
  // A zoom below this snaps back to 1.0.
  static constexpr double kZoomSnap = 1.1;
  static constexpr double kHideDelay = 2.0;
  static constexpr double kRefocusHideDelay = 1.0;
  static constexpr double kPulseDuration = 0.7;
  // How far a touch may move and still count as a tap on an indicator.
  static constexpr int kTapSlop = 4;

  explicit QVCameraVideoView(const kit::Rect& frame);
  ~QVCameraVideoView() override;

  const std::shared_ptr<GlintView>& video() const { return video_; }
  // The preview black and both indicators hidden.
  void clearVideo();
  // Both indicators centred; focus and exposure asked at the centre; automatic again.
  void resetCameraVideo();

  // Whether digital zoom is allowed. Off shows the preview at 1.0 and keeps the stored scale.
  void setZoom(bool zoom);
  bool zoom() const { return zoom_; }
  // The stored scale while zoom is allowed, else 1.0.
  double zoomScale() const;
  void setZoomScale(double scale);
  void setZoomHidden(bool hidden);
  bool zoomHidden() const;
  // The preview scaled by `scale` about its unchanged centre; the zoom bar follows.
  void zoomVideo(double scale);
  void zoomControlChanged(double value) override;

  // The device started focusing at `point` (layer coordinates) on its own.
  void cameraAdjustFocusAt(kit::Point point);
  void qvOrientationChangedNotify(int orientation);
  void tipsWillRemove(QVTips& tips) override;

  // The focus pulse at `point`; focusAnimation also moves the exposure indicator there.
  void focusDoAnimation(kit::Point point);
  void focusAnimation(kit::Point point);
  // Pinch handler (also what the recogniser calls).
  void handlePin(kit::PinchGestureRecognizer& recognizer);
  // The tip of the current filter when zoom is refused; none for type 0.
  void showZoomTips();
  static kit::AffineTransform getZoomTipsTransform(int orientation);

  bool isAutoFocus() const { return isAutoFocus_; }
  bool isAutoExposure() const { return isAutoExposure_; }
  bool closed() const { return closed_; }
  void setClosed(bool closed);
  bool feHidden() const { return feHidden_; }
  void setFeHidden(bool hidden) { feHidden_ = hidden; }
  QVCameraVideoViewDelegate* delegate() const { return delegate_; }
  void setDelegate(QVCameraVideoViewDelegate* delegate) { delegate_ = delegate; }

  int touchStatus() const { return touchStatus_; }
  bool hideFE() const { return hideFE_; }
  bool FESetted() const { return FESetted_; }
  int orientation() const { return orientation_; }
  QVImageView* focusView() const { return focusView_.get(); }
  QVImageView* exposureView() const { return exposureView_.get(); }
  QVCameraZoomBar* zoomBar() const { return zoomBar_.get(); }
  QVTips* zoomTips() const { return zoomTips_.get(); }
  const std::shared_ptr<kit::PinchGestureRecognizer>& pinch() const { return pinch_; }
  bool hideTimerPending() const { return feTimer_ != 0; }

  void touchesBegan(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesMoved(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesEnded(const kit::TouchList& touches, const kit::Event& event) override;
  void touchesCancelled(const kit::TouchList& touches, const kit::Event& event) override;

 private:
  bool outOfCamera(kit::Point p) const;
  void endTouchAt(kit::Point p);
  void setNewCommonPoint(kit::Point p);
  void hideIndicators();
  void startHideTimer(double seconds);
  void cancelHideTimer();
  void handleFETimer();
  void centreView(kit::View& view, kit::Point p);

  std::shared_ptr<GlintView> video_;
  std::shared_ptr<QVImageView> focusView_;
  std::shared_ptr<QVImageView> exposureView_;
  std::shared_ptr<QVCameraZoomBar> zoomBar_;
  std::shared_ptr<QVTips> zoomTips_;
  std::shared_ptr<kit::PinchGestureRecognizer> pinch_;
  int touchStatus_ = kIdle;
  kit::Point touchPoint_;
  bool hideFE_ = false;
  bool FESetted_ = false;
  kit::RunLoop::CallId feTimer_ = 0;
  int orientation_ = 1;
  QVCameraVideoViewDelegate* delegate_ = nullptr;
  bool zoom_ = false;
  double zoomScale_ = 1.0;
  bool isAutoFocus_ = true;
  bool isAutoExposure_ = true;
  bool feHidden_ = false;
  bool closed_ = false;
};
