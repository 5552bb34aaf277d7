#include "app/album/QVPhotoSimpleController.h"

#include <numbers>

#include "app/album/QVTurnedFrame.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewAnimation.h"

void QVPhotoSimpleController::loadView() {
  QVPhotoBaseController::loadView();
  showBarsAtOnce();
}

void QVPhotoSimpleController::initAllBar() {
  initToolBar();
  initNavigationBar();
  initShadowView();
}

void QVPhotoSimpleController::viewDidAppear(bool animated) {
  QVPhotoBaseController::viewDidAppear(animated);
  kit::RunLoop::main().after(kTipsDelay, [this] { addNotifyTips(); }, this);
}

void QVPhotoSimpleController::albumDataReady() {
  onMain([](QVPhotoBaseController& viewer) {
    static_cast<QVPhotoSimpleController&>(viewer).enableFailView(false);
    viewer.reloadWithIndex(viewer.dataSource()->numberOfPhotos() - 1);
  });
}

void QVPhotoSimpleController::willRotateToInterfaceOrientation(int, double) {
  kit::ViewAnimation::setAnimationsEnabled(false);
}

void QVPhotoSimpleController::didRotateFromInterfaceOrientation(int) {
  kit::ViewAnimation::setAnimationsEnabled(true);
  qvOrientationChanged(interfaceOrientation());
}

void QVPhotoSimpleController::qvOrientationChanged(int orientation) {
  constexpr double pi = std::numbers::pi;
  double W = QVSkinFactory::getFullScreenWidth(), H = QVSkinFactory::getFullScreenHeight();
  kit::View& v = *view();
  // The view turns against the paging view, so the photo stays upright for the user.
  switch (orientation) {
    case 1: v.setTransform(kit::AffineTransform::rotation(0)); setTurnedFrame(v, {0, 0, W, H}); break;
    case 2: v.setTransform(kit::AffineTransform::rotation(pi)); setTurnedFrame(v, {0, 0, W, H}); break;
    case 3: v.setTransform(kit::AffineTransform::rotation(-pi / 2)); setTurnedFrame(v, {0, 0, H, W}); break;
    case 4: v.setTransform(kit::AffineTransform::rotation(pi / 2)); setTurnedFrame(v, {0, 0, H, W}); break;
    default: break;
  }
  changeOrientationViewWithShow(orientation, true);
}
