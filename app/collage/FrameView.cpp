/*
 * Builds collage frame images and lays them over the view. Each setFrame also records orgRect_ and
 * frameCenter_, which removeFrame uses to put the view back. showFrame builds the image at twice
 * the size on the collage resource task, then installs it on the main queue. Its tasks hold a
 * shared pointer to the view, so the view lives until the image is up.
 * getBorderFrameForViewFrameAndEdgeInset measures the same doubled tile, so a caller can resize a
 * cell before the frame arrives.
 */
#include "app/collage/FrameView.h"

#include "app/collage/DIYFileManager.h"
#include "app/collage/PhotoFrame.h"
#include "app/collage/QVPuzzleQueue.h"
#include "app/collage/imageFrameCacheArrary.h"
#include "platform/foundation/RunLoop.h"

namespace {

kit::Point centreOf(const kit::Rect& r) { return {r.x() + r.width() / 2, r.y() + r.height() / 2}; }

}  // namespace

FrameView::FrameView(const kit::Rect& frame) : kit::View(frame), orgRect_(frame) {
  frameCenter_ = centreOf(frame);
  frameView_ = std::make_shared<kit::ImageView>(bounds());
  frameView_->setUserInteractionEnabled(false);
  frameView_->setContentMode(kit::ContentMode::ScaleAspectFit);
}

FrameView::~FrameView() = default;

void FrameView::setFrame(const kit::Rect& frame) {
  kit::View::setFrame(frame);
  orgRect_ = frame;
  frameCenter_ = centreOf(frame);
  if (frameView_) frameView_->setFrame(bounds());
}

void FrameView::getBorderFrameForViewFrameAndEdgeInset(const std::string& name, kit::Rect* rect,
                                                       kit::EdgeInsets* insets) {
  auto cache = imageFrameCacheArrary::defaultFrameArrary().getFrameCacheData(name);
  const kit::Image image = DIYBoderFrame::getSysItemImageByName(name);
  kit::Rect& r = *rect;
  const kit::Size whole =
      PhotoFrame::getSizeAddFrameWithInset({0, 0, 2 * r.width(), 2 * r.height()}, image, cache->inset());
  // The tile is measured at twice the size and halved, keeping the centre: a 100 × 80 rect with a
  // 240 × 180 tile gives c 120 and d 90, x moves back 10, y back 5.
  const double c = whole.width / 2, d = whole.height / 2;
  // A cell too small for the frame's caps keeps its own size on that axis.
  if (c > 0) {
    r.origin.x -= (c - r.width()) / 2;
    r.size.width = c;
  }
  if (d > 0) {
    r.origin.y -= (d - r.height()) / 2;
    r.size.height = d;
  }
  if (insets) *insets = cache->shadowInset();
}

void FrameView::addBorderFrameForViewFrameAndEdgeInset(const std::string& name, const kit::Rect& rect,
                                                       const kit::EdgeInsets&) {
  showFrame(name, rect.size, true);
}

void FrameView::addBorderFrameForView(const std::string& name, const kit::View*) {
  showFrame(name, orgRect_.size, false);
}

void FrameView::showFrame(const std::string& name, kit::Size size, bool moveView) {
  // The old frame image goes at once; the new one is added only after it is built.
  frameView_->removeFromSuperview();
  const kit::EdgeInsets inset = imageFrameCacheArrary::defaultFrameArrary().getFrameCacheData(name)->inset();
  const kit::Image image = DIYBoderFrame::getSysItemImageByName(name);
  auto self = std::static_pointer_cast<FrameView>(shared_from_this());
  QVPuzzleQueue::ResourceAddTask([self, image, inset, size, moveView] {
    kit::Image frame =
        PhotoFrame::RectAddFrameWithInset({0, 0, 2 * size.width, 2 * size.height}, image, inset);
    kit::MainQueue::async([self, frame, size, moveView] {
      auto& fv = *self->frameView_;
      // Built at twice the size, shown at the size.
      fv.setImage(frame.isEmpty() ? frame : frame.withScale(2.0));
      if (moveView) {
        fv.setFrame({0, 0, size.width, size.height});
        self->orgRect_ = fv.frame();
        self->frameCenter_ = centreOf(self->orgRect_);
      }
      fv.setContentMode(kit::ContentMode::ScaleAspectFit);
      // Added last, so the frame lies over the view's other subviews.
      self->addSubview(self->frameView_);
    });
  });
}

void FrameView::bringFrameViewToFront() {
  if (frameView_->superview()) frameView_->superview()->bringSubviewToFront(frameView_.get());
}

void FrameView::removeFrameView() {
  frameView_->removeFromSuperview();
  frameView_->setImage({});
}

void FrameView::removeFrame() {
  removeFrameView();
  // The centre is saved before setFrame, which recomputes frameCenter_ from orgRect_; it is then
  // reapplied and stored again.
  const kit::Point c = frameCenter_;
  setFrame(orgRect_);
  setCenter(c);
  frameCenter_ = c;
}
