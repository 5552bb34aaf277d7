// The program's navigator: how each screen opens the next one (the viewer the photo editor
// and the collage picker, the picker the collage editor, the collage editor its add
// picker, the camera the settings page) and how the camera's zoom knob switches the root
// pager's paging. The root controller owns it and hands it to the pages it makes.
#pragma once

#include <memory>

#include "app/services/QVNavigator.h"

class QVRootControllerDelegate;

class QVRootNavigator : public QVNavigator, public std::enable_shared_from_this<QVRootNavigator> {
 public:
  // `root` owns the navigator and outlives it.
  explicit QVRootNavigator(QVRootControllerDelegate& root) : root_(root) {}

  void openEditor(QVPhotoBaseController& viewer, const kit::Image& image) override;
  void openCollagePicker(QVPhotoBaseController& viewer) override;
  std::shared_ptr<kit::ViewController> openCollageEditor(const std::shared_ptr<QVRootControllerDelegate>& root,
                                                         const std::shared_ptr<QVPhotoDataDelegate>& dataSource,
                                                         const std::shared_ptr<QVPhotoBaseController>& viewer,
                                                         const std::vector<std::shared_ptr<SelectImage>>& picks) override;
  void openAddPhotoPicker(DIYViewController& editor, int most, const kit::Image& screen) override;
  std::shared_ptr<kit::ViewController> openSettings(std::weak_ptr<QVRootControllerDelegate> root) override;
  void setRootPaging(bool enabled) override;

 private:
  std::weak_ptr<QVNavigator> self() { return weak_from_this(); }

  QVRootControllerDelegate& root_;
};
