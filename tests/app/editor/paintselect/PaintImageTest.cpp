#include "app/editor/PaintImage.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

using namespace paintselect;

namespace {

int countValue(const std::vector<uint8_t>& mask, uint8_t v) { return int(std::count(mask.begin(), mask.end(), v)); }

std::string render(const std::vector<uint8_t>& mask, int w, int h) {
  std::string s;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) s += mask[y * w + x] ? '#' : '.';
    s += '\n';
  }
  return s;
}

}  // namespace

TEST(DrawLineInMask, ATapPaintsOnlyTheDisc) {
  std::vector<uint8_t> mask(11 * 11, 0);
  draw_line_in_mask(11, 11, mask.data(), 2, 5, 5, 5, 5, 2);
  // Radius 2 with a strict inequality: the 3 x 3 square.
  EXPECT_EQ(countValue(mask, 2), 9);
  EXPECT_EQ(render(mask, 11, 11).substr(4 * 12, 12), "....###....\n");
}

TEST(DrawLineInMask, SegmentsFillTheirRectangleInEitherDirection) {
  struct Case {
    int x0, y0, x1, y1;
  };
  // Mostly horizontal (walked by columns) and mostly vertical (walked by rows), both ways.
  for (const Case& c : {Case{3, 10, 17, 10}, Case{17, 10, 3, 10}, Case{10, 3, 10, 17}, Case{10, 17, 10, 3}}) {
    std::vector<uint8_t> mask(21 * 21, 0);
    draw_line_in_mask(21, 21, mask.data(), 1, c.x0, c.y0, c.x1, c.y1, 3);
    const bool horizontal = c.y0 == c.y1;
    for (int t = 3; t <= 17; ++t) {
      for (int off = -2; off <= 2; ++off) {
        const int x = horizontal ? t : 10 + off;
        const int y = horizontal ? 10 + off : t;
        EXPECT_EQ(mask[y * 21 + x], 1) << x << "," << y;
      }
    }
    // Nothing far from the segment.
    for (int t = 0; t < 21; ++t) {
      const int far = horizontal ? mask[0 * 21 + t] + mask[20 * 21 + t] : mask[t * 21 + 0] + mask[t * 21 + 20];
      EXPECT_EQ(far, 0);
    }
  }
}

TEST(DrawLineInMask, ADiagonalSegmentIsCoveredWithoutGaps) {
  std::vector<uint8_t> mask(40 * 40, 0);
  draw_line_in_mask(40, 40, mask.data(), 1, 5, 8, 30, 33, 3);
  for (int t = 5; t <= 30; ++t) EXPECT_EQ(mask[(t + 3) * 40 + t], 1) << t;
  EXPECT_EQ(mask[5 * 40 + 30], 0);
}

TEST(DrawLineInMask, ClipsToTheMask) {
  // Guard bytes around the mask catch writes outside it.
  std::vector<uint8_t> buffer(16 + 10 * 10 + 16, 0);
  uint8_t* mask = buffer.data() + 16;
  draw_line_in_mask(10, 10, mask, 1, -20, -5, 30, 4, 4);
  draw_line_in_mask(10, 10, mask, 1, 9, 9, 9, 9, 6);
  draw_line_in_mask(10, 10, mask, 1, -50, -50, -40, -60, 3);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(buffer[i], 0);
    EXPECT_EQ(buffer[16 + 100 + i], 0);
  }
  EXPECT_EQ(mask[9 * 10 + 9], 1);
  EXPECT_EQ(mask[0], 1);
}

TEST(ImageFilterGauss, SmoothsTheInsideAndLeavesTheFrameWhite) {
  _Image src = create_image(5, 4, 3);
  src.pixel(2, 1)[0] = 160;
  _Image dst;
  image_filter_gauss(src, dst);
  ASSERT_EQ(dst.bpp, 4);
  EXPECT_EQ(dst.pixel(2, 1)[0], 40);  // 160 * 4 / 16
  EXPECT_EQ(dst.pixel(1, 1)[0], 20);  // 160 * 2 / 16
  EXPECT_EQ(dst.pixel(1, 2)[0], 10);  // 160 * 1 / 16
  EXPECT_EQ(dst.pixel(3, 2)[1], 0);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.pixel(x, 0)[0], 255);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(dst.pixel(4, y)[2], 255);
  EXPECT_EQ(dst.pixel(2, 2)[3], 255);
}

TEST(BuildPyramid, SamplesOneCellToTheRight) {
  _Image fine = create_image(10, 8, 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) fine.pixel(x, y)[0] = uint8_t(y * 10 + x);
  _Image coarse;
  buildPyramid(fine, 4, coarse);
  ASSERT_EQ(coarse.width, 2);
  ASSERT_EQ(coarse.height, 2);
  EXPECT_EQ(coarse.pixel(0, 0)[0], 4);
  EXPECT_EQ(coarse.pixel(1, 0)[0], 8);
  EXPECT_EQ(coarse.pixel(1, 1)[0], 48);
}

TEST(ComputeBeta, FlatIsZeroAndAStripeIsCounted) {
  _Image flat = create_image(6, 5, 4);
  EXPECT_EQ(computeBeta(flat), 0);

  // One bright row among dark ones: the rows next to it see three bright neighbours.
  _Image stripe = create_image(6, 5, 4);
  for (int x = 0; x < 6; ++x) stripe.pixel(x, 2)[0] = 80;
  EXPECT_GT(computeBeta(stripe), 0);
  // Neighbours go by linear index: on 3 x 3, the left neighbour of (0, 1) is the last
  // pixel of row 0, which (1, 1) also sees as its upper right. Each mean is 80 / 8;
  // the sum 20 over (3 - 1)(3 - 1).
  _Image wrap = create_image(3, 3, 4);
  wrap.pixel(2, 0)[0] = 80;
  EXPECT_DOUBLE_EQ(computeBeta(wrap), 5);
  // Too few rows for any interior pixel.
  EXPECT_EQ(computeBeta(create_image(6, 2, 4)), 0);
}
