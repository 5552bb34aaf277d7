/*
 * Tests for PaintSelection, which rewrites the alpha channel of the photo it is built on, in
 * place, with alpha 0 marking a selected pixel. Each test builds the engine on an image and calls
 * initialize before any touch. It then drives strokes and reads back the photo's alpha and the
 * engine's coarse and fine label arrays. setSelectionMode switches between add and erase, and the
 * tests check how a switch inverts the labels.
 */
#include "app/editor/PaintSelection.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/app/editor/paintselect/PaintSelectionFixtures.h"

using namespace paintselect_test;

namespace {

constexpr int kW = 400, kH = 300, kCx = 200, kCy = 150, kR = 60;

// Reads byte 3 of each 4-byte pixel; the engine's output is expected to be hard-edged, so any
// alpha between 1 and 254 fails. An image with no pixels passes.
bool alphaIsBinary(const _Image& img) {
  for (size_t i = 0; i < img.pixelCount(); ++i) {
    const uint8_t a = img.data[i * 4 + 3];
    if (a != 0 && a != 255) return false;
  }
  return true;
}

}  // namespace

// The add stroke must cover at least 95% of the disc and spill onto at most 1% outside it; the
// same path in erase mode must bring the disc back to at most 5%.
TEST(PaintSelection, AStrokeInsideTheDiscSelectsTheDiscAndErasingGivesItBack) {
  _Image photo = discImage(kW, kH, kCx, kCy, kR);
  PaintSelection engine(photo);
  engine.initialize();
  stroke(engine, line({185, 150}, {215, 150}));

  Coverage c = discCoverage(photo, kCx, kCy, kR);
  EXPECT_GE(c.inside, 0.95);
  EXPECT_LE(c.outside, 0.01);
  EXPECT_TRUE(alphaIsBinary(photo));

  engine.setSelectionMode(PaintSelection::kModeErase);
  stroke(engine, line({185, 150}, {215, 150}));
  c = discCoverage(photo, kCx, kCy, kR);
  EXPECT_LE(c.inside, 0.05);
  EXPECT_LE(c.outside, 0.01);
}

TEST(PaintSelection, AStepOnlyMovesAlphaTowardTheModesTarget) {
  _Image photo = discImage(kW, kH, kCx, kCy, kR, kRed, kBlue, 40);
  PaintSelection engine(photo);
  engine.initialize();
  // Copies the photo before every move, so each assertion sees only what that one step changed: a
  // changed pixel may never land on `never` (255 in add mode, 0 in erase). No touchEnd is sent.
  auto stepAndCheck = [&](Point from, Point to, uint8_t never) {
    engine.touchBegin(from.x, from.y);
    for (Point p : line(from, to, 9)) {
      const _Image before = photo;
      engine.touchMove(p.x, p.y, 10, 68);
      for (size_t i = 0; i < photo.pixelCount(); ++i) {
        const uint8_t a0 = before.data[i * 4 + 3], a1 = photo.data[i * 4 + 3];
        ASSERT_FALSE(a0 != a1 && a1 == never) << "pixel " << i;
      }
    }
  };
  stepAndCheck({150, 120}, {260, 180}, 255);
  engine.setSelectionMode(PaintSelection::kModeErase);
  stepAndCheck({170, 100}, {230, 200}, 0);
}

TEST(PaintSelection, PixelsAlreadyAtTheTargetKeepTheirFineLabel) {
  // The left half of the disc is selected before the engine starts; a stroke across
  // the whole disc selects the right half.
  _Image photo = discImage(kW, kH, kCx, kCy, kR);
  // Alpha is set to 0 before the engine is constructed, so the engine starts from an existing
  // selection.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kCx; ++x)
      if (inDisc(x, y, kCx, kCy, kR)) photo.pixel(x, y)[3] = 0;
  const _Image before = photo;
  PaintSelection engine(photo);
  engine.initialize();
  engine.touchBegin(160, 150);
  for (Point p : line({160, 150}, {240, 150})) engine.touchMove(p.x, p.y, 10, 68);

  // Label 2 marks pixels this engine turned; a pixel already at 0 must stay 0 without that label,
  // and every newly selected pixel must carry it. Half a disc of radius 60 is about 3.14 * 3600 /
  // 2 ≈ 5650 pixels, so 3000 leaves slack.
  long turned = 0;
  for (size_t i = 0; i < photo.pixelCount(); ++i) {
    const uint8_t a0 = before.data[i * 4 + 3], a1 = photo.data[i * 4 + 3];
    const uint8_t label = engine.fineLabels()[i];
    if (a0 == 0) {
      ASSERT_EQ(a1, 0) << i;
      ASSERT_NE(label, 2) << "pixel " << i << " was already selected";
    } else if (a1 == 0) {
      ASSERT_EQ(label, 2) << i;
      ++turned;
    }
  }
  EXPECT_GT(turned, 3000);
}

TEST(PaintSelection, ModeChangesInvertTheLabelsAndDropBandMarks) {
  _Image photo = discImage(kW, kH, kCx, kCy, kR);
  PaintSelection engine(photo);
  engine.initialize();
  stroke(engine, line({190, 140}, {210, 160}));
  const auto coarse = engine.coarseLabels();
  const auto fine = engine.fineLabels();
  // Bit 4 is the band mark; the stroke must leave at least one, or the later masking by ~4 would
  // prove nothing.
  ASSERT_TRUE(std::any_of(fine.begin(), fine.end(), [](uint8_t l) { return l & 4; }));
  const _Image alphaBefore = photo;

  engine.setSelectionMode(PaintSelection::kModeErase);
  // The corner cell reads 2 after the switch, and a second call with the same mode must leave it
  // there.
  EXPECT_EQ(engine.coarseLabels()[0], 2);
  engine.setSelectionMode(PaintSelection::kModeErase);  // no change, no inversion
  EXPECT_EQ(engine.coarseLabels()[0], 2);
  engine.setSelectionMode(PaintSelection::kModeAdd);

  // Two switches invert twice, so each label returns to its old value with only bit 4 cleared, and
  // the alpha bytes are untouched.
  for (size_t i = 0; i < fine.size(); ++i) ASSERT_EQ(engine.fineLabels()[i], fine[i] & ~4) << i;
  for (size_t i = 0; i < coarse.size(); ++i) ASSERT_EQ(engine.coarseLabels()[i], coarse[i] & ~4) << i;
  EXPECT_EQ(photo.data, alphaBefore.data);
}

TEST(PaintSelection, OneFlatColourDoesNotAbortAndSelectsAroundTheStroke) {
  // No neighbour differs anywhere: the smoothness scale would be 0.
  _Image photo = solidImage(kW, kH, {120, 120, 120});
  PaintSelection engine(photo);
  engine.initialize();
  stroke(engine, line({180, 150}, {220, 150}));
  EXPECT_TRUE(alphaIsBinary(photo));
  EXPECT_EQ(photo.pixel(200, 150)[3], 0);
  long selected = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool sel = photo.pixel(x, y)[3] == 0;
      selected += sel;
      // Nothing beyond the step's reach around the segment.
      const int dx = x < 180 ? 180 - x : x > 220 ? x - 220 : 0;
      // dx is the horizontal distance to the segment's x range 180..220. For example, (100, 50)
      // gives 80² + 100² = 16400 > 8100 and must stay unselected, while (100, 150) gives 6400 and
      // is not checked.
      if (dx * dx + (y - 150) * (y - 150) > 90 * 90) {
        ASSERT_FALSE(sel) << x << "," << y;
      }
    }
  }
  // About the painted stroke: neither nothing nor the whole photo.
  EXPECT_GT(selected, 400);
  EXPECT_LT(selected, 4000);
}

TEST(PaintSelection, BlackAgainstWhiteStaysOnThePaintedSide) {
  // White left half, black right half: distances of 765 between a pixel and a mean.
  _Image photo = solidImage(240, 160, {255, 255, 255});
  for (int y = 0; y < 160; ++y)
    for (int x = 120; x < 240; ++x) std::fill_n(photo.pixel(x, y), 3, uint8_t{0});
  PaintSelection engine(photo);
  engine.initialize();
  stroke(engine, line({90, 70}, {100, 90}));
  EXPECT_EQ(photo.pixel(95, 80)[3], 0);
  // Columns from 124 on must stay unselected, leaving a 4-column margin past the colour edge at x
  // = 120.
  for (int y = 0; y < 160; ++y)
    for (int x = 124; x < 240; ++x) ASSERT_EQ(photo.pixel(x, y)[3], 255) << x << "," << y;
}

TEST(PaintSelection, LeftoverColumnsAndRowsFollowTheLastCell) {
  // 403 x 302: three columns and two rows beyond the last whole coarse cell. The red
  // area reaches the right and bottom edges.
  _Image photo = solidImage(403, 302, kBlue);
  // Setting red to 255 and blue to 0 on the blue base paints the block from (300, 200) to both far
  // edges.
  for (int y = 200; y < 302; ++y)
    for (int x = 300; x < 403; ++x) {
      photo.pixel(x, y)[0] = 255;
      photo.pixel(x, y)[2] = 0;
    }
  PaintSelection engine(photo);
  engine.initialize();
  // Brushing along the last whole column and row of cells (coarse 99 and 74).
  stroke(engine, line({398, 210}, {398, 298}));
  stroke(engine, line({320, 298}, {398, 298}));
  // 398 / 4 = 99 and 298 / 4 = 74 match the named cells; 100 whole 4-pixel columns end at 399, so
  // x = 400..402 and y = 300..301 are the leftovers that must follow the last cell.
  for (int x = 396; x < 403; ++x) EXPECT_EQ(photo.pixel(x, 250)[3], 0) << x;
  for (int y = 296; y < 302; ++y) EXPECT_EQ(photo.pixel(350, y)[3], 0) << y;
}

TEST(PaintSelection, TinyImagesAndStrokesOutsideTheImage) {
  struct Size {
    int w, h;
  };
  // The sizes include 1 x 1 and sides that are not multiples of 4; strokes start outside the image
  // or end one past its edge. Only binary alpha is asserted.
  for (Size s : {Size{1, 1}, Size{3, 3}, Size{4, 4}, Size{7, 5}, Size{8, 3}, Size{9, 9}, Size{13, 17}, Size{64, 8}}) {
    // std::max keeps the radius at 1 or more when s.w / 3 is 0.
    _Image photo = discImage(s.w, s.h, s.w / 2, s.h / 2, std::max(1, s.w / 3));
    PaintSelection engine(photo);
    engine.initialize();
    stroke(engine, {{s.w / 2, s.h / 2}, {s.w - 1, s.h - 1}});
    stroke(engine, {{-40, -30}, {s.w + 50, s.h + 20}});
    engine.setSelectionMode(PaintSelection::kModeErase);
    stroke(engine, {{0, 0}, {s.w, 0}});
    EXPECT_TRUE(alphaIsBinary(photo)) << s.w << "x" << s.h;
  }
  // Far outside a normal photo: clipped, nothing selected.
  _Image photo = discImage(kW, kH, kCx, kCy, kR);
  PaintSelection engine(photo);
  engine.initialize();
  // The whole path lies at negative coordinates.
  stroke(engine, line({-300, -200}, {-100, -150}));
  EXPECT_EQ(discCoverage(photo, kCx, kCy, kR).inside, 0);
}
