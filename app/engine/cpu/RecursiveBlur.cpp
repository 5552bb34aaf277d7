#include "app/engine/cpu/RecursiveBlur.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/engine/cpu/ParallelRows.h"

namespace {

struct Coefficients {
  uint32_t a;
  uint32_t b;
};

inline uint8_t step(const Coefficients& k, uint8_t x, uint32_t& s) {
  uint32_t u = k.b * x + k.a * s;
  s = u >> 16;
  return static_cast<uint8_t>(u >> 24);
}

}  // namespace

void recursive_blur_8bit(unsigned char* data, int width, int height, int pixelBytes, float sigma) {
  if (!data || width <= 0 || height <= 0 || (pixelBytes != 1 && pixelBytes != 4)) return;
  float a = static_cast<float>(std::exp(-std::log(2.0) * std::sqrt(2.0) / sigma));
  if (!(a > 0.0f && a < 1.0f)) return;
  int A = static_cast<int>(a * 65536.0f * a);
  if (A <= 0) return;
  Coefficients k{static_cast<uint32_t>(A), static_cast<uint32_t>((65535 - A) * 256)};
  const int channels = pixelBytes == 4 ? 3 : 1;
  const size_t rowBytes = static_cast<size_t>(width) * pixelBytes;

  // Rows: forward over samples 1..w-1, then back over w-1..1 with the same state. Rows
  // are independent, and so are the colour channels of a row: they are swept side by
  // side, three chains of steps at once.
  cpuimg::parallelRows(height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      uint8_t* row = data + rowBytes * y;
      if (pixelBytes == 1) {
        uint32_t s = 256u * row[0];
        for (int x = 1; x < width; ++x) row[x] = step(k, row[x], s);
        for (int x = width - 1; x >= 1; --x) row[x] = step(k, row[x], s);
        continue;
      }
      uint32_t s0 = 256u * row[0], s1 = 256u * row[1], s2 = 256u * row[2];
      for (int x = 1; x < width; ++x) {
        uint8_t* p = row + x * 4;
        p[0] = step(k, p[0], s0);
        p[1] = step(k, p[1], s1);
        p[2] = step(k, p[2], s2);
        p[3] = 255;
      }
      for (int x = width - 1; x >= 1; --x) {
        uint8_t* p = row + x * 4;
        p[0] = step(k, p[0], s0);
        p[1] = step(k, p[1], s1);
        p[2] = step(k, p[2], s2);
      }
    }
  });

  // Columns, swept row by row with one state per column (same order per column as a
  // column walk, but cache-friendly): forward over rows 0..h-2, back over h-1..1. Columns
  // are independent, so each band of columns is swept on its own.
  cpuimg::parallelRows(
      width,
      [&](int x0, int x1) {
        std::vector<uint32_t> state(static_cast<size_t>(x1 - x0) * channels);
        for (int x = x0; x < x1; ++x)
          for (int c = 0; c < channels; ++c) state[(x - x0) * channels + c] = 256u * data[x * pixelBytes + c];
        auto sweep = [&](int y) {
          uint8_t* row = data + rowBytes * y;
          for (int x = x0; x < x1; ++x) {
            uint32_t* st = &state[(x - x0) * channels];
            for (int c = 0; c < channels; ++c) row[x * pixelBytes + c] = step(k, row[x * pixelBytes + c], st[c]);
            if (pixelBytes == 4) row[x * 4 + 3] = 255;
          }
        };
        for (int y = 0; y <= height - 2; ++y) sweep(y);
        for (int y = height - 1; y >= 1; --y) sweep(y);
      },
      64);
}
