/*
 * Feeds a still image into a chain. openImage uploads the image into the output texture and
 * records its pixel size. changeFilter then hands every current target that size, the texture and
 * a frame at time 0. changeFilter can be called again after targets change, and it reuses the
 * uploaded texture.
 */
#include "app/engine/gpu/ImageProvider.h"

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "platform/gl/GLTexture.h"

void ImageProvider::openImage(const kit::Image& image) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  setInputTextureImage(image);
  imageWidth_ = image.pixelWidth();
  imageHeight_ = image.pixelHeight();
  changeFilter();
}

void ImageProvider::changeFilter() {
  // A zero width or height means no image with area has been opened, so targets never get a
  // zero-sized frame.
  if (imageWidth_ == 0 || imageHeight_ == 0) return;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  std::vector<std::shared_ptr<GlintInput>> targets = this->targets();
  std::vector<int> indices = targetTextureIndices();
  for (size_t i = 0; i < targets.size(); ++i) {
    targets[i]->setInputSize({double(imageWidth_), double(imageHeight_)});
    targets[i]->setInputTextureAtIndex(getOutputTexture(), indices[i]);
    targets[i]->newFrameReadyAtTime(0);
  }
}

void ImageProvider::setInputTextureImage(const kit::Image& image) {
  if (image.isEmpty()) return;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, getOutputTexture());
  kit::glSetLinearClampSampling();
  kit::glLoadBoundTextureFromImage(image);
}
