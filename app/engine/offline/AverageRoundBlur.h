// The masked round blur: a half-size copy in which transparent holes are filled from
// their edges and every opaque pixel is averaged over a small disc.
#pragma once

#include "app/engine/offline/CPUImageFilter.h"

class AverageRoundBlur : public CPUImageFilter {
 public:
  kit::Image main() override;
  // Half the image's pixel size, opaque, orientation up; empty when a side would be 0.
  static kit::Image ImageBlur(const kit::Image& image);
};
