// What the flash and denoise buttons share: an image button filling the bounds that
// carries the current choice's images, the short tip naming that choice, and the turn of
// the whole button by the device orientation (the tip is then placed again).
#pragma once

#include <memory>

#include "app/frame/QVTips.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"

class QVButton;

class QVCameraTipButton : public kit::View, public QVTipsDelegate {
 public:
  ~QVCameraTipButton() override;

  // Targets act on taps of the image button inside.
  void addTarget(const void* target, kit::Control::Action action, unsigned events);
  void qvOrientationChangedNotify(int orientation);
  virtual void changeTipsOffset() = 0;
  void tipsWillRemove(QVTips& tips) override;

  QVButton* imagebutton() const { return imagebutton_.get(); }
  QVTips* tips() const { return tips_.get(); }
  int selforientation() const { return selforientation_; }

 protected:
  explicit QVCameraTipButton(const kit::Rect& frame);
  // A tap of the image button.
  virtual void pressed() = 0;
  // Clears the tip and shows the images.
  void showImages(const char* normal, const char* highlight);
  // A new tip of `type` at `origin`, placed by changeTipsOffset.
  void showTip(int type, kit::Point origin);

  std::shared_ptr<QVTips> tips_;
  int selforientation_ = 1;

 private:
  std::shared_ptr<QVButton> imagebutton_;
};
