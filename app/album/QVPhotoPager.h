// The viewer's paging view: one page per photo of the album, of which only the current
// one and its two neighbours exist (placeholders elsewhere), the current index, and the
// full-screen images read on the resource queue for the pages near it.
//
// Owned by its QVPhotoBaseController, which outlives it and serves as the pages'
// scroller; results of the resource queue reach it only while the viewer lives.
// Everything else runs on the main thread.
#pragma once

#include <memory>
#include <vector>

#include "app/album/QVPhotoView.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ScrollView.h"

class QVPhotoBaseController;

class QVPhotoPager {
 public:
  QVPhotoPager(QVPhotoBaseController& viewer, int index) : viewer_(viewer), currentIndex_(index) {}
  QVPhotoPager(const QVPhotoPager&) = delete;
  QVPhotoPager& operator=(const QVPhotoPager&) = delete;

  // Makes the paging view (once, when the viewer's view is made).
  std::shared_ptr<kit::ScrollView> makeScrollView(const kit::Rect& frame, kit::ScrollViewDelegate* delegate);
  // The viewer goes: the pages and the paging view no longer call it.
  void detach();

  // Counts the photos again and lays out an empty page list for them.
  void countPhotos();
  // The same, with the paging view set to `frame` and every page let go.
  void rebuild(const kit::Rect& frame);
  // Shows `index` (clamped to the newest photo) and keeps its neighbours loaded.
  void setCurrentIndex(int index);
  // Shows `index` at once with `image` (or its full-screen image read now).
  void setCurrentIndexDirectlyAndImage(int index, const kit::Image& image);
  // Reads the full-screen image of a loaded page on the resource queue.
  void loadBigPhoto(int index);
  void setScrollViewContentSize();
  void scrollToIndex(int index);
  kit::Rect frameForPageAtIndex(int index) const;

  kit::ScrollView* scrollView() const { return scrollView_.get(); }
  int currentIndex() const { return currentIndex_; }
  int photoCount() const { return photoCount_; }
  // The page of `index`, or null for a placeholder or an index outside the list.
  std::shared_ptr<QVPhotoView> pageAt(int index) const;
  int loadedPageCount() const;
  // Entries of the page list, placeholders included.
  size_t pageSlots() const { return photoViews_.size(); }

 private:
  std::shared_ptr<QVPhotoView> makePage(int index, const kit::Image& image);
  void loadPhoto(int index);
  // Makes the small preview of a page whose photo has none yet off the main thread.
  void loadPreview(const std::shared_ptr<QVPhotoView>& page, int index);
  void loadPhotoDirectlyAndImage(int index, const kit::Image& image);
  void unloadPhoto(int index);
  void bigPhotoLoaded(const std::shared_ptr<QVPhotoView>& page, const kit::Image& image);
  void rebuildPageList();

  QVPhotoBaseController& viewer_;
  std::shared_ptr<kit::ScrollView> scrollView_;
  int currentIndex_;
  int photoCount_ = 0;
  std::vector<std::shared_ptr<QVPhotoView>> photoViews_;  // null = placeholder
  // The photos (by their URLs) whose full-screen image is being decoded.
  std::vector<kit::Value> bigPhotosLoading_;
};
