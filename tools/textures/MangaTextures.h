// The texture images of the comic look: the tiled threshold maps of the page
// ("manga.png") and the background overlays "mangat1.png" .. "mangat5.png" and
// "mangat2-2.png", each drawn for a 640 x 852 portrait page (rgb the ink, alpha the
// coverage; the centre stays clear for the subject).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/media/Image.h"

namespace manga_textures {

// (file name under Filter/, image), in a fixed order; the same bytes on every run.
std::vector<std::pair<std::string, kit::Image>> all();

}  // namespace manga_textures
