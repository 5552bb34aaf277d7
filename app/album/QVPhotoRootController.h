// The viewer as the root pager's second page: reached by a swipe from the camera page,
// alive for the whole process, opened in full screen on the newest photo.
#pragma once

#include "app/album/QVPhotoBaseController.h"

class QVPhotoRootController : public QVPhotoBaseController {
 public:
  using QVPhotoBaseController::QVPhotoBaseController;

  // The pager settled on the viewer page: the bar buttons act again.
  void changeScrolltoPhoto() { disableIgnore(); }
  // The pager left the viewer page.
  void changeScrollfromPhoto() {}
};
