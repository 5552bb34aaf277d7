// A view whose bounds origin (the content offset) moves over a larger content: dragged
// with a finger (rubber-banding past the edges when it bounces), decelerating on the
// clock after a flick, snapping to pages when paging, zooming one content view with two
// fingers or in code. The offset may be set to anything in code; only the user's
// drags and deceleration keep to the content and insets.
//
// A finger that comes down on a content view reaches it after kContentTouchDelay unless
// it starts a drag first (delaysContentTouches); a drag that starts later cancels the
// content's touch when canCancelContentTouches and touchesShouldCancelInContentView
// allow it, otherwise the scroll view does not drag. A scroll view inside another on
// the same axis takes the drag itself, except when it is already at its edge in the
// drag's direction and the outer one scrolls: then the outer one takes it.
#pragma once

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/View.h"

namespace kit {

class ScrollView;

// Every call is optional.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  // After setContentOffset / scrollRectToVisible with animation.
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
  virtual View* viewForZoomingInScrollView(ScrollView&) { return nullptr; }
  virtual void scrollViewWillBeginZooming(ScrollView&, View* view) {}
  virtual void scrollViewDidZoom(ScrollView&) {}
  virtual void scrollViewDidEndZooming(ScrollView&, View* view, double scale) {}
};

class ScrollView : public View, private GestureRecognizerDelegate {
 public:
  static constexpr double kContentTouchDelay = 0.15;
  static constexpr double kAnimationDuration = 0.3;     // animated offsets and zooms
  static constexpr double kPageSnapDuration = 0.3;
  static constexpr double kDecelerationRateNormal = 0.998;  // velocity kept per ms
  static constexpr double kDecelerationRateFast = 0.99;
  static constexpr double kPageFlickVelocity = 250;  // points per second

  explicit ScrollView(const Rect& frame = {});
  ~ScrollView() override;

  ScrollViewDelegate* delegate() const { return delegate_; }
  void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }  // not owned

  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset);  // not clamped; stops any motion
  void setContentOffset(Point offset, bool animated);
  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  // Extra room around the content (negative values take room away).
  const EdgeInsets& contentInset() const { return contentInset_; }
  void setContentInset(const EdgeInsets& insets);
  const EdgeInsets& scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(const EdgeInsets& insets) { indicatorInsets_ = insets; }

  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool on);
  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool on) { paging_ = on; }
  bool bounces() const { return bounces_; }
  void setBounces(bool on) { bounces_ = on; }
  bool alwaysBounceHorizontal() const { return alwaysBounceH_; }
  void setAlwaysBounceHorizontal(bool on) { alwaysBounceH_ = on; }
  bool alwaysBounceVertical() const { return alwaysBounceV_; }
  void setAlwaysBounceVertical(bool on) { alwaysBounceV_ = on; }
  bool isDirectionalLockEnabled() const { return directionalLock_; }
  void setDirectionalLockEnabled(bool on) { directionalLock_ = on; }
  bool showsHorizontalScrollIndicator() const { return showsH_; }
  void setShowsHorizontalScrollIndicator(bool on) { showsH_ = on; }
  bool showsVerticalScrollIndicator() const { return showsV_; }
  void setShowsVerticalScrollIndicator(bool on) { showsV_ = on; }
  double decelerationRate() const { return decelerationRate_; }
  void setDecelerationRate(double rate) { decelerationRate_ = rate; }
  bool delaysContentTouches() const { return delaysContentTouches_; }
  void setDelaysContentTouches(bool on) { delaysContentTouches_ = on; }
  bool canCancelContentTouches() const { return canCancelContentTouches_; }
  void setCanCancelContentTouches(bool on) { canCancelContentTouches_ = on; }

  bool isTracking() const;
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }

  // --- Zooming the delegate's viewForZoomingInScrollView.
  double minimumZoomScale() const { return minZoom_; }
  void setMinimumZoomScale(double s) { minZoom_ = s; }
  double maximumZoomScale() const { return maxZoom_; }
  void setMaximumZoomScale(double s) { maxZoom_ = s; }
  double zoomScale() const { return zoomScale_; }
  void setZoomScale(double scale, bool animated = false);
  // Zooms so that `rect` (in the zoomed view's own coordinates) fills the bounds.
  void zoomToRect(const Rect& rect, bool animated);
  bool bouncesZoom() const { return bouncesZoom_; }
  void setBouncesZoom(bool on) { bouncesZoom_ = on; }
  bool isZooming() const { return zooming_; }
  bool isZoomBouncing() const { return zoomBouncing_; }

  // Scrolls the least needed to show `rect` (content coordinates), within the content.
  void scrollRectToVisible(const Rect& rect, bool animated);
  void flashScrollIndicators();

  // The range the user's drags keep to (after insets).
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;

  // Per touch that comes down on a content view, before that view sees it; false
  // keeps the touch from it.
  virtual bool touchesShouldBegin(const TouchList& touches, const Event& event, View* contentView) {
    return true;
  }
  // When a drag starts over a content view that already has the touch: true takes the
  // touch away from it (the default except for controls).
  virtual bool touchesShouldCancelInContentView(View* view);

  PanGestureRecognizer* panGestureRecognizer() const;
  PinchGestureRecognizer* pinchGestureRecognizer() const { return pinch_.get(); }

  void setBounds(const Rect& bounds) override;
  void drawOverSubviews(GraphicsContext& context, const Rect& rect) override;

 private:
  class Pan;
  friend class Pan;
  enum class MotionKind { None, Decelerate, Snap, ScrollAnimation, ZoomAnimation, ZoomBounce };
  struct Motion {
    MotionKind kind = MotionKind::None;
    double start = 0, duration = 0;
    Point from, to, velocity;
    double fromZoom = 1, toZoom = 1;
    TimingFunction curve;
  };

  bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;
  bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override;
  void handlePan(PanGestureRecognizer& pan);
  void handlePinch(PinchGestureRecognizer& pinch);
  void endDrag(Point velocity);
  bool canScrollX() const;
  bool canScrollY() const;
  Point clamp(Point p) const;
  Point rubberBand(Point p) const;
  // The nearest enclosing scroll view that can scroll along the drag, in its own axes.
  ScrollView* enclosingScrollViewAlongDrag() const;
  View* zoomView();
  void applyZoom(double scale, Point anchorInZoomView, Point anchorInBounds);
  // The offset (inside the content) that centres a point of the zoom view at a scale.
  Point offsetCentring(Point zoomPoint, double scale);
  void startZoomMotion(MotionKind kind, Point to, double scale, TimingFunction curve);
  void startMotion(Motion motion);
  void stopMotion();
  void tick();
  void finishMotion(MotionKind kind);
  void notifyScroll();
  void markIndicators();

  ScrollViewDelegate* delegate_ = nullptr;
  Size contentSize_;
  EdgeInsets contentInset_, indicatorInsets_;
  bool scrollEnabled_ = true, paging_ = false, bounces_ = true;
  bool alwaysBounceH_ = false, alwaysBounceV_ = false, directionalLock_ = false;
  bool showsH_ = true, showsV_ = true;
  bool delaysContentTouches_ = true, canCancelContentTouches_ = true;
  double decelerationRate_ = kDecelerationRateNormal;
  bool dragging_ = false, decelerating_ = false, zooming_ = false, zoomBouncing_ = false;
  double minZoom_ = 1, maxZoom_ = 1, zoomScale_ = 1;
  bool bouncesZoom_ = true;

  std::shared_ptr<Pan> pan_;
  std::shared_ptr<PinchGestureRecognizer> pinch_;
  Point dragStart_;
  int lockedAxis_ = 0;  // 0 none, 1 horizontal, 2 vertical
  double pinchStartScale_ = 1;
  Point pinchAnchor_;  // in the zoom view
  Motion motion_;
  std::shared_ptr<Timer> ticker_;
  double indicatorsUntil_ = 0;
};

// Dots for the pages of a pager; a tap on either half moves one page that way and sends
// ControlEventValueChanged.
class PageControl : public Control {
 public:
  static constexpr double kDotSize = 7;
  static constexpr double kDotSpacing = 16;  // centre to centre

  explicit PageControl(const Rect& frame = {});
  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int n);
  int currentPage() const { return current_; }
  void setCurrentPage(int page);
  bool hidesForSinglePage() const { return hidesForSingle_; }
  void setHidesForSinglePage(bool on) { hidesForSingle_ = on; setNeedsDisplay(); }
  void setPageIndicatorTintColor(const Color& c) { dot_ = c; setNeedsDisplay(); }
  void setCurrentPageIndicatorTintColor(const Color& c) { currentDot_ = c; setNeedsDisplay(); }
  static Size sizeForNumberOfPages(int n) { return {n * kDotSpacing, 36}; }

  void endTracking(const Touch& touch, const Event& event) override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  int pages_ = 0, current_ = 0;
  bool hidesForSingle_ = false;
  Color dot_ = Color::white(1, 0.3), currentDot_ = Color::white();
};

}  // namespace kit
