#include "platform/ui/Screen.h"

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

}  // namespace kit
