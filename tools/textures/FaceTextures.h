// The face engine's data: the face-shape, eye and mouth masks and the two face-flash
// curves (stored textures under Filter/Face/), the slimming speed map (raw bytes) and the
// eye-enlarging speed map (an 8-bit bitmap). Each entry carries its one-line intent.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/Image.h"

namespace face_textures {

// (file name under Filter/, image).
std::vector<std::pair<std::string, kit::Image>> textures();
// (file name at the resource root, bytes).
std::vector<std::pair<std::string, std::vector<uint8_t>>> files();

}  // namespace face_textures
