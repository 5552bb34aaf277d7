// The transparent layer over the live picture with the flash button, the front/back
// switch and, where the camera asks for it, the denoise button. It keeps no camera
// logic: its delegate (the camera view) says which buttons exist and receives the flash
// mode and the camera position. Touches on its empty area reach the picture below.
#pragma once

#include <memory>

#include "app/camera/QVCameraFlashButton.h"
#include "app/frame/QVNotTouchView.h"

class QVButton;
class QVCameraNoiseButton;

class QVCameraControlViewDelegate {
 public:
  virtual ~QVCameraControlViewDelegate() = default;
  // YES when the new position is the front camera.
  virtual void cameraPositionChanged(bool front) = 0;
  // The preview's vertex list (read only); serves the camera view's own callers.
  virtual const float* getCurVertex() = 0;
  virtual void cameraControlResposing(bool responding) = 0;
  virtual void setCameraFlash(int flashMode) = 0;
  // Asked once each while the layer builds its buttons: whether the capture device has
  // a flash, a front camera, a denoise step.
  virtual bool cameraHasFlash() = 0;
  virtual bool cameraHasFront() = 0;
  virtual bool cameraHasNoise() = 0;
};

class QVCameraControlView : public QVNotTouchView, public QVCameraFlashButtonDelegate {
 public:
  QVCameraControlView(const kit::Rect& frame, QVCameraControlViewDelegate* delegate);
  ~QVCameraControlView() override;

  // 1 back, 2 front.
  int position() const { return position_; }
  void setPosition(int position) { position_ = position; }

  // The flash button's mode; 0 without a flash button.
  int flashMode() const;
  bool isBackFlash() const;
  // Moves between the back and the front flash types, then re-applies the mode.
  void setIsBackFlash(bool back);
  bool isMultiPhotosFlash() const;
  // Moves between the single-shot and the multi-frame flash types, then re-applies.
  void setIsMultiPhotosFlash(bool multi);
  // Sends the current flash mode to the delegate again (nothing without a flash button).
  void resetFlashMode();
  void onFlashModeChange(int mode) override;
  // The denoise button's level; 0 without one.
  int getNoiseLevel() const;
  // Whether a point (in this view) lies on the flash button (back camera only) or the
  // switch button, so that it is not taken as a focus tap.
  bool pointOnButtons(kit::Point p) const;
  void qvOrientationChangedNotify(int orientation);
  static kit::AffineTransform getBtnCameraTransform(int orientation);

  // The switch button's press: the other camera, its flash type, and a 0.5 s lock.
  void btnCameraPressed();

  QVCameraFlashButton* btnFlash() const { return btnFlash_.get(); }
  QVButton* btnCamera() const { return btnCamera_.get(); }
  QVCameraNoiseButton* btnNoise() const { return btnNoise_.get(); }
  QVCameraControlViewDelegate* delegate() const { return delegate_; }

 private:
  void loadSubviews();

  std::shared_ptr<QVCameraFlashButton> btnFlash_;
  std::shared_ptr<QVButton> btnCamera_;
  std::shared_ptr<QVCameraNoiseButton> btnNoise_;
  QVCameraControlViewDelegate* delegate_;
  int position_ = 1;
};
