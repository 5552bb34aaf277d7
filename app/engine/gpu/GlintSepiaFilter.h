// The colour-matrix stage with the sepia weights: red 1.2 x luma, green the luma, blue
// 0.8 x luma (luma 0.299 R + 0.587 G + 0.114 B). The catalogue's fallback look.
#pragma once

#include "app/engine/gpu/GlintColorMatrixFilter.h"

class GlintSepiaFilter : public GlintColorMatrixFilter {
 public:
  GlintSepiaFilter();
};
