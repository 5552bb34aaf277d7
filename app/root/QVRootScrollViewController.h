// The root of the interface: one controller for the whole process that owns the
// navigation stack every screen is pushed on and, as the stack's root, a two-page pager:
// page 1 the camera (shown at start), page 0 the viewer of the current album, reached by
// swiping the camera to the right. The pager also owns the album data, starts it a
// moment after launch and passes its callbacks to the viewer and to the pushed screens.
// It covers the screen with the launch image while the program is in the background and
// brings the user back to the camera on return.
//
// Everything runs on the main thread.
#pragma once

#include <memory>

#include "app/album/QVAlbumRootDelegate.h"
#include "app/services/QVRootControllerDelegate.h"
#include "app/frame/QVSkinFactory.h"
#include "app/root/QVRootNavigator.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"

class FilterCameraViewController;
class QVAlbumData;
class QVImageView;
class QVPhotoRootController;
class QVRootScrollViewController;

namespace kit {
class Window;
}

// The navigation stack of the program, its bar hidden. The pager, the viewer and the
// camera follow the device into landscape; every other screen stays in portrait.
class QVNavgation : public kit::NavigationController {
 public:
  explicit QVNavgation(kit::ViewControllerPtr root);
  bool shouldAutorotateToInterfaceOrientation(int) override { return true; }
  unsigned supportedInterfaceOrientations() const override;
};

// The two-page pager. Each page view sits 15 points inside its page, so the two screens
// are 30 points apart while swiping.
class QVRootScrollView : public kit::ScrollView, public kit::ScrollViewDelegate, public QVSkinClient {
 public:
  static constexpr double kPageMargin = 15;
  // A page change counts from 80 points before the next page's start.
  static constexpr double kPageThreshold = 80;
  static constexpr double kDelayedLoad1 = 0.2;
  static constexpr double kDelayedLoad2 = 0.5;
  static constexpr double kPushedReadyDelay = 1.0;

  // `frame` is widened by the page margin on each side.
  QVRootScrollView(const kit::Rect& frame, QVRootScrollViewController* root);
  ~QVRootScrollView() override;

  // The viewer 0.2 s later and the album data 0.5 s later (once per process).
  void loadDelayedView();
  void loadDelayedView1();
  void loadDelayedView2();
  void resetViews();
  void qvOrientationChanged(int orientation);
  // Toggles between the camera and the viewer page.
  void changePage();
  void qvBackToCamera();
  void qvBackToCameraByHome();
  void backToCameraAction();
  void albumDataReady();
  void ablumLibraryChanged();
  void albumFailure();
  bool isAlbumFailure() const;
  bool isCameraPage() const { return currentPage_ == 1; }
  int getCurrentPage() const { return currentPage_; }
  QVPhotoRootController* getPhotoScrollController() const { return photoController_.get(); }
  // The viewer's share panel is open on the viewer page.
  bool isShareControlOn() const;
  void checkShareControlStatus();
  void cameraStopAction() {}
  void locationStatusChangedTo(bool granted);
  // Lays both pages out and passes the appearance on to the current page.
  void viewDidAppear(bool animated);
  void forwardAppearance(bool appearing, bool animated);
  void forwardAppearanceEnd();

  const std::shared_ptr<QVAlbumData>& albumData() const { return albumData_; }
  FilterCameraViewController* cameraController() const { return cameraController_.get(); }
  int qvCurrentOrientation() const { return qvCurrentOrientation_; }

  // --- Paging gate per touch.
  bool touchesShouldBegin(const kit::TouchList& touches, const kit::Event& event,
                          kit::View* contentView) override;
  bool touchesShouldCancelInContentView(kit::View* view) override;
  void scrollViewDidEndDecelerating(kit::ScrollView&) override;
  // A drag that comes to rest without decelerating settles the same way.
  void scrollViewDidEndDragging(kit::ScrollView&, bool willDecelerate) override;
  void updateSkin() override;

 private:
  void loadView();
  void settle();
  // The viewer reloads at the newest photo in full screen.
  void showNewestInViewer();
  void recordAlbumLibrary(int type);

  QVRootScrollViewController* root_;
  std::shared_ptr<QVAlbumData> albumData_;
  std::shared_ptr<QVPhotoRootController> photoController_;
  std::shared_ptr<FilterCameraViewController> cameraController_;
  int currentPage_ = 1;
  int qvCurrentOrientation_ = 1;
  bool delayedLoadAsked_ = false;
  bool ignoringTouches_ = false;
};

class QVRootScrollViewController : public kit::ViewController, public QVRootControllerDelegate, public QVAlbumRootDelegate {
 public:
  static constexpr double kCoverRemovalDelay = 1.0;

  // The process's root controller, built on the first call.
  static std::shared_ptr<QVRootScrollViewController> defaultQVRootScrollView();
  // Tests: drops the singleton (and the camera page's).
  static void resetForTesting();

  QVRootScrollViewController();
  ~QVRootScrollViewController() override;

  // --- QVRootControllerDelegate
  kit::NavigationController* getRootNavigation() override { return navigation_.get(); }
  void qvBackToCamera() override;
  void backToCameraAction() override;
  void updateScrollState(bool enabled) override;
  void forceUpdateScrollState(bool enabled) override { setScrollEnabled(enabled); }
  void albumDataReady() override;
  void ablumLibraryChanged() override;
  void albumFailure() override;
  bool isAlbumFailure() override;
  QVPhotoRootController* getPhotoScrollController() override;
  void qvDidBackGroud() override;
  void qvWillForeGround() override;
  void locationStatusChangedTo(bool granted) override;
  void startCameraDevice() override;
  void stopCameraDevice() override;
  kit::View* getRootView() override { return view().get(); }
  void setScrollEnabled(bool enabled) override;
  bool scrollEnabled() override;
  void loadDelayedView() override;

  FilterCameraViewController* cameraController();
  void qvBackToCameraByHome();
  // Lays out for the device orientation (codes outside 1..4 count as portrait).
  void checkToChangeRotation();
  void qvOrientationChanged(int orientation);
  int getCurrentPage() const;
  bool isShareControlOn() const;
  void checkShareControlStatus();

  QVRootScrollView* pager() const { return scrollView_.get(); }
  QVNavgation* navigation() const { return navigation_.get(); }
  // How the pages open each other; the root hands it to each page it makes.
  const std::shared_ptr<QVRootNavigator>& navigator() const { return navigator_; }
  // The launch-image cover while it is shown (null otherwise).
  kit::View* cover() const;
  kit::Window* qvwindow() const { return qvwindow_; }
  void setQvwindow(kit::Window* window) { qvwindow_ = window; }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(int) override { return true; }
  unsigned supportedInterfaceOrientations() const override {
    return kit::InterfaceOrientationMaskAll;
  }
  void willRotateToInterfaceOrientation(int orientation, double duration) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;

 private:
  void init();
  void removeCover();
  // After kCoverRemovalDelay, when the screen beneath has been drawn again.
  void removeCoverSoon();
  // The last controller of the stack is one the cover and the return care about.
  static bool isAlbumScreen(kit::ViewController* top, bool rootIncluded);
  kit::ViewControllerPtr topController() const;

  std::shared_ptr<QVNavgation> navigation_;
  std::shared_ptr<QVRootNavigator> navigator_;
  std::shared_ptr<QVRootScrollView> scrollView_;
  std::shared_ptr<QVImageView> blackView_;
  kit::Window* qvwindow_ = nullptr;
  kit::RunLoop::CallId coverRemoval_ = 0;
  kit::Observation orientationObservation_;
  int deviceOrientation_ = 1;
};
