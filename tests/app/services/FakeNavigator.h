// A navigator for tests that drive pages without the program's root: each operation runs
// the test's stand-in when one is set, and the zoom knob's paging switches are recorded.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/album/QVPhotoBaseController.h"
#include "app/services/QVNavigator.h"

class FakeNavigator : public QVNavigator {
 public:
  std::function<void(QVPhotoBaseController&, const kit::Image&)> editor;
  std::function<void(QVPhotoBaseController&)> collagePicker;
  std::function<std::shared_ptr<kit::ViewController>(
      const std::shared_ptr<QVRootControllerDelegate>&, const std::shared_ptr<QVPhotoDataDelegate>&,
      const std::shared_ptr<QVPhotoBaseController>&, const std::vector<std::shared_ptr<SelectImage>>&)>
      collageEditor;
  std::function<void(DIYViewController&, int, const kit::Image&)> addPhotoPicker;
  std::vector<bool> paging;

  void openEditor(QVPhotoBaseController& viewer, const kit::Image& image) override {
    if (editor) editor(viewer, image);
  }
  // Without a stand-in no picker opens, and the viewer's busy flag is cleared as the
  // real picker does when it cannot open.
  void openCollagePicker(QVPhotoBaseController& viewer) override {
    if (collagePicker) collagePicker(viewer);
    else viewer.disableIgnore();
  }
  std::shared_ptr<kit::ViewController> openCollageEditor(
      const std::shared_ptr<QVRootControllerDelegate>& root, const std::shared_ptr<QVPhotoDataDelegate>& dataSource,
      const std::shared_ptr<QVPhotoBaseController>& viewer,
      const std::vector<std::shared_ptr<SelectImage>>& picks) override {
    return collageEditor ? collageEditor(root, dataSource, viewer, picks) : nullptr;
  }
  void openAddPhotoPicker(DIYViewController& editor, int most, const kit::Image& screen) override {
    if (addPhotoPicker) addPhotoPicker(editor, most, screen);
  }
  void setRootPaging(bool enabled) override { paging.push_back(enabled); }
};
