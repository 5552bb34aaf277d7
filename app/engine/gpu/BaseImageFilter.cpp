/*
 * Builds a filter with either turned or straight texture coordinates and keeps the stored input
 * size matching that choice: a turned filter swaps width and height when a size is stored and
 * swaps them back when the source size is read.
 */
#include "app/engine/gpu/BaseImageFilter.h"

#include "app/engine/gpu/GlintShaders.h"

BaseImageFilter::BaseImageFilter() = default;

BaseImageFilter::BaseImageFilter(const std::string& vertexShaderString,
                                 const std::string& fragmentShaderString, bool isRotate)
    : GlintFilter(vertexShaderString, fragmentShaderString), rotateFlag_(isRotate ? 1 : 0) {
  // The flag picks the coordinates: the turned default set or the straight one, whose output (x,
  // y) reads input (x, y).
  setTextureCoordinate(isRotate ? kDefaultTextureCoordinates.data() : kStraightTextureCoordinates.data());
  setVertex(kFullQuadVertices.data());
}

BaseImageFilter::BaseImageFilter(const std::string& fragmentShaderString, bool isRotate)
    : BaseImageFilter(kGlintVertexShaderString, fragmentShaderString, isRotate) {}

void BaseImageFilter::setInputSize(kit::Size size) {
  // For example, an 852 x 640 frame is stored as 640 x 852, the turned output's size.
  if (rotateFlag_ == 1) size = {size.height, size.width};
  GlintFilter::setInputSize(size);
}

kit::Size BaseImageFilter::sourceTextureSize() const {
  const kit::Size stored = inputTextureSize();
  // Undoes the swap of setInputSize, so a stored 640 x 852 reads back as the 852 x 640 frame.
  return rotateFlag_ == 1 ? kit::Size{stored.height, stored.width} : stored;
}
