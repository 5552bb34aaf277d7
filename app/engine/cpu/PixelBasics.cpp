/*
 * Byte-level helpers over caller-owned image records. The level, stretch and contrast functions
 * build a 256-entry table and apply it to bytes 0..2 of each row in parallel bands, and the
 * histogram helpers feed the percentiles those tables are built from. The rest resample, saturate,
 * blend curves or smooth, in place or between buffers. Records with a stride are walked row by row
 * through it; the ImageHeader functions treat their pixels as densely packed.
 */
#include "app/engine/cpu/PixelBasics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/engine/cpu/ColorConversion.h"
#include "app/engine/cpu/ParallelRows.h"
#include "platform/foundation/Check.h"

namespace {

// Stops the process for a record of the wrong pixel size.
void requireFourBytes(const Image* src) {
  KIT_CHECK(src && src->bpp == 4, "srcImage->bpp == 4");
}

// Applies a 256-entry table to bytes 0..2 of every pixel.
void applyTable(const Image* src, Image* dst, const unsigned char table[256]) {
  // Only the rows and columns that both records have are written.
  int w = std::min(src->width, dst->width), h = std::min(src->height, dst->height);
  cpuimg::parallelRows(h, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const unsigned char* s = src->data + static_cast<size_t>(y) * src->stride;
      unsigned char* d = dst->data + static_cast<size_t>(y) * dst->stride;
      for (int x = 0; x < w; ++x, s += src->bpp, d += dst->bpp)
        for (int c = 0; c < 3; ++c) d[c] = table[s[c]];
    }
  }, 64);
}

}  // namespace

bool is_skin(const unsigned char* p) {
  int p0 = p[0], p1 = p[1], p2 = p[2];
  // Byte 0 must be the largest, lead byte 1 by at least 3 and lead the smaller of the others by at
  // least 4: (100, 97, 90) passes, (100, 98, 90) does not.
  return p0 >= 46 && p1 >= 41 && p2 >= 21 && p0 > p1 && p0 > p2 && p0 - std::min(p1, p2) >= 4 &&
         p0 - p1 >= 3;
}

void sketch_to(const Image* src, ImageHeader* dst, int x0, int y0, int w, int h, int flag) {
  if (!src || !dst || !src->data || !dst->data || w <= 0 || h <= 0 || src->width <= 0 ||
      src->height <= 0)
    return;
  // A block of one row or column takes the source's first row or column instead of
  // dividing by zero.
  int rowStep = h > 1 ? static_cast<int>(static_cast<float>(src->height - 1) / (h - 1) * 65536.0f) : 0;
  // Steps are 16.16 fixed point. A 100-row source drawn into 50 rows gives 99 / 49 x 65536 =
  // 132411, and row 49 maps to 49 x 132411 >> 16 = 99, the last source row; the clamps below cover
  // rounding past the end.
  int colStep = w > 1 ? static_cast<int>(static_cast<float>(src->width - 1) / (w - 1) * 65536.0f) : 0;
  int bytes = std::min(src->bpp, dst->channels);
  for (int i = 0; i < h; ++i) {
    int row = y0 + i;
    if (row < 0 || row >= dst->height) continue;
    int sr = std::min(static_cast<int>((static_cast<long long>(i) * rowStep) >> 16), src->height - 1);
    const unsigned char* srow = src->data + static_cast<size_t>(sr) * src->stride;
    for (int j = 0; j < w; ++j) {
      int col = x0 + j;
      if (col < 0 || col >= dst->width) continue;
      int sc = std::min(static_cast<int>((static_cast<long long>(j) * colStep) >> 16), src->width - 1);
      const unsigned char* s = srow + static_cast<size_t>(sc) * src->bpp;
      // The destination is indexed without a stride, as packed rows of width x channels bytes.
      unsigned char* d = dst->data + (static_cast<size_t>(row) * dst->width + col) * dst->channels;
      for (int k = 0; k < bytes; ++k)
        if (!flag || s[k] < d[k]) d[k] = s[k];
    }
  }
}

void getRGBHistogram(const Image* src, int hist[256]) {
  requireFourBytes(src);
  std::fill(hist, hist + 256, 0);
  for (int y = 0; y < src->height; ++y) {
    const unsigned char* p = src->data + static_cast<size_t>(y) * src->stride;
    for (int x = 0; x < src->width; ++x, p += 4) {
      // All three channels share one histogram, so it counts 3 x width x height values.
      ++hist[p[0]];
      ++hist[p[1]];
      ++hist[p[2]];
    }
  }
}

void getHistogramChannels(const Image* src, int hist[3 * 256]) {
  requireFourBytes(src);
  std::fill(hist, hist + 3 * 256, 0);
  for (int y = 0; y < src->height; ++y) {
    const unsigned char* p = src->data + static_cast<size_t>(y) * src->stride;
    for (int x = 0; x < src->width; ++x, p += 4) {
      ++hist[p[0]];
      ++hist[256 + p[1]];
      ++hist[512 + p[2]];
    }
  }
}

int getPercentile(const int hist[256], float p) {
  long long total = 0;
  for (int v = 0; v < 256; ++v) total += hist[v];
  float limit = p * static_cast<float>(total);
  long long sum = 0;
  for (int v = 0; v < 256; ++v) {
    sum += hist[v];
    if (static_cast<float>(sum) > limit) return v;
  }
  return 0;
}

int getMeanColor(const int hist[256]) {
  float sum = 0, total = 0;
  for (int v = 0; v < 256; ++v) {
    sum += static_cast<float>(v) * hist[v];
    total += hist[v];
  }
  // An empty histogram gives 0 instead of a division by zero.
  if (total == 0) return 0;
  return static_cast<int>(sum / total + 0.5f);
}

namespace {

// Runs a row conversion over the rows both records have.
void convertRows(const Image* src, Image* dst, void (*row)(const unsigned char*, unsigned char*, int)) {
  if (!src || !dst) return;
  int w = std::min(src->width, dst->width), h = std::min(src->height, dst->height);
  cpuimg::parallelRows(h, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      row(src->data + static_cast<size_t>(y) * src->stride, dst->data + static_cast<size_t>(y) * dst->stride, w);
  });
}

}  // namespace

void rgb2hsv(const Image* src, Image* dst) { convertRows(src, dst, colorconv::rgb2hsvRow); }

void hsv2rgb(const Image* src, Image* dst) { convertRows(src, dst, colorconv::hsv2rgbRow); }

void levelTable(int black, int white, double gamma, unsigned char table[256]) {
  for (int i = 0; i < 256; ++i) {
    if (i < black) {
      table[i] = 0;
    } else if (i < white) {
      // With black 16, white 240 and gamma 1, value 128 gives 112 / 224 = 0.5 and then 127. When
      // white is at or below black this branch is never reached, so nothing divides by zero.
      double t = std::pow(static_cast<double>(i - black) / (white - black), gamma);
      table[i] = static_cast<unsigned char>(std::clamp(static_cast<int>(t * 255), 0, 255));
    } else {
      table[i] = 255;
    }
  }
}

void imageLevelRGB(const Image* src, Image* dst, int black, int white, double gamma) {
  if (!src || !dst) return;
  unsigned char table[256];
  levelTable(black, white, gamma, table);
  applyTable(src, dst, table);
}

void imageHistogramStretch(const Image* src, Image* dst) {
  if (!src || !dst) return;
  int hist[256];
  getRGBHistogram(src, hist);
  int lo = getPercentile(hist, 0.001f), hi = getPercentile(hist, 0.999f);
  // With lo 0 and hi 255 the table would be the identity (i x 256 / 255 rounds down to i), so the
  // bytes are copied, or left as they are when in place.
  if (hi - lo == 255) {
    if (src->data != dst->data)
      std::memcpy(dst->data, src->data,
                  static_cast<size_t>(std::min(src->height, dst->height)) *
                      std::min(src->stride, dst->stride));
    return;
  }
  unsigned char table[256];
  for (int i = 0; i < 256; ++i)
    table[i] = i < lo ? 0 : i < hi ? static_cast<unsigned char>((i - lo) * 256 / (hi - lo)) : 255;
  applyTable(src, dst, table);
}

void imageAutoContrast(const Image* src, Image* dst) {
  if (!src || !dst) return;
  int hist[3 * 256];
  getHistogramChannels(src, hist);
  int lo = 255, hi = 0;
  for (int c = 0; c < 3; ++c) {
    // One table for all channels, built from the lowest low and the highest high percentile, keeps
    // the balance between the channels; lo >= hi falls back to the identity table.
    lo = std::min(lo, getPercentile(hist + 256 * c, 0.001f));
    hi = std::max(hi, getPercentile(hist + 256 * c, 0.999f));
  }
  if (lo >= hi) {
    lo = 0;
    hi = 255;
  }
  unsigned char table[256];
  for (int i = 0; i < 256; ++i)
    table[i] = i < lo ? 0 : i < hi ? static_cast<unsigned char>((i - lo) * 255 / (hi - lo)) : 255;
  applyTable(src, dst, table);
}

void image_saturation(Image* image, float amount) {
  if (!image) return;
  for (int y = 0; y < image->height; ++y) {
    unsigned char* p = image->data + static_cast<size_t>(y) * image->stride;
    for (int x = 0; x < image->width; ++x, p += image->bpp) {
      int mx = std::max(p[0], std::max(p[1], p[2]));
      int mn = std::min(p[0], std::min(p[1], p[2]));
      float delta = (mx - mn) / 255.0f;
      // Grey pixels have no saturation and are left unchanged.
      if (delta == 0) continue;
      float sum = (mx + mn) / 255.0f;
      float l = sum / 2;
      float s = delta / (l < 0.5f ? sum : 2 - sum);
      float k;
      if (amount > 0) {
        // With amount 0.5 and s 0.3, a is 0.5 and k is 1, which doubles each channel's distance
        // from 255 l. A negative amount pulls the channels toward 255 l, and -1 makes the pixel
        // grey.
        float a = amount + s >= 1 ? s : 1 - amount;
        k = 1 / a - 1;
      } else {
        k = amount;
      }
      for (int c = 0; c < 3; ++c) {
        float v = p[c] + (p[c] - 255 * l) * k;
        p[c] = static_cast<unsigned char>(std::clamp(v, 0.0f, 255.0f));
      }
    }
  }
}

void apply_curve_to_image(ImageHeader* image, const unsigned char* curve, double amount) {
  if (!image || !image->data || !curve) return;
  // The amount is in 16.16 fixed point: 0 leaves the bytes as they are, 1 takes the curve entry
  // alone, and 0.5 averages the two.
  int a = static_cast<int>(amount * 65536);
  int channels = image->channels;
  int n = std::min(channels, 3);
  size_t count = static_cast<size_t>(image->width) * image->height;
  unsigned char* p = image->data;
  // Pixels are packed with no stride, and only the first three bytes of each are blended.
  for (size_t i = 0; i < count; ++i, p += channels)
    for (int c = 0; c < n; ++c) {
      long long v = (static_cast<long long>(p[c]) * (65536 - a) + static_cast<long long>(a) * curve[3 * p[c] + c]) >> 16;
      p[c] = static_cast<unsigned char>(std::clamp<long long>(v, 0, 255));
    }
}

void smooth121Interior(const unsigned char* src, int srcBytes, unsigned char* dst, int dstBytes, int width,
                       int height) {
  if (!src || !dst || width < 3 || height < 3) return;
  const size_t srcRow = static_cast<size_t>(width) * srcBytes, dstRow = static_cast<size_t>(width) * dstBytes;
  cpuimg::parallelRows(height - 2, [&](int begin, int end) {
    // Bands cover 0..height-3 and are shifted by one, so only interior rows are written.
    for (int y = begin + 1; y < end + 1; ++y) {
      const unsigned char* up = src + (y - 1) * srcRow;
      const unsigned char* mid = up + srcRow;
      const unsigned char* down = mid + srcRow;
      unsigned char* out = dst + y * dstRow;
      for (int x = 1; x < width - 1; ++x) {
        const int l = (x - 1) * srcBytes, m = x * srcBytes, r = (x + 1) * srcBytes;
        for (int c = 0; c < 3; ++c) {
          const int sum = up[l + c] + 2 * up[m + c] + up[r + c] + 2 * mid[l + c] + 4 * mid[m + c] + 2 * mid[r + c] +
                          down[l + c] + 2 * down[m + c] + down[r + c];
          // The weights sum to 16, so a flat 100 gives 1600 >> 4 = 100.
          out[x * dstBytes + c] = static_cast<unsigned char>(std::min(255, sum >> 4));
        }
      }
    }
  });
}
