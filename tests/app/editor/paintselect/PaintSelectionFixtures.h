// Synthetic photos and stroke helpers shared by the paint selection tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "app/editor/PaintImage.h"
#include "app/editor/PaintSelection.h"

namespace paintselect_test {

using namespace paintselect;

struct Rgb {
  uint8_t r, g, b;
};

inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kBlue{0, 0, 255};

inline _Image solidImage(int w, int h, Rgb c) {
  _Image img = create_image(w, h, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.pixel(x, y);
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = 255;
    }
  return img;
}

inline bool inDisc(int x, int y, int cx, int cy, int r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }

// A disc of colour `in` on `out`, with a little noise so the photo is not perfectly flat.
inline _Image discImage(int w, int h, int cx, int cy, int r, Rgb in = kRed, Rgb out = kBlue, int noise = 6) {
  _Image img = solidImage(w, h, out);
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> jitter(-noise, noise);
  auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = inDisc(x, y, cx, cy, r) ? in : out;
      uint8_t* p = img.pixel(x, y);
      p[0] = clamp(c.r + (noise ? jitter(rng) : 0));
      p[1] = clamp(c.g + (noise ? jitter(rng) : 0));
      p[2] = clamp(c.b + (noise ? jitter(rng) : 0));
    }
  return img;
}

struct Point {
  int x, y;
};

// One stroke as the editor drives it: begin, moves, and the last point with smoothing.
inline void stroke(PaintSelection& engine, const std::vector<Point>& points, double brush = 10, double region = 68) {
  engine.touchBegin(points.front().x, points.front().y);
  for (size_t i = 1; i < points.size(); ++i) engine.touchMove(points[i].x, points[i].y, brush, region);
  engine.touchMove(points.back().x, points.back().y, brush, region);
  engine.smoothBorder(11);
}

// Points every `step` pixels from a to b.
inline std::vector<Point> line(Point a, Point b, int step = 5) {
  std::vector<Point> pts;
  const int dx = b.x - a.x, dy = b.y - a.y;
  const int n = std::max(1, int(std::max(std::abs(dx), std::abs(dy)) / step));
  for (int i = 0; i <= n; ++i) pts.push_back({a.x + dx * i / n, a.y + dy * i / n});
  return pts;
}

struct Coverage {
  double inside = 0;   // share of the disc selected
  double outside = 0;  // share of the rest selected
};

inline Coverage discCoverage(const _Image& img, int cx, int cy, int r) {
  long in = 0, inSel = 0, out = 0, outSel = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const bool sel = img.pixel(x, y)[3] == 0;
      if (inDisc(x, y, cx, cy, r)) {
        in++;
        inSel += sel;
      } else {
        out++;
        outSel += sel;
      }
    }
  return {double(inSel) / in, double(outSel) / out};
}

}  // namespace paintselect_test
