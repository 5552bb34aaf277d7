#include "app/engine/offline/OilPaint.h"

#include <cstdio>
#include <cstring>

#include "app/engine/cpu/NewOilPaintWithTwoBrush.h"
#include "app/engine/cpu/OilPaintCore.h"
#include "app/engine/offline/FilterTextures.h"
#include "platform/foundation/Log.h"

namespace {

ImageHeader headerOf(cv::Mat& mat) { return ImageHeader{mat.data, mat.cols, mat.rows, mat.channels()}; }

// The first input's OpenCV copy painted by `paint` (source, clone) into the clone, which
// comes back with the input's orientation; nil when there is no input or `paint` fails.
// Pictures smaller than `minSide` come back unchanged.
template <typename Paint>
kit::Image paintCopy(const std::vector<kit::Image>& images, int minSide, Paint paint) {
  if (images.empty() || images.front().isEmpty()) return {};
  const kit::Image& input = images.front();
  cv::Mat source = CPUImageFilter::IplImageFromUIImage(input);
  if (source.empty()) return {};
  if (source.cols < minSide || source.rows < minSide) return input;
  cv::Mat painted = source.clone();
  ImageHeader src = headerOf(source), dst = headerOf(painted);
  if (!paint(&src, &dst)) return {};
  return CPUImageFilter::UIImageFromIplImage(painted, input.orientation());
}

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
  return paintCopy(_images, 1, [&](ImageHeader* src, ImageHeader* dst) {
    image_oil_paint(src, dst, m_blur, m_smooth, m_flag);
    return addWithTextureAndFlag(dst, m_flag & 0xff);
  });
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
  // Below 3 x 3 there is no gradient to follow: nothing to paint.
  return paintCopy(_images, 3, [&](ImageHeader* src, ImageHeader* dst) {
    return NewOilPaint(_flag).PaintAndDstAndRightRectAndLeftRect(src, dst, {}, {});
  });
}
