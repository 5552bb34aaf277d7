// The ink-wash look: InkWra straightens the photo and hands it to Ink, which loads the
// look's textures (tone curve, brush tip, seal, paper) and drives the painter.
#pragma once

#include <cstdint>
#include <vector>

#include "app/engine/cpu/ImageRecord.h"
#include "app/engine/offline/CPUImageFilter.h"

class InkFilter;

class Ink {
 public:
  // Paints src into dst (same size, 4-byte pixels). False when the picture is too small
  // to paint or a texture cannot be loaded.
  bool PaintAndDstAndOrientationAndHasColor(const ImageHeader* src, ImageHeader* dst, int orientation, int hasColor);
  // The same painting made in the buffer of `pixels` (width x height 4-byte pixels),
  // which is taken and handed back painted: no copy of the picture is made.
  bool paintPixels(std::vector<uint8_t>& pixels, int width, int height, int orientation, int hasColor);
  bool initilizaTexutreAndWidthAndHeightAndOrientation(InkFilter& painter, int width, int height, int orientation);
};

class InkWra : public CPUImageFilter {
 public:
  // orientation: code given to the seal (0 from the catalogue); isColor 0 grey, 1 colour.
  InkWra(int orientation, int isColor) : _orientation(orientation), hasColor(isColor) {}
  kit::Image main() override;

 private:
  int _orientation;
  int hasColor;
};
