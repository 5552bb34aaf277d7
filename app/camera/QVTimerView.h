// The self-timer button in the top row of the preview. It cycles the timer type
// (0 off, 1 3 s, 2 5 s, 3 10 s), shows the new type as a short tip and tells its
// delegate, which decides what the shutter does. The type starts from the setting
// "app_countdownType"; the choice itself is not stored.
#pragma once

#include <memory>

#include "app/frame/QVTips.h"
#include "platform/ui/View.h"

class QVButton;
class QVCameraTips;

class QVTimerViewDelegate {
 public:
  virtual ~QVTimerViewDelegate() = default;
  virtual void countdownTypeChangeNotify(int type) = 0;
};

class QVTimerView : public kit::View, public QVTipsDelegate {
 public:
  static constexpr double kWidth = 60, kHeight = 41;

  explicit QVTimerView(kit::Point offset);
  ~QVTimerView() override;

  // The press, only while a delegate is set: next type, its tip, the delegate told,
  // and the guide never shown again.
  void btnCameraPressed();
  void switchCamTimerType();
  // The type's images, its tip unless quiet, and the delegate told.
  void doChangeCamerType(bool quiet);
  void doChangeTips();
  // The guide that points to this button, on the front camera, until the user has once
  // pressed it.
  void showGuideTips(bool show);
  void changeTipsOffset();
  void changeGuideTipsTransform();
  void qvOrientationChangedNotify(int orientation);
  void tipsWillRemove(QVTips& tips) override;

  int currenttype() const { return currenttype_; }
  void setDelegate(QVTimerViewDelegate* delegate) { delegate_ = delegate; }
  QVTimerViewDelegate* delegate() const { return delegate_; }
  QVButton* background() const { return background_.get(); }
  QVCameraTips* tips() const { return tips_.get(); }
  QVCameraTips* guideTips() const { return guideTips_.get(); }

 private:
  std::shared_ptr<QVButton> background_;
  std::shared_ptr<QVCameraTips> tips_;
  std::shared_ptr<QVCameraTips> guideTips_;
  int currenttype_ = 0;
  int selforientation_ = 1;
  QVTimerViewDelegate* delegate_ = nullptr;
};
