#include "app/engine/offline/OilPaint.h"

#include <cstdio>
#include <cstring>

#include "app/engine/cpu/NewOilPaintWithTwoBrush.h"
#include "app/engine/cpu/OilPaintCore.h"
#include "app/engine/offline/FilterTextures.h"
#include "platform/foundation/Log.h"

namespace {

ImageHeader headerOf(cv::Mat& mat) { return ImageHeader{mat.data, mat.cols, mat.rows, mat.channels()}; }

}  // namespace

bool OilPaint::addWithTextureAndFlag(ImageHeader* dst, int flag) {
  const char* name = flag ? "Canvas.png" : "watercolour.png";
  kit::Image texture = FilterTextures::decodeImageByName(name);
  if (texture.isEmpty()) return false;
  oil_texture_overlay(dst->data, dst->width, dst->height, texture.rgba(), texture.pixelWidth(),
                      texture.pixelHeight(), flag ? 0.2f : 0.3f);
  return true;
}

kit::Image OilPaint::main() {
  if (_images.empty() || _images.front().isEmpty()) return {};
  const kit::Image& input = _images.front();
  cv::Mat source = IplImageFromUIImage(input);
  if (source.empty()) return {};
  cv::Mat painted = source.clone();
  ImageHeader src = headerOf(source), dst = headerOf(painted);
  image_oil_paint(&src, &dst, m_blur, m_smooth, m_flag);
  if (!addWithTextureAndFlag(&dst, m_flag & 0xff)) return {};
  return UIImageFromIplImage(painted, input.orientation());
}

bool NewOilPaint::initilizaBrush(NewOilPaintWithTwoBrush& painter) {
  const int side = 2 * painter.brushRadius() + 1;
  for (int i = 0; i < 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Brush/brush%d%d.png", _flag, i);
    std::vector<uint8_t> tip = FilterTextures::redrawRGBA(FilterTextures::decodeImageByName(name), side, side);
    if (tip.empty()) return false;
    painter.addBrush(tip.data());
  }
  return true;
}

bool NewOilPaint::PaintAndDstAndRightRectAndLeftRect(const ImageHeader* src, ImageHeader* dst, _Rect, _Rect) {
  NewOilPaintWithTwoBrush painter;
  painter.initilize(src->data, src->width, src->height, 4, _flag);
  if (!initilizaBrush(painter)) return false;
  painter.paint();
  std::memcpy(dst->data, painter.getResult(), static_cast<size_t>(src->width) * src->height * 4);
  return true;
}

kit::Image OilPaintPro::main() {
  if (_images.empty() || _images.front().isEmpty()) return {};
  const kit::Image& input = _images.front();
  cv::Mat source = IplImageFromUIImage(input);
  if (source.empty()) return {};
  // Too small to carry a gradient: nothing to paint.
  if (source.cols < 3 || source.rows < 3) return input;
  cv::Mat painted = source.clone();
  ImageHeader src = headerOf(source), dst = headerOf(painted);
  if (!NewOilPaint(_flag).PaintAndDstAndRightRectAndLeftRect(&src, &dst, {}, {})) return {};
  return UIImageFromIplImage(painted, input.orientation());
}
