/*
 * Opens each next screen for its caller. The photo editor and the collage picker open through
 * static openers on those screens. The collage editor and the settings page are built here and
 * returned for the caller to present. Each collage screen made here gets a weak pointer to this
 * navigator, so it can open the next screen without keeping the navigator alive. Root paging goes
 * to the root controller held by reference.
 */
#include "app/root/QVRootNavigator.h"

#include "app/album/AlbumModeDelegate.h"
#include "app/album/QVPhotoBaseController.h"
#include "app/collage/screens/DIYViewController.h"
#include "app/collage/screens/ThumbsViewSelectController.h"
#include "app/editor/screens/PhotoEditViewController.h"
#include "app/services/QVRootControllerDelegate.h"
#include "app/settings/pages/CameraSettingController.h"

void QVRootNavigator::openEditor(QVPhotoBaseController& viewer, const kit::Image& image) {
  PhotoEditViewController::openFromViewer(viewer, image);
}

void QVRootNavigator::openCollagePicker(QVPhotoBaseController& viewer) {
  ThumbsViewSelectController::openFromViewer(viewer);
}

std::shared_ptr<kit::ViewController> QVRootNavigator::openCollageEditor(
    const std::shared_ptr<QVRootControllerDelegate>& root, const std::shared_ptr<QVPhotoDataDelegate>& dataSource,
    const std::shared_ptr<QVPhotoBaseController>& viewer, const std::vector<std::shared_ptr<SelectImage>>& picks) {
  // The viewer is taken in its album-mode parent role and held weakly, so the editor does not keep
  // the viewer alive.
  std::weak_ptr<AlbumModeDelegate> parent = std::static_pointer_cast<AlbumModeDelegate>(viewer);
  auto editor = std::make_shared<DIYViewController>(root, dataSource, parent, picks);
  editor->setNavigator(self());
  return editor;
}

void QVRootNavigator::openAddPhotoPicker(DIYViewController& editor, int most, const kit::Image& screen) {
  auto self = std::dynamic_pointer_cast<DIYViewController>(editor.shared_from_this());
  // Nothing opens when the editor's shared owner is not a DIYViewController.
  if (!self) return;
  // The picker holds the editor weakly: an editor closed meanwhile hears nothing.
  auto viewer = std::dynamic_pointer_cast<QVPhotoBaseController>(editor.parent().lock());
  // The opener may return no picker; only a picker that was made gets the navigator.
  if (auto picker = ThumbsViewSelectController::openForAdding(self, editor.mrRootController(), editor.dataSource(),
                                                              viewer, most, screen))
    picker->setNavigator(this->self());
}

std::shared_ptr<kit::ViewController> QVRootNavigator::openSettings(std::weak_ptr<QVRootControllerDelegate> root) {
  auto page = std::make_shared<CameraSettingController>();
  page->setQvRootController(std::move(root));
  return page;
}

void QVRootNavigator::setRootPaging(bool enabled) { root_.setScrollEnabled(enabled); }
