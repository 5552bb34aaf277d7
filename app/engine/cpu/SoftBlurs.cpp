#include "app/engine/cpu/SoftBlurs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/engine/cpu/PainterRandom.h"
#include "app/engine/cpu/PixelBasics.h"

bool thoseYearLookup(Image* image, const Image* lookup) {
  if (!image || !lookup || !lookup->data || lookup->width < 256 || lookup->height < 129 || lookup->bpp < 3)
    return false;
  // The row of pixel numbers 32768.. (the middle row of a 256-wide image).
  const uint8_t* row = lookup->data + static_cast<size_t>(128) * lookup->stride;
  for (int y = 0; y < image->height; ++y) {
    uint8_t* p = image->data + static_cast<size_t>(y) * image->stride;
    for (int x = 0; x < image->width; ++x, p += image->bpp) {
      const float ch[3] = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
      float r[3];
      for (int c = 0; c < 3; ++c) r[c] = ch[c] / std::max(ch[c], 0.01f);
      const float w[3] = {0.299f, 0.587f, 0.114f};
      const float Y = w[0] * ch[0] + w[1] * ch[1] + w[2] * ch[2];
      float f = 0;
      for (int c = 0; c < 3; ++c) f += w[c] * (Y * r[c] + (1 - Y) * ch[c]);
      const float a = std::clamp(f / 0.078431375f, 0.0f, 1.0f);
      float g = 0;
      for (int c = 0; c < 3; ++c) g += w[c] * (a * r[c] + (1 - a) * ch[c]);
      g *= g;
      const float v = std::min(std::min(g, f), 0.99f);
      const int column = v <= 0.01f ? 2 : static_cast<int>(v * 255);
      const uint8_t* l = row + static_cast<size_t>(column) * lookup->bpp;
      p[0] = l[0], p[1] = l[1], p[2] = l[2];
    }
  }
  return true;
}

void addGrain(Image* image) {
  if (!image || image->bpp != 4) return;
  ImagePtr hsv = makeImage(image->width, image->height, 3);
  if (!hsv) return;
  rgb2hsv(image, hsv.get());
  for (int y = 0; y < hsv->height; ++y) {
    uint8_t* p = hsv->data + static_cast<size_t>(y) * hsv->stride;
    for (int x = 0; x < hsv->width; ++x, p += 3) {
      const int e = painter_rand() % 256;
      if (e < 100) {
        float v = p[2] + std::sin((e / 100.0f - 0.5f) * 3.14f) * 25;
        p[2] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
      }
      const float s = p[1];
      float ns = s * (std::sin(s / 255 * 0.5f * 3.14f) * 0.1f + 1);
      p[1] = static_cast<uint8_t>(std::clamp(ns, 0.0f, 255.0f));
    }
  }
  hsv2rgb(hsv.get(), image);
}

uint8_t* scaleSrcImg(const uint8_t* src, int width, int height, int scale) {
  if (!src || scale < 1) return nullptr;
  const int w = width / scale, h = height / scale;
  auto* out = new uint8_t[std::max<size_t>(1, static_cast<size_t>(w) * h * 4)];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      std::memcpy(out + (static_cast<size_t>(y) * w + x) * 4,
                  src + (static_cast<size_t>(y) * scale * width + static_cast<size_t>(x) * scale) * 4, 4);
  return out;
}

uint8_t* roundBlur(const uint8_t* src, int width, int height, int radius) {
  if (!src) return nullptr;
  const size_t n = static_cast<size_t>(width) * height;
  std::vector<uint8_t> filled(src, src + n * 4);
  // Step 1: transparent pixels next to opaque ones take their average (from the input).
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      if (src[i * 4 + 3] != 0) continue;
      int sum[3] = {0, 0, 0}, count = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int xx = x + dx, yy = y + dy;
          if ((dx || dy) && xx >= 0 && xx < width && yy >= 0 && yy < height) {
            const uint8_t* q = src + (static_cast<size_t>(yy) * width + xx) * 4;
            if (q[3] == 0) continue;
            for (int c = 0; c < 3; ++c) sum[c] += q[c];
            ++count;
          }
        }
      if (count)
        for (int c = 0; c < 4; ++c) filled[i * 4 + c] = c < 3 ? static_cast<uint8_t>(sum[c] / count) : 255;
    }
  // Step 2: opaque pixels average the opaque pixels of the disc; the rest turn opaque.
  auto* out = new uint8_t[std::max<size_t>(1, n * 4)];
  const int r2 = radius * radius;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      uint8_t* o = out + i * 4;
      if (filled[i * 4 + 3] == 0) {
        o[0] = filled[i * 4], o[1] = filled[i * 4 + 1], o[2] = filled[i * 4 + 2], o[3] = 255;
        continue;
      }
      int sum[3] = {0, 0, 0}, count = 0;
      for (int dy = -radius + 1; dy < radius; ++dy) {
        const int yy = y + dy;
        if (yy < 0 || yy >= height) continue;
        for (int dx = -radius + 1; dx < radius; ++dx) {
          const int xx = x + dx;
          if (xx < 0 || xx >= width || dx * dx + dy * dy >= r2) continue;
          const uint8_t* q = &filled[(static_cast<size_t>(yy) * width + xx) * 4];
          if (q[3] == 0) continue;
          for (int c = 0; c < 3; ++c) sum[c] += q[c];
          ++count;
        }
      }
      for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>(sum[c] / count);
      o[3] = 255;
    }
  return out;
}
