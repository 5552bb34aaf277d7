#include "app/editor/PaintImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "app/engine/cpu/PixelBasics.h"
#include "platform/foundation/Check.h"

namespace paintselect {

_Image create_image(int width, int height, int bpp) {
  _Image image;
  if (width <= 0 || height <= 0 || bpp <= 0) return image;
  image.width = width;
  image.height = height;
  image.bpp = bpp;
  image.data.assign(static_cast<size_t>(width) * height * bpp, 0);
  return image;
}

void image_filter_gauss(const _Image& src, _Image& dst) {
  KIT_CHECK(src.bpp >= 3);
  dst = create_image(src.width, src.height, 4);
  // The frame and byte 3 stay 255.
  std::fill(dst.data.begin(), dst.data.end(), uint8_t{255});
  smooth121Interior(src.data.data(), src.bpp, dst.data.data(), 4, src.width, src.height);
}

void buildPyramid(const _Image& smoothed, int factor, _Image& coarse) {
  KIT_CHECK(smoothed.bpp == 4 && factor > 0);
  const int w = smoothed.width;
  coarse = create_image(smoothed.width / factor, smoothed.height / factor, 4);
  const uint8_t* base = smoothed.data.data();
  for (int y = 0; y < coarse.height; ++y) {
    for (int x = 0; x < coarse.width; ++x) {
      // Always inside the buffer: the furthest read is row H - factor, column W.
      size_t index = static_cast<size_t>(factor * y) * w + factor * x + factor;
      std::copy_n(base + index * 4, 4, coarse.pixel(x, y));
    }
  }
}

double computeBeta(const _Image& image) {
  const int w = image.width;
  const int h = image.height;
  if (h < 3 || w < 2) return 0;
  KIT_CHECK(image.bpp == 4);
  const long total = static_cast<long>(w) * h;
  const long offsets[8] = {-1, 1, -w, w, -w - 1, -w + 1, w - 1, w + 1};
  const uint8_t* base = image.data.data();
  double sum = 0;
  for (int y = 1; y <= h - 2; ++y) {
    for (int x = 0; x <= w - 2; ++x) {
      const long p = static_cast<long>(y) * w + x;
      int d = 0;
      for (long off : offsets) {
        // Neighbours are taken by linear index, so column 0 sees the ends of the rows
        // above; the one index that would fall before the buffer (row 1, column 0,
        // up-left) is left out instead of read.
        const long q = p + off;
        if (q < 0 || q >= total) continue;
        d += pixelDistance(base + p * 4, base + q * 4);
      }
      sum += d * 0.125;
    }
  }
  return sum / (static_cast<double>(w - 1) * (h - 1));
}

namespace {

// Per column (or per row) the smallest and largest cross coordinate met by the edges.
struct Extent {
  std::vector<int> lo;
  std::vector<int> hi;
  explicit Extent(int n) : lo(n, INT_MAX), hi(n, INT_MIN) {}
  void meet(int along, int across) {
    if (along < 0 || along >= static_cast<int>(lo.size())) return;
    lo[along] = std::min(lo[along], across);
    hi[along] = std::max(hi[along], across);
  }
};

// The segment offset perpendicular to (dx, dy) with length r, rounded half away from 0.
void get_four_corner(int dx, int dy, int r, int& ox, int& oy) {
  const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  ox = static_cast<int>(std::lround(-dy * static_cast<double>(r) / length));
  oy = static_cast<int>(std::lround(dx * static_cast<double>(r) / length));
}

// Walks an edge one step at a time along its major axis `a` (x for the x direction,
// y for the y direction), recording the cross coordinate `b` per step.
void walkEdge(int a0, int b0, int a1, int b1, Extent& extent) {
  const int steps = std::abs(a1 - a0);
  const int dir = a1 >= a0 ? 1 : -1;
  const double inc = steps ? static_cast<double>(b1 - b0) / steps : 0.0;
  double a = a0;
  double b = b0;
  for (int s = 0; s <= steps; ++s) {
    extent.meet(static_cast<int>(a + 0.5), static_cast<int>(b + 0.5));
    a += dir;
    b += inc;
  }
}

struct Corner {
  int x, y;
};

void push_lines_in_xdirection(const Corner (&edges)[4][2], Extent& columns) {
  for (const auto& e : edges) walkEdge(e[0].x, e[0].y, e[1].x, e[1].y, columns);
}

void push_lines_in_ydirection(const Corner (&edges)[4][2], Extent& rows) {
  for (const auto& e : edges) walkEdge(e[0].y, e[0].x, e[1].y, e[1].x, rows);
}

}  // namespace

void draw_line_in_mask(int width, int height, uint8_t* mask, uint8_t value, int x0, int y0, int x1,
                       int y1, int r) {
  if (width <= 0 || height <= 0) return;
  auto put = [&](int x, int y) {
    if (x >= 0 && x < width && y >= 0 && y < height) mask[static_cast<size_t>(y) * width + x] = value;
  };

  if (x0 != x1 || y0 != y1) {
    const int dx = x1 - x0;
    const int dy = y1 - y0;
    int ox = 0;
    int oy = 0;
    get_four_corner(dx, dy, r, ox, oy);
    const Corner A{x0 + ox, y0 + oy}, B{x0 - ox, y0 - oy}, C{x1 + ox, y1 + oy}, D{x1 - ox, y1 - oy};
    const Corner edges[4][2] = {{A, B}, {A, C}, {C, D}, {B, D}};
    if (std::abs(dy) < std::abs(dx)) {
      Extent columns(width);
      push_lines_in_xdirection(edges, columns);
      for (int x = 0; x < width; ++x)
        for (int y = std::max(0, columns.lo[x]); y < std::min(height, columns.hi[x]); ++y) put(x, y);
    } else {
      Extent rows(height);
      push_lines_in_ydirection(edges, rows);
      for (int y = 0; y < height; ++y)
        for (int x = std::max(0, rows.lo[y]); x < std::min(width, rows.hi[y]); ++x) put(x, y);
    }
  }

  for (int j = -r; j <= r; ++j) {
    for (int i = -r; i <= r; ++i) {
      if (i * i + j * j >= r * r) continue;
      put(x0 + i, y0 + j);
      put(x1 + i, y1 + j);
    }
  }
}

}  // namespace paintselect
