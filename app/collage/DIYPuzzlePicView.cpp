#include "app/collage/DIYPuzzlePicView.h"

#include "platform/ui/Animation.h"
#include "platform/ui/ViewAnimation.h"

// ---- DIYTouchView ---------------------------------------------------------------------

DIYTouchView::DIYTouchView(const kit::Rect& frame) : kit::ImageView(frame) {
  setContentMode(kit::ContentMode::ScaleToFill);
}

void DIYTouchView::startAnimation() {
  const kit::Rect f = frame();
  setFrame({f.x() + f.width() * 0.1, f.y() + f.height() * 0.1, f.width() * 0.8, f.height() * 0.8});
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
  removeAllAnimations();
  setTransform(kit::AffineTransform::identity());
}

// ---- DIYPuzzlePicView -----------------------------------------------------------------

DIYPuzzlePicView::DIYPuzzlePicView(const kit::Rect& frame) : kit::View(frame) {
  setUserInteractionEnabled(true);
  setMultipleTouchEnabled(true);
  frameView_ = std::make_shared<PuzzleFrameView>(bounds());
  realview_ = std::make_shared<kit::View>(bounds());
  addSubview(frameView_);
  frameView_->addSubview(realview_);
}

void DIYPuzzlePicView::addItemView(std::shared_ptr<kit::View> cell) { realview_->addSubview(std::move(cell)); }

void DIYPuzzlePicView::removeSubItemview() {
  auto cells = realview_->subviews();
  for (auto& c : cells) c->removeFromSuperview();
}

void DIYPuzzlePicView::setContentViewSize(kit::Size s) {
  realview_->setFrame({0, 0, s.width, s.height});
  frameView_->setFrame({(bounds().width() - s.width) / 2, (bounds().height() - s.height) / 2, s.width, s.height});
}

void DIYPuzzlePicView::removeFrame() { frameView_->removeFrame(); }

void DIYPuzzlePicView::addbackGround(const ShuffleStylePaperPtr& paper) { frameView_->addbackGround(paper); }

void DIYPuzzlePicView::addFrameReal(const ShufflePhotoFramePtr& frame) { frameView_->addFrameForView(frame, this); }

kit::Point DIYPuzzlePicView::getTouchPoint(kit::Point p) const { return convertPointToView(p, frameView_.get()); }

kit::Rect DIYPuzzlePicView::getTouchFrame(const kit::Rect& r) const { return frameView_->convertRectToView(r, this); }

void DIYPuzzlePicView::chooseNotifyAndGesture(int, kit::GestureRecognizer& gesture) {
  if (!imagedelegate_) return;
  const kit::Point location = gesture.locationInView(this);
  switch (gesture.state()) {
    case kit::GestureState::Began: {
      moveinDex_ = -1;
      imagedelegate_->clearSelect();
      const int c = imagedelegate_->getChooseIndex();
      const kit::Rect F = getTouchFrame(imagedelegate_->getCompositeItemRectByIndex(c));
      if (!touchView_) {
        touchView_ = std::make_shared<DIYTouchView>(F);
        addSubview(touchView_);
      }
      lastgesturePoint_ = location;
      touchView_->transForm(F);
      touchView_->setHidden(false);
      touchView_->setDIYImage(imagedelegate_->getCompositeImageByIndex(c));
      touchView_->startAnimation();
      imagedelegate_->resetDisplayStatusByIndex(true, c);
      break;
    }
    case kit::GestureState::Changed: {
      if (!touchView_) return;
      const kit::Point d{location.x - lastgesturePoint_.x, location.y - lastgesturePoint_.y};
      lastgesturePoint_ = location;
      const kit::Point c = touchView_->center();
      touchView_->setCenter({c.x + d.x, c.y + d.y});
      // Outside the canvas the last target stays.
      if (updateCheckMoveIn(location)) moveinDex_ = imagedelegate_->updateCheckMoveIn(getTouchPoint(location));
      break;
    }
    case kit::GestureState::Ended:
    case kit::GestureState::Cancelled: {
      if (!touchView_) return;
      if (moveinDex_ != -1) {
        imagedelegate_->ChangeChooseView();
        const int t = imagedelegate_->getChooseIndex();
        const kit::Rect G = getTouchFrame(imagedelegate_->getCompositeItemRectByIndex(t));
        if (!moveInView_) {
          moveInView_ = std::make_shared<DIYTouchView>(G);
          insertSubviewBelow(moveInView_, touchView_.get());
        }
        moveInView_->transForm(G);
        moveInView_->setHidden(false);
        moveInView_->setDIYImage(imagedelegate_->getCompositeImageByIndex(t));
        imagedelegate_->resetDisplayStatusByIndex(true, imagedelegate_->getMoveInIndex());
        imagedelegate_->reloadChooseView();
      }
      touchView_->stopAnimation();
      touchViewend();
      break;
    }
    default:
      break;
  }
}

void DIYPuzzlePicView::touchViewend() {
  auto* del = imagedelegate_;
  const int q = del->getChooseIndex();
  const kit::Rect A = getTouchFrame(del->getCompositeItemRectByIndex(q));
  // The cells are drawn showing their new photos, then hidden again for the flight.
  del->resetDisplayStatusByIndex(false, q);
  const kit::Image qImage = del->getCompositeImageByIndex(q);
  del->resetDisplayStatusByIndex(true, q);
  const bool swapped = moveinDex_ != -1;
  kit::Rect B;
  kit::Image eImage;
  float ae = 0;
  if (swapped) {
    const int e = del->getMoveInIndex();
    B = getTouchFrame(del->getCompositeItemRectByIndex(e));
    del->resetDisplayStatusByIndex(false, e);
    eImage = del->getCompositeImageByIndex(e);
    del->resetDisplayStatusByIndex(true, e);
    ae = del->getCompositeItemAngelByIndex(e);
  }
  const float aq = del->getCompositeItemAngelByIndex(q);
  auto touch = touchView_;
  auto moveIn = moveInView_;
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::ViewAnimation::animate(
      kFlightDuration, 0, 0,
      [&] {
        touch->transForm(A);
        touch->setDIYImage(qImage);
        touch->setTransform(kit::AffineTransform::rotation(aq));
        if (swapped && moveIn) {
          moveIn->transForm(B);
          moveIn->setDIYImage(eImage);
          moveIn->setTransform(kit::AffineTransform::rotation(ae));
        }
      },
      [this, weak, touch, moveIn, q, swapped](bool) {
        if (!weak.lock() || !imagedelegate_) return;
        touch->setHidden(true);
        touch->setImage({});
        touch->setTransform(kit::AffineTransform::identity());
        imagedelegate_->resetDisplayStatusByIndex(false, q);
        if (moveIn) {
          moveIn->setHidden(true);
          moveIn->setImage({});
          moveIn->setTransform(kit::AffineTransform::identity());
        }
        const int e = imagedelegate_->getMoveInIndex();
        if (e != -1) imagedelegate_->resetDisplayStatusByIndex(false, e);
        if (swapped) imagedelegate_->applyFilter();
        imagedelegate_->clearChoose();
        imagedelegate_->clearMoveIn();
      });
}
