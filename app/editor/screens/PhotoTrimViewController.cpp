/*
 * Runs the crop-and-rotate screen. A scroll view holds the photo's image view with the ClipView
 * overlay on top, and scrollViewDidScroll keeps the overlay pinned to the visible area, so the
 * photo pans and zooms under a fixed frame. A separate aspect-fit image view shows the whole photo
 * outside crop mode. Which of the two views is hidden is the crop-mode state that renderResult, OK
 * and cancel all read. Each frame or rotate press updates image_, rebuilds the photo view with
 * makeImageView and resizes the scroll content. OK or cancel then records statistics and flies an
 * image into the hub's box before the hub pops the screen.
 */
#include "app/editor/screens/PhotoTrimViewController.h"

#include <algorithm>
#include <cmath>

#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ViewAnimation.h"

using kit::Rect;

// ---------------------------------------------------------------- ClipView

ClipView::ClipView(const Rect& frame) : kit::View(frame) {
  // The background is clear and the overlay takes no touches, so only the dim bands drawn below
  // are seen and pans and pinches reach the scroll view that holds it.
  setBackgroundColor(kit::Color::clear());
  setUserInteractionEnabled(false);
}

// Redraws only when the shape actually changes.
void ClipView::setIsSquare(bool square) {
  if (square == isSquare_) return;
  isSquare_ = square;
  setNeedsDisplay();
}

// b centers a 480-point design in screen height H; for H 568, b is 56, so the square sits at y 109
// and the 3:4 frame at y 56. The 3:4 height, (H − kBarHeight) − 2b, works out to 456 − kBarHeight
// for any H, which leaves equal margins of b above and below it within the area over the bar.
Rect ClipView::clipRect(bool square, double H) {
  const double b = (H - 480) / 2 + 12;
  if (square) return {9, b + 53, 302, 302};
  return {9, b, 302, (H - editor_geometry::kBarHeight) - 2 * b};
}

Rect ClipView::clipRect() const { return clipRect(isSquare_, QVSkinFactory::getFullScreenHeight()); }

void ClipView::drawRect(kit::GraphicsContext& context, const Rect&) {
  // The dim goes around the frame (four bands), so the photo below shows through it.
  const Rect b = bounds(), clip = clipRect();
  context.setFillColor(kit::Color::rgba(0, 0, 0, 0.5));
  // The top and bottom bands span the full width, and the side strips below cover only the clip's
  // height, so no corner is darkened twice.
  context.fillRect({b.x(), b.y(), b.width(), clip.y() - b.y()});
  context.fillRect({b.x(), clip.maxY(), b.width(), b.maxY() - clip.maxY()});
  context.fillRect({b.x(), clip.y(), clip.x() - b.x(), clip.height()});
  context.fillRect({clip.maxX(), clip.y(), b.maxX() - clip.maxX(), clip.height()});
  context.setStrokeColor(kit::Color::rgba(1, 1, 1, 0.8));
  context.setLineWidth(1);
  context.strokeRect(clip);
}

// ---------------------------------------------------------------- the tool

namespace {

// Holds a toolbar button's x position and its normal, pressed and disabled image names. The 4:3
// and square entries use the normal image when pressed, because chooseFrame swaps their images
// itself to mark the chosen frame.
struct BarButton {
  double x;
  const char* normal;
  const char* pressed;
  const char* disabled;
};
constexpr BarButton kCancelButton{10, "cross_normal.png", "cross_highlight.png", "cross_disable.png"};
constexpr BarButton k4to3Button{73, "pt_4to3_normal.png", "pt_4to3_normal.png", "pt_4to3_disable.png"};
constexpr BarButton kSquareButton{135, "pt_square_normal.png", "pt_square_normal.png", "pt_square_disable.png"};
constexpr BarButton kRotateButton{197, "pt_rotate_normal.png", "pt_rotate_highlight.png", "pt_rotate_disable.png"};
constexpr BarButton kOkButton{260, "tick_normal.png", "tick_highlight.png", "tick_disable.png"};

// Sets one image for both image states 0 and 1 of the button, so the chosen look persists rather
// than showing only during a press.
void showBoth(QVButton* button, const char* name) {
  button->setImageName(name, 0);
  button->setImageName(name, 1);
}

}  // namespace

// rawImage_ keeps the untouched photo for cancel, while image_ takes each rotation. The statistics
// action starts here so that record can read the time spent on the screen.
PhotoTrimViewController::PhotoTrimViewController(const kit::Image& image, std::weak_ptr<PhotoEditDelegate> delegate)
    : rawImage_(image), image_(image), userDelegate_(std::move(delegate)) {
  Statistics::instance().beginAction();
}

kit::ImageOrientation PhotoTrimViewController::nextOrientation(kit::ImageOrientation o) {
  using O = kit::ImageOrientation;
  switch (o) {
    case O::Up: return O::Right;
    case O::Right: return O::Down;
    case O::Down: return O::Left;
    default: return O::Up;
  }
}

void PhotoTrimViewController::viewDidLoad() {
  const double H = QVSkinFactory::getFullScreenHeight();
  const double box = H - editor_geometry::kBarHeight;
  auto root = view();
  root->addSubview(QVSkinFactory::getBackgroundView());

  // The bar is placed at the top of the bar area, y = box, and viewWillAppear then slides it in
  // from below.
  toolbar_ = QVBottomBar::createBottomBarWilthOffset({0, box});
  // Builds a 50×50 button at the entry's x and wires touch-up-inside to the given member function
  // through a capturing lambda.
  auto make = [&](const BarButton& b, void (PhotoTrimViewController::*action)()) {
    QVButton* button = toolbar_->createButtonWithImageNormalAndOtherAndEnable(
        Rect(b.x, 2, 50, 50), b.normal, std::string(b.pressed), std::string(b.disabled));
    button->addTarget(this, [this, action](kit::Control&, const kit::Event*) { (this->*action)(); },
                      kit::ControlEventTouchUpInside);
    return button;
  };
  btnCancel_ = make(kCancelButton, &PhotoTrimViewController::btnBackPressed);
  btn4to3_ = make(k4to3Button, &PhotoTrimViewController::btn4to3Pressed);
  btnSquare_ = make(kSquareButton, &PhotoTrimViewController::btnSquarePressed);
  // Rotate keeps no stored pointer because its images never change after creation.
  make(kRotateButton, &PhotoTrimViewController::btnRotatePressed);
  btnOk_ = make(kOkButton, &PhotoTrimViewController::btnOkPressed);
  // OK stays disabled until a frame or rotate press, which is also the point where renderResult
  // stops returning an empty image.
  btnOk_->setEnabled(false);
  root->addSubview(toolbar_);

  // Zoom runs from 1 (the photo just covering the frame) to 5. viewForZoomingInScrollView zooms
  // imageView_, and scrollViewDidZoom resizes the content after each step.
  scroll_ = std::make_shared<kit::ScrollView>(Rect(0, 0, editor_geometry::kScreenWidth, box));
  scroll_->setMultipleTouchEnabled(true);
  scroll_->setBounces(true);
  scroll_->setBouncesZoom(true);
  scroll_->setMinimumZoomScale(1);
  scroll_->setMaximumZoomScale(5);
  scroll_->setShowsHorizontalScrollIndicator(false);
  scroll_->setShowsVerticalScrollIndicator(false);
  scroll_->setDelegate(this);
  // The overlay must exist before makeImageView, which reads its clipRect and inserts the photo
  // below it. setContentSizeForFrame in turn needs the photo view.
  clipView_ = std::make_shared<ClipView>(Rect(0, 0, editor_geometry::kScreenWidth, box));
  makeImageView();
  scroll_->addSubview(clipView_);
  root->insertSubviewBelow(scroll_, toolbar_.get());
  setContentSizeForFrame(false);
  // The screen opens outside crop mode: the scroll view is hidden and the aspect-fit rotate view
  // shows the whole photo.
  scroll_->setHidden(true);

  rotateView_ = std::make_shared<kit::ImageView>(Rect(0, 0, editor_geometry::kScreenWidth, box));
  rotateView_->setContentMode(kit::ContentMode::ScaleAspectFit);
  rotateView_->setImage(image_);
  root->insertSubviewBelow(rotateView_, toolbar_.get());
}

void PhotoTrimViewController::viewWillAppear(bool) {
  const double H = QVSkinFactory::getFullScreenHeight();
  // Each appearance returns to the whole-photo view. The toolbar is placed just below the screen
  // and animated up by its own height over 0.3 s.
  scroll_->setHidden(true);
  rotateView_->setHidden(false);
  rotateView_->setImage(image_);
  Rect bar = toolbar_->frame();
  toolbar_->setFrame({0, H, bar.width(), bar.height()});
  kit::ViewAnimation::animate(0.3, [&] { toolbar_->setFrame({0, H - bar.height(), bar.width(), bar.height()}); });
}

// The photo covers the frame at the base scale, its top-left corner on the frame's.
void PhotoTrimViewController::makeImageView() {
  // A new picture starts unzoomed (the crop follows what the frame shows either way).
  if (imageView_) {
    scroll_->setZoomScale(1);
    imageView_->removeFromSuperview();
  }
  const Rect C = clipView_->clipRect();
  const kit::Size size = image_.size();
  // The larger ratio makes the photo cover the frame. A 1000×2000 photo under a 302×402 frame
  // gives max(0.302, 0.201) = 0.302 and a 302×604 view, trimmed only vertically. The max with 1
  // keeps a zero-sized image from dividing by zero.
  imageScale_ = std::max(C.width() / std::max(size.width, 1.0), C.height() / std::max(size.height, 1.0));
  imageView_ = std::make_shared<kit::ImageView>(
      Rect(C.x(), C.y(), size.width * imageScale_, size.height * imageScale_));
  imageView_->setImage(image_);
  scroll_->insertSubviewBelow(imageView_, clipView_.get());
}

// The content is the photo plus margins that let any part of it reach the frame; the width adds x
// 9 on each side. For the 3:4 frame the bottom margin equals the top one, C.y, hence 2·C.y. For
// the square the bottom margin is box − C.maxY, and C.y plus that is box − C.height. At the
// largest vertical offset, I.height − C.height, the photo's bottom meets the frame's bottom.
void PhotoTrimViewController::setContentSizeForFrame(bool square) {
  const Rect I = imageView_->frame(), C = clipView_->clipRect();
  const double box = QVSkinFactory::getFullScreenHeight() - editor_geometry::kBarHeight;
  if (square) scroll_->setContentSize({I.width() + 2 * C.x(), I.height() + box - C.height()});
  else scroll_->setContentSize({I.width() + 2 * C.x(), I.height() + 2 * C.y()});
}

// Enters crop mode with the given frame: highlights the chosen frame button and rebuilds the photo
// view and content size for the new clip rect. It then re-pins the overlay to the current offset,
// since no scroll event may follow.
void PhotoTrimViewController::chooseFrame(bool square) {
  scroll_->setHidden(false);
  rotateView_->setHidden(true);
  btnOk_->setEnabled(true);
  showBoth(btn4to3_, square ? "pt_4to3_normal.png" : "pt_4to3_highlight.png");
  showBoth(btnSquare_, square ? "pt_square_highlight.png" : "pt_square_normal.png");
  clipView_->setIsSquare(square);
  makeImageView();
  setContentSizeForFrame(square);
  scrollViewDidScroll(*scroll_);
}

// Each press bumps the count that record reports, while result_ keeps only the last button
// pressed.
void PhotoTrimViewController::btn4to3Pressed() {
  if (closing_) return;
  ++rectangle_;
  result_ = k4to3;
  chooseFrame(false);
}

void PhotoTrimViewController::btnSquarePressed() {
  if (closing_) return;
  ++square_;
  result_ = kSquare;
  chooseFrame(true);
}

void PhotoTrimViewController::btnRotatePressed() {
  if (closing_) return;
  ++rotate_;
  result_ = kRotate;
  // A frame the user chose stays chosen: the turned photo comes back under the same
  // square or 3:4 frame instead of dropping the crop.
  if (inCropMode()) {
    image_ = image_.withScaleAndOrientation(1.0, nextOrientation(image_.orientation()));
    rotateView_->setImage(image_);
    chooseFrame(clipView_->isSquare());
    return;
  }
  // Outside crop mode both frame buttons return to normal and the turned photo shows whole. The
  // photo view is rebuilt non-square so a later frame press starts from the turned image's size.
  showBoth(btn4to3_, "pt_4to3_normal.png");
  showBoth(btnSquare_, "pt_square_normal.png");
  btnOk_->setEnabled(true);
  image_ = image_.withScaleAndOrientation(1.0, nextOrientation(image_.orientation()));
  scroll_->setHidden(true);
  rotateView_->setHidden(false);
  rotateView_->setImage(image_);
  clipView_->setIsSquare(false);
  makeImageView();
  setContentSizeForFrame(false);
}

void PhotoTrimViewController::scrollViewDidScroll(kit::ScrollView& scroll) {
  // The frame stays still on screen while the photo moves under it.
  Rect f = clipView_->frame();
  // The overlay is a subview of the scroll view, so putting its origin at the content offset
  // cancels the scroll. After scrolling to (0, 120), the overlay starts at (0, 120) and its
  // clipRect stays at the same screen spot.
  clipView_->setFrame({scroll.contentOffset().x, scroll.contentOffset().y, f.width(), f.height()});
}

// Zooming changes imageView_'s frame, so the content size is recomputed from the zoomed size to
// keep every part of the photo reachable under the frame.
void PhotoTrimViewController::scrollViewDidZoom(kit::ScrollView&) { setContentSizeForFrame(clipView_->isSquare()); }

kit::Image PhotoTrimViewController::renderResult() const {
  // The result is empty until the view is loaded and a frame or rotate button was pressed. Without
  // a frame, the whole turned photo is redrawn at its rounded point size.
  if (!isViewLoaded() || (rectangle_ + square_ + rotate_) == 0) return {};
  const kit::Size size = image_.size();
  if (!inCropMode()) {
    return image_.drawnOnCanvas(int(std::lround(size.width)), int(std::lround(size.height)),
                                {0, 0, size.width, size.height});
  }
  // What the frame shows, in the photo's points: the frame in the picture's own
  // coordinates, which are the photo's points times the base scale.
  const Rect inPicture = clipView_->convertRectToView(clipView_->clipRect(), imageView_.get());
  // Example: with imageScale_ 0.302 and the frame at (0, 100, 302, 402) in the picture, the canvas
  // is 1000 wide and lround(402 / 0.302) = 1331 high. The photo is drawn at full size, shifted up
  // by 331.1, so the framed part lands on the canvas.
  const double k = imageScale_;
  const int width = int(std::lround(inPicture.width() / k)), height = int(std::lround(inPicture.height() / k));
  return image_.drawnOnCanvas(width, height, {-inPicture.x() / k, -inPicture.y() / k, size.width, size.height});
}

// saved is 1 for OK and 0 for cancel. Both recorders are added before any rendering or animation
// starts.
void PhotoTrimViewController::record(int saved) {
  auto& statistics = Statistics::instance();
  statistics.addActionRecorder(ClipRecorder(saved, statistics.getActionDuration()));
  statistics.addActionRecorder(PhotoClipButtonRecord(saved, result_, rectangle_, square_, rotate_));
}

void PhotoTrimViewController::btnOkPressed() {
  // The enabled check ignores OK before any frame or rotate press. closing_ is set first so that
  // every button does nothing while the picture flies out.
  if (closing_ || !btnOk_->isEnabled()) return;
  closing_ = true;
  record(1);
  kit::Image result = renderResult();
  // The hub receives the image before the fly-out starts. The picture starts from the frame in
  // crop mode, or from the rotate view's frame otherwise.
  const Rect rect = inCropMode() ? clipView_->clipRect() : rotateView_->frame();
  if (auto hub = userDelegate_.lock()) hub->updateImage(result);
  doPopAnimation(result, rect);
}

void PhotoTrimViewController::btnBackPressed() {
  if (closing_) return;
  closing_ = true;
  record(0);
  // Cancel flies the untouched rawImage_ back and sends no update to the hub. In crop mode the
  // start is the frame's corner minus the scroll offset, at the photo view's current zoomed size.
  Rect rect = rotateView_->frame();
  if (inCropMode()) {
    const Rect C = clipView_->clipRect(), I = imageView_->frame();
    const kit::Point o = scroll_->contentOffset();
    rect = {C.x() - o.x, C.y() - o.y, I.width(), I.height()};
  }
  doPopAnimation(rawImage_, rect);
}

// Fades out both photo views and flies a new aspect-fit copy from rect to the full area above the
// bar in 0.5 s, while the toolbar drops off screen below. Once done, the copy is removed and the
// hub is asked to pop this controller.
void PhotoTrimViewController::doPopAnimation(const kit::Image& image, const Rect& rect) {
  const double H = QVSkinFactory::getFullScreenHeight();
  scroll_->setAlpha(0);
  rotateView_->setAlpha(0);
  auto flying = std::make_shared<kit::ImageView>(rect);
  flying->setContentMode(kit::ContentMode::ScaleAspectFit);
  flying->setImage(image);
  view()->insertSubviewBelow(flying, toolbar_.get());
  // The completion holds the controller weakly, so the pop is skipped if the controller is
  // destroyed first.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  // The picture keeps its animation and so this block: it is held weakly, or it would keep itself.
  std::weak_ptr<kit::View> weakFlying = flying;
  kit::ViewAnimation::animate(
      0.5, 0, 0,
      [&] {
        flying->setFrame({0, 0, editor_geometry::kScreenWidth, H - editor_geometry::kBarHeight});
        toolbar_->setFrame({0, H, editor_geometry::kScreenWidth, editor_geometry::kBarHeight});
      },
      [weak, weakFlying](bool) {
        if (auto shown = weakFlying.lock()) shown->removeFromSuperview();
        auto self = weak.lock();
        if (!self) return;
        auto& tool = static_cast<PhotoTrimViewController&>(*self);
        if (auto hub = tool.userDelegate_.lock()) hub->popAnimationWithControl(true, &tool);
      });
}
