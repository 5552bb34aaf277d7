/*
 * Turns an image into the fields a brush-stroke painter reads, then stamps its strokes. Sobel
 * gradients feed structTensor, which smooths the gradient products and turns each pixel's result
 * into a unit vector along the edge. flowAndEdgeLevels then samples a difference of Gaussians
 * across that flow and equalises the absolute responses into 0..255 levels. brushRatios scores how
 * steadily the flow keeps its direction, Picker chooses unmarked pixels and marks a square that
 * shrinks as the edge level rises, and brushPainting composites one rotated, scaled tip.
 */
#include "app/engine/cpu/StrokeField.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "app/engine/cpu/ColorConversion.h"
#include "app/engine/cpu/PainterRandom.h"
#include "app/engine/cpu/ParallelRows.h"

namespace stroke {

// For n = 10 this gives 15 entries and sigma 5. Entry i is the weight at distance i, so callers
// index it by absolute offset.
std::vector<float> kernelOfGauss(int n) {
  int size = static_cast<int>(n * 1.414) + 1;
  float sigma = n / 2.0f;
  std::vector<float> k(size);
  for (int i = 0; i < size; ++i)
    k[i] = std::exp(-(i * i) / (2 * sigma * sigma)) / (sigma * std::sqrt(2 * static_cast<float>(M_PI)));
  return k;
}

// With the 2.0, 3.5 and 0.995 that flowAndEdgeLevels passes, d[0] is about 0.086 and d[1] about
// 0.067.
void kernelOfDOG(float d[2], float sc, float ss, float rho) {
  const float root = std::sqrt(2 * static_cast<float>(M_PI));
  for (int i = 0; i < 2; ++i)
    d[i] = std::exp(-(i * i) / (2 * sc * sc)) / (sc * root) - rho * std::exp(-(i * i) / (2 * ss * ss)) / (ss * root);
}

namespace {

template <typename Sample>
void sobel(int width, int height, float* grad, Sample sample) {
  cpuimg::parallelRows(height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      float* row = grad + static_cast<size_t>(y) * width * 2;
      if (y == 0 || y == height - 1) {
        std::fill(row, row + static_cast<size_t>(width) * 2, 0.0f);
        continue;
      }
      row[0] = row[1] = 0.0f;
      if (width > 1) row[(width - 1) * 2] = row[(width - 1) * 2 + 1] = 0.0f;
      for (int x = 1; x < width - 1; ++x) {
        float left = sample(x - 1, y - 1) + 2 * sample(x - 1, y) + sample(x - 1, y + 1);
        float right = sample(x + 1, y - 1) + 2 * sample(x + 1, y) + sample(x + 1, y + 1);
        float top = sample(x - 1, y - 1) + 2 * sample(x, y - 1) + sample(x + 1, y - 1);
        float bottom = sample(x - 1, y + 1) + 2 * sample(x, y + 1) + sample(x + 1, y + 1);
        float* g = grad + (static_cast<size_t>(y) * width + x) * 2;
        // 1020 is 4 x 255, the largest weighted column sum, so each component stays in -1..1.
        // Because left minus right is taken, a step from 0 on the left to 255 on the right gives
        // gx = -1.
        g[0] = (left - right) / 1020.0f;
        g[1] = (top - bottom) / 1020.0f;
      }
    }
  });
}

// The unit flow vector (along the edge) of one smoothed tensor e, f, g.
void flowOf(float e, float f, float g, FlowRule rule, float* out) {
  // Under the ink rule, a tensor with a near-zero e x g product skips the eigen solve. A strong x
  // term gives a nearly vertical vector, a strong y term a horizontal one, and an empty tensor the
  // zero vector.
  if (rule == FlowRule::Ink && e * g < 0.00000009f) {
    if (e > 0.0003f) {
      out[0] = 0.001f;
      out[1] = -0.99999f;
    } else if (g > 0.0003f) {
      out[0] = 1;
      out[1] = 0;
    } else {
      out[0] = out[1] = 0;
    }
    return;
  }
  // lambda is the larger eigenvalue of [[e, f], [f, g]], and (d, -f) is perpendicular to its
  // eigenvector (f, d), so the result runs along the edge. Example: e = 0, f = 0, g = 1 gives
  // lambda 1, d 1 and flow (1, 0).
  float lambda = (e + g + std::sqrt((e - g) * (e - g) + 4 * f * f)) / 2;
  float d = lambda - e;
  float norm = std::sqrt(d * d + f * f);
  // The vector collapses for e > g with f = 0, or for an all-zero tensor; each rule then takes a
  // fixed vertical vector.
  if (rule == FlowRule::Oil && norm < 0.00001f) {
    out[0] = 0;
    out[1] = 1;
  } else if (rule == FlowRule::Ink && norm < 0.00003f) {
    out[0] = 0;
    out[1] = -1;
  } else {
    out[0] = d / norm;
    out[1] = -f / norm;
  }
}

}  // namespace

void sobelColour(const uint8_t* pixels, int width, int height, float* grad) {
  sobel(width, height, grad, [&](int x, int y) {
    const uint8_t* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
    return 0.2f * p[0] + 0.5f * p[1] + 0.3f * p[2];
  });
}

void sobelGrey(const uint8_t* grey, int width, int height, float* grad) {
  sobel(width, height, grad, [&](int x, int y) { return static_cast<float>(grey[static_cast<size_t>(y) * width + x]); });
}

void structTensor(const float* grad, float* flow, int width, int height, const std::vector<float>& kernel,
                  int tapStep, int taps, FlowRule rule) {
  const size_t n = static_cast<size_t>(width) * height;
  // gx^2, gx gy, gy^2 smoothed along rows straight from the gradients (the products are
  // formed per tap), then along columns straight into the flow: one work plane instead
  // of three.
  std::unique_ptr<float[]> rowsSmoothed(new float[n * 3]);
  float* tmp = rowsSmoothed.get();
  cpuimg::parallelRows(height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      for (int x = 0; x < width; ++x) {
        float acc[3] = {0, 0, 0}, wsum = 0;
        for (int t = -taps; t <= taps; ++t) {
          const int off = t * tapStep, xx = x + off;
          // Taps outside the image and at index 0 are skipped, and the sum is divided by the
          // weights actually used, so borders average fewer taps instead of fading. The kernel
          // needs taps x tapStep + 1 entries.
          if (xx <= 0 || xx >= width) continue;
          const float w = kernel[std::abs(off)];
          const float* g = grad + (static_cast<size_t>(y) * width + xx) * 2;
          const float gx = g[0], gy = g[1];
          const float p0 = gx * gx, p1 = gx * gy, p2 = gy * gy;
          acc[0] += w * p0;
          acc[1] += w * p1;
          acc[2] += w * p2;
          wsum += w;
        }
        float* o = tmp + (static_cast<size_t>(y) * width + x) * 3;
        for (int c = 0; c < 3; ++c) o[c] = wsum > 0 ? acc[c] / wsum : 0.0f;
      }
  });
  // The column pass reads rows that other workers wrote in the row pass, so it runs as a second
  // parallelRows call.
  cpuimg::parallelRows(height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      for (int x = 0; x < width; ++x) {
        float acc[3] = {0, 0, 0}, wsum = 0;
        for (int t = -taps; t <= taps; ++t) {
          const int off = t * tapStep, yy = y + off;
          if (yy <= 0 || yy >= height) continue;
          const float w = kernel[std::abs(off)];
          const float* p = tmp + (static_cast<size_t>(yy) * width + x) * 3;
          acc[0] += w * p[0];
          acc[1] += w * p[1];
          acc[2] += w * p[2];
          wsum += w;
        }
        float sm[3];
        for (int c = 0; c < 3; ++c) sm[c] = wsum > 0 ? acc[c] / wsum : 0.0f;
        flowOf(sm[0], sm[1], sm[2], rule, flow + (static_cast<size_t>(y) * width + x) * 2);
      }
  });
}

void differentOfGuass(const uint8_t* pixels, const float* flow, int width, int height, const float d[2],
                      float* response) {
  cpuimg::parallelRows(height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      for (int x = 0; x < width; ++x) {
        size_t i = static_cast<size_t>(y) * width + x;
        float fx = flow[i * 2], fy = flow[i * 2 + 1];
        float sum[3] = {0, 0, 0};
        for (int k = -1; k <= 1; ++k) {
          // Three samples lie along the flow's normal (-fy, fx) for k = -1, 0, 1, each truncated
          // and then offset by one column and one row. Taps that fall outside are dropped without
          // renormalising. Example: flow (1, 0) at (x, y) reads (x + 1, y), (x + 1, y + 1) and (x
          // + 1, y + 2).
          int col = x + static_cast<int>(-fy * k) + 1, row = y + static_cast<int>(fx * k) + 1;
          if (col < 0 || col >= width || row < 0 || row >= height) continue;
          const uint8_t* p = pixels + (static_cast<size_t>(row) * width + col) * 4;
          float w = d[std::abs(k)];
          for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
        }
        response[i] = std::fabs(0.2f * sum[0] + 0.5f * sum[1] + 0.3f * sum[2]);
      }
  });
}

void edgeLevels(const float* response, uint8_t* level, size_t count) {
  float mn = 256, mx = -256;
  for (size_t i = 0; i < count; ++i) {
    mn = std::min(mn, response[i]);
    mx = std::max(mx, response[i]);
  }
  long long hist[256] = {};
  for (size_t i = 0; i < count; ++i) {
    int v = mx > mn ? static_cast<int>((response[i] - mn) * 255 / (mx - mn)) : 0;
    level[i] = static_cast<uint8_t>(std::clamp(v, 0, 255));
    ++hist[level[i]];
  }
  if (!count) return;
  uint8_t map[256];
  long long cum = 0;
  for (int v = 0; v < 256; ++v) {
    cum += hist[v];
    // Each level maps to its rounded cumulative share of pixels times 255, so the highest occupied
    // level becomes 255. Example: levels 0, 0, 255, 255 map to 128 and 255.
    map[v] = static_cast<uint8_t>(static_cast<double>(cum) / count * 255 + 0.5);
  }
  for (size_t i = 0; i < count; ++i) level[i] = map[level[i]];
}

void flowAndEdgeLevels(const float* grad, const uint8_t* pixels, int width, int height,
                       const std::vector<float>& kernel, int tapStep, int taps, FlowRule rule, float* flow,
                       uint8_t* level) {
  const size_t n = static_cast<size_t>(width) * height;
  structTensor(grad, flow, width, height, kernel, tapStep, taps, rule);
  float dog[2];
  kernelOfDOG(dog, 2.0f, 3.5f, 0.995f);
  std::unique_ptr<float[]> response(new float[n]);  // every entry written
  differentOfGuass(pixels, flow, width, height, dog, response.get());
  edgeLevels(response.get(), level, n);
}

float mapRatio(float o) {
  if (o >= 0.75f) return 1.0f;
  if (o > 0) return o + 0.25f;
  return 0.25f;
}

void brushRatios(const float* flow, int width, int height, float* ratio1, float* ratio2) {
  // kSum is the weight of a fully coherent walk over steps 1..10 in both directions, so W / kSum
  // lies in 0..1 for unit vectors.
  const std::vector<float> k = kernelOfGauss(10);
  float kSum = 0;
  for (int s = 1; s <= 10; ++s) kSum += 2 * k[s];
  cpuimg::parallelRows(height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      for (int x = 0; x < width; ++x) {
        float S = 0, W = 0;
        // Each direction walks ten steps of length two, each step following the vector of the last
        // pixel visited. A step that would leave the image is not taken, so the same pixel is read
        // again.
        for (int dir = 1; dir >= -1; dir -= 2) {
          float px = static_cast<float>(x), py = static_cast<float>(y);
          const float* prev = flow + (static_cast<size_t>(y) * width + x) * 2;
          for (int s = 1; s <= 10; ++s) {
            float nx = px + dir * 2 * prev[0], ny = py + dir * 2 * prev[1];
            if (nx >= 0 && nx < width && ny >= 0 && ny < height) {
              px = nx;
              py = ny;
            }
            const float* t = flow + (static_cast<size_t>(py) * width + static_cast<size_t>(px)) * 2;
            // The absolute value ignores flips of the flow's sign; a zero vector adds 0 and stops
            // the walk.
            float dot = std::fabs(t[0] * prev[0] + t[1] * prev[1]);
            S += dot;
            W += k[s] * dot;
            prev = t;
          }
        }
        size_t i = static_cast<size_t>(y) * width + x;
        // S is at most 20, so perfect coherence gives 0 and a ratio of 0.25. S = 15 gives 0.425
        // and a ratio of 0.675, and ratio1 reaches 1 once S falls to about 11.2.
        ratio1[i] = mapRatio((1 - S / 20) * 1.7f);
        if (ratio2) ratio2[i] = mapRatio((1 - W / kSum) * 16.666666f);
      }
  });
}

void boostSaturation(const uint8_t* src, uint8_t* dst, int width, int height) {
  if (width <= 0 || height <= 0) return;
  // The boost depends on the saturation byte alone.
  uint8_t boost[256];
  // The factor grows from 1 at s = 0 toward 2 at s = 255; s = 100 gives about 157, and results cap
  // at 255.
  for (int s = 0; s < 256; ++s)
    boost[s] = static_cast<uint8_t>(std::min(255, static_cast<int>(s * (std::sin(s * 3.14 / 510) + 1))));
  // Each row goes to HSV and back in a buffer of its own, so no picture-sized plane is
  // made and src may be dst.
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  cpuimg::parallelRows(height, [&](int begin, int end) {
    std::vector<uint8_t> hsv(static_cast<size_t>(width) * 3);
    for (int y = begin; y < end; ++y) {
      colorconv::rgb2hsvRow(src + rowBytes * y, hsv.data(), width);
      for (size_t i = 1; i < hsv.size(); i += 3) hsv[i] = boost[hsv[i]];
      colorconv::hsv2rgbRow(hsv.data(), dst + rowBytes * y, width);
    }
  });
}

float flowAngle(float fx, float fy) {
  float norm = std::sqrt(fx * fx + fy * fy);
  // The negated test also catches a NaN norm. asin ignores the sign of fx, so (1, 1) and (-1, 1)
  // both give pi/4.
  if (!(norm > 0)) return 0;
  return std::asin(std::clamp(fy / norm, -1.0f, 1.0f));
}

Picker::Picker(int width, int height, int radius, int bias, bool startBelowEnd)
    : width_(width), height_(height), radius_(radius), bias_(bias), startBelowEnd_(startBelowEnd),
      marks_(static_cast<size_t>(width) * height, 0) {}

void Picker::clearMarks() { std::fill(marks_.begin(), marks_.end(), 0); }

bool Picker::pick(float scale, const uint8_t* level, int* out) {
  const long long n = static_cast<long long>(width_) * height_;
  const long long span = startBelowEnd_ ? n - 201 : n;
  if (span <= 0) return false;
  const long long start = painter_rand() % span;
  long long p = start;
  bool wrapped = false;
  // The walk moves in steps of 201 from a random start. Past the end it restarts at 0, not at the
  // remainder, and gives up on reaching the start again. Example: n = 1000 and start 500 visit
  // 500, 701, 902, 0, 201 and 402, then fail at 603.
  while (marks_[p]) {
    p += 201;
    if (p >= n) {
      // A second wrap means the walk cannot come back to its start: nothing to pick.
      if (wrapped) return false;
      p = 0;
      wrapped = true;
    }
    if (wrapped && p >= start) return false;
  }
  const float k = static_cast<float>(bias_ + 255);
  // Example: radius 8, scale 1, bias 45. Level 255 gives q = 1, a 3 x 3 square, and level 0 gives
  // q = 8, a 17 x 17 square.
  const int q = static_cast<int>(radius_ * scale * (bias_ + 255 - level[p]) / k);
  for (int dy = -q; dy <= q; ++dy)
    for (int dx = -q; dx <= q; ++dx) {
      long long i = p + static_cast<long long>(dy) * width_ + dx;
      if (i >= 0 && i < n) marks_[i] = 1;
    }
  *out = static_cast<int>(p);
  return true;
}

void brushPainting(uint8_t* canvas, int width, int height, const uint8_t* brush, int R, int x, int y,
                   float theta, float sx, float sy, const uint8_t colour[3], Blend blend, int fixedAlpha) {
  if (!canvas || !brush || !(sx > 0) || !(sy > 0)) return;
  const float c = std::cos(theta), s = std::sin(theta);
  // Forward: X = sx c u - sy s v + x, Y = sx s u + sy c v + y.
  float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
  for (int cu = -1; cu <= 1; cu += 2)
    for (int cv = -1; cv <= 1; cv += 2) {
      float X = sx * c * cu * R - sy * s * cv * R + x, Y = sx * s * cu * R + sy * c * cv * R + y;
      minX = std::min(minX, X);
      maxX = std::max(maxX, X);
      minY = std::min(minY, Y);
      maxY = std::max(maxY, Y);
    }
  const int x0 = std::max(0, static_cast<int>(std::floor(minX))), x1 = std::min(width - 1, static_cast<int>(std::ceil(maxX)));
  const int y0 = std::max(0, static_cast<int>(std::floor(minY))), y1 = std::min(height - 1, static_cast<int>(std::ceil(maxY)));
  if (x1 <= x0 || y1 <= y0) return;
  // Inverse: u = (c (X - x) + s (Y - y)) / sx, v = (-s (X - x) + c (Y - y)) / sy, walked in
  // 16.16 fixed point across each row of the box.
  const int64_t dux = static_cast<int64_t>(c / sx * 65536), dvx = static_cast<int64_t>(-s / sy * 65536);
  const int side = 2 * R + 1;
  for (int Y = y0; Y <= y1; ++Y) {
    float rx = static_cast<float>(x0 - x), ry = static_cast<float>(Y - y);
    int64_t u = static_cast<int64_t>((c * rx + s * ry) / sx * 65536);
    int64_t v = static_cast<int64_t>((-s * rx + c * ry) / sy * 65536);
    uint8_t* row = canvas + static_cast<size_t>(Y) * width * 4;
    for (int X = x0; X <= x1; ++X, u += dux, v += dvx) {
      int iu = static_cast<int>(u >> 16), iv = static_cast<int>(v >> 16);
      // Only iu and iv in -(R - 1)..R - 1 are drawn, so the tip's outer ring is never read.
      if (iu <= -R || iu >= R || iv <= -R || iv >= R) continue;
      int opacity = brush[(static_cast<size_t>(R + iv) * side + R + iu) * 4];
      int a = blend == Blend::Opacity ? opacity : blend == Blend::Fixed ? (opacity ? fixedAlpha : 0) : (128 * opacity) >> 8;
      uint8_t* p = row + static_cast<size_t>(X) * 4;
      // a = 0 leaves the pixel as it was; a = 255 with colour 200 over 0 gives 51000 >> 8 = 199.
      // Alpha becomes 255 wherever a tip cell is reached, even at a = 0.
      for (int j = 0; j < 3; ++j) p[j] = static_cast<uint8_t>((colour[j] * a + (256 - a) * p[j]) >> 8);
      p[3] = 255;
    }
  }
}

}  // namespace stroke
