/*
 * Tone-maps 4-byte colour records locally and decides which pictures need it. Each filter first
 * copies and histogram-stretches the source. toneMapChannels then looks every chosen byte up in
 * the per-power table against a blurred grey plane, and restores local contrast against a second
 * plane blurred at 15. The value-channel variant does this on an HSV copy and raises saturation
 * after converting back. hdrOf feeds one frame or a merged burst to either filter with power 25
 * and sigma 80.
 */
#include "app/engine/cpu/ToneMapping.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "app/engine/cpu/FrameMerge.h"
#include "app/engine/cpu/ParallelRows.h"
#include "app/engine/cpu/PixelBasics.h"
#include "app/engine/cpu/RecursiveBlur.h"

namespace tone_mapping {

namespace {

// Rows are the level b and columns the blurred grey g. The exponent e is 1 where g is near 0.5 and
// grows toward both ends, so dark surroundings lift a level and bright ones lower it. Example at
// power 25 with b = 0.5: at g = 0, e = 10^0.5 ≈ 3.16 and the entry is 255(1 − 0.5^3.16) ≈ 226,
// while at g = 1 the entry is 255 · 0.5^3.16 ≈ 28.
std::shared_ptr<const Table> buildTable(float power) {
  auto table = std::make_shared<Table>();
  for (int i = 0; i < 256; ++i) {
    const float b = float(i) / 255.0f;
    for (int j = 0; j < 256; ++j) {
      const float g = float(j) / 255.0f;
      const float e = std::pow(10.0f, std::fabs(2.0f * g - 1.0f) * power * 0.02f);
      const float v = g < 0.5f ? 255.0f * (1.0f - std::pow(1.0f - b, e)) : 255.0f * std::pow(b, e);
      (*table)[size_t(i) << 8 | size_t(j)] = static_cast<unsigned char>(int(v));
    }
  }
  return table;
}

}  // namespace

std::shared_ptr<const Table> tableForPower(float power) {
  // The camera's queue and the editor may tone-map at the same time: each power's table
  // is built once and never changed after.
  static std::mutex lock;
  // Keyed by the exact float, so nearly equal powers build separate tables. The lock is held
  // through the build, so a second caller for the same power waits instead of building again.
  static std::map<float, std::shared_ptr<const Table>> tables;
  std::lock_guard<std::mutex> hold(lock);
  auto& table = tables[power];
  if (!table) table = buildTable(power);
  return table;
}

unsigned char clampByte(int x) {
  // Entries 0..511 stay 0 from the value-initialisation, 512..767 are the identity and 768..1279
  // are 255.
  static const auto table = [] {
    std::array<unsigned char, 1280> t{};
    for (int i = 0; i < 256; ++i) t[size_t(512 + i)] = static_cast<unsigned char>(i);
    std::fill(t.begin() + 768, t.end(), 255);
    return t;
  }();
  // The clamp makes any int land in the table: −3 reads index 509 (0), 300 reads 812 (255), and
  // 5000 reads 1279 (255).
  return table[size_t(std::clamp(x, -512, 767) + 512)];
}

unsigned char greyOf(const unsigned char* p) {
  // The weights sum to 128, so the shift divides by 128 and 255 in every byte stays 255.
  return static_cast<unsigned char>((38 * p[0] + 15 * p[1] + 75 * p[2]) >> 7);
}

}  // namespace tone_mapping

namespace {

using tone_mapping::clampByte;

// A packed plane of one byte a pixel.
struct Plane {
  int width, height;
  std::vector<unsigned char> px;
  Plane(int w, int h) : width(w), height(h), px(size_t(w) * size_t(h)) {}
  unsigned char* row(int y) { return px.data() + size_t(y) * size_t(width); }
  void blur(float sigma) { inplace_blur_8bit(px.data(), width, height, sigma); }
};

// bpp bytes a pixel from a record: grey plane from pick(pixel).
template <class Pick>
Plane planeOf(const Image* image, Pick pick) {
  Plane plane(image->width, image->height);
  cpuimg::parallelRows(image->height, [&](int b, int e) {
    for (int y = b; y < e; ++y) {
      const unsigned char* p = image->data + size_t(y) * size_t(image->stride);
      unsigned char* g = plane.row(y);
      // Rows start at their stride offset and step bpp bytes, so both the packed 3-byte HSV record
      // and 4-byte colour records work.
      for (int x = 0; x < image->width; ++x, p += image->bpp) g[x] = pick(p);
    }
  });
  return plane;
}

// Every byte of `channels` in each pixel: first table[(c << 8) | G] against the blur of
// grey at `sigma`, then the local contrast c + (c - G') * 0.3 against a blur at 15.
template <class Pick>
void toneMapChannels(Image* image, int firstChannel, int channelCount, const tone_mapping::Table& table, float sigma,
                     Pick grey) {
  Plane surround = planeOf(image, grey);
  surround.blur(sigma);
  cpuimg::parallelRows(image->height, [&](int b, int e) {
    for (int y = b; y < e; ++y) {
      unsigned char* p = image->data + size_t(y) * size_t(image->stride);
      const unsigned char* g = surround.row(y);
      for (int x = 0; x < image->width; ++x, p += image->bpp)
        for (int c = firstChannel; c < firstChannel + channelCount; ++c) p[c] = table[size_t(p[c]) << 8 | g[x]];
    }
  });
  // Taken from the already tone-mapped bytes, so it must follow the first pass.
  Plane fine = planeOf(image, grey);
  fine.blur(15);
  cpuimg::parallelRows(image->height, [&](int b, int e) {
    for (int y = b; y < e; ++y) {
      unsigned char* p = image->data + size_t(y) * size_t(image->stride);
      const unsigned char* g = fine.row(y);
      for (int x = 0; x < image->width; ++x, p += image->bpp)
        for (int c = firstChannel; c < firstChannel + channelCount; ++c)
          p[c] = clampByte(p[c] + int(float(p[c] - g[x]) * 0.3f));
    }
  });
}

// Pushes each colour byte away from the pixel's lightness by 1/a - 1, a being the HSL
// saturation when that is 0.9 or more, else 0.9.
void boostSaturation(Image* image) {
  cpuimg::parallelRows(image->height, [&](int b, int e) {
    for (int y = b; y < e; ++y) {
      unsigned char* p = image->data + size_t(y) * size_t(image->stride);
      for (int x = 0; x < image->width; ++x, p += 4) {
        const int mx = std::max({p[0], p[1], p[2]}), mn = std::min({p[0], p[1], p[2]});
        // Skipping grey pixels also keeps both denominators non-zero, since mx + mn and 510 − (mx
        // + mn) reach 0 only when mx = mn.
        if (mx == mn) continue;
        const int L = (mx + mn) / 2;
        const float S = float(mx - mn) / float(L >= 128 ? 510 - (mx + mn) : mx + mn);
        const float a = S + 0.1f >= 1.0f ? S : 0.9f;
        // k is about 0.111 for any saturation below 0.9 and falls to 0 at full saturation.
        // Example: (200, 100, 50) gives L 125, S 150/250 = 0.6, and becomes (208, 97, 41).
        const float k = 1.0f / a - 1.0f;
        for (int c = 0; c < 3; ++c) p[c] = clampByte(int(float(p[c]) + float(p[c] - L) * k));
      }
    }
  });
}

bool sameFourByteRecords(const Image* src, const Image* dst) {
  // Strides are not compared: copyPixels offsets each side by its own stride.
  return src && dst && src->data && dst->data && src->bpp == 4 && dst->bpp == 4 && src->width == dst->width &&
         src->height == dst->height;
}

void copyPixels(const Image* src, Image* dst) {
  for (int y = 0; y < src->height; ++y)
    std::memcpy(dst->data + size_t(y) * size_t(dst->stride), src->data + size_t(y) * size_t(src->stride),
                size_t(src->width) * 4);
}

// One frame is tone-mapped as it is; a burst is merged first.
template <class ToneMap>
Image* hdrOf(Image* const* frames, int count, ToneMap toneMap) {
  ImagePtr merged;
  const Image* source = nullptr;
  // Anything else, including a single frame that fails these checks, goes through
  // multi_images_deblur, whose result merged frees on return.
  if (count == 1 && frames && frames[0] && frames[0]->data && frames[0]->bpp == 4) {
    source = frames[0];
  } else {
    merged.reset(multi_images_deblur(frames, count));
    source = merged.get();
  }
  if (!source) return nullptr;
  // The new record takes the first frame's stride.
  Image* dst = create_image(source->width, source->height, 4, frames[0]->stride);
  if (!dst) return nullptr;
  toneMap(source, dst, 25.0f, 80.0f);
  return dst;
}

}  // namespace

void image_filter_hdr(const Image* src, Image* dst, float power, float sigma) {
  if (!sameFourByteRecords(src, dst)) return;
  // The tone mapping leaves byte 3 as it was copied from src.
  const auto table = tone_mapping::tableForPower(power);
  copyPixels(src, dst);
  imageHistogramStretch(dst, dst);
  toneMapChannels(dst, 0, 3, *table, sigma, tone_mapping::greyOf);
}

void image_filter_hdr_hsv(const Image* src, Image* dst, float power, float sigma) {
  if (!sameFourByteRecords(src, dst)) return;
  const auto table = tone_mapping::tableForPower(power);
  ImagePtr stretched = makeImage(src->width, src->height, 4);
  ImagePtr hsv = makeImage(src->width, src->height, 3, src->width * 3);
  // If either buffer fails, dst is left untouched.
  if (!stretched || !hsv) return;
  imageHistogramStretch(src, stretched.get());
  rgb2hsv(stretched.get(), hsv.get());
  // Only the value byte is mapped, against its own blur, so hue and saturation pass through until
  // boostSaturation.
  toneMapChannels(hsv.get(), 2, 1, *table, sigma, [](const unsigned char* p) { return p[2]; });
  hsv2rgb(hsv.get(), dst);
  boostSaturation(dst);
}

bool is_hdr(const Image* image) {
  if (!image || !image->data || image->bpp != 4) return false;
  int hist[256];
  getRGBHistogram(image, hist);
  // A mean below 120 suffices on its own; otherwise the 85th percentile must pass 210 and the 15th
  // fall below 40.
  if (getMeanColor(hist) < 120) return true;
  return getPercentile(hist, 0.85f) > 210 && getPercentile(hist, 0.15f) < 40;
}

Image* image_hdr(Image* const* frames, int count) { return hdrOf(frames, count, image_filter_hdr); }

Image* image_hdr_hsv(Image* const* frames, int count) { return hdrOf(frames, count, image_filter_hdr_hsv); }

Image* image_autocontrast(const Image* image) {
  if (!image || !image->data || image->bpp != 4) return nullptr;
  Image* dst = create_image(image->width, image->height, 4, image->stride);
  if (!dst) return nullptr;
  copyPixels(image, dst);
  imageAutoContrast(dst, dst);
  return dst;
}
