/*
 * Lays out and drives one collage cell. transForm fits the frame view, the selection border and a
 * clipped photo area inside the cell's insets, then places the photo in a scroll view for panning
 * and zooming and records the fitted rect and its starting offset. A filtered still is made by
 * snapshotting the content view at scale 2 and running a CPU filter on it, either on the calling
 * thread or on the collage task queue. The result is laid over the photo, and the photo beneath is
 * hidden. Dragging drops the overlay, and once scrolling stops a new pass is scheduled after
 * kFilterDelay; RemoveFitering_ is atomic because queue tasks and the main thread both reach it.
 */
#include "app/collage/DIYPuzzleItemView.h"

#include <algorithm>
#include <cmath>

#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/collage/QVPuzzleQueue.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/engine/offline/CPUImageFilter.h"
#include "app/frame/DIYUIImageUtils.h"

namespace {

// Turns a centre-and-size style rect into an origin-based one; centre (100,50) with size 40x20
// gives (80,40,40,20).
kit::Rect rectOf(const ShufflePhotoRect& r) {
  const kit::Point c = r.center();
  const kit::Size s = r.size();
  return {c.x - s.width / 2, c.y - s.height / 2, s.width, s.height};
}

// Runs the filter of `filterId` over a snapshot; empty when there is no result.
kit::Image runFilter(int filterId, const kit::Image& snapshot) {
  // An empty snapshot skips creating a filter at all.
  if (snapshot.isEmpty()) return {};
  auto filter = FilterFactory::createCPUFilter(filterId);
  // An unknown id yields no filter and so an empty image, which every caller treats as "nothing to
  // install".
  return filter ? filter->processImageInstantly(snapshot) : kit::Image();
}

}  // namespace

// ---- DIYItemImageView -----------------------------------------------------------------

DIYItemImageView::DIYItemImageView(const kit::Rect& frame) : kit::View(frame) {
  photoView_ = std::make_shared<kit::ImageView>(kit::Rect(0, 0, frame.width(), frame.height()));
  addSubview(photoView_);
  auto tap = std::make_shared<kit::TapGestureRecognizer>([this](kit::GestureRecognizer&) {
    if (parentDelegate_) parentDelegate_->selectNotify();
  });
  auto doubleTap = std::make_shared<kit::TapGestureRecognizer>([this](kit::GestureRecognizer&) {
    if (parentDelegate_) parentDelegate_->doubleNotify();
  });
  doubleTap->numberOfTapsRequired = 2;
  // The single tap waits for the double tap to fail, so a double tap does not also select the
  // cell.
  tap->requireGestureRecognizerToFail(doubleTap);
  longPress_ = std::make_shared<kit::LongPressGestureRecognizer>([this](kit::GestureRecognizer& g) {
    if (parentDelegate_) parentDelegate_->chooseNotify(g);
  });
  addGestureRecognizer(tap);
  addGestureRecognizer(doubleTap);
  addGestureRecognizer(longPress_);
}

void DIYItemImageView::transForm(const kit::Rect& r) {
  setFrame(r);
  photoView_->setFrame({0, 0, r.width(), r.height()});
  // The bounds keep a zero origin with the new size, so the photo view stays at this view's
  // top-left.
  setBounds(photoView_->frame());
}

void DIYItemImageView::reloadDIYImage(const kit::Image& image) { photoView_->setImage(image); }

void DIYItemImageView::hiddenContent(bool hide) {
  // Alpha only flips when it is exactly 1 or exactly 0, so any value in between is left as it is.
  if (hide && photoView_->alpha() == 1.0) photoView_->setAlpha(0);
  else if (!hide && photoView_->alpha() == 0) photoView_->setAlpha(1.0);
}

// ---- PuzzleItemControlView ------------------------------------------------------------

PuzzleItemControlView::PuzzleItemControlView(const kit::Rect& frame) : kit::View(frame) {
  border_ = std::make_shared<kit::View>(kit::Rect(0, 0, frame.width(), frame.height()));
  // The red border has width 0 until updateSelectStatus(true), so it is invisible at first.
  border_->setBorderColor(kit::Color::rgba(1, 0, 0));
  addSubview(border_);
}

void PuzzleItemControlView::transForm(const kit::Rect& r) {
  setFrame(r);
  border_->setFrame({0, 0, r.width(), r.height()});
}

void PuzzleItemControlView::updateSelectStatus(bool selected) { border_->setBorderWidth(selected ? 2.0 : 0); }

void PuzzleItemControlView::setCorner(double radius) { border_->setCornerRadius(radius); }

kit::View* PuzzleItemControlView::hitTest(kit::Point p, const kit::Event* event) {
  kit::View* hit = kit::View::hitTest(p, event);
  // Hits on this view or its border return nullptr, so touches fall through to the cell below;
  // only other subviews could take them.
  return hit == this || hit == border_.get() ? nullptr : hit;
}

// ---- DIYPuzzleItemView ----------------------------------------------------------------

DIYPuzzleItemView::DIYPuzzleItemView(const kit::Rect& frame) : kit::View(frame) {
  const kit::Rect b(0, 0, frame.width(), frame.height());
  frameView_ = std::make_shared<PuzzleFrameView>(b);
  totalContentView_ = std::make_shared<kit::View>(b);
  contentView_ = std::make_shared<kit::View>(b);
  scrollView_ = std::make_shared<kit::ScrollView>(b);
  displayView_ = std::make_shared<DIYItemImageView>(b);
  filterView_ = std::make_shared<kit::ImageView>(b);
  borderView_ = std::make_shared<PuzzleItemControlView>(b);
  // borderView is added after frameView, so the selection outline is drawn above the frame and the
  // photo.
  addSubview(frameView_);
  addSubview(borderView_);
  frameView_->addSubview(totalContentView_);
  totalContentView_->addSubview(contentView_);
  totalContentView_->addSubview(filterView_);
  contentView_->addSubview(scrollView_);
  scrollView_->addSubview(displayView_);
  // The overlay starts hidden; alpha exactly 1 is what the filter code reads as "filter applied".
  filterView_->setAlpha(0);
  contentView_->setClipsToBounds(true);
  totalContentView_->setClipsToBounds(true);
  scrollView_->setClipsToBounds(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  // Zoom stays between 1 and 3. At 1 the photo has the fitted size that transForm computes.
  scrollView_->setMinimumZoomScale(1.0);
  scrollView_->setMaximumZoomScale(3.0);
  scrollView_->setZoomScale(1.0);
  // The cell serves as both scroll delegate and tap delegate; the destructor clears both pointers.
  scrollView_->setDelegate(this);
  displayView_->setParentDelegate(this);
}

DIYPuzzleItemView::~DIYPuzzleItemView() {
  // Delegates are cleared and any delayed filter call is cancelled, so no callback reaches a
  // destroyed cell.
  scrollView_->setDelegate(nullptr);
  displayView_->setParentDelegate(nullptr);
  kit::RunLoop::main().cancel(filterDelay_);
}

void DIYPuzzleItemView::setDIYImage(const kit::Image& image) {
  // An empty image records a zero size, which the layout helpers then receive.
  imageSize_ = image.isEmpty() ? kit::Size{} : image.size();
  displayView_->reloadDIYImage(image);
}

void DIYPuzzleItemView::reloadDIYImage(const kit::Image& image) {
  setDIYImage(image);
  // The new image is refitted in lastFrame_, so backUpFrame must already have run through
  // setPhotoRect.
  transForm(lastFrame_);
}

void DIYPuzzleItemView::setPhotoRect(const ShufflePhotoRect& r) {
  frameView_->setMaskView(nullptr);
  // The frame is set with no transform applied. The rotation by angel_ is added only at the end.
  setTransform(kit::AffineTransform::identity());
  totalContentView_->setCornerRadius(r.corner());
  borderView_->setCorner(r.corner());
  lastInsets_ = r.insets();
  transForm(rectOf(r));
  // The unrotated frame is kept for getChooseItemRect and reloadDIYImage.
  backUpFrame();
  angel_ = r.angel();
  // Mask paths are not drawn: no style model sets one.
  if (angel_ != 0) setTransform(kit::AffineTransform::rotation(angel_));
}

void DIYPuzzleItemView::transForm(const kit::Rect& c) {
  // While zommed_ is set, scrollViewDidScroll leaves defaultpoint_ alone, so offsets caused by
  // this layout are not taken as user panning.
  zommed_ = true;
  setFrame(c);
  setBounds({0, 0, c.width(), c.height()});
  frameView_->setFrame(bounds());
  const kit::EdgeInsets& in = lastInsets_;
  // Insets larger than the cell leave an empty photo area, never a negative one.
  const kit::Rect area(in.left, in.top, std::max(0.0, c.width() - in.left - in.right),
                       std::max(0.0, c.height() - in.top - in.bottom));
  // With a left inset of at least 2, the border grows 2 points past the photo area. Insets of 10
  // on a 200x100 cell give an area of (10,10,180,80) and a border of (8,8,184,84).
  const double o = in.left >= 2.0 ? 2.0 : 0;
  borderView_->transForm({in.left - o, in.top - o, area.width() + 2 * o, area.height() + 2 * o});
  totalContentView_->setFrame(area);
  const kit::Rect inner = totalContentView_->bounds();
  filterView_->setFrame(inner);
  contentView_->setFrame(inner);
  scrollView_->setFrame(inner);
  // The zoom goes back to 1 before the layout is computed, so the content size matches imagfame_
  // at that zoom.
  scrollView_->setZoomScale(1.0);
  // With no delegate the type is 0, which takes the scrollable branch.
  const int type = imagedelegate_ ? imagedelegate_->getControlType() : 0;
  if (type == 1) {
    imagfame_ = DIYUIImageUtils::getImageLayoutWithSize(area, imageSize_);
    scrollView_->setScrollEnabled(false);
  } else if (type == 2) {
    scrollView_->setScrollEnabled(false);
    const kit::Size pic = imagedelegate_ ? imagedelegate_->getPuzzlePicSize() : kit::Size{};
    imagfame_ = DIYUIImageUtils::getImageLayoutInMainWithMainSizeImageSize(
        {c.x() + in.left, c.y() + in.top, area.width(), area.height()}, pic, imageSize_);
  } else {
    // The scrollable case widens the scroll view by 1 point on each side and lays the image out 1
    // point larger still; a 180x80 area gives a 182x82 scroll view and a 183x83 layout rect.
    scrollView_->setFrame({-1, -1, area.width() + 2, area.height() + 2});
    imagfame_ = DIYUIImageUtils::getImageLayoutWithSize({-1, -1, area.width() + 3, area.height() + 3}, imageSize_);
    scrollView_->setScrollEnabled(true);
  }
  displayView_->transForm({0, 0, imagfame_.width(), imagfame_.height()});
  scrollView_->setContentSize(imagfame_.size);
  // The layout origin becomes the starting offset and is also kept as defaultpoint_.
  scrollView_->setContentOffset(imagfame_.origin);
  defaultpoint_ = imagfame_.origin;
  // An overlay belongs to the old layout, so it is dropped here and any delayed pass is cancelled.
  removeFilterReal();
  zommed_ = false;
}

void DIYPuzzleItemView::addFrameRealForViewPhotoRect(const ShufflePhotoFramePtr& frame,
                                                     const ShufflePhotoRect& r) {
  // The rotation is taken off while the frame is added, so the frame view measures the unrotated
  // rect. The saved transform is then put back.
  const kit::AffineTransform kept = transform();
  setTransform(kit::AffineTransform::identity());
  frameView_->addFrameForViewFrameAndEdgeInset(frame, rectOf(r), r.insets());
  setTransform(kept);
}

void DIYPuzzleItemView::removeFrame() { frameView_->removeFrame(); }

void DIYPuzzleItemView::updateSelectStatus(bool selected) { borderView_->updateSelectStatus(selected); }

// Half alpha marks the cell as the drop target during a drag.
void DIYPuzzleItemView::setMask(bool mask) { setAlpha(mask ? 0.5 : 1.0); }

void DIYPuzzleItemView::resetDisplayStatus(bool hidden) { setHidden(hidden); }

kit::Image DIYPuzzleItemView::getChooseImage() {
  // shared_from_this requires the cell to be owned by a shared_ptr.
  return DIYUIImageUtils::renderImageFromViewAndScale(std::static_pointer_cast<kit::View>(shared_from_this()), 1.0);
}

bool DIYPuzzleItemView::checkContainsPoint(kit::Point p) const { return frame().contains(p); }

std::unique_ptr<DIYItemTransform> DIYPuzzleItemView::getTransformParam() const {
  auto t = DIYTransFormFactory::getNewTransform();
  t->zoomScale = float(scrollView_->zoomScale());
  t->imageSize = imagfame_.size;
  t->contentOffset = scrollView_->contentOffset();
  t->visibleSize = scrollView_->bounds().size;
  return t;
}

// The factory combines the source transform into one built from this cell's zoom, fitted size,
// defaultpoint_ and visible size. The result is then applied.
void DIYPuzzleItemView::setTransformParam(const DIYItemTransform& source) {
  zommed_ = true;
  DIYItemTransform own;
  own.zoomScale = float(scrollView_->zoomScale());
  own.imageSize = imagfame_.size;
  own.contentOffset = defaultpoint_;
  own.visibleSize = scrollView_->bounds().size;
  DIYTransFormFactory::getResultTransFormAndModify(source, own);
  scrollView_->setZoomScale(own.zoomScale);
  const double zoom = scrollView_->zoomScale();
  const kit::Size content{imagfame_.width() * zoom, imagfame_.height() * zoom};
  scrollView_->setContentSize(content);
  kit::Point offset = own.contentOffset;
  const kit::Size vis = scrollView_->bounds().size;
  // The offset is clamped to the scrollable range; with content 400 wide and 180 visible, an x of
  // -5 becomes 0 and an x of 300 becomes 220.
  if (offset.x < 0) offset.x = 0;
  if (offset.x > content.width - vis.width) offset.x = content.width - vis.width;
  if (offset.y < 0) offset.y = 0;
  if (offset.y > content.height - vis.height) offset.y = content.height - vis.height;
  scrollView_->setContentOffset(offset);
  defaultpoint_ = offset;
  zommed_ = false;
}

kit::View* DIYPuzzleItemView::hitTest(kit::Point p, const kit::Event* event) {
  kit::View* hit = kit::View::hitTest(p, event);
  // The overlay never takes touches, so gestures reach displayView beneath it.
  return hit == filterView_.get() ? nullptr : hit;
}

// ---- filter overlay -------------------------------------------------------------------

void DIYPuzzleItemView::applyFilter(bool instantly) {
  const int id = imagedelegate_ ? imagedelegate_->getRandomPhotoFilterByIndex() : 0;
  // Filter id 0 means the cell has no filter, and nothing changes.
  if (id == 0) return;
  // The removal flag is cleared so that the result of this pass is installed.
  RemoveFitering_ = false;
  if (instantly) applyFilterInstantly(id);
  else applyFilterReal(id);
}

kit::Image DIYPuzzleItemView::snapshotContent() {
  // View trees are drawn on the main thread only: a worker asks the main thread.
  kit::Image shot;
  auto self = std::static_pointer_cast<DIYPuzzleItemView>(shared_from_this());
  kit::MainQueue::sync([&] {
    // A photo hidden under an overlay that is not fully shown is made visible first, so the
    // snapshot contains it.
    if (self->filterView_->alpha() != 1.0) self->displayView_->hiddenContent(false);
    shot = DIYUIImageUtils::renderImageFromViewAndScale(self->contentView_, 2.0);
  });
  return shot;
}

void DIYPuzzleItemView::applyFilterInstantly(int filterId) {
  bool filtered = false;
  // A cell whose overlay is already fully shown skips the pass.
  kit::MainQueue::sync([&] { filtered = filterView_->alpha() == 1.0; });
  if (filtered) return;
  // Here the filter runs on the calling thread; only the snapshot and the install go to the main
  // thread.
  kit::Image result = runFilter(filterId, snapshotContent());
  if (result.isEmpty()) return;
  auto self = std::static_pointer_cast<DIYPuzzleItemView>(shared_from_this());
  // The captured shared pointer keeps the cell alive until the install runs.
  kit::MainQueue::async([self, result] { self->installFilterResult(result); });
}

void DIYPuzzleItemView::applyFilterReal(int filterId) {
  // The snapshot is taken here on the main thread; only the filter runs on the queue.
  displayView_->hiddenContent(false);
  kit::Image shot = DIYUIImageUtils::renderImageFromViewAndScale(contentView_, 2.0);
  if (shot.isEmpty()) return;
  auto self = std::static_pointer_cast<DIYPuzzleItemView>(shared_from_this());
  // Capturing self keeps the cell alive until the queued task and its install both finish.
  QVPuzzleQueue::AddTask([self, filterId, shot] {
    kit::Image result = runFilter(filterId, shot);
    if (result.isEmpty()) return;
    kit::MainQueue::async([self, result] { self->installFilterResult(result); });
  });
}

void DIYPuzzleItemView::installFilterResult(const kit::Image& result) {
  // If removeFilter ran after the pass began, the result is thrown away and the overlay is left
  // cleared.
  if (RemoveFitering_) {
    displayView_->hiddenContent(false);
    filterView_->setAlpha(0);
    filterView_->setImage({});
    return;
  }
  filterView_->setImage(result);
  filterView_->setAlpha(1.0);
  // The photo is hidden under the opaque overlay. hiddenContent(false) brings it back.
  displayView_->hiddenContent(true);
}

void DIYPuzzleItemView::applyFilterDelay() {
  const int id = imagedelegate_ ? imagedelegate_->getRandomPhotoFilterByIndex() : 0;
  if (id != 0) applyFilterReal(id);
}

void DIYPuzzleItemView::removeFilterReal() {
  displayView_->hiddenContent(false);
  filterView_->setAlpha(0);
  filterView_->setImage({});
  kit::RunLoop::main().cancel(filterDelay_);
  // The handle is reset so that a later cancel has no pending call to act on.
  filterDelay_ = {};
}

void DIYPuzzleItemView::removeFilter() {
  // The first call sets the flag and clears the overlay. Repeat calls only cancel a delayed pass.
  if (!RemoveFitering_) {
    RemoveFitering_ = true;
    removeFilterReal();
  } else {
    kit::RunLoop::main().cancel(filterDelay_);
    filterDelay_ = {};
  }
}

void DIYPuzzleItemView::scheduleFilterDelay() {
  kit::RunLoop::main().cancel(filterDelay_);
  std::weak_ptr<kit::View> weak = weak_from_this();
  // `this` is used only after the weak pointer locks, so a cell that has been let go is never
  // touched.
  filterDelay_ = kit::RunLoop::main().after(kFilterDelay, [this, weak] {
    if (weak.lock()) applyFilterDelay();
  });
}

// ---- scrolling and gestures -----------------------------------------------------------

void DIYPuzzleItemView::scrollViewDidScroll(kit::ScrollView& s) {
  // Only user scrolling updates defaultpoint_; layout-driven scrolling is ignored.
  if (!zommed_) defaultpoint_ = s.contentOffset();
}

void DIYPuzzleItemView::scrollViewWillBeginDragging(kit::ScrollView&) {
  Statistics::puzzleActionHelper().dragAction();
  // The overlay shows a still of the old offset, so it is dropped as soon as dragging starts.
  removeFilterReal();
}

void DIYPuzzleItemView::scrollViewDidEndZooming(kit::ScrollView&, kit::View*, double) {
  Statistics::puzzleActionHelper().zoomAction();
}

void DIYPuzzleItemView::scrollViewDidEndDragging(kit::ScrollView&, bool willDecelerate) {
  // When the drag will decelerate, scheduling waits for scrollViewDidEndDecelerating.
  if (!willDecelerate) scheduleFilterDelay();
}

void DIYPuzzleItemView::scrollViewDidEndDecelerating(kit::ScrollView&) { scheduleFilterDelay(); }

void DIYPuzzleItemView::selectNotify() {
  if (imagedelegate_) imagedelegate_->selectNotify();
}

void DIYPuzzleItemView::doubleNotify() {
  // Overlapping cells are restacked: the top-most goes to the back, another to the front.
  if (kit::View* parent = superview(); parent && parent->subviews().size() > 1) {
    // Double-tapping the top-most sibling sends it to the back, and any other sibling comes to the
    // front.
    if (parent->subviews().back().get() == this) parent->sendSubviewToBack(this);
    else parent->bringSubviewToFront(this);
  }
  if (imagedelegate_) imagedelegate_->doubleNotify();
}

void DIYPuzzleItemView::chooseNotify(kit::GestureRecognizer& gesture) {
  if (imagedelegate_) imagedelegate_->chooseNotify(gesture);
}
