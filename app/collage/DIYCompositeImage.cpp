/*
 * A cell record that asks its DIYControllerDelegate for the cell's frame, rectangle and photo,
 * hands them to its DIYPuzzleItemView, and forwards the view's calls back with itemIndex_ filled
 * in. addFrameData edits the rectangle record, layoutProcess passes it to the view with the photo,
 * and addFrameFinal adds the frame.
 */
#include "app/collage/DIYCompositeImage.h"

#include "app/collage/FrameView.h"

DIYCompositeImage::~DIYCompositeImage() {
  // The view is shared and may outlive this record, so its pointer back to the record is cleared.
  if (display_) display_->setImageDelegate(nullptr);
}

void DIYCompositeImage::setDIYCompositeImageProrocol(std::shared_ptr<DIYPuzzleItemView> view) {
  display_ = std::move(view);
  if (display_) display_->setImageDelegate(this);
}

void DIYCompositeImage::addFrameData() {
  if (!delegate_) return;
  ShufflePhotoFramePtr f = delegate_->getRandomPhotoFrameByIndex(itemIndex_);
  ShufflePhotoRectPtr r = delegate_->getRandomPhotoRectByIndex(itemIndex_);
  if (!f || !r) return;
  kit::Rect rect = r->frame();
  kit::EdgeInsets insets;
  // A border frame takes 1 on each side and leaves the rectangle unchanged; an image frame lets
  // FrameView rewrite both; any other type keeps default insets.
  if (f->frame_tyle() == ShufflePhotoFrame::kBorder) insets = {1, 1, 1, 1};
  else if (f->frame_tyle() == ShufflePhotoFrame::kImage)
    FrameView::getBorderFrameForViewFrameAndEdgeInset(f->frameName(), &rect, &insets);
  r->setInsets(insets);
  r->setSize(rect.size);
  // The centre is the rectangle's midpoint: x 10, y 20, size 100 by 50 gives (60, 45).
  r->setCenter({rect.x() + rect.width() / 2, rect.y() + rect.height() / 2});
}

void DIYCompositeImage::layoutProcess() {
  if (!delegate_ || !display_) return;
  ShufflePhotoRectPtr r = delegate_->getRandomPhotoRectByIndex(itemIndex_);
  // The image is fetched by the cell's photo index, not by the cell index.
  displayImageIndex_ = delegate_->getRandomPhotoIndexByIndex(itemIndex_);
  display_->setDIYImage(delegate_->getRandomPhotoImageByIndex(displayImageIndex_));
  if (r) display_->setPhotoRect(*r);
}

void DIYCompositeImage::addFrameFinal() {
  if (!delegate_ || !display_) return;
  ShufflePhotoRectPtr r = delegate_->getRandomPhotoRectByIndex(itemIndex_);
  if (r) display_->addFrameRealForViewPhotoRect(delegate_->getRandomPhotoFrameByIndex(itemIndex_), *r);
}

void DIYCompositeImage::reloadDIYImage(int photoIndex) {
  // Kept even without a view or controller, so getSeclectImageIndex still reports it.
  displayImageIndex_ = photoIndex;
  if (display_ && delegate_) display_->reloadDIYImage(delegate_->getRandomPhotoImageByIndex(photoIndex));
}

void DIYCompositeImage::selectNotify() {
  if (delegate_) delegate_->selectNotify(itemIndex_);
}

void DIYCompositeImage::doubleNotify() {
  if (delegate_) delegate_->doubleNotify(itemIndex_);
}

void DIYCompositeImage::chooseNotify(kit::GestureRecognizer& gesture) {
  if (delegate_) delegate_->chooseNotifyAndGesture(itemIndex_, gesture);
}

int DIYCompositeImage::getRandomPhotoFilterByIndex() {
  return delegate_ ? delegate_->getRandomPhotoFilterByIndex(itemIndex_) : 0;
}

int DIYCompositeImage::getControlType() { return delegate_ ? delegate_->getControlType() : 0; }

bool DIYCompositeImage::needUseForControl() { return delegate_ && delegate_->needUseForControl(); }

kit::Size DIYCompositeImage::getPuzzlePicSize() { return delegate_ ? delegate_->getPuzzlePicSize() : kit::Size{}; }
