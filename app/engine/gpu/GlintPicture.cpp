/*
 * Uploads a still image into the output texture of a chain head and lets its targets render it.
 * With smooth scaling, the bitmap is enlarged to power-of-two sides and mipmapped. replaceImage
 * reuses the texture's storage only when the new image has the old size and the old upload was not
 * smoothly scaled. An empty image leaves the texture as it was and only clears the recorded size.
 */
#include "app/engine/gpu/GlintPicture.h"

#include <cmath>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "platform/gl/GLTexture.h"

namespace {

// Smallest power of two not below the side. For 600, log2 is about 9.23, ceil gives 10, so the
// result is 1024; 512 stays 512.
int nextPowerOfTwo(int side) { return 1 << int(std::ceil(std::log2(double(side)))); }

bool isOpaque(const kit::Image& image) {
  const uint8_t* p = image.rgba();
  const size_t n = size_t(image.pixelWidth()) * image.pixelHeight();
  uint8_t all = 255;
  // ANDs every alpha byte, so the result stays 255 only when each pixel is fully opaque. An image
  // with no pixels counts as opaque.
  for (size_t i = 0; i < n; ++i) all &= p[i * 4 + 3];
  return all == 255;
}

}  // namespace

GlintPicture::GlintPicture(const kit::Image& image, bool smoothlyScaleOutput) : imageSource_(image) {
  setShouldSmoothlyScaleOutput(smoothlyScaleOutput);
  if (image.isEmpty()) return;
  upload(image, smoothlyScaleOutput, false);
}

void GlintPicture::replaceImage(const kit::Image& image) {
  // Computed before the state below changes. A smoothly scaled upload had enlarged sides and
  // mipmaps, so its storage is never reused.
  const bool sameStorage = !image.isEmpty() && !shouldSmoothlyScaleOutput() &&
                           pixelSize_ == kit::Size{double(image.pixelWidth()), double(image.pixelHeight())};
  imageSource_ = image;
  setShouldSmoothlyScaleOutput(false);
  if (image.isEmpty()) {
    pixelSize_ = {};
    return;
  }
  upload(image, false, sameStorage);
}

void GlintPicture::upload(const kit::Image& image, bool smoothlyScaleOutput, bool sameStorage) {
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
  // The texture holds premultiplied colour. An opaque bitmap's stored bytes already are
  // that, so they go up as they are; others are premultiplied on the way.
  std::vector<uint8_t> premultiplied;
  const uint8_t* bytes = bitmap.rgba();
  if (!isOpaque(bitmap)) {
    premultiplied = bitmap.toBytes(kit::PixelLayout::RGBAPremultiplied);
    bytes = premultiplied.data();
  }

  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, getOutputTexture());
  if (smoothlyScaleOutput) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  if (sameStorage) {
    // Rows of four-byte pixels are always a multiple of four bytes long, so this alignment fits
    // any width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
  } else {
    kit::glLoadBoundTexture(width, height, bytes, kit::GLPixelOrder::RGBA);
  }
  if (smoothlyScaleOutput) glGenerateMipmap(GL_TEXTURE_2D);
}

void GlintPicture::processImage() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  // Loops over a copy, so a target that detaches during newImageReady does not disturb the loop.
  std::vector<std::shared_ptr<GlintInput>> targets = this->targets();
  for (const auto& target : targets) target->newImageReady();
}
