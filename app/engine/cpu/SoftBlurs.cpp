#include "app/engine/cpu/SoftBlurs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/engine/cpu/ColorConversion.h"
#include "app/engine/cpu/PainterRandom.h"
#include "app/engine/cpu/ParallelRows.h"
#include "app/engine/cpu/PixelBasics.h"
#include "platform/foundation/LargeBuffer.h"

bool thoseYearLookup(Image* image, const Image* lookup) {
  if (!image || !lookup || !lookup->data || lookup->width < 256 || lookup->height < 129 || lookup->bpp < 3)
    return false;
  // The row of pixel numbers 32768.. (the middle row of a 256-wide image).
  const uint8_t* row = lookup->data + static_cast<size_t>(128) * lookup->stride;
  cpuimg::parallelRows(image->height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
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
  });
  return true;
}

void addGrain(Image* image) {
  if (!image || image->bpp != 4 || !image->data || image->width <= 0 || image->height <= 0) return;
  // One number a pixel in row order, drawn before the rows are shared out; the grain reads
  // only its remainder by 256, its low byte.
  const int w = image->width, h = image->height;
  const size_t count = static_cast<size_t>(w) * h;
  std::vector<uint8_t> noise = kit::largeVector<uint8_t>(count);
  PainterRandom::shared().fillLowBytes(noise.data(), count);
  // The saturation lift depends on the byte alone, the brightness grain on the drawn
  // number's remainder alone (0 .. 99 take part).
  uint8_t lift[256];
  for (int v = 0; v < 256; ++v) {
    const float s = static_cast<float>(v);
    lift[v] = static_cast<uint8_t>(std::clamp(s * (std::sin(s / 255 * 0.5f * 3.14f) * 0.1f + 1), 0.0f, 255.0f));
  }
  float grain[100];
  for (int n = 0; n < 100; ++n) grain[n] = std::sin((n / 100.0f - 0.5f) * 3.14f) * 25;
  // Each row goes to HSV, takes its grain and comes back in a buffer of its own.
  cpuimg::parallelRows(h, [&](int begin, int end) {
    std::vector<uint8_t> hsv(static_cast<size_t>(w) * 3);
    for (int y = begin; y < end; ++y) {
      uint8_t* row = image->data + static_cast<size_t>(y) * image->stride;
      colorconv::rgb2hsvRow(row, hsv.data(), w);
      uint8_t* p = hsv.data();
      const uint8_t* e = &noise[static_cast<size_t>(y) * w];
      for (int x = 0; x < w; ++x, p += 3) {
        const int n = e[x];
        if (n < 100) {
          float v = p[2] + grain[n];
          p[2] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
        }
        p[1] = lift[p[1]];
      }
      colorconv::hsv2rgbRow(hsv.data(), row, w);
    }
  });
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
  cpuimg::parallelRows(height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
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
  });

  // Step 2: opaque pixels average the opaque pixels of the disc dx^2 + dy^2 < radius^2;
  // the rest turn opaque. The disc is a stack of row spans |dx| <= span[dy], each summed
  // from running sums along its row (colour of the opaque pixels, and their number), so
  // a pixel costs one lookup pair per disc row instead of one per disc pixel. The sums
  // are the same integers as the pixel-by-pixel ones, so is every average.
  auto* out = new uint8_t[std::max<size_t>(1, n * 4)];
  const int rows = std::max(0, 2 * radius - 1);
  std::vector<int> span(rows);
  for (int j = 0; j < rows; ++j) {
    const int dy = j - (radius - 1);
    int hw = 0;
    while ((hw + 1) * (hw + 1) + dy * dy < radius * radius) ++hw;
    span[j] = hw;
  }
  // Row running sums: entry x holds the sums over columns 0 .. x - 1.
  const size_t stride = static_cast<size_t>(width + 1) * 4;
  std::vector<int32_t> runs(stride * height);
  cpuimg::parallelRows(height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      int32_t* r = &runs[stride * y];
      const uint8_t* q = &filled[static_cast<size_t>(y) * width * 4];
      r[0] = r[1] = r[2] = r[3] = 0;
      for (int x = 0; x < width; ++x, q += 4, r += 4) {
        const int opaque = q[3] != 0;
        r[4] = r[0] + (opaque ? q[0] : 0);
        r[5] = r[1] + (opaque ? q[1] : 0);
        r[6] = r[2] + (opaque ? q[2] : 0);
        r[7] = r[3] + opaque;
      }
    }
  });
  cpuimg::parallelRows(height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      for (int x = 0; x < width; ++x) {
        const size_t i = static_cast<size_t>(y) * width + x;
        uint8_t* o = out + i * 4;
        const uint8_t* f = &filled[i * 4];
        if (f[3] == 0 || rows == 0) {
          o[0] = f[0], o[1] = f[1], o[2] = f[2], o[3] = 255;
          continue;
        }
        int sum[4] = {0, 0, 0, 0};
        for (int j = 0; j < rows; ++j) {
          const int yy = y + j - (radius - 1);
          if (yy < 0 || yy >= height) continue;
          const int32_t* r = &runs[stride * yy];
          const int32_t* hi = r + static_cast<size_t>(std::min(width, x + span[j] + 1)) * 4;
          const int32_t* lo = r + static_cast<size_t>(std::max(0, x - span[j])) * 4;
          for (int c = 0; c < 4; ++c) sum[c] += hi[c] - lo[c];
        }
        for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>(sum[c] / sum[3]);
        o[3] = 255;
      }
  });
  return out;
}
