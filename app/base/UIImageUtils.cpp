/*
 * Implements the shared image operations on kit::Image. Each drawing goes through drawnOnCanvas
 * into a canvas sized by contextPixels, so results are at scale 1. Bitmap operations reset the tag
 * to Up first, drawn-image operations keep it, and thumbnails crop pixels without drawing.
 */
#include "app/base/UIImageUtils.h"

#include <algorithm>
#include <cmath>


namespace {

// Whole pixels for a context of `points` at scale 1; the tolerance keeps products such
// as 100 x 0.4 from growing a pixel through rounding error.
int contextPixels(double points) { return int(std::ceil(points - 1e-6)); }

}  // namespace

kit::Image UIImageUtils::imageFromMainBundleFile(const std::string& name) {
  return kit::Image::fromBundle(name);
}

kit::Image UIImageUtils::imageSetOrientationOrientation(const kit::Image& image, int code) {
  // Code 3, for example, becomes orientation code 2. An empty image is returned as it is.
  if (code < 2 || code > 6 || image.isEmpty()) return image;
  return image.withScaleAndOrientation(1.0, kit::orientationFromCode(code - 1));
}

kit::Image UIImageUtils::imageScaleToSize(const kit::Image& image, kit::Size size) {
  if (image.isEmpty()) return {};
  const double w = image.pixelWidth(), h = image.pixelHeight();
  // Including 1.0 caps the factor, so the image is never enlarged: a 2000 x 1000 bitmap in 500 x
  // 500 gives min(0.25, 0.5, 1) = 0.25, hence 500 x 250.
  const double m = std::min({size.width / w, size.height / h, 1.0});
  // A zero or negative size gives a factor of 0 or less, and a NaN factor also fails this test;
  // both return an empty image.
  if (!(m > 0)) return {};
  const double pw = w * m, ph = h * m;
  return image.withOrientation(kit::ImageOrientation::Up)
      .drawnOnCanvas(contextPixels(pw), contextPixels(ph), kit::Rect(0, 0, pw, ph));
}

kit::Image UIImageUtils::thumbImageScaleToSize(const kit::Image& image, kit::Size size) {
  if (image.isEmpty() || size.isEmpty()) return {};
  const double w = image.pixelWidth(), h = image.pixelHeight();
  // Example: a 4000 x 3000 bitmap for 100 x 100 gives c = 40, d = 30, k = 30 and a 3000 x 3000
  // crop. Because c > d the bitmap is relatively wider, so the crop is centred horizontally at x =
  // 500.
  const double c = w / size.width, d = h / size.height, k = std::min(c, d);
  const double cw = size.width * k, ch = size.height * k;
  const kit::Rect crop = c > d ? kit::Rect((w - cw) / 2, 0, cw, ch)
                               : kit::Rect(0, (h - ch) / 2, cw, ch);
  return image.cropped(kit::PixelRect::enclosing(crop));
}

kit::Image UIImageUtils::CPUFlippedImage(const kit::Image& image) {
  if (image.isEmpty()) return {};
  const kit::Size s = image.size();
  return image.drawnOnCanvas(contextPixels(s.width), contextPixels(s.height),
                             kit::Rect(0, 0, s.width, s.height))
      .flippedHorizontally();
}

int UIImageUtils::getImageRestoreOrientation(const kit::Image& image) {
  switch (image.orientation()) {
    case kit::ImageOrientation::Down:
      return 1;
    case kit::ImageOrientation::Left:
      return 3;
    case kit::ImageOrientation::Right:
      return 2;
    default:
      return 0;
  }
}

kit::Image UIImageUtils::imageScaleToScale(const kit::Image& image, double scale) {
  const kit::Size s = image.size();
  const double pw = s.width * scale, ph = s.height * scale;
  return image.drawnOnCanvas(contextPixels(pw), contextPixels(ph), kit::Rect(0, 0, pw, ph));
}

kit::Image UIImageUtils::imageCropToRect(const kit::Image& image, kit::Rect rect) {
  const kit::Size s = image.size();
  // Drawing the image at minus rect's origin brings rect's top-left corner to the canvas origin.
  return image.drawnOnCanvas(contextPixels(rect.width()), contextPixels(rect.height()),
                             kit::Rect(-rect.x(), -rect.y(), s.width, s.height));
}

kit::Rect UIImageUtils::frameFromImageWithLimits(const kit::Image& image, kit::Rect limits) {
  const kit::Size s = image.size();
  // An empty size would divide by zero below, so a zero-sized rect at the centre of limits is
  // returned instead.
  if (s.isEmpty()) return {limits.center(), kit::Size{}};
  // Example: 200 x 100 inside a 100 x 100 limit gives f = 0.5, a 100 x 50 frame offset 25 down.
  const double f = std::min(limits.width() / s.width, limits.height() / s.height);
  const double w = s.width * f, h = s.height * f;
  return {limits.x() + (limits.width() - w) / 2, limits.y() + (limits.height() - h) / 2, w, h};
}
