// Turns or mirrors a texture over the full output quad. Mode 0 turns an upright image
// into the sensor's landscape layout, mode 1 turns it back; 2 and 3 mirror; 4 transposes.
#pragma once

#include "app/engine/gpu/GlintFilter.h"

class GlintRotationFilter : public GlintFilter {
 public:
  explicit GlintRotationFilter(int rotationMode);

  int rotationMode() const { return rotationMode_; }

  // Modes 0 and 1 swap width and height before storing.
  void setInputSize(kit::Size size) override;
  // One pass with the mode's coordinates (no per-pass hook), then the push; an unknown
  // mode draws nothing and announces the previous output again.
  void newFrameReadyAtTime(GlintFrameTime time) override;

 private:
  int rotationMode_;
};
