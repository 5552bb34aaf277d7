/*
 * Builds the touch layer over the live preview: the GL preview view, the focus and exposure
 * indicators, the zoom bar and a pinch recogniser. Touches run a small state machine in
 * touchStatus_: touchesBegan picks an indicator to drag when one is shown near the touch,
 * touchesMoved drags it or dismisses shown indicators, and endTouchAt turns the result into a new
 * common point, a single-setting drag or indicators shown again. Every focus or exposure request
 * goes to the delegate through setCameraOptionAtPoint, and a run-loop timer hides the indicators a
 * delay after each change. Zoom is a scale transform on the preview kept in step with the zoom
 * bar; when zoom is off, a pinch shows a tip chosen from the delegate's filter type.
 */
#include "app/camera/QVCameraVideoView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/engine/gpu/GlintView.h"
#include "app/frame/QVImageView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/Touch.h"

namespace {

// The drag frames in touchesMoved use offsets 40 and 35, which are floor(81 / 2) and 70 / 2, the
// same offsets centreView uses.
constexpr double kFocusSide = 81, kExposureSide = 70;
constexpr double kExposureAlpha = 0.75;
// How far around an indicator a touch still picks it up.
constexpr double kExposureGrab = 20, kFocusGrab = 40;
constexpr double kTallLayer = 426;

// The tip types of the filters that refuse zoom (night, HD selfie, manga).
int tipTypeForZoomTipsType(int type) {
  switch (type) {
    case 1:
      return 10;
    case 2:
      return 11;
    case 3:
      return 12;
    default:
      return -1;
  }
}

// Grows the rect by `by` on every side: a 70-point box at (100, 100) grown by 20 becomes (80, 80,
// 110, 110).
kit::Rect grown(const kit::Rect& r, double by) {
  return {r.origin.x - by, r.origin.y - by, r.size.width + 2 * by, r.size.height + 2 * by};
}

}  // namespace

QVCameraVideoView::QVCameraVideoView(const kit::Rect& frame) : kit::View(frame) {
  setClipsToBounds(true);
  // Frames taller than 426 get a 345 x 460 preview at x -12.5, which is (320 - 345) / 2, so its
  // overflow is split evenly and clipped by setClipsToBounds.
  const kit::Rect videoFrame =
      frame.size.height > kTallLayer ? kit::Rect{-12.5, 0, 345, 460} : kit::Rect{0, 0, 320, 426};
  video_ = std::make_shared<GlintView>(videoFrame);
  addSubview(video_);

  focusView_ = std::make_shared<QVImageView>("focus_box.png");
  focusView_->setFrame({0, 0, kFocusSide, kFocusSide});
  focusView_->setHidden(true);
  addSubview(focusView_);

  exposureView_ = std::make_shared<QVImageView>("exposure.png");
  exposureView_->setFrame({0, 0, kExposureSide, kExposureSide});
  exposureView_->setAlpha(kExposureAlpha);
  exposureView_->setHidden(true);
  addSubview(exposureView_);

  // The bar spans kMinZoom to kMaxZoom and starts at 1.0 hidden; it reports moves back through
  // zoomControlChanged.
  zoomBar_ = std::make_shared<QVCameraZoomBar>(kit::Rect{272, 125, 42, 220});
  zoomBar_->setDelegate(this);
  zoomBar_->setMinValue(kMinZoom);
  zoomBar_->setMaxValue(kMaxZoom);
  zoomBar_->setValue(1.0);
  zoomBar_->setHidden(true);
  addSubview(zoomBar_);

  pinch_ = std::make_shared<kit::PinchGestureRecognizer>(
      [this](kit::GestureRecognizer& recognizer) { handlePin(static_cast<kit::PinchGestureRecognizer&>(recognizer)); });
  addGestureRecognizer(pinch_);
}

QVCameraVideoView::~QVCameraVideoView() {
  // The pending hide block captures `this`, so it is cancelled before the view goes away.
  cancelHideTimer();
  // A tip can outlive this view as a subview being removed; clearing its delegate stops it calling
  // tipsWillRemove on a destroyed view.
  if (zoomTips_) zoomTips_->setDelegate(nullptr);
}

void QVCameraVideoView::clearVideo() {
  video_->clearVideo();
  hideIndicators();
}

void QVCameraVideoView::resetCameraVideo() {
  const kit::Point centre = bounds().center();
  centreView(*focusView_, centre);
  centreView(*exposureView_, centre);
  if (delegate_) {
    // Flags 1 and 2 are sent separately, so focus and exposure are each asked at the centre.
    delegate_->setCameraOptionAtPoint(1, centre);
    delegate_->setCameraOptionAtPoint(2, centre);
  }
  isAutoFocus_ = true;
  isAutoExposure_ = true;
  // Cleared so a later device refocus in cameraAdjustFocusAt does not show the exposure indicator.
  FESetted_ = false;
}

// ---- zoom ---------------------------------------------------------------------------

void QVCameraVideoView::setZoom(bool zoom) {
  zoom_ = zoom;
  if (zoom) {
    // Re-applies the stored scale; the zoom bar's visibility is left as it was.
    zoomVideo(zoomScale_);
  } else {
    zoomBar_->setHidden(true);
    video_->setTransform(kit::AffineTransform::identity());
  }
}

double QVCameraVideoView::zoomScale() const { return zoom_ ? zoomScale_ : 1.0; }

void QVCameraVideoView::setZoomScale(double scale) {
  zoomScale_ = scale;
  zoomVideo(scale);
}

void QVCameraVideoView::setZoomHidden(bool hidden) { zoomBar_->setHidden(hidden); }

bool QVCameraVideoView::zoomHidden() const { return zoomBar_->isHidden(); }

void QVCameraVideoView::zoomVideo(double scale) {
  // The transform scales about the view's centre, which it leaves where it is.
  video_->setTransform(kit::AffineTransform::scale(scale, scale));
  zoomBar_->setValue(scale);
}

void QVCameraVideoView::zoomControlChanged(double value) {
  // Values below kZoomSnap snap to 1.0: 1.05 becomes 1.0, while 1.1 stays because the test is
  // strict.
  setZoomScale(value < kZoomSnap ? 1.0 : value);
  zoomBar_->setHidden(false);
}

void QVCameraVideoView::handlePin(kit::PinchGestureRecognizer& recognizer) {
  if (!zoom_) {
    // One tip per gesture: the recogniser reports many changes.
    if (recognizer.state() == kit::GestureState::Began) showZoomTips();
    return;
  }
  // The recogniser's scale is relative to the stored zoomScale_, which changes only when the
  // gesture ends: stored 2.0 and pinch 2.5 give 5.0, clamped to 4.0.
  const double s = std::clamp(zoomScale_ * recognizer.scale(), kMinZoom, kMaxZoom);
  // Rewinds the recogniser to the clamped value, 4.0 / 2.0 = 2.0 in that example, so pinching back
  // in reduces the zoom at once instead of first undoing the unreachable part.
  recognizer.setScale(s / zoomScale_);
  zoomVideo(s);
  const kit::GestureState state = recognizer.state();
  if (state == kit::GestureState::Ended || state == kit::GestureState::Cancelled) {
    zoomScale_ = s;
    // A pinch that ends at, say, 1.05 is stored and then replaced by exactly 1.0.
    if (s < kZoomSnap) setZoomScale(1.0);
    zoomBar_->setUserInteractionEnabled(true);
  } else if (state == kit::GestureState::Began) {
    // The bar ignores touches while the pinch runs and takes them again at its end or
    // cancellation.
    zoomBar_->setUserInteractionEnabled(false);
  }
  zoomBar_->setHidden(false);
}

void QVCameraVideoView::showZoomTips() {
  if (zoomTips_) {
    // The old tip is held in a local and zoomTips_ is cleared first, so a tipsWillRemove call
    // during clearTips finds nothing to reset and the tip stays alive until clearTips returns.
    auto shown = zoomTips_;
    zoomTips_.reset();
    shown->clearTips();
  }
  // With no delegate the type is 0, which maps to -1 and shows no tip.
  const int type = tipTypeForZoomTipsType(delegate_ ? delegate_->getZoomTipsType() : 0);
  if (type < 0) return;
  auto tip = std::make_shared<QVTips>();
  addSubview(tip);
  tip->initWithTypeAndOffset(type, {0, 0});
  tip->setCenter(video_->center());
  tip->setTransform(getZoomTipsTransform(orientation_));
  tip->setDelegate(this);
  zoomTips_ = tip;
}

// Orientation 2 turns the tip half a turn, 3 and 4 turn it a quarter turn either way with a
// 20-point lift, and any other value leaves it upright.
kit::AffineTransform QVCameraVideoView::getZoomTipsTransform(int orientation) {
  constexpr double kLift = 20;
  switch (orientation) {
    case 4:
      return kit::AffineTransform::rotation(-std::numbers::pi / 2).concat(kit::AffineTransform::translation(0, -kLift));
    case 3:
      return kit::AffineTransform::rotation(std::numbers::pi / 2).concat(kit::AffineTransform::translation(0, -kLift));
    case 2:
      return kit::AffineTransform::rotation(std::numbers::pi);
    default:
      return kit::AffineTransform::identity();
  }
}

void QVCameraVideoView::qvOrientationChangedNotify(int orientation) {
  orientation_ = orientation;
  if (zoomTips_) zoomTips_->setTransform(getZoomTipsTransform(orientation));
}

void QVCameraVideoView::tipsWillRemove(QVTips& tips) {
  // Only the tracked tip clears the reference; other tips using this delegate leave it alone.
  if (zoomTips_.get() == &tips) zoomTips_.reset();
}

// ---- indicators ---------------------------------------------------------------------

void QVCameraVideoView::centreView(kit::View& view, kit::Point p) {
  const kit::Size size = view.bounds().size;
  // Floors half the size: an 81-point box centred at (100, 100) gets origin (60, 60) and spans 60
  // to 141.
  view.setFrame({p.x - std::floor(size.width / 2), p.y - std::floor(size.height / 2), size.width, size.height});
}

void QVCameraVideoView::hideIndicators() {
  focusView_->setHidden(true);
  exposureView_->setHidden(true);
}

void QVCameraVideoView::setClosed(bool closed) {
  closed_ = closed;
  if (closed) hideIndicators();
  // A closed layer takes no touches, so the state machine cannot leave its current state until it
  // reopens.
  setUserInteractionEnabled(!closed);
}

void QVCameraVideoView::startHideTimer(double seconds) {
  // Cancelled first so at most one hide is pending.
  cancelHideTimer();
  feTimer_ = kit::RunLoop::main().after(seconds, [this] {
    // Zeroed before the handler runs so a later cancelHideTimer does not cancel a call that has
    // already fired.
    feTimer_ = 0;
    handleFETimer();
  }, this);
}

void QVCameraVideoView::cancelHideTimer() {
  if (feTimer_) kit::RunLoop::main().cancel(feTimer_);
  feTimer_ = 0;
}

void QVCameraVideoView::handleFETimer() {
  // Drops the focus pulse, which is kept after completion.
  focusView_->removeAllAnimations();
  hideIndicators();
  // Expiry from the apart state sets hideFE_, so the next plain tap brings the indicators back
  // where they were; expiry from the together state makes the next tap choose a new point.
  // Dragging states are left unchanged here.
  if (touchStatus_ == kShownApart) {
    touchStatus_ = kIdle;
    hideFE_ = true;
  } else if (touchStatus_ == kShownTogether) {
    touchStatus_ = kIdle;
    hideFE_ = false;
  }
}

void QVCameraVideoView::focusAnimation(kit::Point point) {
  centreView(*exposureView_, point);
  focusDoAnimation(point);
}

void QVCameraVideoView::focusDoAnimation(kit::Point point) {
  centreView(*focusView_, point);
  focusView_->setHidden(false);

  // The pulse starts 1.8 times too large and settles to its size in 0.2 s; the blink then begins
  // at 0.2 s.
  auto scale = kit::BasicAnimation::make("transform.scale");
  scale->fromValue = 1.8;
  scale->toValue = 1.0;
  scale->duration = 0.2;
  scale->timingFunction = kit::TimingFunction::easeIn();
  scale->fillMode = kit::FillMode::Forwards;
  scale->removedOnCompletion = false;

  // 0.4 -> 1.0 in 0.1 s and back, five times.
  auto blink = kit::KeyframeAnimation::make("opacity");
  blink->values = {0.4, 1.0, 0.4};
  blink->beginTime = 0.2;
  blink->duration = 0.2;
  blink->repeatCount = 5;
  blink->timingFunction = kit::TimingFunction::easeIn();

  auto group = kit::AnimationGroup::make();
  group->animations = {scale, blink};
  // The group's 0.7 s cuts the blink off 0.5 s after it starts, two and a half of its five cycles.
  group->duration = kPulseDuration;
  group->fillMode = kit::FillMode::Forwards;
  // Kept on the layer after finishing so the last frame stays, until handleFETimer removes it.
  group->removedOnCompletion = false;
  focusView_->addAnimation(group, "focus");
}

void QVCameraVideoView::cameraAdjustFocusAt(kit::Point point) {
  // A device refocus never disturbs a touch in progress or shown indicators; only an idle layer
  // shows it.
  if (touchStatus_ != kIdle) return;
  // After a separate exposure drag, the exposure indicator reappears with the pulse and the state
  // becomes apart; otherwise the state stays idle while the timer hides the pulse.
  if (FESetted_) {
    exposureView_->setHidden(false);
    touchStatus_ = kShownApart;
  }
  focusDoAnimation(point);
  startHideTimer(kRefocusHideDelay);
}

// ---- touches ------------------------------------------------------------------------

bool QVCameraVideoView::outOfCamera(kit::Point p) const { return !bounds().contains(p); }

void QVCameraVideoView::touchesBegan(const kit::TouchList& touches, const kit::Event& event) {
  const kit::Point p = touches.front()->locationInView(this);
  // Only the first touch counts; a start outside the bounds leaves touchPoint_ and the state
  // unchanged.
  if (outOfCamera(p)) return;
  // Reset at every touch start; set to true again below only when the touch grabs an indicator.
  if (delegate_) delegate_->settingFocusExposure(false);
  if (touchStatus_ == kShownTogether || touchStatus_ == kShownApart) {
    int next = -1;
    // Exposure is tested first, so where the two grown areas overlap the exposure indicator is
    // grabbed; the focus box gets the wider 40-point margin.
    if (grown(exposureView_->frame(), kExposureGrab).contains(p))
      next = kDraggingExposure;
    else if (grown(focusView_->frame(), kFocusGrab).contains(p))
      next = kDraggingFocus;
    // Grabbing an indicator stops the hide timer until the touch ends.
    if (next >= 0) {
      touchStatus_ = next;
      cancelHideTimer();
      if (delegate_) delegate_->settingFocusExposure(true);
    }
  }
  touchPoint_ = p;
}

void QVCameraVideoView::touchesMoved(const kit::TouchList& touches, const kit::Event& event) {
  const kit::Point p = touches.front()->locationInView(this);
  if (outOfCamera(p)) return;
  switch (touchStatus_) {
    case kDraggingFocus:
      focusView_->setFrame({p.x - 40, p.y - 40, kFocusSide, kFocusSide});
      if (delegate_) delegate_->setCameraOptionAtPoint(1, p);
      // Any drag of the focus box leaves automatic focus; the device is asked at every move.
      isAutoFocus_ = false;
      break;
    case kDraggingExposure:
      exposureView_->setFrame({p.x - 35, p.y - 35, kExposureSide, kExposureSide});
      if (delegate_) delegate_->setCameraOptionAtPoint(2, p);
      isAutoExposure_ = false;
      break;
    case kShownTogether:
    case kShownApart:
      hideIndicators();
      // Moving off shown indicators hides them; hideFE_ remembers the apart case, and the touch is
      // passed on to the base view.
      hideFE_ = touchStatus_ == kShownApart;
      cancelHideTimer();
      touchStatus_ = kIdle;
      kit::View::touchesMoved(touches, event);
      break;
    default:
      // Idle moves only hide the focus box; the exposure indicator's visibility is unchanged.
      focusView_->setHidden(true);
      break;
  }
}

void QVCameraVideoView::touchesEnded(const kit::TouchList& touches, const kit::Event& event) {
  endTouchAt(touches.front()->locationInView(this));
}

void QVCameraVideoView::touchesCancelled(const kit::TouchList& touches, const kit::Event& event) {
  // Cancellations while idle are ignored; otherwise the touch ends as a lift would and the
  // indicators are then hidden.
  if (touchStatus_ == kIdle) return;
  endTouchAt(touches.front()->locationInView(this));
  hideIndicators();
}

void QVCameraVideoView::endTouchAt(kit::Point p) {
  const bool onIndicator = touchStatus_ == kDraggingFocus || touchStatus_ == kDraggingExposure;
  // Distances are truncated to int before comparing with kTapSlop: a move of 4.9 points still
  // counts as a tap on the indicator, 5 does not. Such a tap sets a new common point there.
  if (onIndicator && std::abs(int(touchPoint_.x - p.x)) <= kTapSlop && std::abs(int(touchPoint_.y - p.y)) <= kTapSlop) {
    setNewCommonPoint(p);
    return;
  }
  if (onIndicator) {
    // A drag of one indicator ended: that setting alone moves.
    const bool exposure = touchStatus_ == kDraggingExposure;
    if (delegate_) delegate_->setCameraOptionAtPoint(exposure ? 2 : 1, p);
    (exposure ? isAutoExposure_ : isAutoFocus_) = false;
    startHideTimer(kHideDelay);
    touchStatus_ = kShownApart;
    FESetted_ = true;
    return;
  }
  // A touch that began away from shown indicators and did not move clears them, then falls through
  // to set a new point.
  if (touchStatus_ == kShownTogether || touchStatus_ == kShownApart) {
    hideIndicators();
    hideFE_ = false;
    cancelHideTimer();
    touchStatus_ = kIdle;
  }
  focusView_->setHidden(false);
  exposureView_->setHidden(false);
  // Set by the timer or by a move off apart indicators: both indicators reappear unchanged and no
  // device request is made.
  if (hideFE_) {
    // The indicators come back where they were.
    startHideTimer(kHideDelay);
    hideFE_ = false;
    touchStatus_ = kShownApart;
    return;
  }
  setNewCommonPoint(p);
}

// Sends flags 3 at `p`, marks focus manual but exposure automatic, and clears FESetted_ so a later
// device refocus shows only the focus box.
void QVCameraVideoView::setNewCommonPoint(kit::Point p) {
  focusDoAnimation(p);
  centreView(*exposureView_, p);
  if (delegate_) delegate_->setCameraOptionAtPoint(3, p);
  isAutoFocus_ = false;
  isAutoExposure_ = true;
  startHideTimer(kHideDelay);
  touchStatus_ = kShownTogether;
  FESetted_ = false;
}
