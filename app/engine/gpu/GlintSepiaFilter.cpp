/*
 * Sets up the colour-matrix stage at full intensity with the sepia weights, and stores the turned
 * size when the default coordinates turn the frame. For example, an 852 x 640 input is stored as
 * 640 x 852, and sourceTextureSize turns it back to 852 x 640.
 */
#include "app/engine/gpu/GlintSepiaFilter.h"

GlintSepiaFilter::GlintSepiaFilter() {
  setIntensity(1.0f);
  setColorMatrix({0.3588f, 0.7044f, 0.1368f, 0.0f,  //
                  0.2990f, 0.5870f, 0.1140f, 0.0f,  //
                  0.2392f, 0.4696f, 0.0912f, 0.0f,  //
                  0.0f, 0.0f, 0.0f, 1.0f});
}

void GlintSepiaFilter::setInputSize(kit::Size size) {
  if (turns()) size = {size.height, size.width};
  GlintColorMatrixFilter::setInputSize(size);
}

kit::Size GlintSepiaFilter::sourceTextureSize() const {
  const kit::Size stored = inputTextureSize();
  return turns() ? kit::Size{stored.height, stored.width} : stored;
}
