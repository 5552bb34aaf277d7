// The collage editor: lays the picked photos out in one of the catalogue's styles, lets
// the user choose another style in the full-screen chooser, shuffle the layout, switch
// the per-photo filters, add photos through the picker or delete the selected cell, and
// finally renders the collage and saves it as a new photo of the saved-photos album.
//
// The picker makes it with what it hands over (root controller, album data, the viewer
// page to reload after a save, the picks) and pushes it on the root navigation stack.
// The photos live in the shared PuzzleImageFactory while the editor is open; the style
// controller factory draws them. Everything runs on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/album/AlbumModeDelegate.h"
#include "app/collage/PuzzleModelFactory.h"
#include "app/collage/SelectImage.h"
#include "app/collage/screens/CollageEditorExit.h"
#include "app/collage/screens/CollageEditorHints.h"
#include "app/collage/screens/PuzzleStyleSelectView.h"
#include "app/collage/screens/QVPuzzleToolbar.h"
#include "app/collage/screens/ThumbsViewSelectDelegate.h"
#include "app/frame/QVTips.h"
#include "app/frame/QVViewController.h"
#include "app/services/QVNavigator.h"

namespace kit {
class ActivityIndicator;
class ImageView;
}  // namespace kit
class PuzzleImageFactory;
class QVButton;
class QVImageView;
class QVPhotoDataDelegate;
class QVRootControllerDelegate;

class DIYViewController : public QVViewController,
                          public QVPuzzleToolbarDelegate,
                          public PuzzleStyleSelectDelegate,
                          public PuzzleViewControllerDelegate,
                          public ThumbsViewSelectDelegate {
 public:
  // What opens the photo picker in add mode over the editor (its openAddPhotoPicker);
  // handed by whoever makes the editor. Without one, the add button does nothing.
  void setNavigator(std::weak_ptr<QVNavigator> navigator) { navigator_ = std::move(navigator); }

  // What the picker hands over. With no style to show (an unusable catalogue) the
  // editor closes itself once it is on screen.
  DIYViewController(std::weak_ptr<QVRootControllerDelegate> root, std::shared_ptr<QVPhotoDataDelegate> dataSource,
                    std::weak_ptr<AlbumModeDelegate> parent, std::vector<SelectImagePtr> picks);
  ~DIYViewController() override;

  const std::shared_ptr<QVPhotoDataDelegate>& dataSource() const { return dataSource_; }
  std::shared_ptr<QVRootControllerDelegate> mrRootController() const { return mrRootController_.lock(); }
  // The viewer page that opened the picker (the add picker gets the same parent).
  const std::weak_ptr<AlbumModeDelegate>& parent() const { return parent_; }
  int lastStyleEnum() const { return lastStyleEnum_; }
  void setLastStyleEnum(int styleId) { lastStyleEnum_ = styleId; }
  const std::optional<std::string>& lastGroupPid() const { return lastGroupPid_; }
  void setLastGroupPid(std::optional<std::string> pid) { lastGroupPid_ = std::move(pid); }

  // --- From the add-photo picker (its ThumbsViewSelectDelegate).
  // The newly picked photos; an empty list changes nothing.
  void addImageArray(const std::vector<SelectImagePtr>& items) override;
  // The picker closes: the album that was current before it opened is current again.
  void backNotify() override;

  // --- QVPuzzleToolbarDelegate
  void btnCancelPressed(QVButton& sender) override;
  void btnStylePressed(QVButton& sender) override;
  void btnShufflePressed(QVButton& sender) override;
  void btnFilterPressed(QVButton& sender) override;
  void btnOkPressed(QVButton& sender) override;

  // --- PuzzleStyleSelectDelegate
  void pageSelect(int styleIndex) override;
  void getDisplayImageWithCallback(int styleIndex, DisplayCallback callback) override;
  std::string getDisplayNameByIndex(int styleIndex) override;

  // --- PuzzleViewControllerDelegate
  void selectNotify(int cell) override;
  void clearSelectNotify(int cell) override;

  // The add/delete button's action.
  void deleteButtonUp();
  // Shows the chooser (animated: the canvas shrinks into its page).
  void showSelectView(bool animate);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  // --- What tests read.
  int styleIndex() const { return styleIndex_; }
  int selectIndex() const { return selectIndex_; }
  bool isShowSelectView() const { return isShowSelectView_; }
  bool sigelModel() const { return sigelModel_; }
  int lastSingelNum() const { return lastSingelNum_; }
  bool showAddBUtton() const { return showAddBUtton_; }
  bool deleteStatusOpen() const { return deleteStatusOpen_; }
  int shuffleTimes() const { return shuffleTimes_; }
  int firstPhotoNum() const { return firstPhotoNum_; }
  bool isSaving() const { return saving_; }
  PuzzleModelFactory* puzzlefactory() const { return puzzlefactory_.get(); }
  QVPuzzleToolbar* toolbar() const { return mrNavigationBar_.get(); }
  PuzzleStyleSelectView* selectView() const { return selectView_.get(); }
  QVButton* compareDelete() const { return compareDelete_.get(); }
  kit::View* showView() const { return showView_.get(); }
  kit::View* displayView() const { return displayView_.get(); }
  kit::ActivityIndicator* indicator() const { return indicator_.get(); }
  QVBubbleTips* shuffleTips() const { return hints_.shuffleTips(); }
  QVBubbleTips* filterTips() const { return hints_.filterTips(); }
  QVImageView* guide() const { return guide_.get(); }
  QVTips* failureTips() const { return exit_.failureTips(); }

 private:
  void setImageFactory(std::vector<SelectImagePtr> picks);
  void loadDefaultSelectView();
  void enterChooserState();
  void selectStyle(int styleIndex);
  void enableFilterButton();
  void checkImageNum();
  void showDeleteButton();
  void setCompareDeleteImage(const char* name);
  void deleteImage();
  void addImage();
  void styleListRebuilt(int styleIndex);
  void doAppearAnimation();
  void notificationWillAppear();
  void notificationWillDisappear(bool runHints);
  void doNotifyTips();
  void addRecords(int save);
  void saveFailed(int code);
  void backToEdit();
  void closeWithoutStyle();
  int currentFilterType() const;
  std::shared_ptr<DIYViewController> self();

  PuzzleImageFactory* imageFactory_;
  std::unique_ptr<PuzzleModelFactory> puzzlefactory_;
  int styleIndex_ = -1;
  std::shared_ptr<kit::View> displayView_;
  std::shared_ptr<kit::View> showView_;
  std::shared_ptr<QVButton> compareDelete_;
  std::shared_ptr<QVPuzzleToolbar> mrNavigationBar_;
  std::shared_ptr<PuzzleStyleSelectView> selectView_;
  std::shared_ptr<QVPhotoDataDelegate> dataSource_;
  std::shared_ptr<kit::ActivityIndicator> indicator_;
  CollageEditorHints hints_;
  std::shared_ptr<QVImageView> guide_;
  CollageEditorExit exit_;
  std::shared_ptr<kit::ImageView> cover_;
  int selectIndex_ = -1;
  bool isShowSelectView_ = false;
  bool hasLoadSelectView_ = false;
  bool deleteStatusOpen_ = false;
  bool sigelModel_ = false;
  int lastSingelNum_ = 0;
  bool showAddBUtton_ = false;
  int shuffleTimes_ = 0;
  int firstPhotoNum_ = 0;
  std::weak_ptr<QVRootControllerDelegate> mrRootController_;
  std::weak_ptr<QVNavigator> navigator_;
  std::weak_ptr<AlbumModeDelegate> parent_;
  int lastStyleEnum_ = -1;
  std::optional<std::string> lastGroupPid_;
  bool saving_ = false;
  bool closing_ = false;
  bool touchesOff_ = false;
};
