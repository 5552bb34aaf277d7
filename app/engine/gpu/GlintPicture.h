// A still image as the head of a GPU chain, for filtering it once: its output texture
// holds the image's stored bitmap (orientation not applied).
#pragma once

#include "app/engine/gpu/GlintOutput.h"

class GlintPicture : public GlintOutput {
 public:
  // Uploads the image. With smooth scaling each side is enlarged to the next power of
  // two and the texture is mipmapped.
  explicit GlintPicture(const kit::Image& image, bool smoothlyScaleOutput = false);

  // Loads another image into the same texture, as the constructor would without smooth
  // scaling (the texture's storage is kept when the size is the same).
  void replaceImage(const kit::Image& image);

  // Every target renders the image once (newImageReady) at the size it already has.
  void processImage();

  const kit::Image& imageSource() const { return imageSource_; }
  // Size of the uploaded texture in pixels ((0, 0) for an empty image).
  kit::Size pixelSizeOfImage() const { return pixelSize_; }

 private:
  void upload(const kit::Image& image, bool smoothlyScaleOutput, bool sameStorage);
  kit::Image imageSource_;
  kit::Size pixelSize_;
};
