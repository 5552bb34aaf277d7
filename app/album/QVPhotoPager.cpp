#include "app/album/QVPhotoPager.h"

#include <algorithm>

#include "app/album/QVPhotoBaseController.h"
#include "app/album/QVTurnedFrame.h"
#include "app/album/QVViewerGeometry.h"
#include "app/base/ResourceLoaderQueue.h"
#include "platform/foundation/RunLoop.h"

using kit::Rect;

namespace {

// A page made before any image of its photo was at hand learns the photo's shape only
// now, and with it whether the photo fills the screen in full-screen mode.
void showOnPage(QVPhotoView& page, const kit::Image& image) {
  const bool shapeKnown = !page.getImage().isEmpty();
  page.setQvRawImage(image);
  page.setImage(image);
  if (!shapeKnown) page.changeContenMode(page.bFullScreenMode());
}

}  // namespace

std::shared_ptr<kit::ScrollView> QVPhotoPager::makeScrollView(const kit::Rect& frame,
                                                              kit::ScrollViewDelegate* delegate) {
  scrollView_ = std::make_shared<kit::ScrollView>(frame);
  scrollView_->setDelegate(delegate);
  scrollView_->setAutoresizesSubviews(true);
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setDelaysContentTouches(true);
  scrollView_->setCanCancelContentTouches(false);
  return scrollView_;
}

void QVPhotoPager::detach() {
  for (auto& page : photoViews_)
    if (page) page->setScroller(nullptr);
  if (scrollView_) scrollView_->setDelegate(nullptr);
}

void QVPhotoPager::countPhotos() {
  photoCount_ = viewer_.dataSource()->numberOfPhotos();
  setScrollViewContentSize();
  photoViews_.assign(size_t(std::max(photoCount_, 0)), nullptr);
}

void QVPhotoPager::rebuild(const kit::Rect& frame) {
  photoCount_ = viewer_.dataSource()->numberOfPhotos();
  setTurnedFrame(*scrollView_, frame);
  setScrollViewContentSize();
  rebuildPageList();
  setScrollViewContentSize();
}

Rect QVPhotoPager::frameForPageAtIndex(int index) const {
  const Rect& b = scrollView_->bounds();
  return {b.width() * index + QVViewerGeometry::kPageGap / 2, b.y(), b.width() - QVViewerGeometry::kPageGap, b.height()};
}

void QVPhotoPager::setScrollViewContentSize() {
  if (!scrollView_) return;
  const Rect& b = scrollView_->bounds();
  scrollView_->setContentSize({b.width() * std::max(photoCount_, 1), b.height()});
}

void QVPhotoPager::scrollToIndex(int index) {
  const Rect& b = scrollView_->bounds();
  scrollView_->scrollRectToVisible({b.width() * index, 0, b.width(), b.height()}, false);
}

std::shared_ptr<QVPhotoView> QVPhotoPager::pageAt(int index) const {
  if (index < 0 || size_t(index) >= photoViews_.size()) return nullptr;
  return photoViews_[size_t(index)];
}

int QVPhotoPager::loadedPageCount() const {
  int n = 0;
  for (auto& page : photoViews_) n += page != nullptr;
  return n;
}

void QVPhotoPager::setCurrentIndex(int index) {
  int count = viewer_.dataSource()->numberOfPhotos();
  if (index < 0 || index >= count) {
    if (count == 0) return;
    index = count - 1;
  }
  currentIndex_ = index;
  loadPhoto(index);
  loadPhoto(index + 1);
  loadPhoto(index - 1);
  unloadPhoto(index + 2);
  unloadPhoto(index - 2);
  viewer_.setLableValue();
}

std::shared_ptr<QVPhotoView> QVPhotoPager::makePage(int index, const kit::Image& image) {
  auto page = std::make_shared<QVPhotoView>(frameForPageAtIndex(index));
  page->setScroller(&viewer_);
  page->setIndex(index);
  page->setBackgroundColor(kit::Color::clear());
  page->setQvRawImage(image);
  page->setImage(image);
  page->changeContenMode(viewer_.bFullScreen());
  scrollView_->addSubview(page);
  photoViews_[size_t(index)] = page;
  return page;
}

void QVPhotoPager::loadPhoto(int index) {
  if (index < 0 || index >= photoCount_ || size_t(index) >= photoViews_.size()) return;
  if (auto page = photoViews_[size_t(index)]) {
    page->turnOffZoom();
    return;
  }
  kit::Image preview = viewer_.dataSource()->cachedAspectRatioThumbImageAtIndex(index);
  auto page = makePage(index, preview);
  if (preview.isEmpty()) loadPreview(page, index);
}

void QVPhotoPager::loadPreview(const std::shared_ptr<QVPhotoView>& page, int index) {
  std::weak_ptr<kit::ViewController> weak = viewer_.weak_from_this();
  std::weak_ptr<QVPhotoView> target = page;
  // Queued after the full-screen loads asked for in this turn of the main loop: they
  // make the preview on their way, and the page they fill needs none.
  kit::MainQueue::async([weak, target, index] {
    auto strong = weak.lock();
    if (!strong) return;
    auto source = static_cast<QVPhotoBaseController&>(*strong).dataSource();
    ResourceLoaderQueue::AddTask([weak, target, index, source] {
      kit::Image image = source->aspectRatioThumbImageAtIndex(index);
      kit::MainQueue::async([weak, target, image] {
        auto page = target.lock();
        // A page let go (paged away, or the list rebuilt) asks again when made anew.
        if (!weak.lock() || !page || !page->superview() || page->bBigPhoto() || image.isEmpty()) return;
        showOnPage(*page, image);
      });
    });
  });
}

void QVPhotoPager::loadPhotoDirectlyAndImage(int index, const kit::Image& image) {
  if (index < 0 || size_t(index) >= photoViews_.size() || photoViews_[size_t(index)]) return;
  auto page = makePage(index, image.isEmpty() ? viewer_.dataSource()->imageAtIndex(index) : image);
  page->setBBigPhoto(true);
}

void QVPhotoPager::unloadPhoto(int index) {
  if (index < 0 || size_t(index) >= photoViews_.size()) return;
  if (auto& page = photoViews_[size_t(index)]) {
    page->removeFromSuperview();
    page = nullptr;
  }
}

void QVPhotoPager::loadBigPhoto(int index) {
  if (index < 0 || index >= photoCount_) return;
  auto page = pageAt(index);
  if (!page || page->bBigPhoto()) return;
  // A photo already on its way is not decoded again when its page is made anew (the
  // page list is rebuilt when the album data arrives): the image goes to whichever page
  // shows that photo when it comes.
  kit::Value photo = viewer_.dataSource()->answers(QVPhotoDataDelegate::Optional::imageURLsAtIndex)
                         ? viewer_.dataSource()->imageURLsAtIndex(index)
                         : kit::Value();
  if (!photo.isNull()) {
    for (auto& loading : bigPhotosLoading_)
      if (loading == photo) return;
    bigPhotosLoading_.push_back(photo);
  }
  std::weak_ptr<kit::ViewController> weak = viewer_.weak_from_this();
  std::weak_ptr<QVPhotoView> target = page;
  // Only the main thread holds pages (views are made and let go there); the resource
  // queue lets go of the data source there too.
  ResourceLoaderQueue::AddTask([this, target, index, weak, photo, source = viewer_.dataSource()] {
    kit::Image image = source->imageAtIndex(index);
    kit::MainQueue::async([this, target, image, weak, index, photo] {
      auto strong = weak.lock();
      if (!strong) return;
      // The viewer owns this pager: while it lives, so does the pager.
      auto& self = *this;
      auto page = target.lock();
      if (!photo.isNull()) {
        std::erase(self.bigPhotosLoading_, photo);
        if (!page || !page->superview()) {
          page = self.pageAt(index);
          if (page && self.viewer_.dataSource()->imageURLsAtIndex(index) != photo) page = nullptr;
        }
        // The photo moved (one before it went): its new page asks again.
        if (!page) {
          for (int i : {self.currentIndex_, self.currentIndex_ + 1, self.currentIndex_ - 1})
            self.loadBigPhoto(i);
          return;
        }
      }
      if (page) self.bigPhotoLoaded(page, image);
    });
  });
}

void QVPhotoPager::bigPhotoLoaded(const std::shared_ptr<QVPhotoView>& page, const kit::Image& image) {
  if (image.isEmpty()) return;  // the page keeps its placeholder
  showOnPage(*page, image);
  page->setBBigPhoto(true);
}

void QVPhotoPager::rebuildPageList() {
  for (auto& view : std::vector<kit::ViewPtr>(scrollView_->subviews())) view->removeFromSuperview();
  for (auto& page : photoViews_)
    if (page) page->setScroller(nullptr);
  photoViews_.assign(size_t(std::max(photoCount_, 0)), nullptr);
}

void QVPhotoPager::setCurrentIndexDirectlyAndImage(int index, const kit::Image& image) {
  int count = viewer_.dataSource()->numberOfPhotos();
  if (index < 0 || index >= count) {
    currentIndex_ = count - 1;
    return;
  }
  currentIndex_ = index;
  loadPhotoDirectlyAndImage(index, image);
  loadPhoto(index + 1);
  loadPhoto(index - 1);
  loadBigPhoto(index + 1);
  loadBigPhoto(index - 1);
  viewer_.setLableValue();
}
