// Image helpers of the collage: layout rectangles for a cell's image, rendering a view
// into a bitmap, cutting and scaling bitmaps. Class operations (and one unused instance
// operation); every drawing context opened here has scale 1, so a point is a pixel.
#pragma once

#include <memory>

#include "platform/media/Image.h"
#include "platform/foundation/Geometry.h"

namespace kit {
class View;
}

class DIYUIImageUtils {
 public:
  // Aspect-fill layout of an image of `imageSize` over a box (only its size is read):
  // the filled size, with half the overflow as a positive offset. The collage uses it as
  // a cell scroll view's content size and offset.
  static kit::Rect getImageLayoutWithSize(kit::Rect box, kit::Size imageSize);

  // The image's aspect-fit size within `mainSize`, its origin (taken from `origin`, only
  // the origin is read) moved by half the difference between the fitted and the main
  // side; the half-differences are stored in single precision.
  static kit::Rect getImageLayoutInMainWithMainSizeImageSize(kit::Rect origin, kit::Size mainSize,
                                                             kit::Size imageSize);

  // The view's layer drawn into a bitmap of its bounds times `scale` (truncated to whole
  // pixels); scale 1, Up.
  static kit::Image renderImageFromViewAndScale(const std::shared_ptr<kit::View>& view,
                                                double scale);

  // The part (offset x, offset y, width, height) of the bitmap, in pixels, as a new image
  // of scale 1 and orientation Up (clipped to the bitmap).
  static kit::Image renderImageFromImageAndSizeAndOffset(const kit::Image& image, kit::Size size,
                                                         kit::Point offset);

  // The drawn image in a context of its point size times `scale`.
  static kit::Image ScaleImageAndScale(const kit::Image& image, double scale);

  // Aspect-fit counterpart of getImageLayoutWithSize: the fitted size, with half of what
  // it falls short of the box as a (zero or negative) offset in the same convention.
  kit::Rect getImageLayout2WithSize(kit::Rect box, kit::Size imageSize) const;
};
