/*
 * Computes aspect-fill and aspect-fit rectangles for collage cells, and wraps cropping, scaling
 * and view rendering in image calls. In the layout functions the returned origin is not a frame
 * position. It holds half of the difference between the fitted size and the box, in the sign
 * convention each function states.
 */
#include "app/frame/DIYUIImageUtils.h"

#include <algorithm>
#include <cmath>

#include "app/base/UIImageUtils.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"

kit::Rect DIYUIImageUtils::getImageLayoutWithSize(kit::Rect box, kit::Size imageSize) {
  const double bw = box.width(), bh = box.height();
  // An image without area has no aspect to keep: it simply fills the box.
  if (imageSize.isEmpty()) return {0, 0, bw, bh};
  // The larger factor fills the box. Example: box 300x200 and image 600x300 give gw 0.5 and gh
  // 0.667. The width becomes 600*0.667 = 400, the offset (400-300)/2 = 50, and the result
  // {50,0,400,200}.
  const double gw = bw / imageSize.width, gh = bh / imageSize.height;
  // This tests exact equality only. Factors that differ by rounding take a branch and give an
  // offset near zero.
  if (gw == gh) return {0, 0, bw, bh};
  if (gw < gh) {
    const double w = imageSize.width * gh;
    return {(w - bw) / 2, 0, w, bh};
  }
  // Example: box 200x300 and image 300x600 give gw 0.667 and gh 0.5. The height becomes 600*0.667
  // = 400 and the y offset 50.
  const double h = imageSize.height * gw;
  return {0, (h - bh) / 2, bw, h};
}

kit::Rect DIYUIImageUtils::getImageLayoutInMainWithMainSizeImageSize(kit::Rect origin,
                                                                     kit::Size mainSize,
                                                                     kit::Size imageSize) {
  const double x = origin.x(), y = origin.y();
  const double mw = mainSize.width, mh = mainSize.height;
  if (imageSize.isEmpty()) return {x, y, mw, mh};
  const double rw = mw / imageSize.width, rh = mh / imageSize.height;
  if (rw == rh) return {x, y, mw, mh};
  // Fitting uses the smaller factor. When rw > rh the height limits. Example: main 300x200 and
  // image 300x300 give rw 1 and rh 0.667, so w is 200 and x moves by (200-300)/2 = -50.
  if (rw > rh) {
    const double w = imageSize.width * rh;
    return {float(x + (w - mw) * 0.5), y, float(w), mh};
  }
  const double h = imageSize.height * rw;
  return {x, float(y + (h - mh) * 0.5), mw, float(h)};
}

kit::Image DIYUIImageUtils::renderImageFromImageAndSizeAndOffset(const kit::Image& image,
                                                                 kit::Size size,
                                                                 kit::Point offset) {
  // The point rectangle is converted to pixel bounds that enclose it before cropping.
  return image.cropped(
      kit::PixelRect::enclosing(kit::Rect(offset.x, offset.y, size.width, size.height)));
}

kit::Image DIYUIImageUtils::ScaleImageAndScale(const kit::Image& image, double scale) {
  return UIImageUtils::imageScaleToScale(image, scale);
}

kit::Rect DIYUIImageUtils::getImageLayout2WithSize(kit::Rect box, kit::Size imageSize) const {
  const double bw = box.width(), bh = box.height();
  if (imageSize.isEmpty()) return {0, 0, bw, bh};
  // Example: box 300x200 and image 600x300 give min(0.5, 0.667) = 0.5. The size is 300x150 and the
  // origin {0,-25}.
  const double f = std::min(bw / imageSize.width, bh / imageSize.height);
  const double w = imageSize.width * f, h = imageSize.height * f;
  return {(w - bw) / 2, (h - bh) / 2, w, h};
}

kit::Image DIYUIImageUtils::renderImageFromViewAndScale(const std::shared_ptr<kit::View>& view,
                                                        double scale) {
  // A null view gives an empty image instead of rendering.
  if (!view) return {};
  // The bitmap's pixels are the result's points: a context of scale 1.
  return kit::renderViewToImage(*view, scale).withScale(1.0);
}
