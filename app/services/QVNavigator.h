// How one screen opens another without knowing it: the composition root (app/root)
// implements it and hands it to each page when the page is made; a page hands it on to
// the pages it makes. Every operation does nothing by default, so a page made without a
// navigator (a test driving one screen alone) opens nothing.
#pragma once

#include <memory>
#include <vector>

namespace kit {
class Image;
class ViewController;
}  // namespace kit

class DIYViewController;
class QVPhotoBaseController;
class QVPhotoDataDelegate;
class QVRootControllerDelegate;
class SelectImage;

class QVNavigator {
 public:
  virtual ~QVNavigator() = default;

  // The viewer's edit button: the photo editor's hub on `image`, pushed over `viewer`.
  virtual void openEditor(QVPhotoBaseController& /*viewer*/, const kit::Image& /*image*/) {}
  // The viewer's collage button: the collage photo picker over `viewer`.
  virtual void openCollagePicker(QVPhotoBaseController& /*viewer*/) {}
  // The picker's "拼图": the collage editor on the picks; null when none can be made.
  virtual std::shared_ptr<kit::ViewController> openCollageEditor(
      const std::shared_ptr<QVRootControllerDelegate>& /*root*/,
      const std::shared_ptr<QVPhotoDataDelegate>& /*dataSource*/,
      const std::shared_ptr<QVPhotoBaseController>& /*viewer*/,
      const std::vector<std::shared_ptr<SelectImage>>& /*picks*/) {
    return nullptr;
  }
  // The collage editor's add button: the picker in add mode over the editor, for at most
  // `most` photos, opening its album list over `screen` (a picture of the screen). The
  // picker hands its picks to the editor's addImageArray and always ends with backNotify.
  virtual void openAddPhotoPicker(DIYViewController& /*editor*/, int /*most*/, const kit::Image& /*screen*/) {}
  // The camera's settings button: the settings page for the pager `root`; null when
  // there is none.
  virtual std::shared_ptr<kit::ViewController> openSettings(std::weak_ptr<QVRootControllerDelegate> /*root*/) {
    return nullptr;
  }
  // Lets the root pager page (or not): the camera's zoom knob switches paging off for the
  // length of its drag, so that the drag does not swipe the camera away.
  virtual void setRootPaging(bool /*enabled*/) {}
};
