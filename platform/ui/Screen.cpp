/*
 * Holds the single process-wide screen's size, scale and brightness. configure ignores an empty
 * size or a non-positive scale and keeps the earlier value.
 */
#include "platform/ui/Screen.h"

#include <algorithm>

namespace kit {

Screen& Screen::main() {
  static Screen screen;
  return screen;
}

Screen::Screen() = default;

void Screen::configure(Size size, double scale) {
  if (!size.isEmpty()) size_ = size;
  if (scale > 0) scale_ = scale;
}

void Screen::setBrightness(double brightness) { brightness_ = std::clamp(brightness, 0.0, 1.0); }

}  // namespace kit
