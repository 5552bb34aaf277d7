// The colour-matrix stage with the sepia weights: red 1.2 x luma, green the luma, blue
// 0.8 x luma (luma 0.299 R + 0.587 G + 0.114 B). The catalogue's fallback look.
//
// With the default texture coordinates it turns the sensor's landscape frame upright as
// the other looks do, so its output takes the turned size (an 852 x 640 frame gives a
// 640 x 852 picture); with straight coordinates the size is kept.
#pragma once

#include "app/engine/gpu/GlintColorMatrixFilter.h"

class GlintSepiaFilter : public GlintColorMatrixFilter {
 public:
  GlintSepiaFilter();

  void setInputSize(kit::Size size) override;

 protected:
  kit::Size sourceTextureSize() const override;

 private:
  bool turns() const { return textureCoordinates() == kDefaultTextureCoordinates; }
};
