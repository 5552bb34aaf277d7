/*
 * Keeps the level in the button itself and looks its images and tip type up in a four-row table. A
 * press steps the level and redraws with a tip, and a device turn places the tip with the shared
 * shift transform.
 */
#include "app/camera/QVCameraNoiseButton.h"

#include <algorithm>

#include "app/camera/QVCameraIconTurn.h"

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

// setNoiseLevel stores any value, so a level outside 0..3 shows the look of the nearest end.
const NoiseLook& lookOf(int level) { return kLevels[std::clamp(level, 0, 3)]; }

}  // namespace

QVCameraNoiseButton::QVCameraNoiseButton(const kit::Rect& frame, int) : QVCameraTipButton(frame) {
  updateView(true);
}

void QVCameraNoiseButton::btnFlashPressed() {
  // A level of 3 wraps to 0, and so does any value above 3.
  noiseLevel_ = noiseLevel_ >= 3 ? 0 : noiseLevel_ + 1;
  updateView(false);
}

void QVCameraNoiseButton::updateView(bool quiet) {
  const NoiseLook& look = lookOf(noiseLevel_);
  showImages(look.normal, look.highlight);
  if (!quiet) doUpdateTips();
}

void QVCameraNoiseButton::doUpdateTips() { showTip(lookOf(noiseLevel_).tipType, {50, 12}); }

void QVCameraNoiseButton::changeTipsOffset() {
  if (!tips_) return;
  // Uses a transform rather than a new frame, so the tip's own origin of (50, 12) stays as set.
  tips_->setTransform(qvTipShiftForOrientation(selforientation_, tips_->bounds().width()));
}
