#include "app/camera/QVCameraNoiseButton.h"

#include <algorithm>

#include "app/camera/QVCameraIconTurn.h"
#include "app/frame/QVButton.h"

namespace {

struct NoiseLook {
  const char* normal;
  const char* highlight;
  int tipType;
};
// The denoise levels borrow the flash images.
constexpr NoiseLook kLevels[] = {
    {"cam_flashon_normal.png", "cam_flashon_highlight.png", 14},
    {"cam_flashlight_normal.png", "cam_flashlight_highlight.png", 15},
    {"cam_flashauto_normal.png", "cam_flashauto_highlight.png", 16},
    {"cam_flashoff_normal.png", "cam_flashoff_highlight.png", 17},
};

const NoiseLook& lookOf(int level) { return kLevels[std::clamp(level, 0, 3)]; }

}  // namespace

QVCameraNoiseButton::QVCameraNoiseButton(const kit::Rect& frame, int) : kit::View(frame) {
  imagebutton_ = std::make_shared<QVButton>(bounds());
  addSubview(imagebutton_);
  imagebutton_->addTarget(this, [this](kit::Control&, const kit::Event*) { btnFlashPressed(); },
                          kit::ControlEventTouchUpInside);
  updateView(true);
}

QVCameraNoiseButton::~QVCameraNoiseButton() {
  if (tips_) tips_->setDelegate(nullptr);
}

void QVCameraNoiseButton::addTarget(const void* target, kit::Control::Action action,
                                    unsigned events) {
  imagebutton_->addTarget(target, std::move(action), events);
}

void QVCameraNoiseButton::btnFlashPressed() {
  noiseLevel_ = noiseLevel_ >= 3 ? 0 : noiseLevel_ + 1;
  updateView(false);
}

void QVCameraNoiseButton::updateView(bool quiet) {
  if (tips_) tips_->clearTips();
  const NoiseLook& look = lookOf(noiseLevel_);
  imagebutton_->setImageName(look.normal, 0);
  imagebutton_->setImageName(look.highlight, 1);
  if (!quiet) doUpdateTips();
}

void QVCameraNoiseButton::doUpdateTips() {
  auto tip = std::make_shared<QVTips>();
  tip->initWithTypeAndOffset(lookOf(noiseLevel_).tipType, {50, 12});
  tips_ = tip;
  changeTipsOffset();
  tip->setDelegate(this);
  addSubview(tip);
}

void QVCameraNoiseButton::changeTipsOffset() {
  if (!tips_) return;
  bool turnedAway = selforientation_ == 2 || selforientation_ == 4;
  tips_->setTransform(turnedAway
                          ? kit::AffineTransform::translation(-tips_->bounds().width() - 44, 0)
                          : kit::AffineTransform::identity());
}

void QVCameraNoiseButton::qvOrientationChangedNotify(int orientation) {
  selforientation_ = orientation;
  setTransform(qvIconTurnForOrientation(orientation, transform()));
  changeTipsOffset();
}

void QVCameraNoiseButton::tipsWillRemove(QVTips& tips) {
  if (tips_.get() == &tips) tips_.reset();
}
