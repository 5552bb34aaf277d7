/*
 * Moves the bounds origin of a clipping view using a pan recogniser and a pinch recogniser, both
 * of which have this view as delegate and target. A drag sets the offset to the start offset minus
 * the finger's translation. The drag's end picks a Motion (snap, page snap or deceleration), which
 * a repeating timer steps through tick until finishMotion clears it and tells the delegate.
 * Zooming scales the delegate's zoom view with a transform and rewrites contentSize_ to match.
 * Every origin change goes through setBounds, which requests layout, flashes the indicators and
 * reports the scroll.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/GraphicsContext.h"

namespace kit {

namespace {
// One 60 Hz step of the motion timer; kIndicatorLinger is how many seconds the bars stay after the
// last scroll.
constexpr double kTick = 1.0 / 60;
constexpr double kIndicatorLinger = 0.5;
constexpr double kStopSpeed = 5;     // points per second: deceleration ends below it
constexpr double kFlickSpeed = 20;   // a release slower than this does not decelerate
}  // namespace

// The scroll view's drag recogniser: a pan that also holds touches back from the content
// for a moment, so that a finger that starts a drag never reaches a button below.
class ScrollView::Pan : public PanGestureRecognizer {
 public:
  explicit Pan(ScrollView* owner) : owner_(owner) {}
  const TouchList& tracked() const { return touches(); }

 protected:
  // Touches with no view, touches on the scroll view itself and touches already held are left to
  // the pan alone.
  void touchesBegan(const TouchList& touches, const Event& event) override {
    bool holding = false;
    for (auto& t : touches) {
      auto v = t->view();
      if (!v || v.get() == owner_ || isTouchHeldFromView(*t)) continue;
      const TouchList one(1, t);
      // The subclass hook sees each touch on its own. A refusal holds the touch but never queues
      // it in held_, so releaseHeld never delivers it.
      if (!owner_->touchesShouldBegin(one, event, v.get())) {
        holdTouchFromView(*t);  // and never released
        continue;
      }
      // With delaysContentTouches the touch is withheld and queued; the timer below delivers it
      // after kContentTouchDelay unless a drag has begun by then.
      if (owner_->delaysContentTouches_) {
        holdTouchFromView(*t);
        held_.push_back(t);
        holding = true;
      }
    }
    if (holding) {
      // The weak reference makes the delayed call do nothing if the recogniser no longer exists.
      std::weak_ptr<GestureRecognizer> weak = weak_from_this();
      RunLoop::main().after(
          kContentTouchDelay,
          [weak] {
            if (auto self = std::static_pointer_cast<Pan>(weak.lock())) self->releaseHeld();
          },
          this);
    }
    // Base handling runs after the holding step, so the pan tracks these touches whether or not
    // content gets them.
    PanGestureRecognizer::touchesBegan(touches, event);
  }
  void touchesEnded(const TouchList& touches, const Event& event) override {
    releaseHeld();  // a tap: the content gets its began now and its end right after
    PanGestureRecognizer::touchesEnded(touches, event);
  }
  void reset() override {
    held_.clear();
    PanGestureRecognizer::reset();
  }

 private:
  void releaseHeld() {
    // Once the pan has recognised, held touches are not delivered; they stay queued until reset
    // clears them.
    if (state() == GestureState::Began || state() == GestureState::Changed) return;
    // A moved-from vector is only valid, not necessarily empty, so it is cleared explicitly before
    // the released touches are handed on.
    auto held = std::move(held_);
    held_.clear();
    for (auto& t : held) releaseTouchToView(t);
  }
  ScrollView* owner_;
  TouchList held_;
};

ScrollView::ScrollView(const Rect& frame) : View(frame) {
  // Clipping keeps content outside the offset window from being drawn.
  setClipsToBounds(true);
  pan_ = std::make_shared<Pan>(this);
  pan_->addTarget(this, [this](GestureRecognizer& r) { handlePan(static_cast<PanGestureRecognizer&>(r)); });
  // Being the delegate of both recognisers lets gestureRecognizerShouldBegin gate them.
  pan_->setDelegate(this);
  addGestureRecognizer(pan_);
  pinch_ = std::make_shared<PinchGestureRecognizer>();
  pinch_->addTarget(this, [this](GestureRecognizer& r) { handlePinch(static_cast<PinchGestureRecognizer&>(r)); });
  pinch_->setDelegate(this);
  addGestureRecognizer(pinch_);
}

PanGestureRecognizer* ScrollView::panGestureRecognizer() const { return pan_.get(); }

ScrollView::~ScrollView() {
  // The pending indicator redraw queued by markIndicators with this view as tag is dropped along
  // with the timer.
  if (ticker_) ticker_->invalidate();
  RunLoop::main().cancelAll(this);
}

// --- Offsets and sizes

void ScrollView::setBounds(const Rect& b) {
  // Only an origin change counts as a scroll; a size-only change goes to View::setBounds but sends
  // no didScroll.
  bool moved = b.origin != bounds().origin;
  View::setBounds(b);
  if (!moved) return;
  setNeedsLayout();
  notifyScroll();
}

void ScrollView::notifyScroll() {
  markIndicators();
  if (delegate_) delegate_->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset) {
  // Stopping first keeps a running deceleration or animation from overwriting the offset on its
  // next tick.
  stopMotion();
  Rect b = bounds();
  b.origin = offset;
  setBounds(b);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  // An unchanged offset is not animated, so no didEndScrollingAnimation is sent.
  if (!animated || offset == contentOffset()) {
    setContentOffset(offset);
    return;
  }
  stopMotion();
  Motion m;
  m.kind = MotionKind::ScrollAnimation;
  m.from = contentOffset();
  m.to = offset;
  m.duration = kAnimationDuration;
  m.curve = TimingFunction::easeInEaseOut();
  startMotion(m);
}

void ScrollView::setContentSize(Size size) {
  if (contentSize_ == size) return;
  contentSize_ = size;
  setNeedsLayout();
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
  contentInset_ = insets;
  setNeedsLayout();
}

void ScrollView::setScrollEnabled(bool on) {
  scrollEnabled_ = on;
  pan_->setEnabled(on);
}

bool ScrollView::isTracking() const {
  // A finger resting on the pan before it recognises also counts as tracking, not only an active
  // drag.
  return dragging_ || (pan_->state() == GestureState::Possible && pan_->numberOfTouches() > 0);
}

// Insets give room before the content: a top inset of 64 gives a minimum y of -64.
Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
  Point mn = minimumContentOffset();
  const Rect& b = bounds();
  // Example: content height 1000, no bottom inset and bounds height 568 give a maximum y of 432.
  // Content shorter than the bounds gives the minimum, so the range never inverts and std::clamp
  // stays valid.
  return {std::max(mn.x, contentSize_.width + contentInset_.right - b.width()),
          std::max(mn.y, contentSize_.height + contentInset_.bottom - b.height())};
}

bool ScrollView::canScrollX() const {
  // With alwaysBounce set, a drag moves and rubber-bands even when the content fits.
  return alwaysBounceH_ || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::canScrollY() const {
  return alwaysBounceV_ || maximumContentOffset().y > minimumContentOffset().y;
}

Point ScrollView::clamp(Point p) const {
  Point mn = minimumContentOffset(), mx = maximumContentOffset();
  return {std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y)};
}

Point ScrollView::rubberBand(Point p) const {
  // Example: minimum x 0 and a requested x of -40 clamp to 0, and the offset becomes -20.
  Point c = clamp(p);
  if (!bounces_) return c;
  // Past an edge the content follows the finger at half speed.
  return {c.x + (p.x - c.x) / 2, c.y + (p.y - c.y) / 2};
}

bool ScrollView::touchesShouldCancelInContentView(View* view) {
  return dynamic_cast<Control*>(view) == nullptr;
}

// Each scroll view reads the finger along its own axes, so one that is turned (or scaled)
// scrolls as its content moves under the finger, and the drag's axis is judged anew for
// each enclosing one.
ScrollView* ScrollView::enclosingScrollViewAlongDrag() const {
  // Walks every ancestor, skipping those with scrolling disabled. The translation is read in each
  // candidate's own coordinates, so the dominant axis is the one that view sees.
  for (View* v = superview(); v; v = v->superview()) {
    auto* s = dynamic_cast<ScrollView*>(v);
    if (!s || !s->scrollEnabled_) continue;
    Point t = pan_->translationInView(s);
    if (std::fabs(t.x) >= std::fabs(t.y) ? s->canScrollX() : s->canScrollY()) return s;
  }
  return nullptr;
}

// --- Gestures

bool ScrollView::shouldRecognizeSimultaneously(GestureRecognizer& a, GestureRecognizer& b) {
  // This view's own pan and pinch run together (two fingers zoom and move).
  auto mine = [&](GestureRecognizer& r) { return &r == pan_.get() || &r == pinch_.get(); };
  // A pairing with any recogniser that does not belong to this view is refused.
  return mine(a) && mine(b);
}

bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer& r) {
  // The pinch starts only when the delegate supplies a zoom view and the zoom range is more than
  // one scale.
  if (&r == pinch_.get()) return zoomView() && maxZoom_ > minZoom_;
  if (&r != pan_.get() || !scrollEnabled_) return false;
  Point t = pan_->translationInView(this);
  // The translation so far picks the axis, and a tie counts as horizontal.
  bool horizontal = std::fabs(t.x) >= std::fabs(t.y);
  bool can = horizontal ? canScrollX() : canScrollY();
  ScrollView* outer = enclosingScrollViewAlongDrag();
  // On an axis this view cannot scroll, it gives way to an outer view along the drag. With no such
  // outer view, it still takes the drag if it can scroll on the other axis.
  if (!can && (outer || !(canScrollX() || canScrollY()))) return false;
  if (outer && can) {
    // At the edge the drag pushes against, the outer view takes the drag.
    double delta = horizontal ? -t.x : -t.y;
    Point off = contentOffset(), mn = minimumContentOffset(), mx = maximumContentOffset();
    double o = horizontal ? off.x : off.y;
    double lo = horizontal ? mn.x : mn.y, hi = horizontal ? mx.x : mx.y;
    // delta is the offset change the drag asks for, and the 0.5 slack counts a view within half a
    // point of its limit as at the edge. Example: at the bottom (o = hi), an upward drag (t.y < 0,
    // so delta > 0) returns false.
    if ((delta > 0 && o >= hi - 0.5) || (delta < 0 && o <= lo + 0.5)) return false;
  }
  // A content view that already has the finger keeps it unless it may be cancelled.
  for (auto& touch : pan_->tracked()) {
    auto v = touch->view();
    // Touches with no view, touches on this view and held touches never reached content, so they
    // cannot block the drag.
    if (!v || v.get() == this || GestureRecognizer::isTouchHeldFromView(*touch)) continue;
    if (!canCancelContentTouches_ || !touchesShouldCancelInContentView(v.get())) return false;
  }
  return true;
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
  switch (pan.state()) {
    case GestureState::Began: {
      // Stopping here makes the drag start from wherever a flick had carried the offset.
      stopMotion();
      dragging_ = true;
      dragStart_ = contentOffset();
      lockedAxis_ = 0;
      if (directionalLock_) {
        Point t = pan.translationInView(this);
        // The axis is fixed once per drag, from the translation at recognition.
        lockedAxis_ = std::fabs(t.x) >= std::fabs(t.y) ? 1 : 2;
      }
      if (delegate_) delegate_->scrollViewWillBeginDragging(*this);
      // Falls through so the first movement is applied at once.
      [[fallthrough]];
    }
    case GestureState::Changed: {
      Point t = pan.translationInView(this);
      // Measuring from dragStart_ rather than the last offset keeps the rubber-band halving from
      // compounding on each step.
      Point p = dragStart_;
      if (canScrollX() && lockedAxis_ != 2) p.x -= t.x;
      if (canScrollY() && lockedAxis_ != 1) p.y -= t.y;
      Rect b = bounds();
      b.origin = rubberBand(p);
      setBounds(b);
      break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
      dragging_ = false;
      Point v = pan.velocityInView(this);
      // Velocity is negated into offset space, because the content moves opposite the finger, and
      // is zeroed on axes that cannot scroll or are locked out.
      Point velocity{canScrollX() && lockedAxis_ != 2 ? -v.x : 0, canScrollY() && lockedAxis_ != 1 ? -v.y : 0};
      // A cancelled drag gets no velocity, so it only snaps back or goes to the nearest page.
      endDrag(pan.state() == GestureState::Cancelled ? Point{} : velocity);
      break;
    }
    default: break;
  }
}

void ScrollView::endDrag(Point velocity) {
  Point off = contentOffset();
  // A target that differs from off means the drag left the offset rubber-banded outside the range.
  Point target = clamp(off);
  Motion m;
  if (paging_) {
    auto page = [&](double o, double start, double size, double v, double length) {
      // A zero or negative bounds size leaves that axis where it is.
      if (size <= 0) return o;
      // last is the index of the final page, and the tolerance keeps an exact multiple from adding
      // a page: length 960 and size 320 give 2.
      double last = std::max(0.0, std::ceil(length / size - 1e-9) - 1);
      double startPage = std::round(start / size), pos = o / size;
      double p = std::round(pos);
      // Past kPageFlickVelocity the next page in the flick's direction is chosen even when less
      // than half was dragged: pos 1.2 gives page 2 at v 300 and page 1 at v -300.
      if (v > kPageFlickVelocity) p = std::floor(pos + 1e-9) + 1;
      else if (v < -kPageFlickVelocity) p = std::ceil(pos - 1e-9) - 1;
      // A drag moves at most one page from where it began, then stays within 0..last.
      p = std::clamp(p, startPage - 1, startPage + 1);
      return std::clamp(p, 0.0, last) * size;
    };
    if (canScrollX()) target.x = page(off.x, dragStart_.x, bounds().width(), velocity.x, contentSize_.width);
    if (canScrollY()) target.y = page(off.y, dragStart_.y, bounds().height(), velocity.y, contentSize_.height);
    m.kind = MotionKind::Snap;
    m.duration = kPageSnapDuration;
  } else if (target != off) {
    m.kind = MotionKind::Snap;  // back inside after a rubber band
    m.duration = kPageSnapDuration;
  } else if (std::hypot(velocity.x, velocity.y) >= kFlickSpeed) {
    m.kind = MotionKind::Decelerate;
    m.velocity = velocity;
  }
  // A pager announces a new page even when the drag itself already put it there (a
  // pager that does not bounce stops dead on the edge): a snap of no length.
  bool turnedPage = paging_ && target == off && target != dragStart_;
  if (turnedPage) m.duration = 0;
  // Deceleration always counts as moving; a snap counts only when its target differs or when it is
  // a zero-length page turn.
  bool moves = m.kind != MotionKind::None &&
               (m.kind == MotionKind::Decelerate || target != off || turnedPage);
  // Kept so the code can see whether didEndDragging changed the insets.
  const EdgeInsets insetsBefore = contentInset_;
  if (delegate_) delegate_->scrollViewDidEndDragging(*this, moves);
  // A delegate may open or close insets as the drag ends (a pull-to-load header that
  // stays in sight): the bounce goes to the range as it is now.
  if (contentInset_ != insetsBefore && !paging_ && m.kind != MotionKind::Decelerate) {
    // The snap target is recomputed against the new range; a deceleration keeps its path, because
    // tick clamps each step.
    target = clamp(off);
    m.kind = target != off ? MotionKind::Snap : MotionKind::None;
    m.duration = kPageSnapDuration;
    moves = m.kind != MotionKind::None;
  }
  if (!moves) return;
  // decelerating_ is set for snaps too, and finishMotion clears it with didEndDecelerating.
  decelerating_ = true;
  if (delegate_) delegate_->scrollViewWillBeginDecelerating(*this);
  // A deceleration ignores to and the curve, because tick derives its path from the velocity.
  m.from = off;
  m.to = target;
  m.curve = TimingFunction::easeOut();
  startMotion(m);
}

// --- Zooming

View* ScrollView::zoomView() { return delegate_ ? delegate_->viewForZoomingInScrollView(*this) : nullptr; }

void ScrollView::applyZoom(double scale, Point anchorInZoomView, Point anchorInBounds) {
  // Does nothing without a zoom view.
  View* z = zoomView();
  if (!z) return;
  zoomScale_ = scale;
  Rect zb = z->bounds();
  Point origin = z->frame().origin;
  // The zoom view's frame keeps its origin: the transform scales it, and the centre is moved so
  // the scaled frame starts where it did.
  z->setTransform(AffineTransform::scale(scale, scale));
  z->setCenter({origin.x + zb.width() * scale / 2, origin.y + zb.height() * scale / 2});
  contentSize_ = {zb.width() * scale, zb.height() * scale};
  Rect b = bounds();
  // Puts anchorInZoomView under anchorInBounds, without clamping. Example: origin (0,0), zoom
  // bounds at 0, scale 2, and anchor (50,50) under bounds point (100,100) give offset (0,0).
  b.origin = {origin.x + (anchorInZoomView.x - zb.x()) * scale - anchorInBounds.x,
              origin.y + (anchorInZoomView.y - zb.y()) * scale - anchorInBounds.y};
  // Sent before the offset moves, so the delegate sees the new scale with the old offset.
  if (delegate_) delegate_->scrollViewDidZoom(*this);
  setBounds(b);
  setNeedsLayout();
}

Point ScrollView::offsetCentring(Point zoomPoint, double scale) {
  // z is not checked here; each caller has already checked for a zoom view.
  View* z = zoomView();
  const Rect& b = bounds();
  Rect zb = z->bounds();
  Point origin = z->frame().origin;
  Point target{origin.x + (zoomPoint.x - zb.x()) * scale - b.width() / 2,
               origin.y + (zoomPoint.y - zb.y()) * scale - b.height() / 2};
  // Kept inside the content as it will be at that scale.
  Size saved = contentSize_;
  // contentSize_ is swapped only so clamp uses the size at the target scale, then restored.
  contentSize_ = {zb.width() * scale, zb.height() * scale};
  target = clamp(target);
  contentSize_ = saved;
  return target;
}

void ScrollView::startZoomMotion(MotionKind kind, Point to, double scale, TimingFunction curve) {
  Motion m;
  m.kind = kind;
  m.from = contentOffset();
  m.to = to;
  m.fromZoom = zoomScale_;
  m.toZoom = scale;
  m.duration = kAnimationDuration;
  m.curve = curve;
  startMotion(m);
}

void ScrollView::setZoomScale(double scale, bool animated) {
  View* z = zoomView();
  if (!z) return;
  // A maximum below the minimum collapses the range to minZoom_.
  scale = std::clamp(scale, minZoom_, std::max(minZoom_, maxZoom_));
  Rect b = bounds();
  Point mid{b.width() / 2, b.height() / 2};
  // The zoom-view point at the middle of the visible area stays there while scaling.
  Point anchor = z->convertPointFromView({b.midX(), b.midY()}, this);
  if (!animated) {
    stopMotion();
    applyZoom(scale, anchor, mid);
    Rect nb = bounds();
    nb.origin = clamp(nb.origin);
    setBounds(nb);
    return;
  }
  // Asks zoomToRect for the zoom-view rectangle that fills the bounds at this scale, centred on
  // the anchor, so it arrives at the same scale.
  double w = b.width() / scale, h = b.height() / scale;
  zoomToRect(Rect(anchor.x - w / 2, anchor.y - h / 2, w, h), true);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
  View* z = zoomView();
  if (!z || rect.width() <= 0 || rect.height() <= 0) return;
  stopMotion();
  const Rect& b = bounds();
  // The smaller ratio makes the whole rect fit: bounds 320x480 and a 160x160 rect give 2 before
  // the zoom-range limit.
  double s = std::min(b.width() / rect.width(), b.height() / rect.height());
  s = std::clamp(s, minZoom_, std::max(minZoom_, maxZoom_));
  Point target = offsetCentring(rect.center(), s);
  if (!animated) {
    Rect zb = z->bounds();
    // The scale is applied with the zoom view's origin at the offset origin, then the view jumps
    // to the precomputed target.
    applyZoom(s, {zb.x(), zb.y()}, {0, 0});
    Rect nb = bounds();
    nb.origin = target;
    setBounds(nb);
    return;
  }
  zooming_ = true;
  if (delegate_) delegate_->scrollViewWillBeginZooming(*this, z);
  // finishMotion clears zooming_ when the animation ends.
  startZoomMotion(MotionKind::ZoomAnimation, target, s, TimingFunction::easeInEaseOut());
}

void ScrollView::handlePinch(PinchGestureRecognizer& pinch) {
  View* z = zoomView();
  if (!z) return;
  switch (pinch.state()) {
    case GestureState::Began:
      stopMotion();
      zooming_ = true;
      // The scale and anchor are taken once; each change multiplies the start scale by the pinch's
      // cumulative scale.
      pinchStartScale_ = zoomScale_;
      pinchAnchor_ = z->convertPointFromView(pinch.locationInView(this), this);
      if (delegate_) delegate_->scrollViewWillBeginZooming(*this, z);
      [[fallthrough]];
    case GestureState::Changed: {
      double s = pinchStartScale_ * pinch.scale();
      double hi = std::max(minZoom_, maxZoom_);
      if (!bouncesZoom_) s = std::clamp(s, minZoom_, hi);
      else if (s < minZoom_) s = minZoom_ * std::sqrt(s / minZoom_);  // resists past the limits
      else if (s > hi) s = hi * std::sqrt(s / hi);
      Point at = pinch.locationInView(this);
      // Keeps the anchor under the pinch's current location, so moving the fingers also pans.
      applyZoom(s, pinchAnchor_, {at.x - bounds().x(), at.y - bounds().y()});
      break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
      double hi = std::max(minZoom_, maxZoom_);
      double s = std::clamp(zoomScale_, minZoom_, hi);
      const Rect& b = bounds();
      // A scale past the limits or an offset outside the range springs back; otherwise zooming
      // ends at once.
      if (s != zoomScale_ || clamp(b.origin) != b.origin) {
        // Spring back inside the limits, keeping the middle where it is.
        Point mid = z->convertPointFromView({b.midX(), b.midY()}, this);
        zoomBouncing_ = true;
        startZoomMotion(MotionKind::ZoomBounce, offsetCentring(mid, s), s, TimingFunction::easeOut());
      } else {
        zooming_ = false;
        if (delegate_) delegate_->scrollViewDidEndZooming(*this, z, zoomScale_);
      }
      break;
    }
    default: break;
  }
}

// --- Motion on the clock

void ScrollView::startMotion(Motion motion) {
  motion.start = Clock::now();
  // A new motion replaces any running one and its timer.
  motion_ = motion;
  if (ticker_) ticker_->invalidate();
  std::weak_ptr<View> weak = weak_from_this();
  // The repeating timer holds only a weak pointer, so ticks do nothing once the view is gone.
  ticker_ = RunLoop::main().schedule(kTick, true, [weak] {
    if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) self->tick();
  });
}

void ScrollView::stopMotion() {
  // Clears flags and the timer only; the interrupted motion gets no delegate call.
  if (motion_.kind == MotionKind::None) return;
  motion_.kind = MotionKind::None;
  if (ticker_) ticker_->invalidate();
  ticker_.reset();
  decelerating_ = false;
  zooming_ = zoomBouncing_ = false;
}

void ScrollView::tick() {
  Motion m = motion_;
  if (m.kind == MotionKind::None) return;
  double t = Clock::now() - m.start;
  Rect b = bounds();
  if (m.kind == MotionKind::Decelerate) {
    // decelerationRate is the fraction of velocity kept per millisecond, so k per second is
    // -ln(rate)*1000, about 2.0 for 0.998. The position integrates v*e^(-kt), giving from +
    // v(1-e^(-kt))/k.
    double k = -std::log(decelerationRate_) * 1000;
    double decay = std::exp(-k * t);
    Point p{m.from.x + m.velocity.x * (1 - decay) / k, m.from.y + m.velocity.y * (1 - decay) / k};
    Point c = clamp(p);
    double speed = std::hypot(m.velocity.x, m.velocity.y) * decay;
    b.origin = c;
    setBounds(b);
    // Ends when the path reaches the range edge, where it stops without bouncing, or when the
    // speed falls under kStopSpeed.
    if (c != p || speed < kStopSpeed) finishMotion(m.kind);
    return;
  }
  // A zero duration finishes on the first tick, as with a zero-length page turn.
  double progress = m.duration > 0 ? std::min(1.0, t / m.duration) : 1;
  double e = m.curve.evaluate(progress);
  Point p{m.from.x + (m.to.x - m.from.x) * e, m.from.y + (m.to.y - m.from.y) * e};
  // Lands exactly on the target whatever the curve's final value.
  if (progress >= 1) p = m.to;
  if (m.kind == MotionKind::ZoomAnimation || m.kind == MotionKind::ZoomBounce) {
    double s = progress >= 1 ? m.toZoom : m.fromZoom + (m.toZoom - m.fromZoom) * e;
    View* z = zoomView();
    if (z) {
      Rect zb = z->bounds();
      // The scale is applied with the zoom view's origin at the offset origin; the interpolated
      // offset is set afterwards.
      applyZoom(s, {zb.x(), zb.y()}, {0, 0});
    }
  }
  b = bounds();
  b.origin = p;
  setBounds(b);
  if (progress >= 1) finishMotion(m.kind);
}

void ScrollView::finishMotion(MotionKind kind) {
  // The motion is cleared before the delegate calls, so a delegate that starts a new motion is not
  // undone.
  motion_.kind = MotionKind::None;
  if (ticker_) ticker_->invalidate();
  ticker_.reset();
  markIndicators();
  switch (kind) {
    case MotionKind::Decelerate:
    case MotionKind::Snap:
      decelerating_ = false;
      if (delegate_) delegate_->scrollViewDidEndDecelerating(*this);
      break;
    case MotionKind::ScrollAnimation:
      if (delegate_) delegate_->scrollViewDidEndScrollingAnimation(*this);
      break;
    case MotionKind::ZoomAnimation:
    case MotionKind::ZoomBounce:
      zooming_ = zoomBouncing_ = false;
      if (delegate_) delegate_->scrollViewDidEndZooming(*this, zoomView(), zoomScale_);
      break;
    default: break;
  }
}

// --- Visible rectangles and indicators

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  const Rect& b = bounds();
  Point off = b.origin;
  auto axis = [](double o, double size, double lo, double hi) {
    // Per axis, the offset moves the least that brings both edges into view. Example: a view at y
    // 0 with height 480 and a rect at y 500..560 give 80.
    if (hi - lo > size) return lo;  // too big: show its start
    if (lo < o) return lo;
    if (hi > o + size) return hi - size;
    return o;
  };
  off.x = axis(off.x, b.width(), rect.minX(), rect.maxX());
  off.y = axis(off.y, b.height(), rect.minY(), rect.maxY());
  // Clamped into the range, unlike a plain setContentOffset.
  setContentOffset(clamp(off), animated);
}

void ScrollView::flashScrollIndicators() { markIndicators(); }

void ScrollView::markIndicators() {
  // Each scroll pushes the fade-out back and replaces the queued redraw, so one redraw is pending
  // and it fires when the bars should vanish.
  indicatorsUntil_ = Clock::now() + kIndicatorLinger;
  RunLoop::main().cancelAll(this);
  RunLoop::main().after(kIndicatorLinger, [] { View::markDisplayChanged(); }, this);
}

void ScrollView::drawOverSubviews(GraphicsContext& g, const Rect&) {
  // The bars show while dragging or moving and for kIndicatorLinger afterwards.
  bool visible = dragging_ || motion_.kind != MotionKind::None || Clock::now() < indicatorsUntil_;
  if (!visible) return;
  const Rect& b = bounds();
  Rect area = b.inset(indicatorInsets_);
  constexpr double kThickness = 3, kInset = 2, kMinLength = 9;
  g.setFillColor(Color::white(0, 0.5));
  auto bar = [&](double visibleLen, double contentLen, double offset, double minOffset, double track) {
    // The bar length is the visible fraction of the track, at least kMinLength; range is at least
    // 1 to avoid division by zero. Example: track 500, visible 500 and content 1000 give length
    // 250; offset 250 of range 500 puts the bar at 125.
    double len = std::max(kMinLength, track * visibleLen / std::max(contentLen, visibleLen));
    double range = std::max(1.0, contentLen - visibleLen);
    double pos = std::clamp((offset - minOffset) / range, 0.0, 1.0) * (track - len);
    return std::pair<double, double>{pos, len};
  };
  if (showsH_ && contentSize_.width > b.width()) {
    // When both bars show, each track is shortened by the other's thickness so the bars don't meet
    // at the corner.
    double track = area.width() - 2 * kInset - (showsV_ ? kThickness : 0);
    auto [pos, len] = bar(b.width(), contentSize_.width, b.x(), minimumContentOffset().x, track);
    g.fillRoundedRect(Rect(area.x() + kInset + pos, area.maxY() - kInset - kThickness, len, kThickness),
                      kThickness / 2);
  }
  if (showsV_ && contentSize_.height > b.height()) {
    double track = area.height() - 2 * kInset - (showsH_ ? kThickness : 0);
    auto [pos, len] = bar(b.height(), contentSize_.height, b.y(), minimumContentOffset().y, track);
    g.fillRoundedRect(Rect(area.maxX() - kInset - kThickness, area.y() + kInset + pos, kThickness, len),
                      kThickness / 2);
  }
}

// --- Page control

PageControl::PageControl(const Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(int n) {
  // A negative count becomes zero, and the current page is pulled back into range.
  pages_ = std::max(0, n);
  current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
  setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
  current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
  setNeedsDisplay();
}

void PageControl::endTracking(const Touch& touch, const Event&) {
  if (!isTouchInside()) return;
  Point p = touch.locationInView(this);
  // A tap left of the centre goes back one page and a tap right of it goes forward, clamped; no
  // change means no event is sent.
  int next = std::clamp(current_ + (p.x < bounds().midX() ? -1 : 1), 0, std::max(0, pages_ - 1));
  if (next == current_) return;
  setCurrentPage(next);
  sendActionsForControlEvents(ControlEventValueChanged, nullptr);
}

void PageControl::drawRect(GraphicsContext& g, const Rect&) {
  if (pages_ <= 0 || (hidesForSingle_ && pages_ == 1)) return;
  const Rect& b = bounds();
  // Centres the row of dots: 3 pages in a 100-wide view start at 50 - 16 = 34.
  double x0 = b.midX() - (pages_ - 1) * kDotSpacing / 2;
  for (int i = 0; i < pages_; ++i) {
    g.setFillColor(i == current_ ? currentDot_ : dot_);
    g.fillEllipse(Rect(x0 + i * kDotSpacing - kDotSize / 2, b.midY() - kDotSize / 2, kDotSize, kDotSize));
  }
}

}  // namespace kit
