// The album list, opened from a thumbnail page: every album of the library as a tile in
// two columns (the saved-photos album first) showing its newest photo, name and count.
// A tap on a tile makes that album current, reloads the thumbnail page under it and
// returns there.
#pragma once

#include <memory>

#include "app/base/QVPhotoDataDelegate.h"
#include "app/frame/QVViewController.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

class QVImageView;
class QVLabel;
class QVThumbsViewController;
class QVTopBar;

// One tile: the album's newest photo in a frame, its name and its photo count.
class QVAlbumItem : public kit::View {
 public:
  static constexpr double kSide = 140;

  QVAlbumItem(std::shared_ptr<kit::PhotoGroup> group, const kit::Rect& frame, bool system);

  const std::shared_ptr<kit::PhotoGroup>& assetsGroup() const { return assetsGroup_; }
  kit::ImageView* cover() const { return cover_.get(); }
  QVLabel* nameLabel() const { return nameLabel_.get(); }
  QVLabel* countLabel() const { return countLabel_.get(); }

 private:
  std::shared_ptr<kit::PhotoGroup> assetsGroup_;
  std::shared_ptr<kit::ImageView> cover_;
  std::shared_ptr<QVLabel> nameLabel_, countLabel_;
};

class QVAlbumPickerControllerDelegate {
 public:
  virtual ~QVAlbumPickerControllerDelegate() = default;
  virtual void QVAlbumSelected(const std::string& persistentID) = 0;
};

class QVAlbumPickerController : public QVViewController, public QVAlbumPickerControllerDelegate {
 public:
  static constexpr double kRowHeight = 180;

  QVAlbumPickerController(std::shared_ptr<QVPhotoDataDelegate> dataSource,
                          std::weak_ptr<QVThumbsViewController> parent, double offsetY);

  void reloadAlbums();
  // Passed on by the root controller, from any thread.
  void ablumLibraryChanged();
  void QVAlbumSelected(const std::string& persistentID) override;
  void selectAlbum(const std::shared_ptr<kit::PhotoGroup>& group);

  kit::ScrollView* scrollView() const { return scrollView_.get(); }
  std::vector<QVAlbumItem*> tiles() const;
  QVImageView* endImage() const { return endImage_.get(); }
  QVTopBar* topBar() const { return topBar_.get(); }

  void viewDidLoad() override;
  void updateSkin() override {}

 protected:
  virtual void createTopButton();

 private:
  void handleScrollTap(kit::GestureRecognizer& tap);

  std::shared_ptr<QVPhotoDataDelegate> dataSource_;
  std::weak_ptr<QVThumbsViewController> parent_;
  double offsetY_;
  std::shared_ptr<QVTopBar> topBar_;
  std::shared_ptr<QVImageView> shadowView_;
  std::shared_ptr<QVImageView> bottomImage_;
  std::shared_ptr<QVImageView> endImage_;
  std::shared_ptr<kit::ScrollView> scrollView_;
};
