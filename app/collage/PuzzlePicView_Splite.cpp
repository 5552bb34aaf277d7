#include "app/collage/PuzzlePicView_Splite.h"

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/ViewAnimation.h"

namespace {

void makePlainScroller(kit::ScrollView& s) {
  s.setPagingEnabled(false);
  s.setShowsHorizontalScrollIndicator(false);
  s.setShowsVerticalScrollIndicator(false);
  s.setClipsToBounds(false);
}

kit::Point centreOf(const kit::Rect& r) { return {r.x() + r.width() / 2, r.y() + r.height() / 2}; }

}  // namespace

PuzzlePicView_Splite::PuzzlePicView_Splite(const kit::Rect& frame) : PuzzleFrameView(frame) {
  setUserInteractionEnabled(true);
  setMultipleTouchEnabled(true);
  const kit::Rect b = bounds();
  baseScrollView_ = std::make_shared<kit::ScrollView>(
      kit::Rect(b.x() + 1, b.y() + 1, std::max(0.0, b.width() - 2), std::max(0.0, b.height() - 2)));
  makePlainScroller(*baseScrollView_);
  realview_ = std::make_shared<kit::ScrollView>(frame);
  makePlainScroller(*realview_);
  realview_->setBounces(false);
  contentView_ = std::make_shared<PuzzleFrameView>(realview_->bounds());
  addSubview(baseScrollView_);
  baseScrollView_->addSubview(realview_);
  realview_->addSubview(contentView_);
}

void PuzzlePicView_Splite::addItemView(std::shared_ptr<kit::View> cell) { contentView_->addSubview(std::move(cell)); }

void PuzzlePicView_Splite::removeSubItemview() {
  auto views = contentView_->subviews();
  for (auto& v : views) v->removeFromSuperview();
}

void PuzzlePicView_Splite::transForm(const kit::Rect& frame) {
  setFrame(frame);
  const kit::Rect b = bounds();
  baseScrollView_->setFrame({b.x(), b.y(), b.width() - 2, b.height() - 2});
  baseScrollView_->setCenter(centreOf(b));
}

void PuzzlePicView_Splite::setContentViewSize(kit::Size s) {
  contentView_->setFrame({0, 0, s.width, s.height});
  const kit::Rect b = bounds();
  if (s.height > b.height()) {
    realview_->setFrame(b);
    baseScrollView_->setContentSize(baseScrollView_->bounds().size);
  } else {
    baseScrollView_->setContentSize(b.size);
    realview_->setFrame({b.x(), b.y(), b.width(), s.height});
  }
  realview_->setCenter(centreOf(baseScrollView_->bounds()));
  realview_->setContentSize(s);
  realview_->setContentOffset({0, 0});
}

void PuzzlePicView_Splite::removeFrame() { contentView_->removeFrame(); }

void PuzzlePicView_Splite::addbackGround(const ShuffleStylePaperPtr& paper) { contentView_->addbackGround(paper); }

void PuzzlePicView_Splite::addFrameReal(const ShufflePhotoFramePtr& frame) {
  contentView_->addFrameForView(frame, nullptr);
}

kit::Rect PuzzlePicView_Splite::getTouchFrame(const kit::Rect& r) const {
  return contentView_->convertRectToView(r, this);
}

kit::Rect PuzzlePicView_Splite::touchFrameInContent() const {
  return convertRectToView(touchView_->frame(), contentView_.get());
}

void PuzzlePicView_Splite::chooseNotifyAndGesture(int, kit::GestureRecognizer& gesture) {
  if (!imagedelegate_) return;
  const int style = imagedelegate_->getContentSyle();
  if (style == 0) chooseNotify1(gesture);
  else if (style == 1) chooseNotify2(gesture);
}

void PuzzlePicView_Splite::beginDrag(kit::GestureRecognizer& gesture) {
  dragging_ = true;
  moveinDex_ = -1;
  imagedelegate_->clearSelect();
  const int c = imagedelegate_->getChooseIndex();
  const kit::Rect F = getTouchFrame(imagedelegate_->getCompositeItemRectByIndex(c));
  if (!touchView_) {
    touchView_ = std::make_shared<DIYTouchView>(F);
    addSubview(touchView_);
  }
  lastgesturePoint_ = gesture.locationInView(this);
  touchView_->transForm(F);
  touchView_->setHidden(false);
  touchView_->setDIYImage(imagedelegate_->getCompositeImageByIndex(c));
  touchView_->startAnimation();
  imagedelegate_->resetDisplayStatusByIndex(true, c);
}

void PuzzlePicView_Splite::chooseNotify1(kit::GestureRecognizer& gesture) {
  switch (gesture.state()) {
    case kit::GestureState::Began:
      beginDrag(gesture);
      break;
    case kit::GestureState::Changed: {
      if (!touchView_) return;
      const kit::Point loc = gesture.locationInView(this);
      const kit::Point d{loc.x - lastgesturePoint_.x, loc.y - lastgesturePoint_.y};
      lastgesturePoint_ = loc;
      if (loc.y > bounds().height() - kEdgeBand) {
        orentation_ = kDown;
        ScrollDown1();
      } else if (loc.y < kEdgeBand) {
        orentation_ = kUp;
        ScrollUp1();
      } else {
        stopScrollBoundsAnimation1Colum();
        if (!isAnimationing_) swap1colum(false);
        if (!isAnimationing_) swap1colum(true);
      }
      const kit::Point c = touchView_->center();
      touchView_->setCenter({c.x + d.x, c.y + d.y});
      break;
    }
    case kit::GestureState::Ended:
    case kit::GestureState::Cancelled:
      if (!touchView_) return;
      dragging_ = false;
      stopScrollBoundsAnimation1Colum();
      touchView_->stopAnimation();
      touchViewend();
      break;
    default:
      break;
  }
}

void PuzzlePicView_Splite::chooseNotify2(kit::GestureRecognizer& gesture) {
  switch (gesture.state()) {
    case kit::GestureState::Began:
      beginDrag(gesture);
      break;
    case kit::GestureState::Changed: {
      if (!touchView_) return;
      const kit::Point p = gesture.locationInView(contentView_.get());
      const kit::Point loc = gesture.locationInView(this);
      const kit::Point d{loc.x - lastgesturePoint_.x, loc.y - lastgesturePoint_.y};
      lastgesturePoint_ = loc;
      if (loc.y > bounds().height() - kEdgeBand) {
        orentation_ = kDown;
        ScrollDown2();
      } else if (loc.y < kEdgeBand) {
        orentation_ = kUp;
        ScrollUp2();
      } else {
        stopScrollBoundsAnimation2Colum();
        if (updateCheckMoveIn(p)) moveinDex_ = imagedelegate_->updateCheckMoveIn(p);
      }
      const kit::Point c = touchView_->center();
      touchView_->setCenter({c.x + d.x, c.y + d.y});
      break;
    }
    case kit::GestureState::Ended:
    case kit::GestureState::Cancelled:
      if (!touchView_) return;
      dragging_ = false;
      dropOnTarget();
      touchView_->stopAnimation();
      touchViewend();
      break;
    default:
      break;
  }
}

void PuzzlePicView_Splite::dropOnTarget() {
  if (moveinDex_ == -1) return;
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

// ---- edge scroll ----------------------------------------------------------------------

void PuzzlePicView_Splite::ScrollDown1() {
  if (animationRepeat_) return;
  animationRepeat_ = true;
  startScrollBoundsAnimation1Colum(false);
}

void PuzzlePicView_Splite::ScrollUp1() {
  if (animationRepeat_) return;
  animationRepeat_ = true;
  startScrollBoundsAnimation1Colum(true);
}

void PuzzlePicView_Splite::ScrollDown2() {
  if (animationRepeat_) return;
  animationRepeat_ = true;
  startScrollBoundsAnimation2Colum(false);
}

void PuzzlePicView_Splite::ScrollUp2() {
  if (animationRepeat_) return;
  animationRepeat_ = true;
  startScrollBoundsAnimation2Colum(true);
}

void PuzzlePicView_Splite::scrollBoundsTo(const kit::Rect& target, bool withDelegate) {
  auto scroll = kit::BasicAnimation::make(kBoundsKey);
  scroll->fromValue = realview_->bounds();
  scroll->toValue = target;
  scroll->duration = kScrollDuration;
  scroll->timingFunction = kit::TimingFunction::easeInEaseOut();
  scroll->fillMode = kit::FillMode::Forwards;
  scroll->removedOnCompletion = true;
  if (withDelegate) {
    std::weak_ptr<kit::View> weak = weak_from_this();
    scroll->delegate = kit::AnimationCallbacks::make([this, weak](bool finished) {
      if (weak.lock()) animationDidStop(finished);
    });
  }
  realview_->addAnimation(scroll, kBoundsKey);
  realview_->setBounds(target);
}

void PuzzlePicView_Splite::startScrollBoundsAnimation1Colum(bool up) {
  kit::Rect b = realview_->bounds();
  const int h = imagedelegate_->getSwapScrollHeightWithRealframeAndDirectionUp(touchFrameInContent(), up);
  if (h < 1) return;
  const double contentHeight = realview_->contentSize().height;
  b.origin.y = up ? std::max(b.y() - h, 0.0) : std::min(b.y() + h, contentHeight - b.height());
  scrollBoundsTo(b, true);
}

void PuzzlePicView_Splite::startScrollBoundsAnimation2Colum(bool up) {
  kit::Rect b = realview_->bounds();
  b.origin.y = up ? 0 : realview_->contentSize().height - b.height();
  scrollBoundsTo(b, false);
}

void PuzzlePicView_Splite::stopScrollWhereItIs() {
  const kit::Rect shown = realview_->presentationState().bounds;
  realview_->removeAnimation(kBoundsKey);
  realview_->setBounds(shown);
}

void PuzzlePicView_Splite::stopScrollBoundsAnimation1Colum() {
  orentation_ = kNone;
  animationRepeat_ = false;
  stopScrollWhereItIs();
}

void PuzzlePicView_Splite::stopScrollBoundsAnimation2Colum() {
  animationRepeat_ = false;
  stopScrollWhereItIs();
}

void PuzzlePicView_Splite::animationDidStop(bool finished) {
  // Only a scroll that ran to its end moves on to the next neighbour: a scroll replaced
  // or stopped must not start a second swap while one is in flight.
  if (!animationRepeat_ || !finished || isAnimationing_) return;
  if (orentation_ == kDown) swap1colum(false);
  else if (orentation_ == kUp) swap1colum(true);
}

void PuzzlePicView_Splite::swap1colum(bool up) {
  if (!touchView_ || !imagedelegate_) return;
  const kit::Rect r = touchFrameInContent();
  if (!imagedelegate_->checkNeedSwapScrollHeightWithRealframeAndDirectionUp(r, up)) return;
  isAnimationing_ = true;
  const int n = imagedelegate_->getChooseIndexByDirectionUp(up);
  const kit::Rect N = getTouchFrame(imagedelegate_->getCompositeItemRectByIndex(n));
  const kit::Rect C = getTouchFrame(imagedelegate_->getCompositeItemRectByIndex(imagedelegate_->getChooseIndex()));
  if (!moveInView_) {
    moveInView_ = std::make_shared<DIYTouchView>(N);
    insertSubviewBelow(moveInView_, touchView_.get());
  }
  moveInView_->transForm(N);
  moveInView_->setHidden(false);
  moveInView_->setDIYImage(imagedelegate_->getCompositeImageByIndex(n));
  imagedelegate_->resetDisplayStatusByIndex(true, n);
  const kit::Rect T = up ? kit::Rect(N.x(), N.y() + C.height(), N.width(), N.height())
                         : kit::Rect(C.x(), C.y(), N.width(), N.height());
  auto moveIn = moveInView_;
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::ViewAnimation::animate(
      kSwapDuration, 0, 0, [&] { moveIn->transForm(T); },
      [this, weak, moveIn, r, up, n](bool) {
        if (!weak.lock()) return;
        moveIn->setHidden(true);
        moveIn->setImage({});
        // A finger lifted during the flight ends the drag where it is: no late swap.
        if (imagedelegate_ && dragging_ && imagedelegate_->checkNeedSwapScrollHeightWithRealframeAndDirectionUp(r, up)) {
          imagedelegate_->resetDisplayStatusByIndex(false, imagedelegate_->getChooseIndex());
          imagedelegate_->reloadSwapViewAndDirectionUp(up);
          imagedelegate_->resetDisplayStatusByIndex(true, imagedelegate_->getChooseIndex());
          if (orentation_ == kDown) startScrollBoundsAnimation1Colum(false);
          else if (orentation_ == kUp) startScrollBoundsAnimation1Colum(true);
        } else if (imagedelegate_) {
          // No swap after all: the neighbour keeps its photo and shows again.
          imagedelegate_->resetDisplayStatusByIndex(false, n);
        }
        isAnimationing_ = false;
      });
}

void PuzzlePicView_Splite::touchViewend() {
  auto* del = imagedelegate_;
  const int q = del->getChooseIndex();
  const kit::Rect A = getTouchFrame(del->getCompositeItemRectByIndex(q));
  del->resetDisplayStatusByIndex(false, q);
  const kit::Image qImage = del->getCompositeImageByIndex(q);
  del->resetDisplayStatusByIndex(true, q);
  const bool swapped = moveinDex_ != -1;
  kit::Rect B;
  kit::Image eImage;
  if (swapped) {
    const int e = del->getMoveInIndex();
    B = getTouchFrame(del->getCompositeItemRectByIndex(e));
    del->resetDisplayStatusByIndex(false, e);
    eImage = del->getCompositeImageByIndex(e);
    del->resetDisplayStatusByIndex(true, e);
  }
  auto touch = touchView_;
  auto moveIn = moveInView_;
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::ViewAnimation::animate(
      kSwapDuration, 0, 0,
      [&] {
        touch->transForm(A);
        touch->setDIYImage(qImage);
        if (swapped && moveIn) {
          moveIn->transForm(B);
          moveIn->setDIYImage(eImage);
        }
      },
      [this, weak, touch, moveIn, q, swapped](bool) {
        if (!weak.lock() || !imagedelegate_) return;
        touch->setHidden(true);
        touch->setImage({});
        imagedelegate_->resetDisplayStatusByIndex(false, q);
        if (moveIn) {
          moveIn->setHidden(true);
          moveIn->setImage({});
        }
        const int e = imagedelegate_->getMoveInIndex();
        if (e != -1) imagedelegate_->resetDisplayStatusByIndex(false, e);
        if (swapped) imagedelegate_->applyFilter();
        imagedelegate_->clearChoose();
        imagedelegate_->clearMoveIn();
      });
}
