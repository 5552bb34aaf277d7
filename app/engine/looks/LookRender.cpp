/*
 * Feeds still images to a look on the CPU side and reads its result. sensorFrameFromUpright
 * rotates an upright image into the frame layout, portraitCrop centre-crops an image to a target
 * aspect and resizes it, and renderSensorFrame runs a look once on a frame through a temporary
 * ImageProvider in the image-processing context.
 */
#include "app/engine/looks/LookRender.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/engine/gpu/GlintFilter.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/ImageProvider.h"

namespace look_render {

// The output is h wide and w tall. Frame row r comes from upright column w - 1 - r, read top to
// bottom, so frame row 0 is the upright image's rightmost column.
kit::Image sensorFrameFromUpright(const kit::Image& upright) {
  const kit::Image u = upright.upright();
  const int w = u.pixelWidth(), h = u.pixelHeight();
  // An image with no pixels yields an empty image.
  if (w == 0 || h == 0) return {};
  // Frame pixel (column c, row r) shows upright pixel (column w - 1 - r, row c).
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
  const uint8_t* src = u.rgba();
  for (int r = 0; r < w; ++r)
    for (int c = 0; c < h; ++c) {
      const uint8_t* s = src + (size_t(c) * size_t(w) + size_t(w - 1 - r)) * 4;
      std::copy(s, s + 4, px.data() + (size_t(r) * size_t(h) + size_t(c)) * 4);
    }
  return kit::Image::fromRGBA(std::move(px), h, w);
}

kit::Image portraitCrop(const kit::Image& upright, int width, int height) {
  const kit::Image u = upright.upright();
  const int w = u.pixelWidth(), h = u.pixelHeight();
  if (w == 0 || h == 0 || width <= 0 || height <= 0) return {};
  const double want = double(width) / height;
  int cw = w, ch = h;
  // For example, a 1000 × 500 source with a 300 × 400 target gives want 0.75; 2 > 0.75, so cw =
  // 375 and ch = 500, and the crop starts at x = 312. The max with 1 keeps very thin crops from
  // reaching zero width.
  if (double(w) / h > want) cw = std::max(1, int(std::lround(h * want)));
  else ch = std::max(1, int(std::lround(w / want)));
  kit::Image crop = u.cropped(kit::PixelRect{(w - cw) / 2, (h - ch) / 2, cw, ch});
  return crop.resized(width, height, kit::ResizeFilter::Area);
}

// The size is loaded before the provider opens the frame so that the look's size matches it. The
// output is read right after openImage, which requires openImage to have rendered the look by
// then; removeAllTargets detaches the look before the provider goes out of scope.
kit::Image renderSensorFrame(const std::shared_ptr<GlintFilter>& look, const kit::Image& sensorFrame) {
  if (!look || sensorFrame.isEmpty()) return {};
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  auto provider = std::make_shared<ImageProvider>();
  look->setWidthAndHeight(sensorFrame.pixelWidth(), sensorFrame.pixelHeight());
  provider->addTarget(look);
  provider->openImage(sensorFrame);
  kit::Image out = look->imageFromCurrentlyProcessedOutput();
  provider->removeAllTargets();
  return out;
}

}  // namespace look_render
