/*
 * Converts 4-byte colour pixels to 3-byte hue, saturation and value, and back. The forward way
 * uses 12-bit fixed-point reciprocal tables, and the reverse way uses float sector formulas. The
 * packed entry points split rows across threads and treat each band of rows as one run.
 */
#include "app/engine/cpu/ColorConversion.h"

#include <algorithm>
#include <cmath>

#include "app/engine/cpu/ParallelRows.h"

namespace colorconv {
namespace {

constexpr int kShift = 12;

// sdiv[v] and hdiv[d] are reciprocals scaled by 4096, so a product shifted right by kShift gives
// diff * 255 / v or term * 180 / (6 * diff). Entry 0 is 0 in both, so black gets saturation 0 and
// grey gets hue 0.
struct DivisionTables {
  int sdiv[256];
  int hdiv[256];
  DivisionTables() {
    sdiv[0] = hdiv[0] = 0;
    for (int i = 1; i < 256; ++i) {
      sdiv[i] = static_cast<int>(255.0 * 4096.0 / i);
      hdiv[i] = static_cast<int>(180.0 * 4096.0 / (6.0 * i));
    }
  }
};

const DivisionTables& tables() {
  static const DivisionTables t;  // built once, thread-safe
  return t;
}

// Indexes into (v, v(1-s), v(1-sf), v(1-s(1-f))) for bytes 0, 1, 2 per sector.
constexpr int kSector[6][3] = {{1, 3, 0}, {1, 0, 2}, {3, 0, 1}, {0, 2, 1}, {0, 1, 3}, {2, 1, 0}};

}  // namespace

void rgb2hsvRow(const unsigned char* src, unsigned char* dst, int n) {
  const auto& t = tables();
  for (int i = 0; i < n; ++i, src += 4, dst += 3) {
    int b = src[0], g = src[1], r = src[2];
    int v = std::max(b, std::max(g, r));
    int diff = v - std::min(b, std::min(g, r));
    // Adding half of 4096 rounds to nearest. For pure red, v and diff are 255 and sdiv[255] is
    // 4096, so s is 255.
    int s = (diff * t.sdiv[v] + (1 << (kShift - 1))) >> kShift;
    int term;
    if (v == r)
      term = g - b;
    else if (v == g)
      term = b - r + 2 * diff;
    else
      term = r - g + 4 * diff;
    // Pure green gives term 510 and hdiv[255] 481, so h is (510 * 481 + 2048) >> 12 = 60. A
    // negative term from the red sector wraps round by adding 180.
    int h = (term * t.hdiv[diff] + (1 << (kShift - 1))) >> kShift;
    if (h < 0) h += 180;
    dst[0] = static_cast<unsigned char>(h);
    dst[1] = static_cast<unsigned char>(s);
    dst[2] = static_cast<unsigned char>(v);
  }
}

void hsv2rgbRow(const unsigned char* src, unsigned char* dst, int n) {
  // Floats for up to 256 pixels are worked out on the stack first, then written as bytes with byte
  // 3 set to 255.
  constexpr int kBlock = 256;
  float buf[kBlock * 3];
  for (int start = 0; start < n; start += kBlock) {
    int count = std::min(kBlock, n - start);
    const unsigned char* s = src + start * 3;
    for (int i = 0; i < count; ++i) {
      // Hue 0..180 becomes 0..6: hue 90 gives 3.0, sector 3 and f 0. A hue byte of 180 or more
      // wraps round in the loop below.
      float h = s[i * 3] * 0.033333335f;
      float sat = s[i * 3 + 1] * 0.003921569f;
      float v = s[i * 3 + 2] * 0.003921569f;
      float* out = buf + i * 3;
      if (sat == 0.0f) {
        out[0] = out[1] = out[2] = v;
        continue;
      }
      while (h < 0) h += 6;
      while (h >= 6) h -= 6;
      int sector = std::clamp(static_cast<int>(std::floor(h)), 0, 5);
      float f = h - sector;
      float tab[4] = {v, v * (1 - sat), v * (1 - sat * f), v * (1 - sat * (1 - f))};
      out[0] = tab[kSector[sector][0]];
      out[1] = tab[kSector[sector][1]];
      out[2] = tab[kSector[sector][2]];
    }
    unsigned char* d = dst + start * 4;
    for (int i = 0; i < count; ++i) {
      for (int c = 0; c < 3; ++c) d[i * 4 + c] = static_cast<unsigned char>(buf[i * 3 + c] * 255.0f);
      d[i * 4 + 3] = 255;
    }
  }
}

}  // namespace colorconv

// Packed rows of different widths: src and dst must not overlap.
void rgb2hsv(const unsigned char* src, unsigned char* dst, int width, int height) {
  if (!src || !dst || width <= 0 || height <= 0) return;
  // Rows are packed, so each band converts its rows as one run starting at pixel begin * width,
  // with 4 bytes in and 3 out per pixel.
  cpuimg::parallelRows(height, [&](int begin, int end) {
    const size_t first = static_cast<size_t>(begin) * width;
    colorconv::rgb2hsvRow(src + first * 4, dst + first * 3, (end - begin) * width);
  });
}

void hsv2rgb(const unsigned char* src, unsigned char* dst, int width, int height) {
  if (!src || !dst || width <= 0 || height <= 0) return;
  cpuimg::parallelRows(height, [&](int begin, int end) {
    const size_t first = static_cast<size_t>(begin) * width;
    colorconv::hsv2rgbRow(src + first * 3, dst + first * 4, (end - begin) * width);
  });
}
