// What the album pages ask of the root controller: the singleton that holds the root
// pager (camera page and viewer page) and the navigation stack every other screen is
// pushed on. It also hears the album data's callbacks and passes them on to the viewer
// page and to every pushed page that answers them.
#pragma once

#include "app/album/QVAlbumRootDelegate.h"

namespace kit {
class NavigationController;
}

class QVRootControllerDelegate : public QVAlbumRootDelegate {
 public:
  // Back from the viewer, a thumbnail page or an album list to the camera page.
  virtual void qvBackToCamera() = 0;
  // The navigation stack the album pages are pushed on.
  virtual kit::NavigationController* getRootNavigation() = 0;
  virtual void startCameraDevice() = 0;
  virtual void stopCameraDevice() = 0;
  // Lets the pager take horizontal drags (or not) while it is not on the camera page.
  virtual void updateScrollState(bool enabled) = 0;
};
