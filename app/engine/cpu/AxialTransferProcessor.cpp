/*
 * Blurs the attached picture once into blurred_. Each shape call then measures every pixel's
 * distance from its shape and mixes source and blurred bytes by that distance. Rows are split
 * across threads through parallelRows.
 */
#include "app/engine/cpu/AxialTransferProcessor.h"

#include <cmath>

#include "app/engine/cpu/ParallelRows.h"
#include "app/engine/cpu/RecursiveBlur.h"

void AxialTransferProcessor::inplace_blur_8bit_process(uint8_t* data, int width, int height, float sigma) {
  recursive_blur_8bit(data, width, height, 4, sigma);
}

void AxialTransferProcessor::attach(const uint8_t* pixels, int width, int height) {
  width_ = width;
  height_ = height;
  // Rows are copied as tightly packed runs of width x 4 bytes; a later attach replaces both the
  // copy and its size.
  blurred_.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  inplace_blur_8bit_process(blurred_.data(), width, height, 10);
}

template <typename Distance>
void AxialTransferProcessor::blend(const uint8_t* src, uint8_t* dst, int width, int height, int inner, int outer,
                                   Distance distance) const {
  // Nothing is written unless the size matches the last attach, because blurred_ is read at the
  // same offsets as src and dst.
  if (!src || !dst || width != width_ || height != height_) return;
  const float span = static_cast<float>(outer - inner);
  cpuimg::parallelRows(height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      for (int x = 0; x < width; ++x) {
        const size_t i = (static_cast<size_t>(y) * width + x) * 4;
        const float d = distance(static_cast<float>(x), static_cast<float>(y));
        const uint8_t* s = src + i;
        const uint8_t* b = blurred_.data() + i;
        uint8_t* o = dst + i;
        // When outer equals inner these two tests cover every distance, so span is never zero in
        // the mix. With inner 60, outer 100 and d 80, t is 0.5, and bytes 200 (sharp) and 100
        // (blurred) give 150.
        if (d < inner) {
          o[0] = s[0], o[1] = s[1], o[2] = s[2];
        } else if (d >= outer) {
          o[0] = b[0], o[1] = b[1], o[2] = b[2];
        } else {
          const float t = (d - inner) / span;
          for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>(s[c] * (1 - t) + b[c] * t);
        }
        o[3] = 255;
      }
  });
}

void AxialTransferProcessor::blurRound(const uint8_t* src, uint8_t* dst, int width, int height, float cx, float cy,
                                       int inner, int outer) const {
  blend(src, dst, width, height, inner, outer,
        [&](float x, float y) { return std::sqrt((y - cy) * (y - cy) + (x - cx) * (x - cx)); });
}

void AxialTransferProcessor::blurParallel(const uint8_t* src, uint8_t* dst, int width, int height, float x0, float y0,
                                          float theta, int inner, int outer) const {
  // This is the distance across the band: with theta 0 it is |y - y0|, so a pixel 30 rows below
  // the anchor is at 30.
  const float c = std::cos(-theta), s = std::sin(-theta);
  blend(src, dst, width, height, inner, outer,
        [&](float x, float y) { return std::fabs((y - y0) * c + (x - x0) * s); });
}

void AxialTransferProcessor::blurEllipse(const uint8_t* src, uint8_t* dst, int width, int height, float a, float x0,
                                         float y0, float theta, int inner, int outer) const {
  const float c = std::cos(-theta), s = std::sin(-theta);
  blend(src, dst, width, height, inner, outer, [&](float x, float y) {
    const float u = (x - x0) * c - (y - y0) * s;
    // The second rotated axis is divided by a, so the sharp area reaches a times farther that way.
    // With theta 0 and a 1.5, a pixel 90 rows from the centre counts as 60.
    const float w = ((y - y0) * c + (x - x0) * s) / a;
    return std::sqrt(u * u + w * w);
  });
}
