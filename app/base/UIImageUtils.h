// The program's shared image operations: bundle images, re-tagging and restoring
// orientation, fitting inside a size, centred thumbnail crops and mirroring. Class
// operations only; each returns a new image or a value and keeps no state.
//
// Every drawing here happens in a context of scale 1, so a point of the result is a
// pixel. "The bitmap" means the stored pixels with the orientation tag NOT applied;
// "drawn" means the orientation tag applied.
#pragma once

#include <string>

#include "platform/media/Image.h"
#include "platform/foundation/Geometry.h"

class UIImageUtils {
 public:
  // The bundle file "<resources>/<name>" read from disk, uncached ("@2x" preferred as
  // for named images). Empty, with an error logged, when it is missing or unreadable.
  static kit::Image imageFromMainBundleFile(const std::string& name);

  // Codes 2..6 give the same bitmap re-tagged with orientation code - 1 at scale 1
  // (2 down, 3 left, 4 right, 5 up mirrored, 6 down mirrored); any other code returns
  // the image itself.
  static kit::Image imageSetOrientationOrientation(const kit::Image& image, int code);

  // The bitmap fitted inside `size` keeping its aspect, never enlarged; scale 1, Up.
  static kit::Image imageScaleToSize(const kit::Image& image, kit::Size size);

  // The largest centred crop of the bitmap with the aspect ratio of `size`, at the
  // source resolution; scale 1, Up. Empty for an empty image or size.
  static kit::Image thumbImageScaleToSize(const kit::Image& image, kit::Size size);

  // The drawn image mirrored left to right, at its point size.
  static kit::Image CPUFlippedImage(const kit::Image& image);

  // The orientation code a processed upright copy is tagged with again: down gives down
  // (1), left gives right (3), right gives left (2), anything else up (0).
  static int getImageRestoreOrientation(const kit::Image& image);

  // The drawn image at its point size times `scale`.
  static kit::Image imageScaleToScale(const kit::Image& image, double scale);

  // The drawn image (at its point size) seen through `rect`: the result is rect's size,
  // transparent where the image does not reach.
  static kit::Image imageCropToRect(const kit::Image& image, kit::Rect rect);

  // The aspect-fit rectangle of the image's point size centred in `limits`.
  static kit::Rect frameFromImageWithLimits(const kit::Image& image, kit::Rect limits);
};
