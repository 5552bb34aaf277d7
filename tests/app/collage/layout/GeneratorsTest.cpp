#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/foundation/Device.h"
#include "app/collage/ShufflePhotoRects.h"
#include "tests/app/collage/layout/LayoutFixtures.h"

namespace {

const kit::Size kSmallCanvas{320, 426};  // 480-point screen
const kit::Size kLargeCanvas{320, 514};  // 568-point screen
constexpr int kSeeds = 1000;

template <class Generator>
std::shared_ptr<Generator> makeGenerator(FakeStyle& style, int gap, uint64_t seed) {
  auto g = std::make_shared<Generator>();
  g->setDelegate(&style);
  g->setPageWidth(gap);
  g->setCorner(7);
  g->setRandomSource(PuzzleRandom::seeded(seed));
  return g;
}

}  // namespace

TEST(UnitGridLayout, GivesOneCellPerPhotoTilingTheCanvas) {
  for (kit::Size canvas : {kSmallCanvas, kLargeCanvas}) {
    for (int n = 1; n <= 12; ++n) {
      FakeStyle style(canvas, n);
      auto g = makeGenerator<ShufflePhotoRects>(style, 6, uint64_t(n));
      for (int seed = 0; seed < kSeeds; ++seed) {
        g->RandomProcess();
        auto cells = g->photoRect();
        ASSERT_EQ(int(cells.size()), n) << canvas.height << " seed " << seed;
        ASSERT_TRUE(tilesCanvas(cells, canvas, 6)) << "n " << n << " seed " << seed;
        for (const auto& c : cells) {
          ASSERT_EQ(c->corner(), 7.f);
          ASSERT_EQ(c->angel(), 0.f);
        }
      }
    }
  }
}

TEST(UnitGridLayout, OnePhotoCoversTheCanvasAndTwoPhotosSplitEitherWay) {
  FakeStyle one(kLargeCanvas, 1);
  auto g = makeGenerator<ShufflePhotoRects>(one, 6, 1);
  g->RandomProcess();
  ASSERT_EQ(g->photoRect().size(), 1u);
  EXPECT_EQ(g->photoRect()[0]->frame(), kit::Rect(3, 3, 314, 508));

  // Two photos: an even first draw gives two rows, an odd one two columns; the scattered
  // layout's variant always gives rows.
  FakeStyle two(kLargeCanvas, 2);
  struct Case {
    bool rowsForTwo;
    uint32_t firstDraw;
    bool rows;
  } cases[] = {{false, 2, true}, {false, 3, false}, {true, 3, true}};
  for (const Case& c : cases) {
    auto gen = makeGenerator<ShufflePhotoRects>(two, 0, 0);
    gen->setRandomSource(std::make_shared<ScriptedRandom>(std::vector<uint32_t>{c.firstDraw, 0, 0, 0, 0}));
    gen->RandomProcess(c.rowsForTwo);
    auto cells = gen->photoRect();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0]->size().width == 320, c.rows) << c.firstDraw;
  }
}

TEST(UnitGridLayout, CellIndexOutsideTheListAnswersNone) {
  FakeStyle style(kLargeCanvas, 3);
  auto g = makeGenerator<ShufflePhotoRects>(style, 6, 5);
  g->RandomProcess();
  EXPECT_TRUE(g->getRandomPhotoRectByIndex(2));
  EXPECT_FALSE(g->getRandomPhotoRectByIndex(3));
  EXPECT_FALSE(g->getRandomPhotoRectByIndex(-1));
}

TEST(StripLayout, SevenEqualStripsReachTheCanvasEdges) {
  struct Case {
    int rule;
    bool rows;
  } cases[] = {{PuzzleModelStyleDlegate::kRows, true}, {PuzzleModelStyleDlegate::kColumns, false}};
  for (const Case& c : cases) {
    FakeStyle style(kSmallCanvas, 7, c.rule);
    auto g = makeGenerator<ShufflePhotoRects_segment>(style, 2, 3);
    g->RandomProcess();
    auto cells = g->photoRect();
    ASSERT_EQ(cells.size(), 7u);
    const double side = c.rows ? kSmallCanvas.height : kSmallCanvas.width;
    const double strip = (side + 2) / 7 - 2;
    for (size_t i = 0; i < cells.size(); ++i) {
      kit::Rect f = cells[i]->frame();
      const double start = c.rows ? f.y() : f.x(), length = c.rows ? f.height() : f.width();
      const double across = c.rows ? f.width() : f.height();
      EXPECT_NEAR(length, strip, 1e-9) << i;
      EXPECT_NEAR(start, i * (strip + 2), 1e-9) << i;  // top (left) first, 2 points apart
      EXPECT_NEAR(across, c.rows ? kSmallCanvas.width : kSmallCanvas.height, 1e-9);
    }
    kit::Rect last = cells.back()->frame();
    EXPECT_NEAR(c.rows ? last.maxY() : last.maxX(), side, 1e-9);
  }
}

namespace {

// The side a two-cell layout was cut along, and the two parts' lengths on it.
struct Cut {
  double side, part1, part2;
};

Cut cutOf(const std::vector<ShufflePhotoRectPtr>& cells, kit::Size canvas, double gap) {
  kit::Rect a = regionOf(*cells[0], gap), b = regionOf(*cells[1], gap);
  if (std::fabs(a.width() - canvas.width) < 1e-9 && std::fabs(b.width() - canvas.width) < 1e-9)
    return {canvas.height, a.height(), b.height()};
  return {canvas.width, a.width(), b.width()};
}

bool isMultipleOf30(double v) { return std::fabs(v / 30 - std::round(v / 30)) < 1e-9; }

}  // namespace

TEST(ThirtyPointLayout, CutsAreMultiplesOf30Within30To70Percent) {
  // Canvases where the cut side has multiples of 30 in range, and 40 x 40 where it has
  // none (the part is then 30 points).
  for (kit::Size canvas : {kSmallCanvas, kLargeCanvas, kit::Size{40, 400}, kit::Size{500, 90},
                           kit::Size{40, 40}}) {
    FakeStyle style(canvas, 2);
    auto g = makeGenerator<ShufflePhotoRects_grid>(style, 2, 11);
    for (int seed = 0; seed < kSeeds; ++seed) {
      g->RandomProcess();
      auto cells = g->photoRect();
      ASSERT_EQ(cells.size(), 2u);
      Cut cut = cutOf(cells, canvas, 2);
      ASSERT_NEAR(cut.part1 + cut.part2, cut.side, 1e-9);
      const double lo = 0.3 * cut.side, hi = 0.7 * cut.side;
      const bool multipleExists = std::ceil(lo / 30 - 1e-9) <= std::floor(hi / 30 + 1e-9);
      auto fits = [&](double part) {
        return isMultipleOf30(part) &&
               (multipleExists ? part >= lo - 1e-9 && part <= hi + 1e-9 : part == 30);
      };
      ASSERT_TRUE(fits(cut.part1) || fits(cut.part2))
          << canvas.width << "x" << canvas.height << ": " << cut.part1 << " + " << cut.part2;
    }
  }
}

TEST(ThirtyPointLayout, LayoutsTileTheCanvasWithCellsWithin1To6) {
  for (kit::Size canvas : {kSmallCanvas, kLargeCanvas}) {
    for (int n = 1; n <= 12; ++n) {
      FakeStyle style(canvas, n);
      auto g = makeGenerator<ShufflePhotoRects_grid>(style, 2, uint64_t(100 + n));
      for (int seed = 0; seed < kSeeds; ++seed) {
        g->RandomProcess();
        auto cells = g->photoRect();
        ASSERT_EQ(int(cells.size()), n);
        ASSERT_TRUE(tilesCanvas(cells, canvas, 2)) << "n " << n << " seed " << seed;
        ASSERT_TRUE(ShufflePhotoRects_grid::isAcceptable(cells)) << "n " << n << " seed " << seed;
      }
    }
  }
}

TEST(ThirtyPointLayout, RejectedTryIsRedrawnAndTheFourthStays) {
  // A 30 x 30 canvas leaves the second part without width on every try: after four
  // tries the last layout stays, with its invalid cell.
  FakeStyle tiny(kit::Size{30, 30}, 2);
  auto counted = std::make_shared<ScriptedRandom>(std::vector<uint32_t>(64, 0));
  auto g = makeGenerator<ShufflePhotoRects_grid>(tiny, 2, 0);
  g->setRandomSource(counted);
  g->RandomProcess();
  EXPECT_EQ(g->photoRect().size(), 2u);
  EXPECT_FALSE(ShufflePhotoRects_grid::isAcceptable(g->photoRect()));
  const size_t drawsPerTry = 3;  // cell split, first-part choice, placement
  EXPECT_EQ(counted->used(), 4 * drawsPerTry);
}

TEST(ScatteredLayout, CellsAreAtLeast110PointsAndTiltedByWholeDegrees) {
  // Device type 12 and the newest family 13, whose seven-photo layouts are smaller.
  for (const char* machine : {"iPhone4,1", "iPhone5,2"}) {
    kit::Device::set("machineName", machine);
    for (kit::Size canvas : {kSmallCanvas, kLargeCanvas}) {
      for (int n = 1; n <= 12; ++n) {
        FakeStyle style(canvas, n);
        auto g = makeGenerator<ShufflePhotoRects_MixelOld>(style, 0, uint64_t(n * 31 + machine[6]));
        for (int seed = 0; seed < kSeeds; ++seed) {
          g->RandomProcess();
          auto cells = g->photoRect();
          ASSERT_EQ(int(cells.size()), n);
          std::set<int> tilts;
          for (const auto& c : cells) {
            kit::Size s = c->size();
            ASSERT_GE(std::min(s.width, s.height), 110 - 1e-4) << "n " << n;
            const double degrees = c->angel() * 180 / 3.14;
            ASSERT_NEAR(degrees, std::round(degrees), 1e-4);
            ASSERT_LE(std::fabs(degrees), 5 + 1e-4);
            ASSERT_EQ(c->corner(), 7.f);
            tilts.insert(int(std::lround(std::fabs(degrees))));
          }
          // Every group of cells draws distinct tilts from the style's angle list.
          ASSERT_EQ(int(tilts.size()), std::min(n, ShufflePhotoRects_MixelOld::GetNumAngles(n)));
        }
      }
    }
  }
  kit::Device::reset();
}

TEST(ScatteredLayout, ReorderByAreaComparesOnlyNonNeighbours) {
  struct Case {
    std::vector<double> areas, expected;
  } cases[] = {
      {{2, 1, 3}, {3, 1, 2}},
      {{1, 2}, {1, 2}},
      {{1, 1, 1, 5}, {1, 5, 1, 1}},
      {{4, 3, 2, 1}, {4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    ShufflePhotoRects g;
    std::vector<ShufflePhotoRectPtr> cells;
    for (double a : c.areas) cells.push_back(std::make_shared<ShufflePhotoRect>(kit::Point{}, kit::Size{a, 1}, 0.f, 0.f));
    g.setPhotoRect(cells);
    g.resortFromMaxToMin();
    std::vector<double> got;
    for (const auto& cell : g.photoRect()) got.push_back(cell->size().width);
    EXPECT_EQ(got, c.expected);
  }
}

// The scattered sizes draw in a fixed order: aspect entry, orientation, one discarded
// draw, then the percentage of the photo count's row. A 400 x 400 cell with aspect entry
// 0.72 in portrait becomes 288 x 400 before the percentage.
TEST(ScatteredLayout, RandomSizesFollowTheirDrawOrder) {
  struct Case {
    int n;
    std::vector<uint32_t> percentDraws;
    int percent;
  } cases[] = {
      {1, {5}, 75},
      {2, {19}, 109},
      {3, {20}, 90},
      {4, {16}, 101},
      {5, {99, 16, 3}, 73},   // one draw discarded; 16 mod 15 is 1: the small size
      {5, {99, 2, 31}, 111},
      {7, {20, 51}, 101},     // 20 mod 20 is 0: 100 + (51 mod 50)
      {7, {1, 11, 4}, 74},
      {7, {1, 12, 31}, 111},
      {8, {40, 51}, 101},
      {8, {5, 3}, 73},
      {8, {0x80000001u, 13}, 113},  // negative as a signed draw: never the small size
      {9, {0x80000001u, 25}, 115},
      {9, {3, 25}, 70},
      {6, {20, 55}, 105},
      {10, {1, 16, 3}, 73},
      {12, {1, 2, 39}, 149},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> draws = {0, 0, 0};
    draws.insert(draws.end(), c.percentDraws.begin(), c.percentDraws.end());
    auto script = std::make_shared<ScriptedRandom>(draws);
    ShufflePhotoRects_MixelOld g;
    g.setRandomSource(script);
    const kit::Size got = g.SetRandomSizeNum({400, 400}, c.n);
    EXPECT_NEAR(got.width, 288 * c.percent / 100.0, 1e-9) << "n " << c.n << " percent " << c.percent;
    EXPECT_NEAR(got.height, 400 * c.percent / 100.0, 1e-9) << "n " << c.n << " percent " << c.percent;
    EXPECT_EQ(script->remaining(), 0u) << "n " << c.n;
    EXPECT_EQ(script->overrun(), 0u) << "n " << c.n;
  }

  ShufflePhotoRects_MixelOld g;
  // Aspect limited to 1.65 first, landscape (second draw mod 3 is 2), 70 %, then grown
  // so that the shorter side is 110.
  g.setRandomSource(std::make_shared<ScriptedRandom>(std::vector<uint32_t>{0, 2, 0, 0}));
  kit::Size got = g.SetRandomSizeNum({100, 400}, 1);
  EXPECT_NEAR(got.height, 110, 1e-9);
  EXPECT_NEAR(got.width, 165 * 0.7 * 110 / (165 * 0.72 * 0.7), 1e-9);

  // The seven-photo form: square input takes aspect entry d1 mod 10 and k >= 5 gives
  // 120 + draw; a tall input is clamped to 1:2.4 and keeps its shape, without the
  // orientation draw.
  struct Case2 {
    kit::Size in;
    std::vector<uint32_t> draws;
    kit::Size out;
  } cases2[] = {
      {{400, 400}, {1, 0, 5, 3}, {340 * 1.23, 400 * 1.23}},
      {{400, 400}, {1, 2, 1, 4}, {400 * 0.74, 340 * 0.74}},
      {{400, 400}, {1, 0, 3, 4}, {340 * 1.14, 400 * 1.14}},
      {{100, 300}, {1, 7, 4}, {100 * 1.14, 240 * 1.14}},
  };
  for (const Case2& c : cases2) {
    auto script = std::make_shared<ScriptedRandom>(c.draws);
    g.setRandomSource(script);
    got = g.SetRandomSize2Num(c.in, 7);
    EXPECT_NEAR(got.width, c.out.width, 1e-9) << c.in.width << "x" << c.in.height;
    EXPECT_NEAR(got.height, c.out.height, 1e-9) << c.in.width << "x" << c.in.height;
    EXPECT_EQ(script->remaining(), 0u);
    EXPECT_EQ(script->overrun(), 0u);
  }

  // Shifts: an odd first draw moves right, an even one left; always down.
  g.setRandomSource(std::make_shared<ScriptedRandom>(std::vector<uint32_t>{1, 27, 45, 2, 27, 45}));
  EXPECT_EQ(g.RandomMoveCenterNum({100, 100}, 3, false), (kit::Point{107, 115}));
  EXPECT_EQ(g.RandomMoveCenterNum({100, 100}, 7, true), (kit::Point{88, 105}));
}
