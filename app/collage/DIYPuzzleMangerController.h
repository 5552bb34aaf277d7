// The controller of one collage style: owns the style's canvas and one cell record per
// photo slot, asks the style model for geometry, photos, filters, frames and paper,
// lays the cells out, runs the per-cell filters, keeps the selection, routes a cell's
// long-press drag to the canvas, performs the swaps a drag ends in, and renders the
// collage for saving. Main thread, except the instant filter pass the factory runs
// from the collage task queue.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "app/collage/DIYCompositeImage.h"
#include "app/collage/DIYControllerDelegate.h"
#include "app/collage/DIYPuzzlePicView.h"
#include "app/collage/PuzzleMangerControlProtocol.h"
#include "app/collage/PuzzleModelstyleControlDelegate.h"

class DIYPuzzleMangerController : public PuzzleMangerControlProtocol,
                                  public DIYControllerDelegate,
                                  public DIYPuzzlePicviewDelegate {
 public:
  static constexpr double kLayoutDuration = 0.3;
  static constexpr double kLayoutDelay = 0.1;
  static constexpr double kSaveScale = 2.0;
  static constexpr double kSwapSlack = 30.0;

  DIYPuzzleMangerController(int photoNum, bool spliteMode);
  ~DIYPuzzleMangerController() override;
  DIYPuzzleMangerController(const DIYPuzzleMangerController&) = delete;
  DIYPuzzleMangerController& operator=(const DIYPuzzleMangerController&) = delete;

  void setStyleControl(std::shared_ptr<PuzzleModelstyleControlDelegate> model) { styleControl_ = std::move(model); }
  const std::shared_ptr<PuzzleModelstyleControlDelegate>& styleControl() const { return styleControl_; }

  // PuzzleMangerControlProtocol
  void setDelegate(PuzzleModelFactoryDegate* factory) override;
  void initController() override;
  void layoutProcess(bool animated) override;
  void applyRandomFilter(bool instantly) override;
  void applyDefaultStyle() override;
  void applyDefaultFilter() override;
  void useDisplayStyle() override;
  void useRealStyle() override;
  void clearSelect() override;
  std::shared_ptr<kit::View> getDisplayView() override;
  kit::Image getSaveImage() override;
  int getImageIndexBySelect(int cell) override;
  void RandomProcess() override;
  void RandomProcessFilter() override;
  int getStyleEnum() override;
  std::string getStyleName() override;
  int getCurruntFilterTYpe() override;

  // DIYControllerDelegate
  void selectNotify(int cell) override;
  void doubleNotify(int cell) override;
  void chooseNotifyAndGesture(int cell, kit::GestureRecognizer& gesture) override;
  ShufflePhotoFramePtr getRandomPhotoFrameByIndex(int cell) override;
  ShufflePhotoRectPtr getRandomPhotoRectByIndex(int cell) override;
  int getRandomPhotoIndexByIndex(int cell) override;
  int getRandomPhotoFilterByIndex(int cell) override;
  kit::Image getRandomPhotoImageByIndex(int photo) override;
  int getControlType() override;
  bool needUseForControl() override;
  kit::Size getPuzzlePicSize() override;

  // DIYPuzzlePicviewDelegate
  int getChooseIndex() override { return chooseIndex_; }
  int getMoveInIndex() override { return moveinIndex_; }
  kit::Image getCompositeImageByIndex(int cell) override;
  kit::Rect getCompositeItemRectByIndex(int cell) override;
  float getCompositeItemAngelByIndex(int cell) override;
  void resetDisplayStatusByIndex(bool hidden, int cell) override;
  void clearChoose() override { chooseIndex_ = -1; }
  int updateCheckMoveIn(kit::Point p) override;
  void clearMoveIn() override;
  void ChangeChooseView() override;
  void reloadChooseView() override;
  void applyFilter() override;
  int getContentSyle() override;
  int getSwapScrollHeightWithRealframeAndDirectionUp(kit::Rect r, bool up) override;
  bool checkNeedSwapScrollHeightWithRealframeAndDirectionUp(kit::Rect r, bool up) override;
  int getChooseIndexByDirectionUp(bool up) override;
  void reloadSwapViewAndDirectionUp(bool up) override;

  // State, for the factory and tests.
  int selectIndex() const { return selectIndex_; }
  int itemCount() const { return itemCount_; }
  bool hasApplyFilter() const { return hasApplyFilter_; }
  bool haslayoutProcess() const { return haslayoutProcess_; }
  bool isMoving() const { return isMoving_; }
  bool isDisplayStyle() const { return useDisplayStyle_; }
  DIYPuzzlePicViewProtocol& picView() const { return *picView_; }
  const std::vector<std::unique_ptr<DIYCompositeImage>>& compositeItem() const { return compositeItem_; }

 private:
  bool validCell(int cell) const { return cell >= 0 && cell < itemCount_; }
  DIYPuzzleItemView* cellView(int cell) const;
  // The cell's neighbour in a direction, or -1.
  int neighbour(bool up) const;
  double neighbourDistance(const kit::Rect& r, bool up, bool* exists) const;
  void notifyFilterPass();

  int selectIndex_ = -1;
  int chooseIndex_ = -1;
  int moveinIndex_ = -1;
  const int itemCount_;
  std::vector<std::unique_ptr<DIYCompositeImage>> compositeItem_;
  std::atomic<bool> hasApplyFilter_{false};
  bool haslayoutProcess_ = false;
  bool isMoving_ = false;
  int lastchooseindex_ = 0;
  bool useDisplayStyle_ = false;
  PuzzleModelFactoryDegate* modelFactoryDelegate_ = nullptr;
  struct NotifyTarget {
    std::mutex mutex;
    PuzzleModelFactoryDegate* factory = nullptr;
  };
  std::shared_ptr<NotifyTarget> notifyTarget_ = std::make_shared<NotifyTarget>();
  // Tells a layout animation's completion whether the controller still exists.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::shared_ptr<DIYPuzzlePicViewProtocol> picView_;
  std::shared_ptr<PuzzleModelstyleControlDelegate> styleControl_;
};
