/*
 * Implements a photo page and its scroller's delayed single-tap request. touchesEnded schedules
 * changeFullScreen for a single tap, and touchesBegan cancels it on a double tap, then either
 * switches a fitted photo to fill or zooms. The page is its own scroll delegate. Zoom start clears
 * the insets; zoom end moves the image view back to the content origin, and centreZoomedPhoto then
 * sets negative insets that hide the fitted photo's empty bands. Fill mode, set by
 * changeContenMode or a double tap, returns to fit in scrollViewDidScroll once the zoom drops
 * below 0.99.
 */
#include "app/album/QVPhotoView.h"

#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Touch.h"

// ---------------------------------------------------------------- QVPhotoViewScroller

void QVPhotoViewScroller::performChangeFullScreenAfterDelay(double seconds) {
  // Filed under the address of requestTag_, so cancelAll on that address drops only this
  // scroller's requests; the block captures this, hence the cancel in the destructor.
  kit::RunLoop::main().after(seconds, [this] { changeFullScreen(); }, &requestTag_);
}

void QVPhotoViewScroller::cancelChangeFullScreenRequests() { kit::RunLoop::main().cancelAll(&requestTag_); }

QVPhotoViewScroller::~QVPhotoViewScroller() { cancelChangeFullScreenRequests(); }

// ---------------------------------------------------------------- QVPhotoView

QVPhotoView::QVPhotoView(const kit::Rect& frame) : kit::ScrollView(frame) {
  setDelegate(this);
  setMaximumZoomScale(kMaximumZoomScale);
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  imageView_ = std::make_shared<kit::ImageView>(kit::Rect(0, 0, frame.width(), frame.height()));
  imageView_->setContentMode(kit::ContentMode::ScaleAspectFit);
  addSubview(imageView_);
}

QVPhotoView::~QVPhotoView() { setDelegate(nullptr); }

void QVPhotoView::setImage(const kit::Image& image) {
  imageView_->setImage(image);
  // Cached here; changeContenMode reads the cached value rather than measuring again.
  fullscreenRate_ = checkFullScreenRate();
}

bool QVPhotoView::checkFullScreenRate() const {
  if (QVSkinFactory::getFullScreenHeight() > kShortScreenHeight) return false;
  kit::Size size = imageView_->image().size();
  if (imageView_->image().isEmpty() || size.height <= 0) return false;
  // The target is kept in single precision, as the shape it stands for was measured.
  kit::Rect f = frame();
  // Portrait page: target 320/426 ≈ 0.751; landscape: its inverse ≈ 1.331. A 3:4 photo (0.75)
  // gives q ≈ 1.002 and qualifies; a 2:3 photo (0.667) gives q ≈ 1.127 and does not.
  float target = f.width() / f.height() < 1.0 ? kShortScreenRate : 1.0f / kShortScreenRate;
  double q = target / (size.width / size.height);
  return q > 0.95 && q < 1.05;
}

void QVPhotoView::changeContenMode(bool fullScreen) {
  bFullScreenMode_ = fullScreen;
  imageView_->setContentMode(fullScreen && fullscreenRate_ ? kit::ContentMode::ScaleAspectFill
                                                           : kit::ContentMode::ScaleAspectFit);
}

bool QVPhotoView::isFillMode() const { return imageView_->contentMode() == kit::ContentMode::ScaleAspectFill; }

void QVPhotoView::turnOffZoom() {
  if (isZoomed()) zoomToLocation({0, 0});
}

void QVPhotoView::zoomToLocation(kit::Point location) {
  if (isZoomed()) {
    // Clears the centring insets first; zooming to the image view's bounds then shows the whole
    // photo again.
    setContentInset({});
    zoomToRect(imageView_->bounds(), true);
  } else {
    zoomToRect(zoomRectForScaleWithCenter(maximumZoomScale(), location), true);
  }
}

kit::Rect QVPhotoView::zoomRectForScaleWithCenter(double s, kit::Point c) const {
  double W = frame().width(), H = frame().height();
  const kit::Image& image = imageView_->image();
  if (imageView_->contentMode() == kit::ContentMode::ScaleAspectFit && !image.isEmpty()) {
    // The photo counts as shown centred at half its pixel size, the size a full-screen
    // image has on the page; the centre is kept where the zoomed rectangle stays on it.
    kit::Size size = image.size();
    // Clamps the centre so the zoomed rectangle stays on the shown photo. With side 320, s 3 and
    // shown 320, span is 106.7, range 213.3 and low 53.3, so a tap at x 10 becomes 53.3 and the
    // rectangle starts at 0. When shown × s fits the side, range is 0 and the centre is fixed at
    // side / 2.
    auto keepInside = [s](double centre, double side, double shown) {
      double span = shown * s > side ? side / s : shown;
      double range = shown * s > side ? shown - span : 0;
      double low = (side - shown) * 0.5 + span * 0.5;
      return std::min(std::max(centre, low), low + range);
    };
    c.x = keepInside(c.x, W, size.width * 0.5);
    c.y = keepInside(c.y, H, size.height * 0.5);
  }
  return {c.x - (W / s) * 0.5, c.y - (H / s) * 0.5, W / s, H / s};
}

void QVPhotoView::layoutSubviews() {
  kit::ScrollView::layoutSubviews();
  // Skips a zoomed page (its frame is scaled) and a horizontally scrolled one; otherwise the image
  // view follows the page's bounds, for example after a turn.
  if (isZoomed()) return;
  if (imageView_->frame() == bounds()) return;
  if (bounds().x() != 0) return;
  imageView_->setFrame(bounds());
}

void QVPhotoView::touchesBegan(const kit::TouchList& touches, const kit::Event& event) {
  kit::ScrollView::touchesBegan(touches, event);
  if (touches.empty() || touches.front()->view().get() != this) return;
  const auto& touch = touches.front();
  if (touch->tapCount() != 2) return;
  // A second tap within kSingleTapDelay takes back the toggle its first tap asked for.
  if (scroller_) scroller_->cancelChangeFullScreenRequests();
  bool zoomed = isZoomed();
  if (imageView_->contentMode() == kit::ContentMode::ScaleAspectFit && bFullScreenMode_ &&
      checkFullScreenRate()) {
    // In full-screen mode, the first double tap on a fitted screen-shaped photo only switches to
    // fill; a zoomed page also zooms out.
    imageView_->setContentMode(kit::ContentMode::ScaleAspectFill);
    if (!zoomed) return;
  }
  zoomToLocation(touch->locationInView(this));
}

void QVPhotoView::touchesEnded(const kit::TouchList& touches, const kit::Event& event) {
  kit::ScrollView::touchesEnded(touches, event);
  if (touches.empty() || touches.front()->view().get() != this) return;
  if (touches.front()->tapCount() == 1 && scroller_)
    scroller_->performChangeFullScreenAfterDelay(kSingleTapDelay);
}

// Clears the centring insets so they do not skew the zoom.
void QVPhotoView::scrollViewWillBeginZooming(kit::ScrollView&, kit::View*) { setContentInset({}); }

void QVPhotoView::scrollViewDidEndZooming(kit::ScrollView&, kit::View*, double) {
  // The zoomed view starts at the content's origin; the offset keeps what is shown.
  kit::Rect f = imageView_->frame();
  kit::Point offset = contentOffset();
  // Example: an image frame at x 40 with offset x 100 becomes offset 60 and a frame at x 0, so the
  // same part of the photo stays on screen.
  if (f.x() != 0) offset.x -= f.x();
  if (f.y() != 0) offset.y -= f.y();
  kit::Point centre = imageView_->center();
  imageView_->setCenter({centre.x - f.x(), centre.y - f.y()});
  setContentOffset(offset);
  setContentInset({});
  centreZoomedPhoto();
}

void QVPhotoView::centreZoomedPhoto() {
  const kit::Image& image = imageView_->image();
  if (imageView_->contentMode() != kit::ContentMode::ScaleAspectFit || image.isEmpty()) return;
  kit::Size shown = imageView_->frame().size;
  kit::Size size = image.size();
  if (size.width <= 0 || shown.width <= 0) return;
  // r is the image's height / width; the shown box is the image view's frame, which holds the
  // fitted photo plus bands.
  double r = size.height / size.width;
  double pageW = frame().width(), pageH = frame().height();
  kit::Point offset = contentOffset();
  // Negative insets take away the empty bands of the fitted photo, so the user cannot
  // drag them into view; a photo still smaller than the page is centred in it.
  if (shown.height / shown.width > r) {
    // The box is taller than the photo: bands of height u lie above and below. Shown 960×1280 with
    // r 0.75 gives d 720 and u 280; on a 480-point page the insets become -280 so the bands cannot
    // be dragged in.
    double d = shown.width * r, u = (shown.height - d) * 0.5;
    if (d > pageH) {
      setContentInset({-u, 0, -u, 0});
    } else {
      // A photo shorter than the page keeps equal margins: v is the band minus half the page's
      // spare height.
      double v = u - (pageH - d) * 0.5;
      setContentInset({-v, 0, -v, 0});
      setContentOffset({offset.x, v}, true);
    }
  } else {
    double d = shown.height / r, u = (shown.width - d) * 0.5;
    if (d > pageW) {
      setContentInset({0, -u, 0, -u});
    } else {
      double v = u - (pageW - d) * 0.5;
      setContentInset({0, -v, 0, -v});
      setContentOffset({v, offset.y}, true);
    }
  }
}

void QVPhotoView::scrollViewDidScroll(kit::ScrollView&) {
  // Leaving fill once zoomed out below 0.99 returns a full-screen page to the fitted photo.
  if (bFullScreenMode_ && imageView_->contentMode() == kit::ContentMode::ScaleAspectFill &&
      zoomScale() < 0.99)
    imageView_->setContentMode(kit::ContentMode::ScaleAspectFit);
}
