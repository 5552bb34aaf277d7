// A still image as the head of a chain that is re-run on the same image (offline looks,
// editors): each run hands every target the image's size and texture, then a frame.
#pragma once

#include "app/engine/gpu/GlintOutput.h"

class ImageProvider : public GlintOutput {
 public:
  // Uploads the image, records its pixel size and runs every attached chain on it.
  void openImage(const kit::Image& image);
  // Runs the current targets again on the image last opened; nothing before one.
  void changeFilter();
  // Loads the image's stored bitmap (orientation not applied, colour premultiplied) into
  // the output texture.
  void setInputTextureImage(const kit::Image& image);

  int imageWidth() const { return imageWidth_; }
  int imageHeight() const { return imageHeight_; }

 private:
  int imageWidth_ = 0;
  int imageHeight_ = 0;
};
