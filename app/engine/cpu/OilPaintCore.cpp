#include "app/engine/cpu/OilPaintCore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/engine/cpu/ParallelRows.h"
#include "app/engine/cpu/PixelBasics.h"
#include "platform/foundation/Check.h"

void image_filter_gauss(const ImageHeader* src, ImageHeader* dst) {
  if (!src || !dst || !src->data || !dst->data) return;
  KIT_CHECK(src->channels >= 3, "bpp >= 3");
  const int w = src->width, h = src->height, ch = src->channels;
  // The frame and byte 3 come from the source.
  std::memcpy(dst->data, src->data, static_cast<size_t>(w) * h * ch);
  smooth121Interior(src->data, ch, dst->data, ch, w, h);
}

namespace {

// The four per-level tables of one row's sliding window and its current mode. Beside the
// counts it keeps, for every count, the set of levels that have it, so that when the
// mode loses a pixel the first level with the largest count is found without a rescan
// of all levels.
class LevelWindow {
 public:
  explicit LevelWindow(int maxCount) : byCount_(static_cast<size_t>(maxCount) + 2) {}

  void clear() {
    std::memset(count_, 0, sizeof count_);
    std::memset(sum_, 0, sizeof sum_);
    std::fill(byCount_.begin(), byCount_.begin() + top_ + 1, LevelSet{});
    top_ = 0;
    mode_ = 0;
    modeLost_ = false;
  }
  void add(int level, const unsigned char* p) {
    const int c = count_[level]++;
    if (c) byCount_[c].erase(level);
    byCount_[c + 1].insert(level);
    if (c + 1 > top_) top_ = c + 1;
    for (int k = 0; k < 3; ++k) sum_[k][level] += p[k];
    // A level takes over only with a strictly larger count, in the order pixels come in.
    if (!modeLost_ && c + 1 > count_[mode_]) mode_ = level;
  }
  void remove(int level, const unsigned char* p) {
    const int c = count_[level]--;
    byCount_[c].erase(level);
    if (c > 1) byCount_[c - 1].insert(level);
    if (c == top_ && byCount_[c].empty()) --top_;
    for (int k = 0; k < 3; ++k) sum_[k][level] -= p[k];
    if (level == mode_) modeLost_ = true;
  }
  // After a step in which the mode lost a pixel: the lowest level with the largest count.
  void settle() {
    if (!modeLost_) return;
    mode_ = byCount_[top_].first();
    modeLost_ = false;
  }
  void write(unsigned char* out) const {
    const int cnt = std::max(1, count_[mode_]);
    for (int k = 0; k < 3; ++k) out[k] = static_cast<unsigned char>(sum_[k][mode_] / cnt);
    out[3] = 255;
  }

 private:
  struct LevelSet {
    uint64_t bits[4] = {0, 0, 0, 0};
    void insert(int l) { bits[l >> 6] |= uint64_t{1} << (l & 63); }
    void erase(int l) { bits[l >> 6] &= ~(uint64_t{1} << (l & 63)); }
    bool empty() const { return !(bits[0] | bits[1] | bits[2] | bits[3]); }
    int first() const {
      for (int w = 0; w < 4; ++w)
        if (bits[w]) return (w << 6) + __builtin_ctzll(bits[w]);
      return 0;
    }
  };

  int count_[256];
  int sum_[3][256];
  std::vector<LevelSet> byCount_;
  int top_ = 0;
  int mode_ = 0;
  bool modeLost_ = false;
};

}  // namespace

void oil_paint_new(const unsigned char* pixels, unsigned char* dst, int r, int levels, int width,
                   int height) {
  if (!pixels || !dst || width <= 0 || height <= 0) return;
  r = std::max(0, r);
  levels = std::clamp(levels, 1, 256);
  const size_t n = static_cast<size_t>(width) * height;
  std::vector<unsigned char> level(n);
  cpuimg::parallelRows(height, [&](int begin, int end) {
    for (size_t i = static_cast<size_t>(begin) * width; i < static_cast<size_t>(end) * width; ++i) {
      const unsigned char* p = pixels + i * 4;
      level[i] = static_cast<unsigned char>((levels * (77 * p[0] + 150 * p[1] + 29 * p[2])) >> 16);
    }
  });
  // The window spans at most 2r + 1 rows and 3r + 2 columns.
  const long maxCount = std::min<long>(2L * r + 1, height) * std::min<long>(3L * r + 2, width);
  // Rows are independent: every row starts from empty tables.
  cpuimg::parallelRows(
      height,
      [&](int begin, int end) {
        LevelWindow win(static_cast<int>(maxCount));
        for (int y = begin; y < end; ++y) {
          const int y0 = std::max(0, y - r), y1 = std::min(height - 1, y + r);
          auto add = [&](int x) {
            for (int yy = y0; yy <= y1; ++yy) {
              const size_t i = static_cast<size_t>(yy) * width + x;
              win.add(level[i], pixels + i * 4);
            }
          };
          auto remove = [&](int x) {
            for (int yy = y0; yy <= y1; ++yy) {
              const size_t i = static_cast<size_t>(yy) * width + x;
              win.remove(level[i], pixels + i * 4);
            }
          };
          win.clear();
          for (int x = 0; x <= std::min(r, width - 1); ++x) add(x);
          unsigned char* out = dst + static_cast<size_t>(y) * width * 4;
          for (int x = 0; x < width; ++x, out += 4) {
            if (x >= 2 * r + 1) remove(x - 2 * r - 1);
            if (x + r + 1 < width) add(x + r + 1);
            win.settle();
            win.write(out);
          }
        }
      },
      4);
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
  cpuimg::parallelRows(height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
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
  });
}
