// What the other screens ask of the root controller: the singleton that holds the root
// pager (camera page and viewer page) and the navigation stack every other screen is
// pushed on. It sits below the screens so that each can hold the root without seeing the
// others; the root also hears the album data's callbacks (QVAlbumRootDelegate) and
// passes them on to the viewer page and to every pushed page that answers them.
#pragma once

namespace kit {
class NavigationController;
class View;
}  // namespace kit

class QVPhotoRootController;

class QVRootControllerDelegate {
 public:
  virtual ~QVRootControllerDelegate() = default;
  // The navigation stack the album pages are pushed on.
  virtual kit::NavigationController* getRootNavigation() = 0;
  // Back from the viewer, a thumbnail page or an album list to the camera page.
  virtual void qvBackToCamera() = 0;
  // After a return to the camera: the saved-photos album current, the viewer on its
  // newest photo in full screen, paging on.
  virtual void backToCameraAction() = 0;
  // Lets the pager take horizontal drags (or not) while it is not on the camera page.
  virtual void updateScrollState(bool enabled) = 0;
  // The same, on any page.
  virtual void forceUpdateScrollState(bool enabled) = 0;
  // The album data's last enumeration failed (false before it is started).
  virtual bool isAlbumFailure() = 0;
  // The viewer page (null until the pager's delayed load made it).
  virtual QVPhotoRootController* getPhotoScrollController() = 0;
  // The camera page's background entry and return while it is not the first responder.
  virtual void qvDidBackGroud() = 0;
  virtual void qvWillForeGround() = 0;
  // Passed on to the album data.
  virtual void locationStatusChangedTo(bool granted) = 0;
  virtual void startCameraDevice() = 0;
  virtual void stopCameraDevice() = 0;
  virtual kit::View* getRootView() = 0;

  // --- Asked by the camera page, its zoom bar and the screens that lock the pager.
  // Pager paging on or off, on any page.
  virtual void setScrollEnabled(bool enabled) = 0;
  virtual bool scrollEnabled() = 0;
  // The rest of the start: the viewer 0.2 s later, the album data 0.5 s later.
  virtual void loadDelayedView() = 0;
};
