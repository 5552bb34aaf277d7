// The album list of the collage picker's add mode: "返回" in place of the camera button
// closes the list and the picker under it, back to the collage editor.
#pragma once

#include <memory>

#include "app/album/QVAlbumPickerController.h"

class QVLabelButton;
class ThumbsViewSelectController;

class QVAlbumPickerSelectController : public QVAlbumPickerController {
 public:
  QVAlbumPickerSelectController(std::shared_ptr<QVPhotoDataDelegate> dataSource,
                                const std::shared_ptr<ThumbsViewSelectController>& picker, double offsetY);

  void leftButtontab();
  QVLabelButton* backButton() const { return backButton_.get(); }

 protected:
  void createTopButton() override;

 private:
  std::weak_ptr<ThumbsViewSelectController> picker_;
  std::shared_ptr<QVLabelButton> backButton_;
};
