// The body of the filter library: the favourites table above the normal-groups table in
// one scroll view. It keeps one group of the whole page open (opening one folds the open
// one first), sizes the two tables as boxes open and close, turns icon taps into edits,
// carries a filter dragged out of a normal group into the favourites, and applies a
// finished reorder of the favourites. The edits go to the control delegate (the page);
// the tables take no touches while a fold, unfold, rebuild, drag or drop runs.
#pragma once

#include <memory>

#include "app/settings/filterlib/QVFilterGroupTableView.h"
#include "platform/ui/ScrollView.h"

namespace kit {
class ImageView;
}
class QVFavoriteGroupDataSource;
class QVFilterManagerAdapter;
class QVImageView;
class QVNormalGroupsDataSource;
class QVView;

class QVFilterGroupTableScrollViewDelegate {
 public:
  virtual ~QVFilterGroupTableScrollViewDelegate() = default;
  // A filter place (its group and position there) of a normal group, or a position in
  // the favourites.
  virtual void addIconToFavoriteAtIndexInGroup(int index, int group) {}
  virtual void removeFavoriteAtIndex(int position) {}
  virtual void setSelectedAtIndexInGroup(bool selected, int index, int group) {}
  virtual void iconHasClickedAtIndexInGroup(int index, int group) {}
  virtual void moveIndex1ToIndex2InGroup(int from, int to, int group) {}
  virtual void groupHasClickedAtIndex(int group) {}
};

class QVFilterGroupTableScrollView : public kit::ScrollView, private QVFilterGroupTableViewDelegate {
 public:
  static constexpr const char* kCloneWiggleKey = "QVWigglingAnimationForFilterIconIII";

  QVFilterGroupTableScrollView(const kit::Rect& frame, QVFilterManagerAdapter* adapter);  // not owned
  ~QVFilterGroupTableScrollView() override;

  void setControlDelegate(QVFilterGroupTableScrollViewDelegate* d) { controlDelegate_ = d; }  // not owned

  // Folds the open group of each table (before a factory reset).
  void reloadData();
  // Touches on or off for both tables.
  void enableUserOperation();
  void disableUserOperation();
  bool userOperationEnabled() const;
  // Locks the tables for `duration` while `animation` runs, then runs `finish`.
  void presentationWithAnimationWhenFinish(double duration, const std::function<void()>& animation,
                                           std::function<void()> finish = nullptr);

  QVFilterGroupTableView* favoriteTable() const { return favoriteTable_.get(); }
  QVFilterGroupTableView* normalTable() const { return normalTable_.get(); }
  // The pending unfold: a table and its group section (null, -1 when none).
  QVFilterGroupTableView* nextTable() const { return nextTable_; }
  int nextSection() const { return nextSection_; }
  kit::ImageView* cloneView() const { return cloneView_.get(); }
  QVView* dragMaskView() const { return maskView_.get(); }
  QVImageView* fakeNormalHeader() const { return fakeNormalHeader_.get(); }

 private:
  // The tables' reports.
  void tableViewContentSizeChanged(QVFilterGroupTableView& table, kit::Size size) override;
  void tableViewDidSectionTapped(QVFilterGroupTableView& table, QVFilterGroupHeader& header) override;
  void tableViewOperationFinshed(QVFilterGroupTableView& table) override;
  void tableViewReloadFinished(QVFilterGroupTableView& table) override;
  void tableViewDidClickedIcon(QVFilterGroupTableView& table, QVFilterSettingButton& icon) override;
  void tableViewIconLongPress(QVFilterGroupTableView& table, QVFilterSettingButton& icon,
                              kit::GestureRecognizer& gesture) override;
  void tableViewMoveIconToIndex(QVFilterGroupTableView& table, QVFilterSettingButton& icon, int index) override;
  void tableViewContentChanged(QVFilterGroupTableView& table) override;

  void openSectionAfterScroll(QVFilterGroupTableView& table, int section);
  void unfoldAndClearNotice(QVFilterGroupTableView& table, int section);
  void clearHeaderNotice(QVFilterGroupTableView& table, int section);
  QVFilterGroupTableView& other(QVFilterGroupTableView& table) const;
  // A normal icon that is marked new loses the mark, as a tap on it does.
  void clearNewMark(QVFilterSettingButton& icon);

  // The drag of a normal filter towards the favourites.
  void dragingBeginInCALayerWithWigglingAndIcon(kit::Point location, QVFilterSettingButton& icon);
  void dragingChanged(kit::Point location, QVFilterSettingButton& icon);
  void draggingEndWithIcon(QVFilterSettingButton& icon);
  void handleEndDraggingWhenAnimationFinished(const std::shared_ptr<QVFilterSettingButton>& icon);
  void layoutIconsInRT(QVFilterSettingButton& icon);
  bool cloneOverFavorites() const;
  void applyUserOperation();

  std::unique_ptr<QVFavoriteGroupDataSource> favoriteData_;
  std::unique_ptr<QVNormalGroupsDataSource> normalData_;
  std::shared_ptr<QVFilterGroupTableView> favoriteTable_, normalTable_;
  QVFilterGroupTableView* nextTable_ = nullptr;
  int nextSection_ = -1;
  std::shared_ptr<kit::ImageView> cloneView_;
  bool mIconRemoveable_ = false;
  bool hasRTLayouted_ = false;
  std::shared_ptr<QVView> maskView_;
  std::shared_ptr<kit::View> favoriteMaskView_;
  std::shared_ptr<QVImageView> fakeNormalHeader_;
  QVFilterGroupTableScrollViewDelegate* controlDelegate_ = nullptr;
  // Touches are off while an operation says so or a presentation runs.
  bool operationLocked_ = false;
  int presentations_ = 0;
};
