// Paper colour codes of the collage catalogue: -1 white, 1 a dark grey, anything else
// black.
#pragma once

#include "platform/foundation/Color.h"

inline kit::Color puzzlePaperColor(int code) {
  if (code == -1) return kit::Color::white();
  if (code == 1) return kit::Color::rgba(0.180392, 0.180392, 0.180392, 1);
  return kit::Color::black();
}
