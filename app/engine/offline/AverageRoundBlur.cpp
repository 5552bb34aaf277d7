/*
 * Halves the first input image, blurs the half with roundBlur at 4, and returns it as RGBA.
 * Integer halving means a 3 x 1 image gives a height of 0 and answers empty.
 */
#include "app/engine/offline/AverageRoundBlur.h"

#include <memory>

#include "app/engine/cpu/SoftBlurs.h"

kit::Image AverageRoundBlur::main() {
  if (_images.empty()) return {};
  return ImageBlur(_images.front());
}

kit::Image AverageRoundBlur::ImageBlur(const kit::Image& image) {
  if (image.isEmpty()) return {};
  const int w = image.pixelWidth() / 2, h = image.pixelHeight() / 2;
  if (w <= 0 || h <= 0) return {};
  std::unique_ptr<uint8_t[]> half(scaleSrcImg(image.rgba(), image.pixelWidth(), image.pixelHeight(), 2));
  std::unique_ptr<uint8_t[]> blurred(roundBlur(half.get(), w, h, 4));
  return kit::Image::fromBytes(blurred.get(), w, h, 0, kit::PixelLayout::RGBA);
}
