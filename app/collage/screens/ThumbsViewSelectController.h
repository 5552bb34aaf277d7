// The collage photo picker: the thumbnail page turned multi-select. The user ticks photos
// of the current album; photos of an extreme shape and picks beyond the collage's limit
// are refused with a tip; each pick's full-screen image loads on the resource queue, and
// the picks go to the collage editor only once every one of them has loaded.
//
// Two modes:
//  - new collage (the viewer's collage button): title "选择照片", "取消" flips back to the
//    viewer, "拼图" (enabled while something is picked) opens a new editor;
//  - add photos (the editor's add button): opened under its album list, "返回" goes back
//    to that list, "拼图" hands the picks to the open editor through the delegate.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/album/QVThumbsViewController.h"
#include "app/collage/SelectImage.h"
#include "app/collage/screens/ThumbsViewSelectDelegate.h"
#include "app/frame/QVTips.h"
#include "app/services/QVNavigator.h"

class QVLabelButton;
class QVPhotoBaseController;

namespace kit {
class ActivityIndicator;
}

class ThumbsViewSelectController : public QVThumbsViewController, public QVTipsDelegate {
 public:
  // How long the page waits before building its grid (the opening flip runs meanwhile).
  static constexpr double kGridDelay = 0.5;
  // Photos whose height / width lies outside these bounds cannot join a collage.
  static constexpr double kMinRatio = 0.2;
  static constexpr double kMaxRatio = 5.0;

  ThumbsViewSelectController();
  ~ThumbsViewSelectController() override;

  // What makes the collage editor for the picks of a new collage (its
  // openCollageEditor); the picker pushes what it answers (nothing: the picker stays
  // open). The picker over a viewer gets the viewer's.
  void setNavigator(std::weak_ptr<QVNavigator> navigator) { navigator_ = std::move(navigator); }
  const std::weak_ptr<QVNavigator>& navigator() const { return navigator_; }

  // The picker of a new collage over `viewer`, pushed with a flip; null (and the viewer's
  // busy flag cleared) when there is no navigation stack to push it on.
  static std::shared_ptr<ThumbsViewSelectController> openFromViewer(QVPhotoBaseController& viewer);
  // The picker of the add mode over the open collage `editor`: `most` more photos, the
  // viewer the editor came from, pushed without animation with its album list opened at
  // once over `screen` (the editor as it stood). Null without a navigation stack.
  static std::shared_ptr<ThumbsViewSelectController> openForAdding(
      const std::shared_ptr<ThumbsViewSelectDelegate>& editor, const std::shared_ptr<QVRootControllerDelegate>& root,
      const std::shared_ptr<QVPhotoDataDelegate>& dataSource, const std::weak_ptr<QVPhotoBaseController>& viewer,
      int most, const kit::Image& screen);
  // A picture of the key window at one pixel per point, for the slides between screens.
  static kit::Image keyWindowPicture();

  int maxPhotoNum() const { return maxPhotoNum_; }
  void setMaxPhotoNum(int most) { maxPhotoNum_ = most; }
  bool addForPuzzle() const { return addForPuzzle_; }
  void setAddForPuzzle(bool add);
  std::shared_ptr<ThumbsViewSelectDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ThumbsViewSelectDelegate> delegate) { delegate_ = std::move(delegate); }

  // Picks the photo at `index` (as a tap would); when accepted, the grid opens on it.
  void addImage(int index);
  // Hooks of the thumbnail page's cells.
  bool addSelected(int index) override;
  void removeSelected(int index) override;
  bool isSelected(int index) override;
  void didSelectThumbAtIndex(int index) override;

  void reloadToBottom() override;
  // Passed on by the root controller, from any thread: picks whose photo is gone are
  // dropped, and the grid shows the album as it is now.
  void ablumLibraryChanged() override;

  // --- Buttons and the screens around the picker.
  void leftButtontab();
  void rightButtontab();
  // Opens the album list over `image` (empty: a picture of the window) and drops the picks.
  void goToAlbums(const kit::Image& image);
  // Closes the picker towards the editor, sliding away over `image`.
  void backToParent(const kit::Image& image);
  void gotoPuzzle();
  void backToPuzzle();

  // --- What tests and the editor read.
  const std::vector<SelectImagePtr>& selection() const { return selection_; }
  QVTips* guideTip() const { return guideTip_.get(); }
  kit::ActivityIndicator* indicator() const { return indicator_.get(); }
  QVLabelButton* leftButton() const { return leftButton_.get(); }
  QVLabelButton* puzzleButton() const { return puzzleButton_.get(); }

  void loadView() override;
  void tipsWillRemove(QVTips& tips) override;

 protected:
  void loadScrollViews() override;
  void createLeftButton() override;
  void createRightButton() override;
  void setAlbumLabel() override;

 private:
  std::weak_ptr<QVNavigator> navigator_;
  std::shared_ptr<ThumbsViewSelectController> self();
  void buildGrid();
  void showTip(int type);
  void checkSingleTip();
  void updatePuzzleButton();
  // The pick of `index` when the photo there is one of the picks.
  std::vector<SelectImagePtr>::iterator findPick(int index);
  void dropVanishedPicks();
  void gotoPuzzleReal();
  void pushPuzzleReal(const kit::ViewControllerPtr& editor);
  void backToPuzzleReal();
  // The indicator spins and the page takes no touches while picks are handed over.
  void setHandingOver(bool busy);
  kit::NavigationController* rootNavigation();

  std::vector<SelectImagePtr> selection_;
  int maxPhotoNum_ = 0;
  bool addForPuzzle_ = false;
  std::weak_ptr<ThumbsViewSelectDelegate> delegate_;
  int scrollIndex_ = -1;
  std::shared_ptr<QVTips> guideTip_;
  std::shared_ptr<kit::ActivityIndicator> indicator_;
  std::shared_ptr<QVLabelButton> leftButton_;
  std::shared_ptr<QVLabelButton> puzzleButton_;
};
