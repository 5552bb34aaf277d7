// Texture images of the CPU looks: read by name from the bundle's Filter folder through the
// one reader of the scrambled storage form (GlintOutput::decodeImageByName), and redrawn
// into packed 4-byte pixels at a given size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/Image.h"

namespace FilterTextures {

// "Filter/<name>" of the bundle, decoded; the empty image (and an error line) when it is
// missing or not in the storage form.
kit::Image decodeImageByName(const std::string& name);

// The image drawn (orientation applied) into width x height pixels, bytes red, green,
// blue, alpha. Empty when the image or the size is empty.
std::vector<uint8_t> redrawRGBA(const kit::Image& image, int width, int height);

}  // namespace FilterTextures
