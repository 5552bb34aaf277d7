// The viewer the camera page pushes from its album button: bars shown from the start, the
// hints half a second after it is on screen, the camera left alone while paging, and its
// own turning with the device (it is not inside the root pager).
#pragma once

#include "app/album/QVPhotoBaseController.h"

class QVPhotoSimpleController : public QVPhotoBaseController {
 public:
  static constexpr double kTipsDelay = 0.5;

  using QVPhotoBaseController::QVPhotoBaseController;

  void loadView() override;
  void viewDidAppear(bool animated) override;
  // Shows the newest photo and keeps the mode.
  void albumDataReady() override;

  bool shouldAutorotateToInterfaceOrientation(int) override { return true; }
  unsigned supportedInterfaceOrientations() const override { return kit::InterfaceOrientationMaskAll; }
  void willRotateToInterfaceOrientation(int orientation, double duration) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;
  // Lays the viewer out for a device orientation code (1..4; others only pass on).
  void qvOrientationChanged(int orientation);

 protected:
  void initAllBar() override;
  void doStopCameraWhenFullScreen(bool) override {}
  void changeCameraDeviceWhenScroll() override {}
};
