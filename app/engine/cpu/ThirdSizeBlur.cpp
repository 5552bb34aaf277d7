/*
 * Point-samples every third pixel of every third source row into a grid, smoothing along the
 * grid's rows with a clamped five-tap box as it goes, then runs the same box down the columns in
 * place.
 */
#include "app/engine/cpu/ThirdSizeBlur.h"

#include <algorithm>

namespace {

uint8_t* pixelAt(std::vector<uint8_t>& buffer, int rowLength, int row, int column) {
  return buffer.data() + (size_t(row) * size_t(rowLength) + size_t(column)) * 4;
}

const uint8_t* pixelAt(const uint8_t* buffer, int rowLength, int row, int column) {
  return buffer + (size_t(row) * size_t(rowLength) + size_t(column)) * 4;
}

void storeAverage(uint8_t* q, const int sum[3]) {
  for (int k = 0; k < 3; ++k) q[k] = uint8_t(sum[k] / 5.0);
  q[3] = 255;
}

}  // namespace

ThirdSizeBlur thirdSizeBlur(const uint8_t* rgba, int width, int height) {
  ThirdSizeBlur out;
  width = std::max(width, 0);
  height = std::max(height, 0);
  out.width = width / 3;
  out.height = height / 3;
  const int W = out.width, H = out.height;
  // The grid is filled with 255 so alpha needs no separate pass, and a null source yields opaque
  // white.
  out.rgba.assign(size_t(W) * size_t(H) * 4, 255);
  if (width < 3 || height < 3 || !rgba) return out;
  for (int i = 0; i < H; ++i) {
    for (int j = 0; j < W; ++j) {
      int sum[3] = {0, 0, 0};
      for (int c = j - 2; c <= j + 2; ++c) {
        // Columns are clamped in grid units before scaling by 3, so at the edges the end samples
        // repeat; for example, j = 0 counts grid column 0 three times.
        const uint8_t* p = pixelAt(rgba, width, 3 * i, 3 * std::clamp(c, 0, W - 1));
        for (int k = 0; k < 3; ++k) sum[k] += p[k];
      }
      storeAverage(pixelAt(out.rgba, W, i, j), sum);
    }
  }
  for (int i = 0; i < H; ++i) {
    for (int j = 0; j < W; ++j) {
      int sum[3] = {0, 0, 0};
      for (int r = i - 2; r <= i + 2; ++r) {
        const uint8_t* p = pixelAt(out.rgba, W, std::clamp(r, 0, H - 1), j);
        for (int k = 0; k < 3; ++k) sum[k] += p[k];
      }
      storeAverage(pixelAt(out.rgba, W, i, j), sum);
    }
  }
  return out;
}
