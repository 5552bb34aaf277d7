/*
 * Computes frames, rotations and crop rectangles for the photo viewer from an orientation code, a
 * full-screen flag and the screen size, and resizes camera-sized images for the editor. Every
 * function is stateless. isFullScreenRate decides whether animationFrame centres a frame fitted to
 * the photo's ratio.
 */
#include "app/album/QVViewerGeometry.h"

#include <cmath>
#include <numbers>

#include "app/album/QVPhotoView.h"

namespace QVViewerGeometry {

using kit::AffineTransform;
using kit::Point;
using kit::Rect;

namespace {
constexpr double kPi = std::numbers::pi;
}  // namespace

Rect frameForPagingScrollView(int orientation, bool fullScreen, double W, double H) {
  Rect f(0, 0, W, H);
  if (!isLandscape(orientation)) {
    // In portrait the page is 30 wider than the screen, overhanging 15 on each side. Outside full
    // screen it also loses both 54-point bars: W 320 and H 480 give (-15, 54, 350, 372).
    f = Rect(f.x() - kPageGap / 2, f.y(), f.width() + kPageGap, f.height());
    if (!fullScreen) f = Rect(f.x(), kBarHeight, f.width(), f.height() - 2 * kBarHeight);
  } else {
    // In landscape the gap is added to the height instead.
    f = Rect(f.x(), f.y() - kPageGap / 2, f.width(), f.height() + kPageGap);
    if (!fullScreen) f = Rect(f.x(), f.y() + kBarHeight, f.width(), f.height() - 2 * kBarHeight);
  }
  return f;
}

Rect animationFrame(bool fullScreen, double rate, int orientation, double W, double H) {
  W = std::floor(W);
  if (!fullScreen) return {0, kBarHeight, W, H - 2 * kBarHeight};
  if (isFullScreenRate(rate, orientation, H)) {
    // In portrait the width is H times the rate: H 480 and rate 0.75 give 360, so x is (320 - 360)
    // / 2 = -20.
    double width = isLandscape(orientation) ? H / rate : H * rate;
    return {(W - width) / 2, 0, width, H};
  }
  return {0, 0, W, H};
}

bool isFullScreenRate(double rate, int orientation, double H) {
  // Only screens no taller than kShortScreenHeight qualify, and a rate of zero or below never
  // does. The photo's ratio must lie within 5% of the 640 x 852 shape.
  if (H > QVPhotoView::kShortScreenHeight || rate <= 0) return false;
  double k = isLandscape(orientation) ? 852.0 / 640.0 : 640.0 / 852.0;
  double q = k / rate;
  return q > 0.95 && q < 1.05;
}

AffineTransform fullScreenAnimationTransform(int orientation) {
  switch (orientation) {
    case 1: return AffineTransform::rotation(0);
    case 2: return AffineTransform::rotation(kPi);
    case 3: return AffineTransform::rotation(kPi / 2);
    case 4: return AffineTransform::rotation(-kPi / 2);
    default: return AffineTransform::identity();
  }
}

Rect imageCropRect(kit::Size imageSize, int orientation, double zoom, kit::Size screen,
                                          Point centre) {
  double SW = screen.width, SH = screen.height, iw = imageSize.width, ih = imageSize.height;
  // A lying-flat code keeps the upright rectangle.
  bool turned = isLandscape(orientation);
  double across = turned ? ih : iw, along = turned ? iw : ih;
  // Only an image wider across than along is scaled, to twice the screen width. For 1000 x 750
  // with SW 320 and zoom 1, s is 0.64, giving w 639 and h 479. Both are then capped at twice the
  // screen.
  double s = (turned ? iw < ih : iw > ih) && across > 0 ? 2 * SW / across : 1;
  double w = across * s * zoom - 1, h = along * s * zoom - 1;
  if (w >= 2 * SW) w = 2 * SW;
  if (h >= 2 * SH) h = 2 * SH;
  // The centre is doubled to match the scale-2 rendering.
  return {2 * centre.x - w / 2, 2 * centre.y - h / 2, w, h};
}

kit::Image formatImageForEdit(const kit::Image& image) {
  if (image.isEmpty()) return image;
  kit::Size size = image.size();
  double scaledHeight;
  // 716 x 960 is scaled to 640 x 858.1 and 720 x 960 to 640 x 853.3; both are then cut to the top
  // 852 rows. Any other size comes back unchanged.
  if (size.width == 716 && size.height == 960) scaledHeight = 858.1;
  else if (size.width == 720 && size.height == 960) scaledHeight = 640.0 * 960.0 / 720.0;
  else return image;
  // Pixel sizes follow the image scale: at scale 2 the crop is 1280 x 1704.
  double s = image.scale();
  kit::Image upright = image.upright();
  kit::Image scaled = upright.resized(int(std::lround(640 * s)), int(std::lround(scaledHeight * s)));
  return scaled.cropped({0, 0, int(std::lround(640 * s)), int(std::lround(852 * s))}).withScale(s);
}

}  // namespace QVViewerGeometry
