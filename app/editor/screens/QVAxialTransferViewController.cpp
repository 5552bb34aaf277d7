/*
 * Runs the selective blur screen, with three shapes drawn over the photo: a circle, an ellipse and
 * a parallel band. The touch view drags and pinches the current shape and redraws a GPU preview of
 * the mask on each move. When the last finger lifts, it reports the shape through its delegate.
 * The controller converts that shape from displayed points to photo pixels, runs AxialTransfer
 * synchronously and shows the blurred result under the touch view. The toolbar forwards its five
 * buttons by tag to the controller, which switches shapes and counts presses. On OK or cancel the
 * controller records statistics, hands the result to the hub and fades out.
 */
#include "app/editor/screens/QVAxialTransferViewController.h"

#include <algorithm>
#include <cmath>

#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintView.h"
#include "app/engine/gpu/ImageProvider.h"
#include "app/engine/looks/SketchLooks.h"
#include "app/engine/offline/AxialTransfer.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"

using kit::Point;
using kit::Rect;

namespace {

// Outer radius of the live mask over the inner one; the full blur always fades over 40.
float previewRing(int type) { return type == QVAxialTransferTouchView::kCircle ? 40.f : 30.f; }
// kBlurRing is the full blur's fade width. The radius bounds are exclusive: a pinch that would
// take the inner radius to 30 or below, or to 200 or above, leaves it unchanged.
constexpr float kBlurRing = 40;
constexpr float kMinRadius = 30, kMaxRadius = 200;

}  // namespace

// ---------------------------------------------------------------- touch view

QVAxialTransferTouchView::QVAxialTransferTouchView(const Rect& frame, const kit::Image& image)
    : kit::View(frame), inputImage_(image) {
  // Multiple touch is needed for the two-finger pinch that turns and resizes the shape.
  setMultipleTouchEnabled(true);
  setBackgroundColor(kit::Color::clear());
  const Point middle{frame.width() / 2, frame.height() / 2};
  // Each shape keeps its own center, all starting at the middle of the view, so switching shapes
  // brings back where that shape was left.
  pointCircle_ = pointEcllipse_ = pointParallel_ = middle;
  setupFilterEnv();
}

QVAxialTransferTouchView::~QVAxialTransferTouchView() {
  // With no provider there is nothing to tear down. Otherwise the targets are unwired and the GPU
  // objects released while the image-processing context is current.
  if (!provider_) return;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  provider_->removeAllTargets();
  if (filter_) filter_->removeAllTargets();
  provider_.reset();
  filter_.reset();
  presentation_.reset();
}

// The preview runs on a copy of the photo at the picture's displayed pixel size.
void QVAxialTransferTouchView::setupFilterEnv() {
  const double screenScale = kit::Screen::main().scale();
  // The preview size is the view's size in pixels, at least 1 each way; a 320×240 view on a
  // scale-2 screen gives 640×480. upright() applies the orientation before area-averaged resizing.
  const int w = std::max(1, int(std::lround(bounds().width() * screenScale)));
  const int h = std::max(1, int(std::lround(bounds().height() * screenScale)));
  kit::Image preview = inputImage_.upright().resized(w, h, kit::ResizeFilter::Area);
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  provider_ = std::make_shared<ImageProvider>();
  // The presentation view starts transparent, and only fade makes it visible. No filter exists
  // yet: setType creates one and connects provider, filter and presentation.
  presentation_ = std::make_shared<GlintView>(bounds());
  presentation_->setUserInteractionEnabled(false);
  presentation_->setAlpha(0);
  addSubview(presentation_);
  provider_->openImage(preview);
}

void QVAxialTransferTouchView::setType(int type) {
  // An unchanged or out-of-range type does nothing. The old filter is detached and the new one
  // built at once, but the chain is wired, the preview drawn and the full blur requested on a
  // later main-queue turn. So setType returns before the blocking blur, and if the view is gone by
  // then nothing runs.
  if (type == type_ || type < kCircle || type > kParallel) return;
  type_ = type;
  fade("switch");
  {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    if (filter_) filter_->removeAllTargets();
    provider_->removeAllTargets();
    if (type == kCircle) filter_ = std::make_shared<GrayRoundFilter>();
    else if (type == kEllipse) filter_ = std::make_shared<GrayOvalFilter>();
    else filter_ = std::make_shared<GrayParallelFilter>();
  }
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::MainQueue::async([weak] {
    auto strong = weak.lock();
    if (!strong) return;
    auto& view = static_cast<QVAxialTransferTouchView&>(*strong);
    {
      auto gl = GlintOpenGLESContext::useImageProcessingContext();
      view.provider_->removeAllTargets();
      view.filter_->removeAllTargets();
      view.provider_->addTarget(view.filter_);
      view.filter_->addTarget(view.presentation_);
    }
    view.refreshFilter();
    view.notifyDelegate();
  });
}

Point QVAxialTransferTouchView::center(int type) const {
  return type == kCircle ? pointCircle_ : type == kEllipse ? pointEcllipse_ : pointParallel_;
}
// The circle has no angle, so theta is 0 for it.
float QVAxialTransferTouchView::theta(int type) const {
  return type == kCircle ? 0.f : type == kEllipse ? thetaEcllipse_ : thetaParallel_;
}
float QVAxialTransferTouchView::radius(int type) const {
  return type == kCircle ? radiusCircle_ : type == kEllipse ? radiusEcllipse_ : radiusParallel_;
}

void QVAxialTransferTouchView::refreshFilter() {
  if (!filter_ || !provider_) return;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  const Rect b = bounds();
  // The filter gets the preview's pixel size and the view's point size, with the center and radius
  // in view points. The preview's outer edge is r plus previewRing: a band with r 50 fades out to
  // 80, and a circle with r 50 to 90.
  filter_->setWidthAndHeight(provider_->imageWidth(), provider_->imageHeight());
  filter_->setImageWidthAndHeight(float(b.width()), float(b.height()));
  const Point c = center(type_);
  const float r = radius(type_), outer = r + previewRing(type_);
  if (type_ == kCircle) static_cast<GrayRoundFilter&>(*filter_).setCenter(float(c.x), float(c.y), r, outer);
  else if (type_ == kEllipse)
    static_cast<GrayOvalFilter&>(*filter_).setCenter(float(c.x), float(c.y), r, outer, kEllipseA, thetaEcllipse_);
  else static_cast<GrayParallelFilter&>(*filter_).setCenter(float(c.x), float(c.y), r, outer, thetaParallel_);
  provider_->changeFilter();
  setNeedsDisplay();
}

void QVAxialTransferTouchView::notifyDelegate() {
  // Reports the current shape in view points with the full-blur ring of 40, so r 50 gives outer 90
  // for every shape; the ellipse also passes kEllipseA.
  if (!delegate_) return;
  const Point c = center(type_);
  const float r = radius(type_);
  if (type_ == kCircle) delegate_->axialTransferCircleWithCenter(c, r, r + kBlurRing);
  else if (type_ == kEllipse) delegate_->axialTransferEllipseWithCenter(c, thetaEcllipse_, kEllipseA, r, r + kBlurRing);
  else delegate_->axialTransferParallelWithPoint(c, thetaParallel_, r, r + kBlurRing);
}

// Opacity of the preview: a shape switch shows it at once, holds 1 s and rests at 0.1
// after 0.5 s more; a touch brings it to 1 in 0.5 s; the lift holds 0.1 s and fades it
// out in 0.5 s. Each starts from what is shown and replaces the one before.
void QVAxialTransferTouchView::fade(const char* kind) {
  if (!presentation_) return;
  // Starting from presentationState's alpha, the value on screen mid-animation, avoids a jump when
  // a touch interrupts a running fade.
  const double from = presentation_->presentationState().alpha;
  auto animation = kit::KeyframeAnimation::make("opacity");
  const std::string k = kind;
  if (k == "switch") {
    animation->values = {1.0, 1.0, 0.1};
    animation->keyTimes = {0, 1.0 / 1.5, 1};
    animation->duration = 1.5;
  } else if (k == "in") {
    animation->values = {from, 1.0};
    animation->keyTimes = {0, 1};
    animation->duration = 0.5;
  } else {
    animation->values = {from, from, 0.0};
    animation->keyTimes = {0, 0.1 / 0.6, 1};
    animation->duration = 0.6;
  }
  // A forwards fill without removal keeps the last value shown once the animation ends.
  animation->fillMode = kit::FillMode::Forwards;
  animation->removedOnCompletion = false;
  presentation_->addAnimation(animation, "opacity");
}

void QVAxialTransferTouchView::removeAllAnimations() {
  if (presentation_) presentation_->removeAllAnimations();
}

void QVAxialTransferTouchView::moveCenter(Point offset) {
  Point& c = type_ == kCircle ? pointCircle_ : type_ == kEllipse ? pointEcllipse_ : pointParallel_;
  const Point moved{c.x + offset.x, c.y + offset.y};
  // A move that would take the center outside the view is dropped whole rather than clamped to the
  // edge.
  if (bounds().contains(moved)) c = moved;
}

bool QVAxialTransferTouchView::pinchChange(Point prevA, Point prevB, Point curA, Point curB, Pinch& out) {
  // Compares the finger pair before and after one move, using truncated coordinate differences.
  // The angle is the change in the line's angle from horizontal, each in 0 to π/2, and its sign
  // flips when the current line runs down-right. Example: (0,0),(100,0) to (0,0),(100,100) gives
  // acos(1) − acos(0.707) = −π/4, flipped to +π/4, with radius +41.4 and midpoint move (0, 50).
  const double pdx = std::trunc(prevA.x - prevB.x), pdy = std::trunc(prevA.y - prevB.y);
  const double cdx = std::trunc(curA.x - curB.x), cdy = std::trunc(curA.y - curB.y);
  const double dPrev = std::hypot(pdx, pdy), dCur = std::hypot(cdx, cdy);
  // Two fingers on one point give no direction: nothing changes.
  if (dPrev <= 0 || dCur <= 0) return false;
  // The clamp keeps rounding from pushing the ratio past 1, where acos has no value.
  double angle = std::acos(std::clamp(std::abs(pdx) / dPrev, 0.0, 1.0)) -
                 std::acos(std::clamp(std::abs(cdx) / dCur, 0.0, 1.0));
  if ((curB.x - curA.x) * (curB.y - curA.y) > 0) angle = -angle;
  out.angle = float(angle);
  out.radius = float(dCur - dPrev);
  out.midpointMove = {(curA.x + curB.x) / 2 - (prevA.x + prevB.x) / 2, (curA.y + curB.y) / 2 - (prevA.y + prevB.y) / 2};
  return true;
}

namespace {

size_t fingersDown(const kit::Event& event) {
  // Counts touches still down. The ones ending in this event already carry Ended or Cancelled, so
  // they are excluded.
  size_t n = 0;
  for (auto& t : event.allTouches())
    if (t->phase() != kit::TouchPhase::Ended && t->phase() != kit::TouchPhase::Cancelled) ++n;
  return n;
}

}  // namespace

void QVAxialTransferTouchView::touchesBegan(const kit::TouchList&, const kit::Event& event) {
  isTouching_ = !event.allTouches().empty();
  // Pinch mode applies only when exactly two fingers are down; with three, moves drag the shape by
  // the first touch alone.
  isMultiTouch_ = fingersDown(event) == 2;
  fade("in");
}

void QVAxialTransferTouchView::touchesMoved(const kit::TouchList& touches, const kit::Event&) {
  if (!isTouching_ || touches.empty()) return;
  if (!isMultiTouch_) {
    // One finger drags the current shape's center by that touch's movement since the last event.
    const Point now = touches.front()->locationInView(this), before = touches.front()->previousLocationInView(this);
    moveCenter({now.x - before.x, now.y - before.y});
  } else {
    // A pinch needs both touches in this event, so nothing changes if only one finger moved.
    if (touches.size() != 2) return;
    Pinch pinch;
    if (!pinchChange(touches[0]->previousLocationInView(this), touches[1]->previousLocationInView(this),
                     touches[0]->locationInView(this), touches[1]->locationInView(this), pinch))
      return;
    float& r = type_ == kCircle ? radiusCircle_ : type_ == kEllipse ? radiusEcllipse_ : radiusParallel_;
    // The ellipse and band turn with the fingers and the circle does not. The radius change
    // applies only if it stays strictly inside the bounds, so a pinch past them is ignored rather
    // than clamped.
    if (type_ == kEllipse) thetaEcllipse_ += pinch.angle;
    if (type_ == kParallel) thetaParallel_ += pinch.angle;
    if (r + pinch.radius > kMinRadius && r + pinch.radius < kMaxRadius) r += pinch.radius;
    // The shape also follows the midpoint of the two fingers.
    moveCenter(pinch.midpointMove);
  }
  // Only the cheap preview updates while moving; the full blur waits for the lift.
  refreshFilter();
}

void QVAxialTransferTouchView::endTouches(const kit::Event& event) {
  const size_t left = fingersDown(event);
  // While fingers remain, only the pinch flag changes, so two remaining fingers pinch again on the
  // next move.
  isMultiTouch_ = left == 2;
  if (left > 0) return;
  isTouching_ = false;
  // The full blur blocks the main thread: no touches meanwhile.
  setUserInteractionEnabled(false);
  notifyDelegate();
  // Interaction comes back as soon as the synchronous blur returns.
  setUserInteractionEnabled(true);
  fade("out");
}

void QVAxialTransferTouchView::touchesEnded(const kit::TouchList&, const kit::Event& event) { endTouches(event); }
void QVAxialTransferTouchView::touchesCancelled(const kit::TouchList&, const kit::Event& event) { endTouches(event); }

// ---------------------------------------------------------------- toolbar

namespace {

// Holds a toolbar button's tag, x position and images. The tag doubles as the index into buttons_
// and selects the delegate call.
struct ShapeButton {
  int tag;
  double x;
  const char* normal;
  const char* pressed;
  const char* disabled;
};
// Tags are 0 cancel, 1 circle, 2 ellipse, 3 band and 4 OK; only OK has a disabled image.
const ShapeButton kShapeButtons[] = {
    {0, 10, "cross_normal.png", "cross_highlight.png", nullptr},
    {3, 73, "axialmoveparall_normal.png", "axialmoveparall_press.png", nullptr},
    {1, 135, "axialmovecircle_normal.png", "axialmovecircle_press.png", nullptr},
    {2, 197, "axialmoveeclipse_normal.png", "axialmoveeclipse_press.png", nullptr},
    {4, 260, "tick_normal.png", "tick_highlight.png", "tick_disable.png"},
};
const ShapeButton& shapeButton(int tag) {
  for (auto& b : kShapeButtons)
    if (b.tag == tag) return b;
  // An unknown tag falls back to the first (cancel) entry.
  return kShapeButtons[0];
}

}  // namespace

QVAxialTransferToolbar::QVAxialTransferToolbar(const Rect& frame) : QVImageView(frame) {
  setImageName("bottom_background.png");
  setUserInteractionEnabled(true);
  for (const ShapeButton& b : kShapeButtons) {
    auto button = QVButton::buttonWithFrame(Rect(b.x, 2, 50, 50), std::string(b.normal), std::string(b.pressed),
                                            b.disabled ? std::optional<std::string>(b.disabled) : std::nullopt);
    button->setTag(b.tag);
    const int tag = b.tag;
    // Each button forwards its own tag, captured by value, to buttonPressed.
    button->addTarget(this, [this, tag](kit::Control&, const kit::Event*) { buttonPressed(tag); },
                      kit::ControlEventTouchUpInside);
    addSubview(button);
    buttons_[b.tag] = button;
  }
  // The band is the starting shape.
  btnStatusReset();
  // The pressed image in both states marks the band as the current shape, matching the
  // controller's first setType.
  buttons_[3]->setImageName("axialmoveparall_press.png", 0);
  buttons_[3]->setImageName("axialmoveparall_press.png", 1);
}

// Tags outside 0–4 give null rather than indexing past buttons_.
QVButton* QVAxialTransferToolbar::button(int tag) const { return tag >= 0 && tag < 5 ? buttons_[tag].get() : nullptr; }

void QVAxialTransferToolbar::btnStatusReset() {
  // Only the three shape buttons are reset; cancel and OK keep their images.
  for (int tag : {1, 2, 3}) {
    buttons_[tag]->setImageName(shapeButton(tag).normal, 0);
    buttons_[tag]->setImageName(shapeButton(tag).normal, 1);
  }
}

void QVAxialTransferToolbar::buttonPressed(int tag) {
  // A shape tag shows only that button pressed, and the delegate is called afterwards. With no
  // delegate only the highlight changes, and tags outside 0–4 do nothing.
  if (tag >= 1 && tag <= 3) {
    btnStatusReset();
    buttons_[tag]->setImageName(shapeButton(tag).pressed, 0);
    buttons_[tag]->setImageName(shapeButton(tag).pressed, 1);
  }
  if (!delegate_) return;
  switch (tag) {
    case 0: delegate_->btnCancelPressed(); break;
    case 1: delegate_->btnCirclePressed(); break;
    case 2: delegate_->btnEllipsePressed(); break;
    case 3: delegate_->btnParallelPressed(); break;
    case 4: delegate_->btnOkPressed(); break;
  }
}

// ---------------------------------------------------------------- controller

QVAxialTransferViewController::QVAxialTransferViewController(const kit::Image& image)
    : inputImage_(image.upright()), resultImage_(inputImage_), at_(std::make_unique<AxialTransfer>(inputImage_)) {
  const kit::Size size = inputImage_.size();
  const double box = QVSkinFactory::getFullScreenHeight() - editor_geometry::kBarHeight;
  // scale_ fits the upright photo inside the screen width and the area above the bar. A 1000×750
  // photo in a 320×426 area gives min(0.32, 0.568) = 0.32, a 320×240 picture centered at y 93.
  // Touch-view points are later divided by scale_ to reach photo pixels.
  scale_ = std::min(editor_geometry::kScreenWidth / std::max(size.width, 1.0), box / std::max(size.height, 1.0));
  presentRect_ = {(editor_geometry::kScreenWidth - size.width * scale_) / 2, (box - size.height * scale_) / 2,
                  size.width * scale_, size.height * scale_};
  // Timing starts in this statistics slot, and leave reads the duration from the same slot.
  Statistics::instance().beginAction(kStatisticsSlot);
}

QVAxialTransferViewController::~QVAxialTransferViewController() {
  // Clears the touch view's delegate and animations so no report or fade reaches this controller
  // after it is gone.
  if (touchView_) {
    touchView_->setDelegate(nullptr);
    touchView_->removeAllAnimations();
  }
}

void QVAxialTransferViewController::viewDidLoad() {
  const double H = QVSkinFactory::getFullScreenHeight();
  auto root = view();
  root->addSubview(QVSkinFactory::getBackgroundView());
  toolbar_ = std::make_shared<QVAxialTransferToolbar>(Rect(0, H - editor_geometry::kBarHeight,
                                                           editor_geometry::kScreenWidth, editor_geometry::kBarHeight));
  toolbar_->setDelegate(this);
  // The stacking order from the bottom is background, result picture, touch view with its preview,
  // then toolbar. The touch view covers exactly presentRect_, so its points are display points of
  // the photo.
  presentView_ = std::make_shared<kit::ImageView>(presentRect_);
  presentView_->setImage(resultImage_);
  root->addSubview(presentView_);
  touchView_ = std::make_shared<QVAxialTransferTouchView>(presentRect_, inputImage_);
  touchView_->setDelegate(this);
  // The band first; its full blur comes on the next loop turn.
  touchView_->setType(QVAxialTransferTouchView::kParallel);
  root->addSubview(touchView_);
  root->addSubview(toolbar_);
}

void QVAxialTransferViewController::viewWillAppear(bool) {
  // The toolbar fades in from 0.01 over 0.8 s on each appearance.
  toolbar_->setAlpha(0.01);
  kit::ViewAnimation::animate(0.8, [&] { toolbar_->setAlpha(1); });
}

void QVAxialTransferViewController::btnCirclePressed() {
  // The per-shape counts feed the button recorder in leave. A press of the current shape still
  // counts, even though setType ignores it.
  ++round_;
  touchView_->setType(QVAxialTransferTouchView::kCircle);
}
void QVAxialTransferViewController::btnEllipsePressed() {
  ++ellipse_;
  touchView_->setType(QVAxialTransferTouchView::kEllipse);
}
void QVAxialTransferViewController::btnParallelPressed() {
  ++line_;
  touchView_->setType(QVAxialTransferTouchView::kParallel);
}

void QVAxialTransferViewController::showResult(const kit::Image& image) {
  // An empty blur result is ignored, so the previous result stays shown and is what gets saved.
  if (image.isEmpty()) return;
  ++blursRendered_;
  resultImage_ = image;
  presentView_->setImage(image);
}

void QVAxialTransferViewController::axialTransferCircleWithCenter(Point c, float inner, float outer) {
  // Points become photo pixels by dividing by scale_, and the radii are truncated to whole pixels.
  // With scale_ 0.32, center (160, 120), inner 50 and outer 90 give (500, 375), 156 and 281.
  showResult(at_->blurRoundWithCenterXAndCenterYAndInnerRadiusAndOuterRadius(
      float(c.x / scale_), float(c.y / scale_), int(inner / scale_), int(outer / scale_)));
}

void QVAxialTransferViewController::axialTransferEllipseWithCenter(Point c, float theta, float a, float inner,
                                                                   float outer) {
  showResult(at_->blurEllipseWithAAndXAndYAndThetaAndInnerRadiusAndOuterRadius(
      a, float(c.x / scale_), float(c.y / scale_), theta, int(inner / scale_), int(outer / scale_)));
}

void QVAxialTransferViewController::axialTransferParallelWithPoint(Point c, float theta, float inner, float outer) {
  showResult(at_->blurParallelWithXAndYAndThetaAndInnerRadiusAndOuterRadius(
      float(c.x / scale_), float(c.y / scale_), theta, int(inner / scale_), int(outer / scale_)));
}

void QVAxialTransferViewController::leave(bool saved) {
  // Runs once, because closing_ turns later OK or cancel presses into no-ops. The touch view's
  // delegate is cleared first so a pending shape switch cannot start another blur.
  if (closing_) return;
  closing_ = true;
  touchView_->setDelegate(nullptr);
  auto& statistics = Statistics::instance();
  // The recorders get the saved flag, type() − 1 and the press counts, with the duration read from
  // kStatisticsSlot.
  statistics.addActionRecorder(
      PhotoJinShenRecorder(saved, touchView_->type() - 1, statistics.getActionDuration(kStatisticsSlot)));
  statistics.addActionRecorder(PhotoJinShenButtonRecorder(saved, line_, round_, ellipse_));
  // Only OK hands the result to the hub. The picture then shows the result or the original while
  // the toolbar fades out in 0.5 s, after which the hub pops the screen if both it and the
  // controller still exist.
  if (saved) {
    if (auto hub = delegate_.lock()) hub->updateImage(resultImage_);
  }
  presentView_->setImage(saved ? resultImage_ : inputImage_);
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::ViewAnimation::animate(
      0.5, [&] { toolbar_->setAlpha(0); },
      [weak](bool) {
        auto strong = weak.lock();
        if (!strong) return;
        if (auto hub = static_cast<QVAxialTransferViewController&>(*strong).delegate_.lock())
          hub->popAnimationWithControl(true, strong.get());
      });
}

void QVAxialTransferViewController::btnCancelPressed() { leave(false); }
void QVAxialTransferViewController::btnOkPressed() { leave(true); }
