// The thumbnail page: the current album as a grid under a top bar with the album's
// name, a button to the album list and one back to the camera, a fast-scroll bar at the
// right edge and a placeholder when the album is empty. A tap on a thumbnail returns to
// the viewer on that photo. The collage picker turns it into a multi-select picker
// through the virtual hooks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/base/QVPhotoDataDelegate.h"
#include "app/album/QVPhotoScrollBar.h"
#include "app/services/QVRootControllerDelegate.h"
#include "app/album/QVThumbsView.h"
#include "app/frame/QVViewController.h"

class QVButton;
class QVImageView;
class QVLabel;
class QVPhotoBaseController;
class QVTopBar;

class QVThumbsViewController : public QVViewController,
                               public QVThumbsViewDataSource,
                               public QVPhotoScrollBarDelegate {
 public:
  // `offsetY` is the grid's first vertical offset (QVThumbsView::kBottomMarker: the end).
  explicit QVThumbsViewController(double offsetY);
  ~QVThumbsViewController() override;

  void setDataSource(std::shared_ptr<QVPhotoDataDelegate> dataSource);
  const std::shared_ptr<QVPhotoDataDelegate>& dataSource() const { return dataSource_; }
  std::shared_ptr<QVPhotoBaseController> parentViewer() const { return parent_.lock(); }
  void setParentViewer(std::weak_ptr<QVPhotoBaseController> viewer) { parent_ = std::move(viewer); }
  void setQvRootController(std::weak_ptr<QVRootControllerDelegate> root) { qvRootController_ = std::move(root); }
  const std::string& albumName() const { return albumName_; }
  void setAlbumName(const std::string& name) {
    albumName_ = name;
    setAlbumLabel();
  }
  int curState() const { return curState_; }
  void setCurState(int state) { curState_ = state; }
  double lastOffsetY() const { return lastOffsetY_; }
  void setLastOffsetY(double y) { lastOffsetY_ = y; }

  void reloadThumbs();
  // Reloads, lays out and shows the last rows, with the current album's name as title.
  virtual void reloadToBottom();
  void scrollToBottom() { scrollMoveTo(1.0); }
  // Passed on by the root controller, from any thread.
  virtual void ablumLibraryChanged();

  // --- Cells and grid.
  int thumbsViewNumberOfThumbs(QVThumbsView& grid) override;
  std::shared_ptr<QVThumbView> thumbsViewThumbForIndex(QVThumbsView& grid, int index) override;
  void noticePosition(double position);
  // Whether the grid's content is taller than the grid: the fast-scroll bar shows only then.
  void noticeScrolls(bool scrolls);
  virtual void didSelectThumbAtIndex(int index);
  virtual bool addSelected(int index) { return false; }
  virtual void removeSelected(int index) {}
  virtual bool isSelected(int index);

  // --- Fast-scroll bar.
  void scrollMoveTo(double fraction) override;
  void photoScrollBarScrollBegan() override;
  void photoScrollBarScrollEnd() override;

  // --- Buttons.
  void goToAlbums();
  virtual void thumbsBackToCamera();

  QVThumbsView* grid() const { return grid_.get(); }
  QVPhotoScrollBar* scrollBar() const { return scrollBar_.get(); }
  QVTopBar* topBar() const { return topBar_.get(); }
  QVButton* albumButton() const { return albumButton_; }
  QVButton* cameraButton() const { return cameraButton_; }
  kit::View* placeholder() const { return placeholder_.get(); }
  std::string titleText() const;

  void loadView() override;
  void updateSkin() override {}

 protected:
  virtual void loadScrollViews();
  // A new grid in the frame of getScrollRect, fed and told by this page, at the initial
  // offset; not yet on screen.
  std::shared_ptr<QVThumbsView> makeGrid();
  virtual void createLeftButton();
  virtual void createRightButton();
  virtual void setAlbumLabel();
  virtual void willLoadThumbs() {}
  virtual void didLoadThumbs() {}
  kit::Rect getScrollRect() const;
  void checkNoPhoto();

  std::shared_ptr<QVPhotoDataDelegate> dataSource_;
  std::weak_ptr<QVPhotoBaseController> parent_;
  std::weak_ptr<QVRootControllerDelegate> qvRootController_;
  std::string albumName_;
  int curState_ = 0;
  double initialOffsetY_;
  double lastOffsetY_ = 0;
  bool thumbsAnimate_ = false;
  std::vector<int> selection_;
  std::shared_ptr<QVThumbsView> grid_;
  std::shared_ptr<QVPhotoScrollBar> scrollBar_;
  std::shared_ptr<QVTopBar> topBar_;
  QVLabel* titleLabel_ = nullptr;
  QVButton* albumButton_ = nullptr;
  QVButton* cameraButton_ = nullptr;
  std::shared_ptr<QVImageView> shadowView_;
  std::shared_ptr<kit::View> placeholder_;
};

// The thumbnail page as the viewer opens it, told apart on the navigation stack.
class QVThumbsRootViewController : public QVThumbsViewController {
 public:
  using QVThumbsViewController::QVThumbsViewController;
};
