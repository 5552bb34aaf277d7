/*
 * Paints the first input photo as an ink-wash picture on the CPU. InkWra::main straightens the
 * photo, takes its RGBA bytes and hands them to Ink::paintPixels, which feeds the buffer to an
 * InkFilter, loads the textures into it, paints and gives the buffer back. main then wraps the
 * bytes as an image in the input's stored layout. PaintAndDstAndOrientationAndHasColor does the
 * same painting for raw headers, copying in and out.
 */
#include "app/engine/offline/InkWra.h"

#include <cstring>

#include "app/engine/cpu/InkFilter.h"
#include "app/engine/offline/FilterTextures.h"
#include "app/base/UIImageUtils.h"
#include "platform/foundation/Log.h"

// Textures go in after the painter is set up, in this order: tone texture, brush tip, seal, paper.
// A texture that cannot be decoded or redrawn gives false, except the seal, which is left out when
// only its redraw fails.
bool Ink::initilizaTexutreAndWidthAndHeightAndOrientation(InkFilter& painter, int width, int height, int orientation) {
  kit::Image contrast = FilterTextures::decodeImageByName("contrastTexture.png");
  if (contrast.isEmpty()) return false;
  painter.addTexture(contrast.rgba(), contrast.pixelWidth(), contrast.pixelHeight());

  // An odd side puts the tip's centre on a pixel: radius 5 gives 11 x 11.
  const int side = 2 * painter.brushRadius() + 1;
  std::vector<uint8_t> brush = FilterTextures::redrawRGBA(FilterTextures::decodeImageByName("InkBrush.png"), side, side);
  if (brush.empty()) return false;
  painter.addBrush(brush.data());

  // The seal is a square a quarter of the short side: 1000 x 750 gives 187.
  const int S = std::min(width, height) >> 2;
  kit::Image seal = FilterTextures::decodeImageByName("seal.png");
  if (seal.isEmpty()) return false;
  seal = UIImageUtils::imageSetOrientationOrientation(seal, orientation);
  std::vector<uint8_t> sealPixels = FilterTextures::redrawRGBA(seal, S, S);
  if (!sealPixels.empty()) painter.addSeal(sealPixels.data(), S, S);

  std::vector<uint8_t> paper = FilterTextures::redrawRGBA(FilterTextures::decodeImageByName("paper.png"), width, height);
  if (paper.empty()) return false;
  painter.addPaper(std::move(paper), width, height);
  return true;
}

// The buffer is moved into the painter and taken back on every path, so the caller always holds it
// again. paint runs only when every texture loaded.
bool Ink::paintPixels(std::vector<uint8_t>& pixels, int width, int height, int orientation, int hasColor) {
  InkFilter painter;
  if (!painter.initilize(std::move(pixels), width, height, 4, hasColor)) {
    KIT_LOGE("picture of %d x %d pixels is too small for the ink painter", width, height);
    pixels = painter.takeResult();
    return false;
  }
  const bool textures = initilizaTexutreAndWidthAndHeightAndOrientation(painter, width, height, orientation);
  if (textures) painter.paint();
  pixels = painter.takeResult();
  return textures;
}

bool Ink::PaintAndDstAndOrientationAndHasColor(const ImageHeader* src, ImageHeader* dst, int orientation, int hasColor) {
  // The product is taken in size_t. dst must hold as many bytes, and it is written only when
  // painting succeeds.
  const size_t bytes = static_cast<size_t>(src->width) * src->height * 4;
  std::vector<uint8_t> pixels(src->data, src->data + bytes);
  if (!paintPixels(pixels, src->width, src->height, orientation, hasColor)) return false;
  std::memcpy(dst->data, pixels.data(), bytes);
  return true;
}

kit::Image InkWra::main() {
  if (_images.empty() || _images.front().isEmpty()) return {};
  kit::Image input = _images.front();
  int restore = 0;
  // restore stays 0 for an upright photo. Otherwise it records the way back, and the painter gets
  // the pixels as shown.
  if (input.orientation() != kit::ImageOrientation::Up) {
    restore = UIImageUtils::getImageRestoreOrientation(input);
    input = input.upright();
  }
  int width = 0, height = 0;
  std::vector<uint8_t> pixels = bytesFromUIImage(input, &width, &height);
  if (pixels.empty()) return {};
  if (!Ink().paintPixels(pixels, width, height, _orientation, hasColor)) return {};
  // A painted picture is opaque, where premultiplied and straight bytes are the same: the
  // image takes the painter's buffer as it is.
  const kit::ImageOrientation tag = kit::orientationFromCode(restore);
  // Every fourth byte from index 3 is alpha, and the scan stops at the first one that is not 255.
  bool opaque = true;
  for (size_t i = 3; i < pixels.size() && opaque; i += 4) opaque = pixels[i] == 255;
  kit::Image result = opaque ? kit::Image::fromRGBA(std::move(pixels), width, height, 1.0, tag)
                             : kit::Image::fromBytes(pixels.data(), width, height, 0,
                                                     kit::PixelLayout::RGBAPremultiplied, 1.0, tag);
  // Back into the input's stored layout, tagged up.
  return restore ? result.upright() : result;
}
