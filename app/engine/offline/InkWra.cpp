#include "app/engine/offline/InkWra.h"

#include <cstring>

#include "app/engine/cpu/InkFilter.h"
#include "app/engine/offline/FilterTextures.h"
#include "app/base/UIImageUtils.h"
#include "platform/foundation/Log.h"

bool Ink::initilizaTexutreAndWidthAndHeightAndOrientation(InkFilter& painter, int width, int height, int orientation) {
  kit::Image contrast = FilterTextures::decodeImageByName("contrastTexture.png");
  if (contrast.isEmpty()) return false;
  painter.addTexture(contrast.rgba(), contrast.pixelWidth(), contrast.pixelHeight());

  const int side = 2 * painter.brushRadius() + 1;
  std::vector<uint8_t> brush = FilterTextures::redrawRGBA(FilterTextures::decodeImageByName("InkBrush.png"), side, side);
  if (brush.empty()) return false;
  painter.addBrush(brush.data());

  const int S = std::min(width, height) >> 2;
  kit::Image seal = FilterTextures::decodeImageByName("seal.png");
  if (seal.isEmpty()) return false;
  seal = UIImageUtils::imageSetOrientationOrientation(seal, orientation);
  std::vector<uint8_t> sealPixels = FilterTextures::redrawRGBA(seal, S, S);
  if (!sealPixels.empty()) painter.addSeal(sealPixels.data(), S, S);

  std::vector<uint8_t> paper = FilterTextures::redrawRGBA(FilterTextures::decodeImageByName("paper.png"), width, height);
  if (paper.empty()) return false;
  painter.addPaper(paper.data(), width, height);
  return true;
}

bool Ink::PaintAndDstAndOrientationAndHasColor(const ImageHeader* src, ImageHeader* dst, int orientation, int hasColor) {
  InkFilter painter;
  if (!painter.initilize(src->data, src->width, src->height, 4, hasColor)) {
    KIT_LOGE("picture of %d x %d pixels is too small for the ink painter", src->width, src->height);
    return false;
  }
  if (!initilizaTexutreAndWidthAndHeightAndOrientation(painter, src->width, src->height, orientation)) return false;
  painter.paint();
  std::memcpy(dst->data, painter.getResult(), static_cast<size_t>(src->width) * src->height * 4);
  return true;
}

kit::Image InkWra::main() {
  if (_images.empty() || _images.front().isEmpty()) return {};
  kit::Image input = _images.front();
  int restore = 0;
  if (input.orientation() != kit::ImageOrientation::Up) {
    restore = UIImageUtils::getImageRestoreOrientation(input);
    input = input.upright();
  }
  cv::Mat source = IplImageFromUIImage(input);
  if (source.empty()) return {};
  cv::Mat painted = source.clone();
  ImageHeader src{source.data, source.cols, source.rows, 4}, dst{painted.data, painted.cols, painted.rows, 4};
  if (!Ink().PaintAndDstAndOrientationAndHasColor(&src, &dst, _orientation, hasColor)) return {};
  kit::Image result = UIImageFromIplImage(painted, kit::orientationFromCode(restore));
  // Back into the input's stored layout, tagged up.
  return restore ? result.upright() : result;
}
