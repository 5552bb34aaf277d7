// The flash button over the live picture. It cycles through the flash modes that the
// current flash type offers, shows each new mode as a short tip, and tells its delegate.
//
// Flash modes: 0 auto, 1 off, 2 on (the screen flash on the front camera), 3 torch.
// Flash types: 0 back camera, 1 front camera, 2 back camera multi-frame shot, 3 front
// camera multi-frame shot. Each type's mode list remembers its position for the life of
// the process, shared by every flash button, so going to another type and back returns
// to the mode last chosen there.
#pragma once

#include "app/camera/QVCameraTipButton.h"

class QVCameraFlashButtonDelegate {
 public:
  virtual ~QVCameraFlashButtonDelegate() = default;
  virtual void onFlashModeChange(int mode) = 0;
};

class QVCameraFlashButton : public QVCameraTipButton {
 public:
  // `flashMode` is not used: the button starts in type 0 at that list's position.
  QVCameraFlashButton(const kit::Rect& frame, int flashMode);

  // A type outside 0..3 is logged and changes nothing.
  void setFlashType(int type);
  // A mode the current type does not offer is logged and changes nothing.
  void setFlashMode(int mode);
  void btnFlashPressed();
  // Shows the mode's images; unless quiet, also its tip.
  void updateView(bool quiet);
  void doUpdateTips();
  void changeTipsOffset() override;

  int flashMode() const { return flashMode_; }
  int flashType() const { return flashType_; }
  void setDelegate(QVCameraFlashButtonDelegate* delegate) { delegate_ = delegate; }
  QVCameraFlashButtonDelegate* delegate() const { return delegate_; }

  // Tests: every type's list back at its first mode.
  static void resetModeListsForTesting();

 protected:
  void pressed() override { btnFlashPressed(); }

 private:
  int flashMode_ = 0;
  int flashType_ = 0;
  QVCameraFlashButtonDelegate* delegate_ = nullptr;
};
