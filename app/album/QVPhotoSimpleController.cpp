#include "app/album/QVPhotoSimpleController.h"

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
  // The window of this platform never turns the interface, so the counter-turn that keeps
  // the viewer fixed to the device while the interface is in landscape is no turn at all:
  // for every code the view keeps the whole portrait screen, and the viewer turns only
  // its photos (the paging view) and its delete button. Face up or down leaves it as is.
  if (orientation >= 1 && orientation <= 4) {
    kit::View& v = *view();
    v.setTransform(kit::AffineTransform());
    v.setFrame(QVSkinFactory::getFullScreenBound());
  }
  changeOrientationViewWithShow(orientation, true);
}
