// Pixel buffers and the raster helpers of the paint selection: the image record, the
// 3 x 3 smoothing, the 1/4-size pyramid level, the mean neighbour colour difference
// (beta), and painting a thick stroke segment into a byte mask.
// Buffers are row-major, channels interleaved, without row padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace paintselect {

// An image record: pixels, then width, height and bytes per pixel.
struct _Image {
  std::vector<uint8_t> data;
  int width = 0;
  int height = 0;
  int bpp = 0;

  uint8_t* pixel(int x, int y) { return data.data() + (static_cast<size_t>(y) * width + x) * bpp; }
  const uint8_t* pixel(int x, int y) const {
    return data.data() + (static_cast<size_t>(y) * width + x) * bpp;
  }
  size_t pixelCount() const { return static_cast<size_t>(width) * height; }
};

// A width x height image with `bpp` bytes per pixel, zero-filled. Negative sizes give an
// empty image.
_Image create_image(int width, int height, int bpp);

// Writes into `dst` (resized to src's size, 4 bytes per pixel, filled with 255) channels
// 0-2 of src smoothed by the kernel 1 2 1 / 2 4 2 / 1 2 1 (>> 4) for every pixel off the
// outer one-pixel frame. The frame and channel 3 stay 255. Needs src.bpp >= 3.
void image_filter_gauss(const _Image& src, _Image& dst);

// The coarse level: pixel (x, y) of the (W / factor) x (H / factor) result copies the 4
// bytes of `smoothed` at row factor*y, column factor*x + factor (the sample one cell to
// the right of the cell's first pixel; the last column of a width that is a multiple of
// `factor` reads the first pixel of the next row). `smoothed` has 4 bytes per pixel.
void buildPyramid(const _Image& smoothed, int factor, _Image& coarse);

// Mean colour difference of neighbouring pixels of a 4-byte image: for rows 1..H-2 and
// columns 0..W-2, the mean of the distances to the 8 neighbours taken by linear pixel
// index, averaged over (W - 1)(H - 1). 0 when H < 3.
double computeBeta(const _Image& image);

// Paints the segment (x0, y0)-(x1, y1) with half-width r, plus discs of radius r at both
// ends, into a width x height byte mask with `value`. Positions outside are clipped.
void draw_line_in_mask(int width, int height, uint8_t* mask, uint8_t value, int x0, int y0, int x1,
                       int y1, int r);

// Sum of absolute differences of channels 0-2 of two pixels.
inline int pixelDistance(const uint8_t* a, const uint8_t* b) {
  int d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
  return (d0 < 0 ? -d0 : d0) + (d1 < 0 ? -d1 : d1) + (d2 < 0 ? -d2 : d2);
}

}  // namespace paintselect
