/*
 * Turns a finger on the bar into a fraction of its travel from kTop to tail_, which the delegate
 * scrolls to, and moves the dot to the nearest 20-point step. A lifted touch and a cancelled touch
 * both end the scroll, but only a lifted one is counted.
 */
#include "app/album/QVPhotoScrollBar.h"

#include <algorithm>
#include <cmath>

#include "app/frame/QVImageView.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "platform/ui/Touch.h"

namespace {
constexpr int kFastScrollCounter = 14;
}

QVPhotoScrollBar::QVPhotoScrollBar(const kit::Rect& frame, QVPhotoScrollBarDelegate* delegate)
    : kit::View(frame), tail_(int(frame.height() - 20)), delegate_(delegate) {
  setUserInteractionEnabled(true);
  background_ = std::make_shared<QVImageView>(kit::Rect(0, 0, frame.width(), frame.height()));
  background_->setImageNameResizableImageWithCapInsets("thumbs_scroll_bar.png", {26, 5, 26, 5});
  addSubview(background_);
  dot_ = std::make_shared<QVImageView>(kit::Rect(2.5, 9.5, 12, 12));
  dot_->setImageName("thumbs_scroll_dot.png");
  addSubview(dot_);
}

void QVPhotoScrollBar::moveToY(double y) {
  y = std::min(std::max(y, kTop), double(tail_));
  // Adding half a step rounds to the nearest step: y = 35 gives 33 / 20 = 1.65, so step 1 and the
  // dot at 29.5; y = kTop gives step 0 and the dot at 9.5.
  int step = int((y + 10 - kTop) / kStep);
  kit::Rect f = dot_->frame();
  dot_->setFrame({f.x(), step * kStep + 9.5, f.width(), f.height()});
}

void QVPhotoScrollBar::moveToPosition(double fraction) { moveToY(fraction * (tail_ - kTop) + kTop); }

void QVPhotoScrollBar::follow(const kit::TouchList& touches) {
  if (touches.empty()) return;
  double y = std::min(std::max(touches.front()->locationInView(this).y, kTop), double(tail_));
  moveToY(y);
  // A bar 32 points high or less has no travel (tail_ <= kTop), so no fraction is reported.
  if (delegate_ && tail_ > kTop) delegate_->scrollMoveTo((y - kTop) / (tail_ - kTop));
}

void QVPhotoScrollBar::touchesBegan(const kit::TouchList& touches, const kit::Event&) {
  if (delegate_) delegate_->photoScrollBarScrollBegan();
  follow(touches);
}

void QVPhotoScrollBar::touchesMoved(const kit::TouchList& touches, const kit::Event&) { follow(touches); }

void QVPhotoScrollBar::touchesEnded(const kit::TouchList&, const kit::Event&) {
  Statistics::instance().getStatRecorderByID(kFastScrollCounter)->addCount();
  if (delegate_) delegate_->photoScrollBarScrollEnd();
}

void QVPhotoScrollBar::touchesCancelled(const kit::TouchList&, const kit::Event&) {
  if (delegate_) delegate_->photoScrollBarScrollEnd();
}
