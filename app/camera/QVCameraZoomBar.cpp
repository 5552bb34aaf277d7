/*
 * Builds the zoom slider from a stretched track and a knob image, and maps between knob height and
 * zoom value linearly over the knob's travel, with the minimum at the bottom. A touch on the
 * knob's band starts a drag that reports values to the delegate and pauses root paging until the
 * touch ends. Showing the bar arms a delayed hide on the main run loop.
 */
#include "app/camera/QVCameraZoomBar.h"

#include <algorithm>

#include "app/frame/QVSkinFactory.h"
#include "platform/ui/Touch.h"

namespace {

constexpr const char* kTrack = "zoom_bar.png";
constexpr const char* kKnob = "zoom_slider_normal.png";
constexpr const char* kKnobPressed = "zoom_slider_pressed.png";
constexpr double kTrackInset = 14;  // the track is this much shorter than the bar

}  // namespace

QVCameraZoomBar::QVCameraZoomBar(const kit::Rect& frame) : kit::View(frame) {
  kit::Image track = QVSkinFactory::getResourceDefaultImage(kTrack);
  background_ = std::make_shared<kit::ImageView>(track);
  background_->setCapInsets({4, 0, 4, 0});
  // The track is centred and 14 points shorter than the bar, and its 4-point cap insets stretch
  // only the middle.
  background_->setFrame({0, 0, track.size().width, bounds().height() - kTrackInset});
  background_->setCenter({bounds().midX(), bounds().midY()});
  addSubview(background_);
  kit::Image knob = QVSkinFactory::getResourceDefaultImage(kKnob);
  slider_ = std::make_shared<kit::ImageView>(knob);
  slider_->setFrame({0, 0, knob.size().width / 2, knob.size().height / 2});
  addSubview(slider_);
  // With the default range 0..10, this sets the knob one tenth of the way up its travel.
  setValue(1.0);
}

QVCameraZoomBar::~QVCameraZoomBar() {
  // Cancels any armed hide, so the queued block never runs after the bar is gone.
  if (hidePending_) kit::RunLoop::main().cancel(hideCall_);
}

void QVCameraZoomBar::setRootPaging(bool enabled) {
  if (auto navigator = navigator_.lock()) navigator->setRootPaging(enabled);
}

double QVCameraZoomBar::knobHeight() const { return slider_->bounds().height(); }

void QVCameraZoomBar::setValue(double v) {
  slider_->setCenter({bounds().midX(), valueToY(v)});
  value_ = v;
}

double QVCameraZoomBar::valueToY(double v) const {
  double h = bounds().height(), s = knobHeight();
  // Example: h = 200, s = 20, range 0..10, v = 1 gives 200 − (10 + 180 × 0.1) = 172 from the top.
  return h - (s / 2 + (h - s) * (v - minValue_) / (maxValue_ - minValue_));
}

double QVCameraZoomBar::adjustYInRange(double d) const {
  double h = bounds().height(), s = knobHeight();
  // The max keeps the upper bound no lower than the lower one when the bar is shorter than the
  // knob.
  return std::clamp(d, s / 2, std::max(s / 2, h - s / 2));
}

double QVCameraZoomBar::yToValue(double y) const {
  double h = bounds().height(), s = knobHeight();
  double d = adjustYInRange(h - y);
  if (h <= s) return minValue_;
  // Inverse of valueToY: y = 172 with the same numbers gives d = 28 and (10 × 18) / 180 = 1.
  return (maxValue_ - minValue_) * (d - s / 2) / (h - s) + minValue_;
}

void QVCameraZoomBar::setHidden(bool hidden) {
  // A second show cancels the earlier timer, so the 4 s count restarts.
  if (!isHidden() && hidePending_) {
    kit::RunLoop::main().cancel(hideCall_);
    hidePending_ = false;
  }
  kit::View::setHidden(hidden);
  if (!hidden) {
    hidePending_ = true;
    std::weak_ptr<kit::View> weak = weak_from_this();
    // The weak pointer makes the block do nothing once the bar is gone.
    hideCall_ = kit::RunLoop::main().after(kHideDelay, [weak] {
      if (auto self = std::static_pointer_cast<QVCameraZoomBar>(weak.lock())) {
        self->hidePending_ = false;
        self->delayHidden();
      }
    });
  }
}

void QVCameraZoomBar::delayHidden() { kit::View::setHidden(true); }

void QVCameraZoomBar::sliderPressed(bool pressed) {
  slider_->setImage(QVSkinFactory::getResourceDefaultImage(pressed ? kKnobPressed : kKnob));
}

void QVCameraZoomBar::touchesBegan(const kit::TouchList& touches, const kit::Event&) {
  double y = touches.front()->locationInView(this).y;
  kit::Rect knob = slider_->frame();
  // Only the knob's vertical band starts a drag; x is not checked.
  if (y >= knob.minY() && y <= knob.maxY()) {
    sliderPressed(true);
    setRootPaging(false);
    dragSlider_ = true;
  }
}

void QVCameraZoomBar::touchesMoved(const kit::TouchList& touches, const kit::Event&) {
  // The knob does not move here; only the value is reported.
  if (dragSlider_ && delegate_)
    delegate_->zoomControlChanged(yToValue(touches.front()->locationInView(this).y));
}

void QVCameraZoomBar::touchesEnded(const kit::TouchList& touches, const kit::Event&) {
  endDrag(touches);
}

void QVCameraZoomBar::touchesCancelled(const kit::TouchList& touches, const kit::Event&) {
  endDrag(touches);
}

void QVCameraZoomBar::endDrag(const kit::TouchList& touches) {
  if (dragSlider_ && delegate_)
    delegate_->zoomControlChanged(yToValue(touches.front()->locationInView(this).y));
  // Runs even when no drag started, so root paging is always switched back on at touch end.
  sliderPressed(false);
  dragSlider_ = false;
  setRootPaging(true);
}
