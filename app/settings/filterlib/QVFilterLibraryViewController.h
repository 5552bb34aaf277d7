// The filter library page: the favourites box over the seven normal groups, where the
// user drags filters into the favourites, reorders and removes them, hides and shows
// filters, clears "new" marks and restores the factory arrangement. Every edit is
// written to the filter catalogue at once; leaving only reports what this visit did
// and, when something changed, tells the camera ("FilterLibraryChanged").
#pragma once

#include <memory>

#include "app/frame/QVViewController.h"
#include "app/settings/filterlib/QVFilterGroupTableScrollView.h"
#include "platform/ui/AlertView.h"

class QVFilterManagerAdapter;
class QVLabelButton;
class QVTopBar;

class QVFilterLibraryViewController : public QVViewController,
                                      public QVFilterGroupTableScrollViewDelegate,
                                      private kit::ModalPanelDelegate {
 public:
  static constexpr const char* kTitleKey = "滤镜特效管理标题";
  static constexpr int kResetAlertTag = 2;

  QVFilterLibraryViewController();
  ~QVFilterLibraryViewController() override;

  void viewDidLoad() override;
  void onBack();
  // Asks before the factory arrangement comes back.
  void onReset();
  void resetData();

  // The table scroll view's edits.
  void addIconToFavoriteAtIndexInGroup(int index, int group) override;
  void removeFavoriteAtIndex(int position) override;
  void setSelectedAtIndexInGroup(bool selected, int index, int group) override;
  void iconHasClickedAtIndexInGroup(int index, int group) override;
  void moveIndex1ToIndex2InGroup(int from, int to, int group) override;
  void groupHasClickedAtIndex(int group) override;

  bool modified() const { return modified_; }
  int resetCount() const { return resetCount_; }
  QVFilterGroupTableScrollView* tableScroll() const { return tableScroll_.get(); }
  QVFilterManagerAdapter* dataAdapter() const { return dataAdapter_.get(); }
  QVTopBar* topBar() const { return mTopbar_.get(); }
  QVLabelButton* backButton() const { return backButton_.get(); }
  QVLabelButton* resetButton() const { return resetButton_.get(); }
  kit::AlertView* resetAlert() const { return resetAlert_.get(); }

 private:
  void clickedButtonAtIndex(kit::ModalPanel& panel, int index) override;

  std::shared_ptr<QVTopBar> mTopbar_;
  std::shared_ptr<QVLabelButton> backButton_, resetButton_;
  std::unique_ptr<QVFilterManagerAdapter> dataAdapter_;
  std::shared_ptr<QVFilterGroupTableScrollView> tableScroll_;
  std::shared_ptr<kit::AlertView> resetAlert_;
  bool modified_ = false;
  int resetCount_ = 0;
};
