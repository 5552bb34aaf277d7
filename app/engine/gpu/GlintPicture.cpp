#include "app/engine/gpu/GlintPicture.h"

#include <cmath>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "platform/gl/GLTexture.h"

namespace {

int nextPowerOfTwo(int side) { return 1 << int(std::ceil(std::log2(double(side)))); }

}  // namespace

GlintPicture::GlintPicture(const kit::Image& image, bool smoothlyScaleOutput) : imageSource_(image) {
  setShouldSmoothlyScaleOutput(smoothlyScaleOutput);
  if (image.isEmpty()) return;
  // The stored bitmap's own size: the orientation flag is not applied, so the bitmap is
  // uploaded as stored and undistorted.
  int width = image.pixelWidth(), height = image.pixelHeight();
  kit::Image bitmap = image;
  if (smoothlyScaleOutput) {
    width = nextPowerOfTwo(width);
    height = nextPowerOfTwo(height);
    if (width != image.pixelWidth() || height != image.pixelHeight()) bitmap = image.resized(width, height);
  }
  pixelSize_ = {double(width), double(height)};
  std::vector<uint8_t> bytes = bitmap.toBytes(kit::PixelLayout::BGRAPremultiplied);

  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, getOutputTexture());
  if (smoothlyScaleOutput) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  kit::glLoadBoundTexture(width, height, bytes.data(), kit::GLPixelOrder::BGRA);
  if (smoothlyScaleOutput) glGenerateMipmap(GL_TEXTURE_2D);
}

void GlintPicture::processImage() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  std::vector<std::shared_ptr<GlintInput>> targets = this->targets();
  for (const auto& target : targets) target->newImageReady();
}
