#include "app/engine/offline/FilterTextures.h"

#include "app/engine/gpu/GlintOutput.h"
#include "platform/foundation/Files.h"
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
  kit::Image drawn = image.drawnOnCanvas(width, height, kit::Rect(0, 0, width, height));
  return drawn.toBytes(kit::PixelLayout::RGBA);
}

}  // namespace FilterTextures
