// One photo slot of a collage: its index, the photo it shows and its cell view. Runs the
// three layout steps a style controller drives (fit the rectangle to the frame, move
// the view, put the frame up) and passes the view's gestures on with the slot's index.
#pragma once

#include <memory>

#include "app/collage/DIYControllerDelegate.h"
#include "app/collage/DIYPuzzleItemView.h"

class DIYCompositeImage : public DIYCompositeImageDelegate {
 public:
  explicit DIYCompositeImage(int index) : itemIndex_(index) {}
  ~DIYCompositeImage() override;
  DIYCompositeImage(const DIYCompositeImage&) = delete;
  DIYCompositeImage& operator=(const DIYCompositeImage&) = delete;

  void setDelegate(DIYControllerDelegate* d) { delegate_ = d; }
  void setDIYCompositeImageProrocol(std::shared_ptr<DIYPuzzleItemView> view);
  const std::shared_ptr<DIYPuzzleItemView>& display() const { return display_; }

  // Fits the slot's rectangle record to its picture frame (before the cells move).
  void addFrameData();
  // Gives the view its photo and rectangle.
  void layoutProcess();
  // Puts the slot's frame up around the view.
  void addFrameFinal();
  void reloadDIYImage(int photoIndex);
  int getSeclectImageIndex() const { return displayImageIndex_; }
  int itemIndex() const { return itemIndex_; }

  // DIYCompositeImageDelegate
  void selectNotify() override;
  void doubleNotify() override;
  void chooseNotify(kit::GestureRecognizer& gesture) override;
  int getRandomPhotoFilterByIndex() override;
  int getControlType() override;
  bool needUseForControl() override;
  kit::Size getPuzzlePicSize() override;

 private:
  const int itemIndex_;
  int displayImageIndex_ = -1;
  std::shared_ptr<DIYPuzzleItemView> display_;
  DIYControllerDelegate* delegate_ = nullptr;
};
