// The view of one collage cell: the photo inside the cell's rectangle, panned and zoomed
// in a scroll view, with the cell's frame around it, a selection border, a filtered
// still laid over the photo, and the cell's taps, double taps and long presses.
//
//   cell ── frameView (paper view: the frame) ── totalContentView (photo area, clips)
//        │                                        ├── contentView ── scrollView ── displayView
//        │                                        └── filterView (the overlay)
//        └── borderView (selection border)
#pragma once

#include <atomic>
#include <memory>

#include "app/collage/DIYControllerDelegate.h"
#include "app/collage/DIYTransFormFactory.h"
#include "app/collage/PuzzleFrameView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

class DIYItemImageViewDelegate {
 public:
  virtual ~DIYItemImageViewDelegate() = default;
  virtual void selectNotify() = 0;
  virtual void doubleNotify() = 0;
  virtual void chooseNotify(kit::GestureRecognizer& gesture) = 0;
};

// The photo inside a cell's scroll view and the cell's gesture recognisers.
class DIYItemImageView : public kit::View {
 public:
  explicit DIYItemImageView(const kit::Rect& frame);
  void transForm(const kit::Rect& r);
  void reloadDIYImage(const kit::Image& image);
  void hiddenContent(bool hide);
  void setParentDelegate(DIYItemImageViewDelegate* d) { parentDelegate_ = d; }
  const std::shared_ptr<kit::ImageView>& photoView() const { return photoView_; }
  const std::shared_ptr<kit::LongPressGestureRecognizer>& longPress() const { return longPress_; }

 private:
  std::shared_ptr<kit::ImageView> photoView_;
  std::shared_ptr<kit::LongPressGestureRecognizer> longPress_;
  DIYItemImageViewDelegate* parentDelegate_ = nullptr;
};

// The red selection border; never takes a touch itself.
class PuzzleItemControlView : public kit::View {
 public:
  explicit PuzzleItemControlView(const kit::Rect& frame);
  void transForm(const kit::Rect& r);
  void updateSelectStatus(bool selected);
  void setCorner(double radius);
  kit::View* hitTest(kit::Point p, const kit::Event* event) override;
  const std::shared_ptr<kit::View>& border() const { return border_; }

 private:
  std::shared_ptr<kit::View> border_;
};

class DIYPuzzleItemView : public kit::View, public kit::ScrollViewDelegate, public DIYItemImageViewDelegate {
 public:
  static constexpr double kFilterDelay = 0.3;

  explicit DIYPuzzleItemView(const kit::Rect& frame);
  ~DIYPuzzleItemView() override;

  void setDIYImage(const kit::Image& image);
  void reloadDIYImage(const kit::Image& image);
  void setImageDelegate(DIYCompositeImageDelegate* d) { imagedelegate_ = d; }
  void setPhotoRect(const ShufflePhotoRect& rect);
  void addFrameRealForViewPhotoRect(const ShufflePhotoFramePtr& frame, const ShufflePhotoRect& rect);
  void removeFrame();
  void updateSelectStatus(bool selected);
  void setMask(bool mask);
  void resetDisplayStatus(bool hidden);
  // The cell as it looks now, at scale 1.
  kit::Image getChooseImage();
  kit::Rect getChooseItemRect() const { return lastFrame_; }
  float getChooseItemAngel() const { return angel_; }
  bool checkContainsPoint(kit::Point p) const;
  std::unique_ptr<DIYItemTransform> getTransformParam() const;
  void setTransformParam(const DIYItemTransform& source);
  void applyFilter(bool instantly);
  void removeFilter();
  void setRasterize(bool on) { rasterize_ = on && angel_ != 0; }
  // Lays the cell out in `c` (canvas content coordinates, unrotated): photo area,
  // border, photo fitted at zoom 1 and centred; drops the overlay.
  void transForm(const kit::Rect& c);
  void backUpFrame() { lastFrame_ = frame(); }

  kit::View* hitTest(kit::Point p, const kit::Event* event) override;

  // ScrollViewDelegate
  kit::View* viewForZoomingInScrollView(kit::ScrollView&) override { return displayView_.get(); }
  void scrollViewDidScroll(kit::ScrollView&) override;
  void scrollViewWillBeginDragging(kit::ScrollView&) override;
  void scrollViewDidEndZooming(kit::ScrollView&, kit::View*, double) override;
  void scrollViewDidEndDragging(kit::ScrollView&, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(kit::ScrollView&) override;

  // DIYItemImageViewDelegate
  void selectNotify() override;
  void doubleNotify() override;
  void chooseNotify(kit::GestureRecognizer& gesture) override;

  // For the controller and tests.
  kit::Size imageSize() const { return imageSize_; }
  kit::Rect imagfame() const { return imagfame_; }
  kit::Point defaultpoint() const { return defaultpoint_; }
  kit::EdgeInsets lastInsets() const { return lastInsets_; }
  bool removeFitering() const { return RemoveFitering_; }
  bool isRasterized() const { return rasterize_; }
  const std::shared_ptr<PuzzleFrameView>& frameView() const { return frameView_; }
  const std::shared_ptr<kit::View>& totalContentView() const { return totalContentView_; }
  const std::shared_ptr<kit::View>& contentView() const { return contentView_; }
  const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<DIYItemImageView>& displayView() const { return displayView_; }
  const std::shared_ptr<kit::ImageView>& filterView() const { return filterView_; }
  const std::shared_ptr<PuzzleItemControlView>& borderView() const { return borderView_; }

 private:
  void applyFilterInstantly(int filterId);
  void applyFilterReal(int filterId);
  void applyFilterDelay();
  void removeFilterReal();
  void scheduleFilterDelay();
  kit::Image snapshotContent();
  void installFilterResult(const kit::Image& result);

  kit::Size imageSize_;
  kit::Rect imagfame_;
  kit::Point defaultpoint_;
  kit::Rect lastFrame_;
  kit::EdgeInsets lastInsets_;
  float angel_ = 0;
  std::atomic<bool> RemoveFitering_{false};
  bool zommed_ = false;
  bool rasterize_ = false;
  std::shared_ptr<PuzzleFrameView> frameView_;
  std::shared_ptr<kit::View> totalContentView_;
  std::shared_ptr<kit::View> contentView_;
  std::shared_ptr<kit::ScrollView> scrollView_;
  std::shared_ptr<DIYItemImageView> displayView_;
  std::shared_ptr<kit::ImageView> filterView_;
  std::shared_ptr<PuzzleItemControlView> borderView_;
  DIYCompositeImageDelegate* imagedelegate_ = nullptr;
  kit::RunLoop::CallId filterDelay_{};
};
