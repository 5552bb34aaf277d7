/*
 * Runs the waterfall canvas's view tree and the drag of its photos. Three views nest: an outer
 * scroller inset by one point, an inner scroller (realview_) that scrolls by animating its bounds
 * origin, and the content view that holds the cells and in which the drag helper lifts photos.
 * During a drag, the Changed step either starts an edge scroll or, away from the edges, stops it
 * and looks for a swap (one column) or a drop target (two columns). In one column a finished
 * scroll calls animationDidStop, which runs the next swap, and a finished swap starts the next
 * scroll, so the two alternate while the finger rests at an edge. animationRepeat_ keeps a second
 * scroll from starting and isAnimationing_ a second swap.
 */
#include "app/collage/PuzzlePicView_Splite.h"

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/ViewAnimation.h"

namespace {

// With clipping off, content outside a scroller's bounds still draws.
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
  // Inset by one point on each side; max(0, …) keeps the size from going negative, so a 1×1 frame
  // gives a 0×0 scroller.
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
  // The drag helper lifts and moves cells within the content view.
  drag_.setContent(contentView_.get());
}

void PuzzlePicView_Splite::transForm(const kit::Rect& frame) {
  setFrame(frame);
  const kit::Rect b = bounds();
  // Bounds less two points, centred, keep the same one-point inset as the constructor.
  baseScrollView_->setFrame({b.x(), b.y(), b.width() - 2, b.height() - 2});
  baseScrollView_->setCenter(centreOf(b));
}

// A picture taller than the view makes realview_ fill the view and scroll inside it; a shorter one
// makes realview_ only as tall as the picture, centred in the outer scroller. E.g. bounds 300×500
// with content 300×800 gives a 300×500 realview_ that can scroll 300 points; content 300×400 gives
// a 300×400 realview_ centred vertically.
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

// Converts the lifted photo's frame from this view's coordinates into the content view's, the
// space the delegate's swap checks work in.
kit::Rect PuzzlePicView_Splite::touchFrameInContent() const {
  return convertRectToView(touchView()->frame(), contentView_.get());
}

// One column: the lifted photo trades places with each neighbour it passes. Two columns:
// it is dropped onto the cell under the finger, as on the free canvas.
void PuzzlePicView_Splite::chooseNotifyAndGesture(int, kit::GestureRecognizer& gesture) {
  auto* del = imagedelegate();
  if (!del) return;
  // Only content styles 0 (one column) and 1 (two columns) are handled; any other style ignores
  // the gesture.
  const int style = del->getContentSyle();
  if (style != 0 && style != 1) return;
  const bool oneColumn = style == 0;
  switch (gesture.state()) {
    case kit::GestureState::Began:
      dragging_ = true;
      drag_.lift(gesture.locationInView(this));
      break;
    case kit::GestureState::Changed: {
      if (!touchView()) return;
      // Taken before a scroll stops and moves the content under the finger.
      const kit::Point p = oneColumn ? kit::Point{} : gesture.locationInView(contentView_.get());
      const kit::Point loc = gesture.locationInView(this);
      const kit::Point d = drag_.step(loc);
      // Within kEdgeBand points of this view's bottom or top the drag scrolls: in a 600-point-tall
      // view, y above 550 scrolls down and y below 50 scrolls up. orentation_ records the
      // direction for the chained swaps and scrolls.
      if (loc.y > bounds().height() - kEdgeBand) {
        orentation_ = kDown;
        scrollAtEdge(oneColumn, false);
      } else if (loc.y < kEdgeBand) {
        orentation_ = kUp;
        scrollAtEdge(oneColumn, true);
      } else if (oneColumn) {
        // Any running scroll stops in place, then a swap is tried downward and then upward; the
        // upward try is skipped when the first one started a swap, since isAnimationing_ is then
        // true.
        stopScrollBoundsAnimation1Colum();
        if (!isAnimationing_) swap1colum(false);
        if (!isAnimationing_) swap1colum(true);
      } else {
        stopScrollBoundsAnimation2Colum();
        // When p lies in the content view's frame, the delegate's own updateCheckMoveIn picks the
        // index to move into.
        if (updateCheckMoveIn(p)) drag_.setMoveinDex(del->updateCheckMoveIn(p));
      }
      // The neighbour check above still sees the photo where it was before this step.
      drag_.moveBy(d);
      break;
    }
    case kit::GestureState::Ended:
    case kit::GestureState::Cancelled:
      if (!touchView()) return;
      // dragging_ clears first, so a swap still in flight sees it in its completion and skips its
      // late swap.
      dragging_ = false;
      if (oneColumn) stopScrollBoundsAnimation1Colum();
      else drag_.dropOnTarget();
      drag_.flyHome(kSwapDuration, false);
      break;
    default:
      break;
  }
}

// ---- edge scroll ----------------------------------------------------------------------

void PuzzlePicView_Splite::scrollAtEdge(bool oneColumn, bool up) {
  // animationRepeat_ stays true until a stop call clears it, so repeated Changed events at the
  // edge do not restart the scroll.
  if (animationRepeat_) return;
  animationRepeat_ = true;
  if (oneColumn) startScrollBoundsAnimation1Colum(up);
  else startScrollBoundsAnimation2Colum(up);
}

// Animates realview_'s bounds from their current value to target and sets the model bounds to
// target, so the view rests there once the animation is removed on completion. Only with
// withDelegate does the end call animationDidStop, and the weak pointer skips that call if this
// view has gone.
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
  // The delegate says how far to scroll for the lifted photo; under one point nothing scrolls.
  const int h = imagedelegate()->getSwapScrollHeightWithRealframeAndDirectionUp(touchFrameInContent(), up);
  if (h < 1) return;
  const double contentHeight = realview_->contentSize().height;
  // The origin is clamped to [0, contentHeight − viewHeight]: origin 100 and h 150 upward gives
  // max(−50, 0) = 0; downward with content 800 and view 500 gives min(250, 300) = 250.
  b.origin.y = up ? std::max(b.y() - h, 0.0) : std::min(b.y() + h, contentHeight - b.height());
  scrollBoundsTo(b, true);
}

void PuzzlePicView_Splite::startScrollBoundsAnimation2Colum(bool up) {
  kit::Rect b = realview_->bounds();
  // Two columns scroll straight to the top or the bottom in one animation, with no delegate, so no
  // swap follows it.
  b.origin.y = up ? 0 : realview_->contentSize().height - b.height();
  scrollBoundsTo(b, false);
}

void PuzzlePicView_Splite::stopScrollWhereItIs() {
  // The presentation bounds are what is on screen mid-animation; they are read before the
  // animation is removed and then set as the model bounds, or the view would jump to the target
  // scrollBoundsTo already set.
  const kit::Rect shown = realview_->presentationState().bounds;
  realview_->removeAnimation(kBoundsKey);
  realview_->setBounds(shown);
}

void PuzzlePicView_Splite::stopScrollBoundsAnimation1Colum() {
  // With orentation_ back to kNone, a swap completion arriving later starts no further scroll.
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

// When the delegate says the lifted photo has passed its neighbour, the neighbour's image flies in
// the move-in view to the slot it takes. Moving up, T is N shifted down by the chosen cell's
// height: N at y 0 height 200 and C at y 200 height 300 give T at y 300 height 200, the bottom of
// C's old span. Moving down, T starts at C's origin with N's size.
void PuzzlePicView_Splite::swap1colum(bool up) {
  auto* del = imagedelegate();
  if (!touchView() || !del) return;
  const kit::Rect r = touchFrameInContent();
  if (!del->checkNeedSwapScrollHeightWithRealframeAndDirectionUp(r, up)) return;
  isAnimationing_ = true;
  const int n = del->getChooseIndexByDirectionUp(up);
  const kit::Rect N = drag_.cellFrame(n);
  const kit::Rect C = drag_.cellFrame(del->getChooseIndex());
  drag_.showMoveIn(n, N);
  del->resetDisplayStatusByIndex(true, n);
  const kit::Rect T = up ? kit::Rect(N.x(), N.y() + C.height(), N.width(), N.height())
                         : kit::Rect(C.x(), C.y(), N.width(), N.height());
  auto moveIn = moveInView();
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::ViewAnimation::animate(
      kSwapDuration, 0, 0, [&] { moveIn->transForm(T); },
      [this, weak, moveIn, r, up, n](bool) {
        if (!weak.lock()) return;
        moveIn->setHidden(true);
        moveIn->setImage({});
        auto* now = imagedelegate();
        // A finger lifted during the flight ends the drag where it is: no late swap.
        if (now && dragging_ && now->checkNeedSwapScrollHeightWithRealframeAndDirectionUp(r, up)) {
          // The chosen cell's display state is reset, the delegate reloads the swap, the new
          // chosen cell gets the state, and if the finger is still at an edge the next scroll
          // runs.
          now->resetDisplayStatusByIndex(false, now->getChooseIndex());
          now->reloadSwapViewAndDirectionUp(up);
          now->resetDisplayStatusByIndex(true, now->getChooseIndex());
          if (orentation_ == kDown) startScrollBoundsAnimation1Colum(false);
          else if (orentation_ == kUp) startScrollBoundsAnimation1Colum(true);
        } else if (now) {
          // No swap after all: the neighbour keeps its photo and shows again.
          now->resetDisplayStatusByIndex(false, n);
        }
        // Cleared on both the swap and the no-swap path, so the next swap can start.
        isAnimationing_ = false;
      });
}
