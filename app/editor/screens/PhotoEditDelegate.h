// How an editing tool talks to the edit hub that opened it: an accepted tool hands its
// result with updateImage before it closes; every tool closes itself with
// popAnimationWithControl once its own closing animation has ended. Tools hold the hub
// without owning it.
#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/media/Image.h"

namespace kit {
class ViewController;
}

class PhotoEditDelegate {
 public:
  virtual ~PhotoEditDelegate() = default;
  // The tool's result becomes the hub's current image.
  virtual void updateImage(const kit::Image& image) = 0;
  // Saves the image as a new photo and closes the hub (the hub's own save button).
  virtual void saveEditWithImage(kit::ViewController* sender, const kit::Image& image) = 0;
  // Pops the closing tool; with `showTransform` the picture moves back from the tool's
  // image box into the hub's image view.
  virtual void popAnimationWithControl(bool showTransform, kit::ViewController* control) = 0;
};

// The box every tool fits the picture into: (0, 0, 320, H − 54) on a screen H high, so
// that the hub's push and return animations meet the tool's picture.
namespace editor_geometry {
constexpr double kBarHeight = 54;
constexpr double kScreenWidth = 320;
// The image of `size` points fitted (aspect fit) into (0, 0, 320, H − 54).
kit::Rect fitInToolBox(kit::Size size, double screenHeight);
// What an image view of `box` points shows of `image`: the image at most at the
// screen's pixel size for the box (same point size), so that a large photo is resampled
// once instead of at every frame drawn.
kit::Image screenCopy(const kit::Image& image, kit::Size box);
}  // namespace editor_geometry
