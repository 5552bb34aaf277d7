/*
 * Implements the view tree and its geometry. Every animatable property goes through changeState,
 * which ignores equal states, bumps the shared display counter, marks layout and autoresizes
 * subviews when the bounds size changes, then hands the old state to the single global change
 * hook. Tree edits pass through insertAt and removeFromSuperview, which send the
 * will-notifications while the view is still in its old place and the did-notifications once it is
 * relinked. Points are converted by walking each view's bounds, transform and centre up to the
 * root's superview space and back down another chain; rectangles become the bounding box of their
 * converted corners, and hit testing asks subviews front to back in their own coordinates.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/foundation/Check.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"

namespace kit {

namespace {
// One counter for all views; every markDisplayChanged bumps it, so a reader compares it with the
// value it last saw to know whether anything visible changed.
std::atomic<uint64_t> gDisplayGeneration{1};
// A function-local static is built on first use, whatever the order of static initialisation; one
// hook serves every view.
View::ChangeHook& changeHook() {
  static View::ChangeHook hook;
  return hook;
}
}  // namespace

// Keeps the frame as bounds at the origin plus a centre: a frame of (10, 20, 100, 50) gives bounds
// (0, 0, 100, 50) and centre (60, 45). state_ is set directly, so the change hook hears nothing.
View::View(const Rect& frame) {
  state_.bounds = Rect(0, 0, frame.width(), frame.height());
  state_.center = frame.center();
}

// Animations go without their delegates hearing; each subview's back pointer is cleared because
// another owner may keep that subview alive after its parent is freed.
View::~View() {
  dropAnimations();
  for (auto& r : recognizers_) r->attachTo(nullptr);
  for (auto& v : subviews_) v->superview_ = nullptr;
}

uint64_t View::displayGeneration() { return gDisplayGeneration.load(); }
void View::markDisplayChanged() { ++gDisplayGeneration; }
void View::setNeedsDisplay() { markDisplayChanged(); }
void View::setChangeHook(ChangeHook hook) { changeHook() = std::move(hook); }

// An equal state is a no-op, so the hook and the counter see only real changes. The new state is
// stored before the hook runs, so the hook reads the new model and gets the old one as `before`.
// Only a change of bounds size, not of origin, marks layout and autoresizes subviews from the old
// size.
void View::changeState(const LayerState& next) {
  KIT_CHECK_MAIN_THREAD("a view change");
  if (next == state_) return;
  LayerState before = state_;
  state_ = next;
  markDisplayChanged();
  if (before.bounds.size != next.bounds.size) {
    setNeedsLayout();
    resizeSubviews(before.bounds.size);
  }
  if (changeHook()) changeHook()(*this, before);
}

// Unlike changeState this neither compares states nor calls the hook; nullopt clears the override.
void View::setPresentationState(std::optional<LayerState> state) {
  presentation_ = std::move(state);
  markDisplayChanged();
}

// --- Geometry

Rect View::frame() const {
  // Without a transform the frame is the bounds size centred on center, so centre (60, 45) with
  // size 100×50 gives (10, 20, 100, 50); the bounds origin plays no part. With one, the size box
  // centred on the origin is transformed and then moved to center.
  const Rect& b = state_.bounds;
  if (state_.transform.isIdentity())
    return {state_.center.x - b.width() / 2, state_.center.y - b.height() / 2, b.width(),
            b.height()};
  Rect local(-b.width() / 2, -b.height() / 2, b.width(), b.height());
  return state_.transform.apply(local).offsetBy(state_.center.x, state_.center.y);
}

// Standardizing first keeps the size positive for a negative width or height; the bounds origin is
// kept.
void View::setFrame(const Rect& f) {
  LayerState next = state_;
  Rect r = f.standardized();
  next.center = r.center();
  next.bounds.size = r.size;
  changeState(next);
}

void View::setBounds(const Rect& b) {
  change([&](LayerState& s) { s.bounds = b; });
}

void View::setCenter(Point c) {
  change([&](LayerState& s) { s.center = c; });
}

void View::setTransform(const AffineTransform& t) {
  change([&](LayerState& s) { s.transform = t; });
}

void View::setAlpha(double a) {
  // Clamped, so 1.5 is stored as 1 and -0.2 as 0.
  change([&](LayerState& s) { s.alpha = std::clamp(a, 0.0, 1.0); });
}

void View::setBackgroundColor(const Color& c) {
  change([&](LayerState& s) { s.backgroundColor = c; });
}

void View::setCornerRadius(double r) {
  change([&](LayerState& s) { s.cornerRadius = std::max(0.0, r); });
}

void View::setBorderWidth(double w) {
  change([&](LayerState& s) { s.borderWidth = std::max(0.0, w); });
}

void View::setBorderColor(const Color& c) {
  change([&](LayerState& s) { s.borderColor = c; });
}

// Hidden is not part of LayerState, so it does not go through the change hook.
void View::setHidden(bool hidden) {
  KIT_CHECK_MAIN_THREAD("hiding or showing a view");
  if (hidden_ == hidden) return;
  hidden_ = hidden;
  markDisplayChanged();
}

void View::setClipsToBounds(bool clips) {
  KIT_CHECK_MAIN_THREAD("a view change");
  if (clipsToBounds_ == clips) return;
  clipsToBounds_ = clips;
  markDisplayChanged();
}

void View::setMaskView(std::shared_ptr<View> mask) {
  KIT_CHECK_MAIN_THREAD("masking a view");
  if (mask.get() == this || mask == maskView_) return;
  if (mask) mask->removeFromSuperview();
  maskView_ = std::move(mask);
  markDisplayChanged();
}

void View::setContentMode(ContentMode mode) {
  KIT_CHECK_MAIN_THREAD("a view change");
  if (contentMode_ == mode) return;
  contentMode_ = mode;
  markDisplayChanged();
}

// Depth first in subview order; as every tag starts at 0, asking for 0 usually answers this view.
View* View::viewWithTag(int tag) {
  if (tag_ == tag) return this;
  for (auto& v : subviews_)
    if (View* found = v->viewWithTag(tag)) return found;
  return nullptr;
}

// --- Tree

Window* View::window() const {
  // The walk ends at the root; the answer is null unless that root is a Window.
  const View* v = this;
  while (v->superview_) v = v->superview_;
  return dynamic_cast<Window*>(const_cast<View*>(v));
}

// A null view never matches, since the walk stops before v becomes null.
bool View::isDescendantOfView(const View* view) const {
  for (const View* v = this; v; v = v->superview_)
    if (v == view) return true;
  return false;
}

// A move within the same window sends nothing. The view hears before its subviews, so a parent is
// told about its new window ahead of its children.
void View::notifyWindowChange(Window* from, Window* to, bool before) {
  if (from == to) return;
  if (before) willMoveToWindow(to);
  else didMoveToWindow();
  for (auto& v : subviews_) v->notifyWindowChange(from, to, before);
}

// Null, the view itself and any ancestor of this view are refused, since adding an ancestor would
// make a cycle.
void View::insertAt(ViewPtr view, size_t index) {
  KIT_CHECK_MAIN_THREAD("adding a subview");
  if (!view || view.get() == this || isDescendantOfView(view.get())) return;
  // Both windows are read before anything is detached, so the notifications can tell the old
  // window from the new one.
  Window* oldWindow = view->window();
  Window* newWindow = window();
  // A move within the same superview sends no notifications. Erasing first shifts later indices
  // down by one: for [A, B, C], addSubview(A) asks for index 3, which becomes 2 after A is erased,
  // giving [B, C, A].
  if (view->superview_ == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    size_t old = size_t(it - subviews_.begin());
    subviews_.erase(it);
    if (index > old) --index;
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    markDisplayChanged();
    return;
  }
  // Will-notifications go out while the view is still under its old parent; detachFromSuperview
  // then lets that parent hear willRemoveSubview. The `view` pointer keeps the view alive while it
  // is unlinked.
  view->willMoveToSuperview(this);
  view->notifyWindowChange(oldWindow, newWindow, true);
  view->detachFromSuperview();
  // The index is clamped to the count, so any larger index puts the view on top.
  subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
  view->superview_ = this;
  view->setNeedsLayout();
  markDisplayChanged();
  view->notifyWindowChange(oldWindow, newWindow, false);
  view->didMoveToSuperview();
  didAddSubview(view.get());
}

void View::addSubview(ViewPtr view) { insertAt(std::move(view), subviews_.size()); }

void View::insertSubview(ViewPtr view, size_t index) { insertAt(std::move(view), index); }

void View::insertSubviewAbove(ViewPtr view, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(),
                         [&](const ViewPtr& v) { return v.get() == sibling; });
  size_t index = it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()) + 1;
  insertAt(std::move(view), index);
}

void View::insertSubviewBelow(ViewPtr view, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(),
                         [&](const ViewPtr& v) { return v.get() == sibling; });
  // With the sibling at index 1 the view goes in at 1, behind the sibling; an unknown sibling
  // sends it to the back.
  size_t index = it == subviews_.end() ? 0 : size_t(it - subviews_.begin());
  insertAt(std::move(view), index);
}

// Unlinks without notifying the moved view itself; callers send its notifications around this call
// and must hold their own reference, as the erase may drop the last one.
void View::detachFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  parent->willRemoveSubview(this);
  auto& list = parent->subviews_;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const ViewPtr& v) { return v.get() == this; }),
             list.end());
  superview_ = nullptr;
  markDisplayChanged();
}

void View::removeFromSuperview() {
  KIT_CHECK_MAIN_THREAD("removing a view");
  if (!superview_) return;
  ViewPtr keep = shared_from_this();  // the superview may hold the last reference
  Window* oldWindow = window();
  willMoveToSuperview(nullptr);
  notifyWindowChange(oldWindow, nullptr, true);
  detachFromSuperview();
  notifyWindowChange(oldWindow, nullptr, false);
  didMoveToSuperview();
}

// The pointer is copied before the erase so the view survives it; reordering sends no tree
// notifications, only a redraw.
void View::bringSubviewToFront(const View* view) {
  KIT_CHECK_MAIN_THREAD("reordering subviews");
  auto it = std::find_if(subviews_.begin(), subviews_.end(),
                         [&](const ViewPtr& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  ViewPtr v = *it;
  subviews_.erase(it);
  subviews_.push_back(v);
  markDisplayChanged();
}

void View::sendSubviewToBack(const View* view) {
  KIT_CHECK_MAIN_THREAD("reordering subviews");
  auto it = std::find_if(subviews_.begin(), subviews_.end(),
                         [&](const ViewPtr& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  ViewPtr v = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), v);
  markDisplayChanged();
}

// --- Layout

void View::setNeedsLayout() {
  KIT_CHECK_MAIN_THREAD("a layout request");
  needsLayout_ = true;
  markDisplayChanged();
}

// The flag is cleared before layoutSubviews, so a layout that marks this view again stays marked
// for the next pass instead of being lost. Children go after their parent, so they lay out in the
// sizes it just gave them.
void View::layoutIfNeeded() {
  KIT_CHECK_MAIN_THREAD("laying out a view");
  if (needsLayout_) {
    needsLayout_ = false;
    layoutSubviews();
  }
  // Copy: a layout may add or remove subviews.
  auto children = subviews_;
  for (auto& v : children) v->layoutIfNeeded();
}

// The default sizeThatFits returns the current size, so without an override this keeps the frame
// as it is.
void View::sizeToFit() {
  Size s = sizeThatFits(bounds().size);
  Rect f = frame();
  setFrame(Rect(f.origin, s));
}

// Runs from changeState after the new bounds are stored, with the old size. Each masked subview
// gets a new frame per axis, and setting that frame may in turn resize the subview's own subviews.
void View::resizeSubviews(Size oldSize) {
  if (!autoresizesSubviews_) return;
  Size newSize = state_.bounds.size;
  double dw = newSize.width - oldSize.width, dh = newSize.height - oldSize.height;
  for (auto& v : subviews_) {
    unsigned m = v->autoresizing_;
    if (m == AutoresizingNone) continue;
    Rect f = v->frame();
    // Spreads the change over the flexible parts in proportion to their sizes, as the
    // platform does; equally when those sizes are zero.
    auto share = [](double delta, double before, double size, double after, bool fb, bool fs,
                    bool fa, double& outBefore, double& outSize) {
      // A parent 100 wide grows by 30; a subview at x 10, width 60, right margin 30, with flexible
      // left margin and width: total 70, x gains 30·10/70 ≈ 4.3, width gains 30·60/70 ≈ 25.7, and
      // the fixed right margin stays 30.
      double total = (fb ? before : 0) + (fs ? size : 0) + (fa ? after : 0);
      int n = int(fb) + int(fs) + int(fa);
      outBefore = before;
      outSize = size;
      // With no flexible part the frame keeps its place and size on that axis.
      if (n == 0) return;
      auto part = [&](bool flex, double v) {
        if (!flex) return 0.0;
        // When the flexible parts all measure 0 the change is split equally: 30 over two parts
        // gives 15 each.
        return total > 0 ? delta * v / total : delta / n;
      };
      outBefore += part(fb, before);
      outSize += part(fs, size);
    };
    double x, w, y, h;
    share(dw, f.x(), f.width(), oldSize.width - f.maxX(), m & AutoresizingFlexibleLeftMargin,
          m & AutoresizingFlexibleWidth, m & AutoresizingFlexibleRightMargin, x, w);
    share(dh, f.y(), f.height(), oldSize.height - f.maxY(), m & AutoresizingFlexibleTopMargin,
          m & AutoresizingFlexibleHeight, m & AutoresizingFlexibleBottomMargin, y, h);
    // A shrink can drive a size below zero; it is floored at 0, the origin is not.
    v->setFrame(Rect(x, y, std::max(0.0, w), std::max(0.0, h)));
  }
}

// --- Coordinates

Point View::toSuperview(Point p) const {
  // Moves the bounds centre to the origin, applies the transform about it and places the result at
  // center: with bounds (0, 0, 100, 50), centre (60, 45) and no transform, (0, 0) maps to (10,
  // 20).
  const Rect& b = state_.bounds;
  Point local{p.x - b.x() - b.width() / 2, p.y - b.y() - b.height() / 2};
  Point t = state_.transform.apply(local);
  return {t.x + state_.center.x, t.y + state_.center.y};
}

// The reverse of toSuperview through the inverted transform: with the same view, (10, 20) maps
// back to (0, 0).
Point View::fromSuperview(Point p) const {
  const Rect& b = state_.bounds;
  Point local{p.x - state_.center.x, p.y - state_.center.y};
  Point t = state_.transform.inverted().apply(local);
  return {t.x + b.x() + b.width() / 2, t.y + b.y() + b.height() / 2};
}

// The first three cases take one step: to itself, to its parent or to a direct child.
Point View::convertPointToView(Point p, const View* view) const {
  if (view == this) return p;
  if (view == superview_) return toSuperview(p);
  if (view && view->superview() == this) return view->fromSuperview(p);
  // Up to the screen, then down to the target.
  Point s = p;
  // After this loop s is in the root's superview space, which windows share, so the target may sit
  // in another tree.
  for (const View* v = this; v; v = v->superview_) s = v->toSuperview(s);
  if (!view) return s;
  // The target's chain is gathered from it up to its root, then applied root first.
  std::vector<const View*> chain;
  for (const View* v = view; v; v = v->superview_) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) s = (*it)->fromSuperview(s);
  return s;
}

// With a view, the work is the other view's convertPointToView; a null view means screen points,
// walked down from the root to this view.
Point View::convertPointFromView(Point p, const View* view) const {
  if (view) return view->convertPointToView(p, this);
  std::vector<const View*> chain;
  for (const View* v = this; v; v = v->superview_) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->fromSuperview(p);
  return p;
}

namespace {
Rect boundingBox(const Point (&p)[4]) {
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (auto& q : p) {
    x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

// Four corners are converted and their bounding box taken, so under rotation the result outgrows
// the rectangle: a 10×10 square turned 45° gives about 14.1×14.1.
Rect View::convertRectToView(const Rect& r, const View* view) const {
  Point p[4] = {convertPointToView({r.minX(), r.minY()}, view),
                convertPointToView({r.maxX(), r.minY()}, view),
                convertPointToView({r.minX(), r.maxY()}, view),
                convertPointToView({r.maxX(), r.maxY()}, view)};
  return boundingBox(p);
}

Rect View::convertRectFromView(const Rect& r, const View* view) const {
  Point p[4] = {convertPointFromView({r.minX(), r.minY()}, view),
                convertPointFromView({r.maxX(), r.minY()}, view),
                convertPointFromView({r.minX(), r.maxY()}, view),
                convertPointFromView({r.maxX(), r.maxY()}, view)};
  return boundingBox(p);
}

// --- Hit testing

bool View::pointInside(Point p, const Event*) const { return state_.bounds.contains(p); }

// Alpha below 0.01 counts as invisible. A point outside this view's bounds rejects its whole
// subtree, so parts of subviews that stick out cannot be hit. Subviews are asked last to first,
// the last drawn lying in front.
View* View::hitTest(Point p, const Event* event) {
  if (hidden_ || !userInteraction_ || state_.alpha < 0.01) return nullptr;
  if (isInteractionBlockedByAnimation()) return nullptr;
  if (!pointInside(p, event)) return nullptr;
  auto children = subviews_;  // a hitTest override may change the tree
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    Point q = (*it)->fromSuperview(p);
    if (View* hit = (*it)->hitTest(q, event)) return hit;
  }
  return this;
}

// --- Gestures

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> r) {
  KIT_CHECK_MAIN_THREAD("adding a gesture recogniser");
  if (!r) return;
  if (View* old = r->view()) old->removeGestureRecognizer(r.get());
  r->attachTo(this);
  recognizers_.push_back(std::move(r));
}

// Matched by pointer; an unknown recogniser is ignored. attachTo runs before the erase, while the
// list may still hold the last reference.
void View::removeGestureRecognizer(const GestureRecognizer* r) {
  KIT_CHECK_MAIN_THREAD("removing a gesture recogniser");
  auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                         [&](auto& x) { return x.get() == r; });
  if (it == recognizers_.end()) return;
  (*it)->attachTo(nullptr);
  recognizers_.erase(it);
}

// An owning responder comes before the superview; with neither, the chain ends here.
Responder* View::nextResponder() const {
  if (owningResponder_) return owningResponder_;
  return superview_;
}

}  // namespace kit
