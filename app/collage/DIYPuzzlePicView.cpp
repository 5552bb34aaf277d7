/*
 * Implements the wobbling floating image, the drag sequence the canvases share and the free
 * canvas. The canvas turns a cell's long-press gesture into drag calls: Began lifts, Changed steps
 * and moves the image and looks up a drop target, and Ended or Cancelled drops then flies home.
 * The drag reads the chosen and move-in indexes, cell rects, images and angles from the delegate,
 * and hides or shows cells through it. Cell rects arrive in content coordinates and are converted
 * to the canvas through the content view the constructor sets.
 */
#include "app/collage/DIYPuzzlePicView.h"

#include "platform/ui/Animation.h"
#include "platform/ui/ViewAnimation.h"

// ---- DIYTouchView ---------------------------------------------------------------------

DIYTouchView::DIYTouchView(const kit::Rect& frame) : kit::ImageView(frame) {
  setContentMode(kit::ContentMode::ScaleToFill);
}

void DIYTouchView::startAnimation() {
  const kit::Rect f = frame();
  // Shrinks about the same centre: a frame (0, 0, 100, 50) becomes (10, 5, 80, 40).
  setFrame({f.x() + f.width() * 0.1, f.y() + f.height() * 0.1, f.width() * 0.8, f.height() * 0.8});
  // Swings between minus and plus kWobbleAngle, one leg per kWobbleDuration, reversing and
  // repeating until removed; removedOnCompletion false keeps it from ending by itself.
  auto wobble = kit::BasicAnimation::make("transform.rotation.z");
  wobble->fromValue = -kWobbleAngle;
  wobble->toValue = kWobbleAngle;
  wobble->duration = kWobbleDuration;
  wobble->autoreverses = true;
  wobble->timingFunction = kit::TimingFunction::linear();
  wobble->repeatCount = kit::Animation::kRepeatForever;
  wobble->fillMode = kit::FillMode::Forwards;
  wobble->removedOnCompletion = false;
  addAnimation(wobble, kWobbleKey);
}

void DIYTouchView::stopAnimation() {
  // Resets only the rotation; the 80 % frame stays until the next transForm sets a frame.
  removeAllAnimations();
  setTransform(kit::AffineTransform::identity());
}

// ---- DIYPuzzlePicViewProtocol ---------------------------------------------------------

void DIYPuzzlePicViewProtocol::removeSubItemview() {
  // The list is copied into `cells`, so removing views does not change the list being walked.
  auto cells = cellContainer().subviews();
  for (auto& c : cells) c->removeFromSuperview();
}

// ---- DIYCellDrag ----------------------------------------------------------------------

void DIYCellDrag::lift(kit::Point location) {
  // Forgets the previous drag's target; the selection is cleared before the chosen index is read.
  moveinDex_ = -1;
  delegate_->clearSelect();
  const int c = delegate_->getChooseIndex();
  const kit::Rect F = cellFrame(c);
  // Created on the first lift and reused by later drags; it lives in the host, so it floats above
  // the content.
  if (!touchView_) {
    touchView_ = std::make_shared<DIYTouchView>(F);
    host_.addSubview(touchView_);
  }
  lastgesturePoint_ = location;
  // The frame is set before startAnimation, which then shrinks it to 80 %.
  touchView_->transForm(F);
  touchView_->setHidden(false);
  touchView_->setDIYImage(delegate_->getCompositeImageByIndex(c));
  touchView_->startAnimation();
  // The cell hides so only the floating copy is seen.
  delegate_->resetDisplayStatusByIndex(true, c);
}

kit::Point DIYCellDrag::step(kit::Point location) {
  // Last point (10, 10) and now (13, 7) give a step of (3, -3).
  const kit::Point d{location.x - lastgesturePoint_.x, location.y - lastgesturePoint_.y};
  lastgesturePoint_ = location;
  return d;
}

void DIYCellDrag::moveBy(kit::Point d) {
  const kit::Point c = touchView_->center();
  touchView_->setCenter({c.x + d.x, c.y + d.y});
}

void DIYCellDrag::showMoveIn(int cell, const kit::Rect& frame) {
  // Inserted below the floating image, so the lifted photo stays on top.
  if (!moveInView_) {
    moveInView_ = std::make_shared<DIYTouchView>(frame);
    host_.insertSubviewBelow(moveInView_, touchView_.get());
  }
  moveInView_->transForm(frame);
  moveInView_->setHidden(false);
  moveInView_->setDIYImage(delegate_->getCompositeImageByIndex(cell));
}

void DIYCellDrag::dropOnTarget() {
  // Released over no target: nothing trades, and flyHome sends the photo back to its own cell.
  if (moveinDex_ == -1) return;
  delegate_->ChangeChooseView();
  // The chosen index is read again after ChangeChooseView, and the move-in image is drawn at that
  // cell's frame.
  const int t = delegate_->getChooseIndex();
  showMoveIn(t, cellFrame(t));
  delegate_->resetDisplayStatusByIndex(true, delegate_->getMoveInIndex());
  delegate_->reloadChooseView();
}

void DIYCellDrag::flyHome(double duration, bool turn) {
  touchView_->stopAnimation();
  auto* del = delegate_;
  const int q = del->getChooseIndex();
  const kit::Rect A = cellFrame(q);
  // The cells are drawn showing their new photos, then hidden again for the flight.
  del->resetDisplayStatusByIndex(false, q);
  const kit::Image qImage = del->getCompositeImageByIndex(q);
  del->resetDisplayStatusByIndex(true, q);
  // Taken from the drag's own record of the target, not from the delegate.
  const bool swapped = moveinDex_ != -1;
  kit::Rect B;
  kit::Image eImage;
  float ae = 0;
  if (swapped) {
    const int e = del->getMoveInIndex();
    B = cellFrame(e);
    del->resetDisplayStatusByIndex(false, e);
    eImage = del->getCompositeImageByIndex(e);
    del->resetDisplayStatusByIndex(true, e);
    if (turn) ae = del->getCompositeItemAngelByIndex(e);
  }
  const float aq = turn ? del->getCompositeItemAngelByIndex(q) : 0.f;
  // The shared pointers held by the completion keep both floating views alive until it runs.
  auto touch = touchView_;
  auto moveIn = moveInView_;
  std::weak_ptr<kit::View> weak = host_.weak_from_this();
  kit::ViewAnimation::animate(
      duration, 0, 0,
      [&] {
        touch->transForm(A);
        touch->setDIYImage(qImage);
        if (turn) touch->setTransform(kit::AffineTransform::rotation(aq));
        if (swapped && moveIn) {
          moveIn->transForm(B);
          moveIn->setDIYImage(eImage);
          if (turn) moveIn->setTransform(kit::AffineTransform::rotation(ae));
        }
      },
      [this, weak, touch, moveIn, q, swapped, turn](bool) {
        if (!weak.lock() || !delegate_) return;
        touch->setHidden(true);
        touch->setImage({});
        if (turn) touch->setTransform(kit::AffineTransform::identity());
        delegate_->resetDisplayStatusByIndex(false, q);
        if (moveIn) {
          moveIn->setHidden(true);
          moveIn->setImage({});
          if (turn) moveIn->setTransform(kit::AffineTransform::identity());
        }
        // The move-in index is asked of the delegate again when the flight lands, so the shown
        // cell is the one the delegate holds then.
        const int e = delegate_->getMoveInIndex();
        if (e != -1) delegate_->resetDisplayStatusByIndex(false, e);
        // The filters are rerun only after a swap.
        if (swapped) delegate_->applyFilter();
        // Both indexes are cleared last, after every cell has been shown again.
        delegate_->clearChoose();
        delegate_->clearMoveIn();
      });
}

// ---- DIYPuzzlePicView -----------------------------------------------------------------

DIYPuzzlePicView::DIYPuzzlePicView(const kit::Rect& frame) : kit::View(frame) {
  setUserInteractionEnabled(true);
  setMultipleTouchEnabled(true);
  // The cells go in realview_, which sits at (0, 0) inside frameView_, so a cell rect means the
  // same in either; the drag converts from frameView_.
  frameView_ = std::make_shared<PuzzleFrameView>(bounds());
  realview_ = std::make_shared<kit::View>(bounds());
  addSubview(frameView_);
  frameView_->addSubview(realview_);
  drag_.setContent(frameView_.get());
}

void DIYPuzzlePicView::setContentViewSize(kit::Size s) {
  realview_->setFrame({0, 0, s.width, s.height});
  // Centres the content: with bounds 400 wide and a content 300 wide, x is 50.
  frameView_->setFrame({(bounds().width() - s.width) / 2, (bounds().height() - s.height) / 2, s.width, s.height});
}

void DIYPuzzlePicView::removeFrame() { frameView_->removeFrame(); }

void DIYPuzzlePicView::addbackGround(const ShuffleStylePaperPtr& paper) { frameView_->addbackGround(paper); }

void DIYPuzzlePicView::addFrameReal(const ShufflePhotoFramePtr& frame) { frameView_->addFrameForView(frame, this); }

kit::Point DIYPuzzlePicView::getTouchPoint(kit::Point p) const { return convertPointToView(p, frameView_.get()); }

// The cell argument is ignored; the delegate's chosen index decides which photo moves.
void DIYPuzzlePicView::chooseNotifyAndGesture(int, kit::GestureRecognizer& gesture) {
  auto* del = drag_.delegate();
  if (!del) return;
  const kit::Point location = gesture.locationInView(this);
  switch (gesture.state()) {
    case kit::GestureState::Began:
      drag_.lift(location);
      break;
    case kit::GestureState::Changed:
      // A move or release with no lift before it has no floating image and is ignored.
      if (!drag_.touchView()) return;
      drag_.moveBy(drag_.step(location));
      // Outside the canvas the last target stays.
      if (updateCheckMoveIn(location)) drag_.setMoveinDex(del->updateCheckMoveIn(getTouchPoint(location)));
      break;
    case kit::GestureState::Ended:
    case kit::GestureState::Cancelled:
      if (!drag_.touchView()) return;
      drag_.dropOnTarget();
      drag_.flyHome(kFlightDuration, true);
      break;
    default:
      break;
  }
}
