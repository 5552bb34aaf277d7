// The filter icons: every look of the factory catalogue run by the looks engine on one
// sample photo, at the size the icon shows it, in the icon's white-rimmed frame. The
// generator writes them into the bundle; the tests render a look again to compare.
#pragma once

#include <string>
#include <vector>

#include "platform/media/Image.h"

namespace look_icons {

// The icon's box in points, and the picture inside it (the rest is transparent; the
// strip writes the look's name under the picture).
constexpr int kIconWidth = 67, kIconHeight = 75;
constexpr int kPictureX = 5, kPictureY = 3, kPictureWidth = 57, kPictureHeight = 50;

struct IconLook {
  std::string icon;  // bundle name without ".png", e.g. "艺术_水彩"
  int filterId;      // the look the shot gets
};

// One entry per icon the factory catalogue names; an icon shared by several filters
// shows the first of them.
std::vector<IconLook> catalogueIcons();

// The bundled sample photo, drawn: a still life on a table by a window.
kit::Image drawSamplePhoto();

// The look run on the sample (any size) scaled to the picture at `scale` (2 for @2x).
// The same every run (the random painters are seeded). Empty when the look fails.
kit::Image renderLook(int filterId, const kit::Image& sample, int scale);

// The icon at `scale`: the picture clipped to the rounded box, with a white rim.
kit::Image frameIcon(const kit::Image& picture, int scale);

}  // namespace look_icons
