/*
 * Checks the choosers that fill a collage's cells with filter ids drawn from a list. Each test
 * gives a chooser a FakeStyle delegate for the cell count and a default id list, then calls
 * RandomProcess. The random kinds also get a seeded random source. Answers are read through
 * FilterArray or getRandomPhotoFilterByIndex. The random kinds are judged by a rule over many
 * draws, and the fixed kinds by exact answers, including lookups and exchanges outside the answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "app/collage/ShufferPhotoFilter.h"
#include "tests/app/collage/layout/LayoutFixtures.h"

namespace {

const std::vector<int> kSevenIds = {20, 51, 69, 68, 63, 16, 65};
const std::vector<int> kSixIds = {72, 20, 68, 18, 25, 65};
// Draws per case. The rule must hold on each draw, and the answers must not all be the same.
constexpr int kSeeds = 1000;

// Reads the answer cell by cell through index lookup, so a count past the answer shows the 0 given
// for such indices, as the Copy test's eighth cell does.
std::vector<int> answerOf(const ShufferPhotoFilter& chooser, int cells) {
  std::vector<int> ids;
  for (int i = 0; i < cells; ++i) ids.push_back(chooser.getRandomPhotoFilterByIndex(i));
  return ids;
}

// True when every id in ids appears in list, and also when ids is empty.
bool allFrom(const std::vector<int>& ids, const std::vector<int>& list) {
  return std::all_of(ids.begin(), ids.end(), [&](int id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  });
}

}  // namespace

// The random choosers' rules over many draws: how many different ids an answer holds.
TEST(FilterChoosers, RandomKindsKeepTheirRules) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<ShufferPhotoFilter>()> make;
    std::vector<int> list;
    int cells;
    std::function<bool(size_t distinct)> rule;
  } cases[] = {
      {"three of seven for four cells", [] { return std::make_shared<ShufferPhotoFilter>(); },
       kSevenIds, 4, [](size_t d) { return d >= 1 && d <= 3; }},
      {"three of seven for twelve cells", [] { return std::make_shared<ShufferPhotoFilter>(); },
       kSevenIds, 12, [](size_t d) { return d >= 1 && d <= 3; }},
      {"one per cell, five of six", [] { return std::make_shared<ShufferPhotoFilter_singel>(); },
       kSixIds, 5, [](size_t d) { return d == 5; }},
      // Lists shorter than the rule needs (never built in) repeat ids instead of failing.
      {"three of a two-id list", [] { return std::make_shared<ShufferPhotoFilter>(); },
       std::vector<int>{3, 4}, 4, [](size_t d) { return d >= 1 && d <= 2; }},
      {"one per cell, five of two", [] { return std::make_shared<ShufferPhotoFilter_singel>(); },
       std::vector<int>{3, 4}, 5, [](size_t d) { return d == 2; }},
  };
  // The seed is set once per case, so the 1000 draws follow one continuing random sequence rather
  // than repeating the same answer.
  for (const Case& c : cases) {
    FakeStyle style({320, 514}, c.cells);
    auto chooser = c.make();
    chooser->setDelegate(&style);
    chooser->setDefaultArray(c.list);
    chooser->setRandomSource(PuzzleRandom::seeded(7));
    std::set<std::vector<int>> answers;
    for (int i = 0; i < kSeeds; ++i) {
      chooser->RandomProcess();
      std::vector<int> ids = chooser->FilterArray();
      ASSERT_EQ(int(ids.size()), c.cells) << c.name;
      ASSERT_TRUE(allFrom(ids, c.list)) << c.name;
      // Counts distinct ids: {20, 51, 20, 69} gives 3, which the three-of-seven rule accepts.
      ASSERT_TRUE(c.rule(std::set<int>(ids.begin(), ids.end()).size())) << c.name;
      answers.insert(ids);
    }
    EXPECT_GT(answers.size(), 1u) << c.name << ": the answers never changed";
  }
}

// ShufferPhotoFilter_One gives one id to every cell and moves one list entry per draw, wrapping.
// For example, {47, 65} gives 47, 65, 47, 65, and an empty list gives 0.
TEST(FilterChoosers, OneForAllStepsThroughTheList) {
  struct Case {
    std::vector<int> list;
    std::vector<int> perDraw;
  } cases[] = {
      {{47, 65}, {47, 65, 47, 65}},
      {{30}, {30, 30, 30}},
      {{}, {0, 0}},
  };
  FakeStyle style({320, 514}, 3);
  for (const Case& c : cases) {
    // A fresh chooser per case, so each starts at its list's first entry.
    ShufferPhotoFilter_One chooser;
    chooser.setDelegate(&style);
    chooser.setDefaultArray(c.list);
    for (int expected : c.perDraw) {
      chooser.RandomProcess();
      EXPECT_EQ(answerOf(chooser, 3), std::vector<int>(3, expected));
    }
  }
}

TEST(FilterChoosers, CopyGivesTheListInOrderAndReverses) {
  FakeStyle style({320, 514}, 7);
  ShufferPhotoFilter_Copy chooser;
  chooser.setDelegate(&style);
  chooser.setDefaultArray({97, 98, 99, 100, 101, 102, 103});
  chooser.RandomProcess();
  EXPECT_EQ(answerOf(chooser, 8), (std::vector<int>{97, 98, 99, 100, 101, 102, 103, 0}));
  // Reverses the answer already drawn, without a new RandomProcess.
  chooser.reSortFromEndToBegin();
  EXPECT_EQ(answerOf(chooser, 7), (std::vector<int>{103, 102, 101, 100, 99, 98, 97}));
}

TEST(FilterChoosers, ExchangeAndLookupOutsideTheAnswerChangeNothing) {
  FakeStyle style({320, 514}, 3);
  ShufferPhotoFilter_Copy chooser;
  chooser.setDelegate(&style);
  chooser.setDefaultArray({1, 2, 3});
  chooser.RandomProcess();
  EXPECT_EQ(chooser.getRandomPhotoFilterByIndex(3), 0);
  EXPECT_EQ(chooser.getRandomPhotoFilterByIndex(-1), 0);
  // Indices past either end, or a cell exchanged with itself, leave the answer as it was.
  for (auto [a, b] : {std::pair{0, 3}, std::pair{-1, 1}, std::pair{5, 5}}) {
    chooser.exChangeFilterAndSecond(a, b);
    EXPECT_EQ(chooser.FilterArray(), (std::vector<int>{1, 2, 3}));
  }
  chooser.exChangeFilterAndSecond(0, 2);
  EXPECT_EQ(chooser.FilterArray(), (std::vector<int>{3, 2, 1}));
}
