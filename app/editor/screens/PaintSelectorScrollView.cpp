/*
 * Turns touches on the zoomable photo into stroke events, and works with the scroll view to decide
 * which touches paint. touchesBegan only records the start point. The scroll view's
 * touchesShouldCancelInContentView turns the pen on when its pan recognizer holds one touch, or
 * cancels the content's touches when it holds more. Once the pen is on, the first move sends the
 * held-back begin and then moves. The scroll view is its own zoom delegate and resets the content
 * insets after each zoom.
 */
#include "app/editor/screens/PaintSelectorScrollView.h"

#include <algorithm>

using kit::Point;
using kit::Rect;

// ---------------------------------------------------------------- content

QVPaintSelectorView::QVPaintSelectorView(const Rect& frame, const Rect& imageRect, PaintSelectorScrollDelegate* delegate,
                                         PaintSelectorScrollView* scroll)
    : kit::View(frame), delegate_(delegate), superScroll_(scroll) {
  backgroundImageView_ = std::make_shared<kit::ImageView>(imageRect);
  backgroundImageView_->setContentMode(kit::ContentMode::ScaleAspectFit);
  addSubview(backgroundImageView_);
  showImageView_ = std::make_shared<kit::ImageView>(imageRect);
  showImageView_->setContentMode(kit::ContentMode::ScaleAspectFit);
  addSubview(showImageView_);
}

// Tracks whether a begin is still unanswered and the last point sent, even with no delegate set,
// so touchesCancelled can close the stroke there.
void QVPaintSelectorView::send(Point point, int type) {
  if (type == PaintSelectorScrollDelegate::kBegan) stroking_ = true;
  if (type == PaintSelectorScrollDelegate::kEnded) stroking_ = false;
  lastPoint_ = point;
  if (delegate_) delegate_->notifyTouchAndTouchType(point, type);
}

void QVPaintSelectorView::touchesBegan(const kit::TouchList& touches, const kit::Event&) {
  if (touches.empty()) return;
  const kit::Touch& touch = *touches.front();
  if (touch.tapCount() == 1) {
    bPen_ = false;
    // The begin is held back, so a touch that turns into a two-finger gesture is cancelled before
    // anything is sent.
    bBegin_ = true;
    beginPoint_ = touch.locationInView(this);
    // At exactly 1x there is nothing to scroll, and the scroll view would never ask
    // whether this finger is alone.
    if (superScroll_ && superScroll_->zoomScale() == 1.0) superScroll_->setZoomScale(1.001);
  } else if (touch.tapCount() == 2) {
    bPen_ = false;
  }
}

void QVPaintSelectorView::touchesMoved(const kit::TouchList& touches, const kit::Event&) {
  if (touches.empty()) return;
  const kit::Touch& touch = *touches.front();
  if (touch.tapCount() == 1 && bPen_) {
    // Sent once, before the first move, at the point where the finger went down.
    if (bBegin_) {
      send(beginPoint_, PaintSelectorScrollDelegate::kBegan);
      bBegin_ = false;
    }
    send(touch.locationInView(this), PaintSelectorScrollDelegate::kMoved);
  } else if (touch.tapCount() == 2) {
    bPen_ = false;
  }
}

void QVPaintSelectorView::touchesEnded(const kit::TouchList& touches, const kit::Event&) {
  if (touches.empty()) return;
  // A touch that ends with no painted move still sends a begin and then an end at the lift point.
  if (bBegin_) {
    send(beginPoint_, PaintSelectorScrollDelegate::kBegan);
    bBegin_ = false;
  }
  send(touches.front()->locationInView(this), PaintSelectorScrollDelegate::kEnded);
  bPen_ = false;
}

// The scroll view took the finger (a second one came): nothing more is painted, and a
// stroke already under way is closed where it got to, so it gets its edge smoothing.
void QVPaintSelectorView::touchesCancelled(const kit::TouchList&, const kit::Event&) {
  bBegin_ = false;
  bPen_ = false;
  if (stroking_) send(lastPoint_, PaintSelectorScrollDelegate::kEnded);
}

// ---------------------------------------------------------------- scroll view

PaintSelectorScrollView::PaintSelectorScrollView(const Rect& frame, PaintSelectorScrollDelegate* delegate,
                                                 const Rect& imageFrame)
    : kit::ScrollView(frame), imageFrame_(imageFrame) {
  setDelegate(this);
  setMinimumZoomScale(kMinZoom);
  setMaximumZoomScale(kMaxZoom);
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  setCanCancelContentTouches(true);
  // The content gets touchesBegan at once, and the scroll view may cancel those touches later from
  // touchesShouldCancelInContentView.
  setDelaysContentTouches(false);
  setScrollEnabled(true);
  content_ = std::make_shared<QVPaintSelectorView>(Rect(0, 0, frame.width(), frame.height()), imageFrame, delegate, this);
  addSubview(content_);
  setContentSize(frame.size);
}

PaintSelectorScrollView::~PaintSelectorScrollView() { setDelegate(nullptr); }

bool PaintSelectorScrollView::touchesShouldCancelInContentView(kit::View*) {
  // Returning false keeps a lone finger with the content and lets it paint, with bouncing off
  // during the stroke; returning true sends the content touchesCancelled.
  if (panGestureRecognizer()->numberOfTouches() == 1) {
    setBounces(false);
    content_->setBPen(true);
    return false;
  }
  setBounces(true);
  return true;
}

void PaintSelectorScrollView::layoutSubviews() {
  kit::ScrollView::layoutSubviews();
  if (zoomScale() == minimumZoomScale()) content_->setFrame(Rect(0, 0, bounds().width(), bounds().height()));
}

// The photo can be pushed until its edge is 2 points inside the view's edge, and stays
// centred while it is smaller than the view.
void PaintSelectorScrollView::scrollViewDidEndZooming(kit::ScrollView&, kit::View*, double) {
  ++numZoom_;
  const double s = zoomScale();
  const Rect f = frame();
  // Example: imageFrame (0, 60, 320, 240) in a 320×480 view at s = 1 gives side 2 and top 2 − 60 =
  // −58; the scaled height 240 is under 480, so top grows by 120 to 62; the width 320 is not under
  // 320, so side stays 2.
  double side = 2 - s * imageFrame_.x(), top = 2 - s * imageFrame_.y();
  if (s * imageFrame_.width() < f.width()) side += (f.width() - s * imageFrame_.width()) / 2;
  if (s * imageFrame_.height() < f.height()) top += (f.height() - s * imageFrame_.height()) / 2;
  setContentInset({top, side, top, side});
}
