#include "app/engine/cpu/OilPaintCore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/engine/cpu/PixelBasics.h"

void image_filter_gauss(const ImageHeader* src, ImageHeader* dst) {
  if (!src || !dst || !src->data || !dst->data) return;
  if (src->channels < 3) {
    std::fprintf(stderr, "Assertion failed: bpp >= 3\n");
    std::abort();
  }
  const int w = src->width, h = src->height, ch = src->channels;
  // The frame and byte 3 come from the source.
  std::memcpy(dst->data, src->data, static_cast<size_t>(w) * h * ch);
  smooth121Interior(src->data, ch, dst->data, ch, w, h);
}

namespace {

// The four per-level tables of one row's sliding window and its current mode.
struct LevelWindow {
  int count[256];
  int sum[3][256];
  int mode = 0;
  bool modeLost = false;

  void clear() {
    std::memset(count, 0, sizeof count);
    std::memset(sum, 0, sizeof sum);
    mode = 0;
    modeLost = false;
  }
  void add(int level, const unsigned char* p) {
    ++count[level];
    for (int c = 0; c < 3; ++c) sum[c][level] += p[c];
    if (!modeLost && count[level] > count[mode]) mode = level;
  }
  void remove(int level, const unsigned char* p) {
    --count[level];
    for (int c = 0; c < 3; ++c) sum[c][level] -= p[c];
    if (level == mode) modeLost = true;
  }
  void settle(int levels) {
    if (!modeLost) return;
    int best = 0;
    for (int l = 1; l < levels; ++l)
      if (count[l] > count[best]) best = l;
    mode = best;
    modeLost = false;
  }
};

}  // namespace

void oil_paint_new(const unsigned char* pixels, unsigned char* dst, int r, int levels, int width,
                   int height) {
  if (!pixels || !dst || width <= 0 || height <= 0) return;
  r = std::max(0, r);
  levels = std::clamp(levels, 1, 256);
  const size_t n = static_cast<size_t>(width) * height;
  std::vector<unsigned char> level(n);
  for (size_t i = 0; i < n; ++i) {
    const unsigned char* p = pixels + i * 4;
    level[i] = static_cast<unsigned char>((levels * (77 * p[0] + 150 * p[1] + 29 * p[2])) >> 16);
  }
  LevelWindow win;
  for (int y = 0; y < height; ++y) {
    const int y0 = std::max(0, y - r), y1 = std::min(height - 1, y + r);
    auto column = [&](int x, bool adding) {
      for (int yy = y0; yy <= y1; ++yy) {
        size_t i = static_cast<size_t>(yy) * width + x;
        if (adding)
          win.add(level[i], pixels + i * 4);
        else
          win.remove(level[i], pixels + i * 4);
      }
    };
    win.clear();
    for (int x = 0; x <= std::min(r, width - 1); ++x) column(x, true);
    for (int x = 0; x < width; ++x) {
      if (x >= 2 * r + 1) column(x - 2 * r - 1, false);
      if (x + r + 1 < width) column(x + r + 1, true);
      win.settle(levels);
      const int m = win.mode, cnt = std::max(1, win.count[m]);
      unsigned char* out = dst + (static_cast<size_t>(y) * width + x) * 4;
      for (int c = 0; c < 3; ++c) out[c] = static_cast<unsigned char>(win.sum[c][m] / cnt);
      out[3] = 255;
    }
  }
}

void image_oil_paint(const ImageHeader* src, ImageHeader* dst, int radius, int levels, int flag) {
  if (!src || !dst || !src->data || !dst->data || src->channels != 4) return;
  if (flag) {
    oil_paint_new(src->data, dst->data, radius, levels, src->width, src->height);
    return;
  }
  ScopedImageHeader smooth(src->width, src->height, src->channels);
  if (!smooth->data) return;
  image_filter_gauss(src, smooth.get());
  oil_paint_new(smooth->data, dst->data, radius, levels, src->width, src->height);
}

void oil_texture_overlay(unsigned char* pixels, int width, int height, const unsigned char* texture,
                         int textureWidth, int textureHeight, float strength) {
  if (!pixels || !texture || textureWidth <= 0 || textureHeight <= 0) return;
  for (int y = 0; y < height; ++y) {
    const unsigned char* trow = texture + static_cast<size_t>(y % textureHeight) * textureWidth * 4;
    unsigned char* p = pixels + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x, p += 4) {
      const unsigned char* t = trow + static_cast<size_t>(x % textureWidth) * 4;
      for (int c = 0; c < 3; ++c) {
        // v + b t - b 255, written so that a white texel gives back v exactly.
        float v = p[c] + strength * (static_cast<float>(t[c]) - 255.0f);
        p[c] = static_cast<unsigned char>(std::clamp(v, 0.0f, 255.0f));
      }
    }
  }
}
