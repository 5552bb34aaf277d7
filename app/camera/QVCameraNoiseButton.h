// The denoise button: cycles the denoise level 0..3 (none, low, medium, high) and shows
// each level as a short tip. It tells nobody; the camera reads the level when it
// processes a shot.
#pragma once

#include "app/camera/QVCameraTipButton.h"

class QVCameraNoiseButton : public QVCameraTipButton {
 public:
  // `noiseLevel` is not used: the level starts at 0.
  QVCameraNoiseButton(const kit::Rect& frame, int noiseLevel);
  // The press: next level, wrapping to 0 after 3, with its tip.
  void btnFlashPressed();
  void updateView(bool quiet);
  void doUpdateTips();
  void changeTipsOffset() override;

  int noiseLevel() const { return noiseLevel_; }
  void setNoiseLevel(int level) { noiseLevel_ = level; }

 protected:
  void pressed() override { btnFlashPressed(); }

 private:
  int noiseLevel_ = 0;
};
