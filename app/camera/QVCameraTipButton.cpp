/*
 * Wraps an image button that fills the view and forwards its taps to pressed(). It keeps a pointer
 * to the latest tip: showImages clears it, showTip replaces it, and the tip's removal callback
 * drops it.
 */
#include "app/camera/QVCameraTipButton.h"

#include "app/camera/QVCameraIconTurn.h"
#include "app/frame/QVButton.h"

QVCameraTipButton::QVCameraTipButton(const kit::Rect& frame) : kit::View(frame) {
  imagebutton_ = std::make_shared<QVButton>(bounds());
  addSubview(imagebutton_);
  imagebutton_->addTarget(this, [this](kit::Control&, const kit::Event*) { pressed(); },
                          kit::ControlEventTouchUpInside);
}

QVCameraTipButton::~QVCameraTipButton() {
  if (tips_) tips_->setDelegate(nullptr);
}

void QVCameraTipButton::addTarget(const void* target, kit::Control::Action action,
                                  unsigned events) {
  imagebutton_->addTarget(target, std::move(action), events);
}

void QVCameraTipButton::showImages(const char* normal, const char* highlight) {
  if (tips_) tips_->clearTips();
  imagebutton_->setImageName(normal, 0);
  imagebutton_->setImageName(highlight, 1);
}

void QVCameraTipButton::showTip(int type, kit::Point origin) {
  auto tip = std::make_shared<QVTips>();
  tip->initWithTypeAndOffset(type, origin);
  tips_ = tip;
  // tips_ is set first because changeTipsOffset reads it to place the new tip.
  changeTipsOffset();
  tip->setDelegate(this);
  addSubview(tip);
}

void QVCameraTipButton::qvOrientationChangedNotify(int orientation) {
  selforientation_ = orientation;
  // The turn replaces the transform for codes 1 to 4 and keeps the current one otherwise.
  setTransform(qvIconTurnForOrientation(orientation, transform()));
  changeTipsOffset();
}

void QVCameraTipButton::tipsWillRemove(QVTips& tips) {
  // Only the current tip is forgotten; removing an older tip leaves tips_ alone.
  if (tips_.get() == &tips) tips_.reset();
}
