#include "app/collage/PhotoFrame.h"

#include <cmath>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Renderer.h"

namespace {

// One axis: the caps plus the whole tiles that fit in the room between them; zero when
// the tile is empty or the target is smaller than the caps.
double wholeTiles(double target, double imageSide, double capA, double capB) {
  const int tile = int(imageSide - capA - capB);
  const double room = target - capA - capB;
  if (tile <= 0 || room < 0) return 0;
  return capA + capB + tile * int(std::floor(float(room) / float(tile)));
}

}  // namespace

kit::Size PhotoFrame::getSizeAddFrameWithInset(const kit::Rect& target, const kit::Image& frame,
                                               const kit::EdgeInsets& inset) {
  const kit::Size is = frame.size();
  return {wholeTiles(target.width(), is.width, inset.left, inset.right),
          wholeTiles(target.height(), is.height, inset.top, inset.bottom)};
}

kit::Image PhotoFrame::RectAddFrameWithInset(const kit::Rect& target, const kit::Image& frame,
                                             const kit::EdgeInsets& inset) {
  const kit::Size size = getSizeAddFrameWithInset(target, frame, inset);
  const int w = int(std::lround(size.width)), h = int(std::lround(size.height));
  if (frame.isEmpty() || w <= 0 || h <= 0) return {};
  return kit::drawImageOfSize(w, h, 1.0, [&](kit::GraphicsContext& g) {
    g.drawImage(frame, kit::Rect(0, 0, w, h), inset, kit::GraphicsContext::ResizingMode::Tile);
  });
}
