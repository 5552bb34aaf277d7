#include "app/engine/gpu/GlintRotationFilter.h"

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintShaders.h"

namespace {

// Texture coordinates of the quad's corners (bottom-left, bottom-right, top-left,
// top-right) for each mode.
constexpr GLfloat kRotationCoordinates[5][8] = {
    {1, 0, 1, 1, 0, 0, 0, 1},  // 0: samples (1 - y, x)
    {0, 1, 0, 0, 1, 1, 1, 0},  // 1: samples (y, 1 - x)
    {1, 0, 0, 0, 1, 1, 0, 1},  // 2: mirrored left to right
    {0, 1, 1, 1, 0, 0, 1, 0},  // 3: mirrored top to bottom
    {0, 0, 0, 1, 1, 0, 1, 1},  // 4: samples (y, x)
};

bool knownMode(int mode) { return mode >= 0 && mode <= 4; }

}  // namespace

GlintRotationFilter::GlintRotationFilter(int rotationMode)
    : GlintFilter(kGlintPassthroughFragmentShaderString), rotationMode_(rotationMode) {
  // newImageReady renders with the current coordinates: make them the mode's.
  if (knownMode(rotationMode_)) setTextureCoordinate(kRotationCoordinates[rotationMode_]);
}

void GlintRotationFilter::setInputSize(kit::Size size) {
  if (rotationMode_ == 0 || rotationMode_ == 1) size = {size.height, size.width};
  GlintFilter::setInputSize(size);
}

void GlintRotationFilter::newFrameReadyAtTime(GlintFrameTime time) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  if (knownMode(rotationMode_)) {
    renderToTextureWithVerticesTextureCoordinatesSourceTexture(
        kFullQuadVertices.data(), kRotationCoordinates[rotationMode_], getInputTexture(0));
  }
  informTargetsAboutNewFrameAtTime(time);
}
