/*
 * Shows one of two images in the view's bounds: the highlighted image while highlighted and set,
 * else the normal one. It is placed by contentRect for the content mode, or drawn as a nine-slice
 * when cap insets are non-zero. The setters store the value and ask for a redraw.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>

#include "platform/ui/GraphicsContext.h"

namespace kit {

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(const Image& image) : ImageView(Rect(Point{}, image.size())) {
  image_ = image;
}

void ImageView::setImage(const Image& image) {
  // Setting the same image again skips the redraw.
  if (image.isSameImage(image_)) return;
  image_ = image;
  setNeedsDisplay();
}

void ImageView::setHighlightedImage(const Image& image) {
  highlightedImage_ = image;
  setNeedsDisplay();
}

void ImageView::setHighlighted(bool on) {
  if (highlighted_ == on) return;
  highlighted_ = on;
  setNeedsDisplay();
}

void ImageView::setCapInsets(const EdgeInsets& insets) {
  capInsets_ = insets;
  setNeedsDisplay();
}

Rect ImageView::contentRect(ContentMode mode, Size img, const Rect& b) {
  // An empty image size would divide by zero below, so it fills the bounds.
  if (img.isEmpty()) return b;
  double iw = img.width, ih = img.height;
  switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
      return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      double sx = b.width() / iw, sy = b.height() / ih;
      // Example: a 100×50 image in 200×200 bounds gives sx 2 and sy 4. Fit uses 2, for 200×100 at
      // y 50. Fill uses 4, for 400×200 at x −100, overflowing the sides.
      double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      double w = iw * s, h = ih * s;
      return {b.midX() - w / 2, b.midY() - h / 2, w, h};
    }
    default:
      break;
  }
  // The remaining modes keep the image's own size, centred, then pin an edge or corner; any mode
  // not listed stays centred.
  double x = b.midX() - iw / 2, y = b.midY() - ih / 2;
  switch (mode) {
    case ContentMode::Top: y = b.minY(); break;
    case ContentMode::Bottom: y = b.maxY() - ih; break;
    case ContentMode::Left: x = b.minX(); break;
    case ContentMode::Right: x = b.maxX() - iw; break;
    case ContentMode::TopLeft: x = b.minX(); y = b.minY(); break;
    case ContentMode::TopRight: x = b.maxX() - iw; y = b.minY(); break;
    case ContentMode::BottomLeft: x = b.minX(); y = b.maxY() - ih; break;
    case ContentMode::BottomRight: x = b.maxX() - iw; y = b.maxY() - ih; break;
    default: break;
  }
  return {x, y, iw, ih};
}

void ImageView::drawRect(GraphicsContext& g, const Rect& rect) {
  const Image& img = highlighted_ && !highlightedImage_.isEmpty() ? highlightedImage_ : image_;
  if (img.isEmpty()) return;
  // Cap insets override the content mode and stretch the image over the whole bounds.
  if (capInsets_ != EdgeInsets{}) {
    g.drawImage(img, bounds(), capInsets_);
    return;
  }
  g.drawImage(img, contentRect(contentMode(), img.size(), bounds()));
}

}  // namespace kit
