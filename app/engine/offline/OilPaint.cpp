#include "app/engine/offline/OilPaint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "app/engine/cpu/NewOilPaintWithTwoBrush.h"
#include "app/engine/cpu/OilPaintCore.h"
#include "app/engine/cpu/ParallelRows.h"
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

namespace {

cv::Mat blurredPlane(const cv::Mat& plane, double sigma) {
  cv::Mat out;
  cv::GaussianBlur(plane, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
  return out;
}

float smooth01(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The medium over the simplified colours `painted` (float RGB, 0..1, the picture's size),
// with `source` the photo. Watercolour: the colours bleed a little, lie on the paper as
// transparent washes whose pigment density drifts (granulation), pool darker at the
// washes' edges, over a light under-drawing that keeps eyes and mouths. Gouache: opaque
// flat colour over a fainter under-drawing.
void applyMedium(cv::Mat& painted, const cv::Mat& source, double unit, bool watercolour) {
  const int w = painted.cols, h = painted.rows;
  cv::Mat grey8, grey;
  cv::cvtColor(source, grey8, cv::COLOR_RGBA2GRAY);
  grey8.convertTo(grey, CV_32F, 1.0 / 255.0);
  const cv::Mat dog = blurredPlane(grey, 0.8 * unit) - blurredPlane(grey, 1.8 * unit);
  cv::Mat soft, drift, pool;
  if (watercolour) {
    soft = blurredPlane(painted, 1.2 * unit);
    cv::Mat noise(h, w, CV_32F);
    cv::RNG rng(0x57415452);
    rng.fill(noise, cv::RNG::NORMAL, 0, 1);
    drift = blurredPlane(noise, 10 * unit);
    double lo = 0, hi = 0;
    cv::minMaxLoc(drift, &lo, &hi);
    drift = drift / std::max(std::fabs(lo), std::fabs(hi));
    cv::Mat lum;
    cv::cvtColor(painted, lum, cv::COLOR_RGB2GRAY);
    pool = blurredPlane(lum, 2.5 * unit) - lum;
  }
  const float lines = watercolour ? 0.45f : 0.3f;
  cpuimg::parallelRows(h, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      cv::Vec3f* row = painted.ptr<cv::Vec3f>(y);
      const float* d = dog.ptr<float>(y);
      for (int x = 0; x < w; ++x) {
        cv::Vec3f c = row[x];
        if (watercolour) {
          c = 0.5f * c + 0.5f * soft.at<cv::Vec3f>(y, x);
          const float density = 0.85f * (1.0f + 0.12f * drift.at<float>(y, x));
          for (int k = 0; k < 3; ++k) c[k] = 1.0f - (1.0f - c[k]) * density;
          c *= 1.0f - std::clamp(pool.at<float>(y, x) * 2.5f, 0.0f, 0.25f);
        }
        c *= 1.0f - lines * smooth01(0.015f, 0.05f, -d[x]);
        row[x] = c;
      }
    }
  });
}

}  // namespace

kit::Image OilPaint::main() {
  return paintCopy(_images, 1, [&](ImageHeader* src, ImageHeader* dst) {
    // The mode filter runs at a working size of about 640 pixels on the short side, so
    // its window covers the same share of any picture (and a phone photo costs no more
    // than a preview); smaller pictures shrink the window instead, so faces survive.
    cv::Mat source(src->height, src->width, CV_8UC4, src->data);
    const double unit = std::min(src->width, src->height) / 640.0;
    cv::Mat work = source;
    if (unit > 1.25) cv::resize(source, work, cv::Size(), 1 / unit, 1 / unit, cv::INTER_AREA);
    const int radius = std::max(1, static_cast<int>(std::lround(m_blur * std::min(1.0, unit))));
    cv::Mat painted(work.size(), CV_8UC4);
    ImageHeader workSrc{work.data, work.cols, work.rows, 4}, workDst{painted.data, painted.cols, painted.rows, 4};
    image_oil_paint(&workSrc, &workDst, radius, m_smooth, m_flag);
    if (painted.size() != source.size()) cv::resize(painted, painted, source.size(), 0, 0, cv::INTER_CUBIC);
    cv::Mat colour;
    cv::cvtColor(painted, colour, cv::COLOR_RGBA2RGB);
    colour.convertTo(colour, CV_32FC3, 1.0 / 255.0);
    applyMedium(colour, source, std::max(1.0, unit), (m_flag & 0xff) == 0);
    cv::Mat out(dst->height, dst->width, CV_8UC4, dst->data), rgb8;
    colour.convertTo(rgb8, CV_8UC3, 255.0);
    cv::cvtColor(rgb8, out, cv::COLOR_RGB2RGBA);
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
