// The phone screen the program draws: its size in points and its scale (pixels per
// point). 320 x 568 at scale 2 unless configured otherwise (320 x 480 for the short
// phone).
#pragma once

#include "platform/foundation/Geometry.h"

namespace kit {

class Screen {
 public:
  static Screen& main();
  Rect bounds() const { return {0, 0, size_.width, size_.height}; }
  double scale() const { return scale_; }
  // Set before any window exists (the program's start, or a test).
  void configure(Size size, double scale);
  // The backlight level 0..1 the program asked for (kept for the session; the desktop's
  // own backlight is not touched). Values outside 0..1 are clamped.
  double brightness() const { return brightness_; }
  void setBrightness(double brightness);

 private:
  Screen();
  Size size_{320, 568};
  double scale_ = 2;
  double brightness_ = 0.5;
};

}  // namespace kit
