/*
 * Fills the static hooks that link the screens. The picker becomes the viewer's collage picker.
 * The editor opener builds a DIYViewController from what the picker hands over. The add-photo
 * opener opens the picker in add mode over the editor, for at most `most` photos and with a
 * picture of the screen.
 */
#include "app/collage/screens/CollageScreens.h"

#include <memory>

#include "app/album/QVPhotoBaseController.h"
#include "app/collage/screens/DIYViewController.h"
#include "app/collage/screens/ThumbsViewSelectController.h"

void installCollageScreens() {
  ThumbsViewSelectController::installAsViewerCollagePicker();
  ThumbsViewSelectController::collageEditorOpener() =
      [](const std::shared_ptr<QVRootControllerDelegate>& root, const std::shared_ptr<QVPhotoDataDelegate>& dataSource,
         const std::shared_ptr<QVPhotoBaseController>& viewer,
         const std::vector<SelectImagePtr>& picks) -> kit::ViewControllerPtr {
    std::weak_ptr<AlbumModeDelegate> parent = std::static_pointer_cast<AlbumModeDelegate>(viewer);
    return std::make_shared<DIYViewController>(root, dataSource, parent, picks);
  };
  DIYViewController::addPhotoPickerOpener() = [](DIYViewController& editor, int most, const kit::Image& screen) {
    auto self = std::dynamic_pointer_cast<DIYViewController>(editor.shared_from_this());
    // The editor goes to the picker as its own type; if that cast fails, nothing opens.
    if (!self) return;
    // The picker holds the editor weakly: an editor closed meanwhile hears nothing.
    auto viewer = std::dynamic_pointer_cast<QVPhotoBaseController>(editor.parent().lock());
    ThumbsViewSelectController::openForAdding(self, editor.mrRootController(), editor.dataSource(), viewer, most,
                                              screen);
  };
}
