// The denoise button: cycles the denoise level 0..3 (none, low, medium, high) and shows
// each level as a short tip. It tells nobody; the camera reads the level when it
// processes a shot.
#pragma once

#include <memory>

#include "app/frame/QVTips.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"

class QVButton;

class QVCameraNoiseButton : public kit::View, public QVTipsDelegate {
 public:
  // `noiseLevel` is not used: the level starts at 0.
  QVCameraNoiseButton(const kit::Rect& frame, int noiseLevel);
  ~QVCameraNoiseButton() override;

  void addTarget(const void* target, kit::Control::Action action, unsigned events);
  // The press: next level, wrapping to 0 after 3, with its tip.
  void btnFlashPressed();
  void updateView(bool quiet);
  void doUpdateTips();
  void changeTipsOffset();
  void qvOrientationChangedNotify(int orientation);
  void tipsWillRemove(QVTips& tips) override;

  int noiseLevel() const { return noiseLevel_; }
  void setNoiseLevel(int level) { noiseLevel_ = level; }
  QVButton* imagebutton() const { return imagebutton_.get(); }
  QVTips* tips() const { return tips_.get(); }

 private:
  std::shared_ptr<QVButton> imagebutton_;
  std::shared_ptr<QVTips> tips_;
  int selforientation_ = 1;
  int noiseLevel_ = 0;
};
