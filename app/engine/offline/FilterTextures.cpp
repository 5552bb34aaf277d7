#include "app/engine/offline/FilterTextures.h"

#include <opencv2/imgproc.hpp>

#include "app/engine/gpu/GlintOutput.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/LargeBuffer.h"
#include "platform/foundation/Log.h"

namespace FilterTextures {

kit::Image decodeImageByName(const std::string& name) {
  const std::string path = kit::Paths::resource("Filter/" + name);
  if (path.empty()) {
    KIT_LOGE("texture image %s is missing", name.c_str());
    return {};
  }
  return GlintOutput::decodeImageByName(name);
}

std::vector<uint8_t> redrawRGBA(const kit::Image& image, int width, int height) {
  if (image.isEmpty() || width <= 0 || height <= 0) return {};
  // Drawn over the whole of a canvas of its new size, the image is its upright form
  // resampled to that size (averaged when it shrinks both ways, as a canvas draws it).
  const kit::Image shown = image.upright();
  const bool shrinking = width <= shown.pixelWidth() && height <= shown.pixelHeight();
  const uint8_t* p = shown.rgba();
  const size_t count = static_cast<size_t>(shown.pixelWidth()) * shown.pixelHeight();
  bool opaque = true;
  for (size_t i = 0; i < count && opaque; ++i) opaque = p[i * 4 + 3] == 255;
  if (!opaque)
    return shown.resized(width, height, shrinking ? kit::ResizeFilter::Area : kit::ResizeFilter::Bilinear)
        .toBytes(kit::PixelLayout::RGBA);
  // Opaque (a paper texture redrawn at the photo's size): resampled straight into the
  // answer, the same bytes without a canvas to clear and copy out of.
  std::vector<uint8_t> out = kit::largeVector<uint8_t>(static_cast<size_t>(width) * height * 4);
  cv::Mat src(shown.pixelHeight(), shown.pixelWidth(), CV_8UC4, const_cast<uint8_t*>(p), shown.bytesPerRow());
  cv::Mat dst(height, width, CV_8UC4, out.data());
  cv::resize(src, dst, dst.size(), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
  return out;
}

}  // namespace FilterTextures
