// The viewer's delete: the delete button of full screen (placed and turned for the
// device orientation, its picture telling this program's photos from the others), the
// tip for another program's photo, the confirmation, the touch gate held from the
// confirmed delete until the library answers (with a watchdog), and the picture that
// flies into the button.
//
// Owned by its QVPhotoBaseController, which outlives it; its timers are filed under the
// viewer, so the viewer's cancelAll drops them. Everything runs on the main thread.
#pragma once

#include <memory>

#include "app/frame/AnimationUIImageView.h"
#include "app/frame/QVTips.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"

class QVButton;
class QVPhotoBaseController;

class QVPhotoDeleteFlow : public AnimationUIImageViewDelegate, public QVTipsDelegate, private kit::ModalPanelDelegate {
 public:
  explicit QVPhotoDeleteFlow(QVPhotoBaseController& viewer) : viewer_(viewer) {}
  QVPhotoDeleteFlow(const QVPhotoDeleteFlow&) = delete;
  QVPhotoDeleteFlow& operator=(const QVPhotoDeleteFlow&) = delete;

  // Makes the button for the orientation code (once, when the viewer's view is made).
  std::shared_ptr<QVButton> makeButton(int orientation);
  // The viewer goes: nothing may call back into it, and a held gate is let go.
  void viewerWillGo();

  void onDeletePhotoWithIndex();
  void dismissAlert();
  void hideDeleteBtnIfNeeded(bool hide);
  void updateDeleteBtnStateWithIndex(int index);
  void updateDeleteBtnWithOrientationAndIndex(int orientation, int index);
  kit::Point calcPointForDeleteBtnWhenOrientationChanged(int orientation);
  // The album changed after a confirmed delete: the shown photo flies into the button and
  // its neighbour shows.
  void deleteWentThrough();
  // The shown photo flies into the button.
  void startDelPhotoAnimation();

  // AnimationUIImageViewDelegate
  void saveAnimationDidStart() override {}
  void saveAnimationDidStop() override;
  // QVTipsDelegate
  void tipsWillRemove(QVTips& tips) override;

  QVButton* button() const { return delPhotoBtn_.get(); }
  kit::AlertView* alertView() const { return alertView_.get(); }
  QVTips* sysPhotoTips() const { return sysPhotoTips_.get(); }
  AnimationUIImageView* animView() const { return delPhotoAnimView_.get(); }

 private:
  void clickedButtonAtIndex(kit::ModalPanel& panel, int index) override;
  // The confirmed delete's touch gate: begun once, ended once by whichever comes first
  // of the failure answer, the end of the delete animation and the watchdog.
  void beginDeleteState();
  void endDeleteState();
  kit::Image animationImageWithIndex(int index);
  kit::Rect imageCropRectWithOrientation(const kit::Image& image, int orientation, double zoom) const;

  QVPhotoBaseController& viewer_;
  std::shared_ptr<QVButton> delPhotoBtn_;
  kit::Point deleteBtnOffset_;
  double delBtnCGAngle_ = 0;
  int plusOnOrientationX_ = 1, plusOnOrientationY_ = 1;
  std::shared_ptr<AnimationUIImageView> delPhotoAnimView_;
  std::shared_ptr<kit::AlertView> alertView_;
  std::shared_ptr<QVTips> sysPhotoTips_;
  bool deleting_ = false;
  kit::RunLoop::CallId deleteWatchdog_{};
};
