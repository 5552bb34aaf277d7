// The texture images of the colour looks: one tone curve or colour grade per curve look,
// the light leak, the rain layers and the film layers. Each entry of the tables in
// LookTextures.cpp carries the one-line intent of the image.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/media/Image.h"

namespace look_textures {

// (file name under Filter/, image), in a fixed order; the same bytes on every run.
std::vector<std::pair<std::string, kit::Image>> all();

}  // namespace look_textures
