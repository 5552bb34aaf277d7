/*
 * Builds only the buttons the delegate reports and hooks the flash button back to this view, so
 * its mode changes reach the delegate. A switch press becomes a position flip plus a matching
 * flash type. The flash type packs two choices: odd types are front camera, and types 2 and 3 are
 * multi-frame. The setters therefore add or subtract 1 or 2 to change one choice and keep the
 * other.
 */
#include "app/camera/QVCameraControlView.h"

#include <cmath>

#include "app/camera/QVCameraNoiseButton.h"
#include "app/frame/QVButton.h"
#include "platform/foundation/RunLoop.h"

namespace {
constexpr double kSwitchLock = 0.5;  // seconds the switch stays locked after a press
}  // namespace

QVCameraControlView::QVCameraControlView(const kit::Rect& frame,
                                         QVCameraControlViewDelegate* delegate)
    : QVNotTouchView(frame), delegate_(delegate) {
  setClipsToBounds(true);
  loadSubviews();
}

QVCameraControlView::~QVCameraControlView() {
  // Drops the pending switch unlock, which was registered under this pointer, and unhooks the
  // flash button, whose shared pointer may still be held after this view is gone.
  kit::RunLoop::main().cancelAll(this);
  if (btnFlash_) btnFlash_->setDelegate(nullptr);
}

void QVCameraControlView::loadSubviews() {
  // Without a delegate no buttons are made, and every getter below then returns its default of 0
  // or false.
  if (!delegate_) return;
  if (delegate_->cameraHasFlash()) {
    btnFlash_ = std::make_shared<QVCameraFlashButton>(kit::Rect(-5, 5, 60, 41), 0);
    btnFlash_->setDelegate(this);
    addSubview(btnFlash_);
  }
  if (delegate_->cameraHasFront()) {
    // Catches touches that just miss the switch, so they are not taken as focus taps.
    addSubview(std::make_shared<kit::View>(kit::Rect(240, 5, 80, 50)));
    btnCamera_ = QVButton::buttonWithFrame({250, 6, 60, 41}, "cam_camera_normal.png",
                                           "cam_camera_highlight.png", std::nullopt);
    btnCamera_->addTarget(this, [this](kit::Control&, const kit::Event*) { btnCameraPressed(); },
                          kit::ControlEventTouchUpInside);
    addSubview(btnCamera_);
  }
  if (delegate_->cameraHasNoise()) {
    btnNoise_ = std::make_shared<QVCameraNoiseButton>(kit::Rect(130, 5, 60, 41), 0);
    addSubview(btnNoise_);
  }
}

int QVCameraControlView::flashMode() const { return btnFlash_ ? btnFlash_->flashMode() : 0; }

bool QVCameraControlView::isBackFlash() const {
  if (!btnFlash_) return false;
  int type = btnFlash_->flashType();
  return type == 0 || type == 2;
}

void QVCameraControlView::setIsBackFlash(bool back) {
  if (!btnFlash_) return;
  int type = btnFlash_->flashType();
  // Example: type 3 (front, multi-frame) with back = true becomes 2, keeping the multi-frame half.
  if (back && (type == 1 || type == 3)) btnFlash_->setFlashType(type - 1);
  if (!back && (type == 0 || type == 2)) btnFlash_->setFlashType(type + 1);
  // Runs even when the type is unchanged, so the delegate is sent the mode again either way.
  resetFlashMode();
}

bool QVCameraControlView::isMultiPhotosFlash() const {
  if (!btnFlash_) return false;
  int type = btnFlash_->flashType();
  return type == 2 || type == 3;
}

void QVCameraControlView::setIsMultiPhotosFlash(bool multi) {
  if (!btnFlash_) return;
  int type = btnFlash_->flashType();
  if (multi && (type == 0 || type == 1)) btnFlash_->setFlashType(type + 2);
  if (!multi && (type == 2 || type == 3)) btnFlash_->setFlashType(type - 2);
  resetFlashMode();
}

void QVCameraControlView::resetFlashMode() {
  if (btnFlash_ && delegate_) delegate_->setCameraFlash(btnFlash_->flashMode());
}

void QVCameraControlView::onFlashModeChange(int mode) {
  if (delegate_) delegate_->setCameraFlash(mode);
}

int QVCameraControlView::getNoiseLevel() const { return btnNoise_ ? btnNoise_->noiseLevel() : 0; }

bool QVCameraControlView::pointOnButtons(kit::Point p) const {
  // The flash button only counts as a button spot while position_ is 1, the back camera.
  if (btnFlash_ && position_ == 1 && btnFlash_->frame().contains(p)) return true;
  return btnCamera_ && btnCamera_->frame().contains(p);
}

void QVCameraControlView::qvOrientationChangedNotify(int orientation) {
  if (btnCamera_) btnCamera_->setTransform(getBtnCameraTransform(orientation));
  if (btnFlash_) btnFlash_->qvOrientationChangedNotify(orientation);
  if (btnNoise_) btnNoise_->qvOrientationChangedNotify(orientation);
}

kit::AffineTransform QVCameraControlView::getBtnCameraTransform(int orientation) {
  switch (orientation) {
    // The landscape codes turn the switch icon a quarter turn and shift it by 8 along x; any code
    // other than 2, 3 or 4 gives identity.
    case 4: return kit::AffineTransform::rotation(-M_PI / 2).translated(8, 0);
    case 3: return kit::AffineTransform::rotation(M_PI / 2).translated(8, 0);
    case 2: return kit::AffineTransform::rotation(M_PI);
    default: return kit::AffineTransform::identity();
  }
}

void QVCameraControlView::btnCameraPressed() {
  if (btnCamera_) btnCamera_->setUserInteractionEnabled(false);
  // Flips 1 and 2; any other value becomes 1.
  position_ = position_ == 1 ? 2 : 1;
  if (delegate_) delegate_->cameraPositionChanged(position_ == 2);
  // A back position selects a back flash type and a front position a front one, keeping the
  // multi-frame choice.
  setIsBackFlash(position_ == 1);
  // The switch stays disabled for kSwitchLock seconds. The weak pointer skips the re-enable if the
  // button is gone, and the task is keyed by this so the destructor can cancel it.
  std::weak_ptr<QVButton> weak = btnCamera_;
  kit::RunLoop::main().after(kSwitchLock, [weak] {
    if (auto button = weak.lock()) button->setUserInteractionEnabled(true);
  }, this);
}
