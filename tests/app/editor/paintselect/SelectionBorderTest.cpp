#include "app/editor/SelectionBorder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/editor/PaintSelection.h"
#include "tests/app/editor/paintselect/PaintSelectionFixtures.h"

using namespace paintselect_test;

namespace {

// An RGBA image, nothing selected, with the rectangles [x0, x1) x [y0, y1) set to alpha.
struct Rect {
  int x0, y0, x1, y1;
};
_Image maskImage(int w, int h, std::initializer_list<Rect> rects, uint8_t alpha = 0, uint8_t base = 255) {
  _Image img = solidImage(w, h, {10, 20, 30});
  for (size_t i = 0; i < img.pixelCount(); ++i) img.data[i * 4 + 3] = base;
  for (const Rect& r : rects)
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) img.pixel(x, y)[3] = alpha;
  return img;
}

uint8_t alphaAt(const _Image& img, int x, int y) { return img.pixel(x, y)[3]; }

int selectedIn(const _Image& img, Rect r) {
  int n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) n += alphaAt(img, x, y) == 0;
  return n;
}

_Image feathered(const _Image& src, int radius = 5) {
  _Image dst = create_image(src.width, src.height, 4);
  PaintSelection::blurBorder(src.data.data(), dst.data.data(), src.width, src.height, 4, radius);
  return dst;
}

}  // namespace

TEST(SmoothBorder, RemovesNarrowIslandsAndFillsNarrowHolesAndGaps) {
  // A 6 x 6 island, a 30 x 30 block with a 6 x 6 hole, and two blocks 4 apart.
  _Image img = maskImage(120, 80, {{10, 10, 16, 16}, {40, 10, 70, 40}, {10, 50, 40, 70}, {44, 50, 74, 70}});
  for (int y = 22; y < 28; ++y)
    for (int x = 52; x < 58; ++x) img.pixel(x, y)[3] = 255;
  smooth_border(img, 11, 3);

  EXPECT_EQ(selectedIn(img, {8, 8, 18, 18}), 0);        // island gone
  EXPECT_EQ(selectedIn(img, {52, 22, 58, 28}), 36);     // hole filled
  EXPECT_EQ(selectedIn(img, {40, 55, 44, 65}), 40);     // gap bridged
  EXPECT_EQ(selectedIn(img, {45, 15, 65, 35}), 20 * 20);  // the inside of the block stays
  EXPECT_EQ(alphaAt(img, 80, 10), 255);
  for (size_t i = 0; i < img.pixelCount(); ++i) {
    ASSERT_TRUE(img.data[i * 4 + 3] == 0 || img.data[i * 4 + 3] == 255);
    ASSERT_EQ(img.data[i * 4], 10);  // colour untouched
  }
}

TEST(SmoothBorder, NoStampCentresNearTheImageBorder) {
  // A speck in the corner: every pixel of its edge lies within 5 of the border.
  _Image img = maskImage(40, 40, {{1, 1, 4, 4}});
  smooth_border(img, 11, 3);
  EXPECT_EQ(selectedIn(img, {1, 1, 4, 4}), 9);
}

TEST(SelectionBorder, UniformSelectionsAreLeftAlone) {
  for (uint8_t base : {uint8_t{255}, uint8_t{0}}) {
    _Image img = maskImage(30, 30, {}, 0, base);
    const _Image before = img;
    smooth_border(img, 11, 3);
    EXPECT_EQ(img.data, before.data);
    EXPECT_EQ(feathered(before).data, before.data);
  }
}

TEST(BlurBorder, RampsTheUnselectedSideByDistance) {
  _Image img = maskImage(30, 30, {{10, 10, 11, 11}});  // one selected pixel
  const _Image out = feathered(img);
  EXPECT_EQ(alphaAt(out, 10, 10), 0);
  EXPECT_EQ(alphaAt(out, 11, 10), 51);
  EXPECT_EQ(alphaAt(out, 12, 11), 114);  // trunc(102 + 51 (sqrt 5 - 2))
  EXPECT_EQ(alphaAt(out, 13, 10), 153);
  EXPECT_EQ(alphaAt(out, 15, 10), 255);  // distance 5: no entry
  EXPECT_EQ(out.pixel(12, 11)[0], 10);

  // A block: its inside stays selected and the nearest edge pixel decides.
  const _Image block = feathered(maskImage(40, 40, {{10, 10, 30, 30}}));
  EXPECT_EQ(selectedIn(block, {10, 10, 30, 30}), 400);
  EXPECT_EQ(alphaAt(block, 31, 20), 102);
  EXPECT_EQ(alphaAt(block, 35, 20), 255);
}

TEST(BlurBorder, EdgesAlongTheImageBorderAreNotFeathered) {
  const _Image img = maskImage(30, 30, {{0, 0, 3, 30}});
  EXPECT_EQ(feathered(img).data, img.data);
}
