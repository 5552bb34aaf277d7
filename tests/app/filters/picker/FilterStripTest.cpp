#include <gtest/gtest.h>

#include "app/filters/QVFilterIcon.h"
#include "tests/app/filters/picker/PickerTestSupport.h"

namespace {

class FilterStripTest : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    strip = std::make_shared<HorizontalPickerView>(kit::Rect(0, 60, 320, 75));
    strip->setDelegate(&fake);
    window->addSubview(strip);
  }
  void TearDown() override {
    strip.reset();
    PickerTest::TearDown();
  }
  double offset() const { return strip->scrollView().contentOffset().x; }

  FakeStripDelegate fake;
  std::shared_ptr<HorizontalPickerView> strip;
};

TEST_F(FilterStripTest, RowOfNineIsBuiltOnceWithTheMarginsAndTapsIgnoreTheMargin) {
  strip->collectData();
  EXPECT_EQ(strip->viewLeft().frame().size.width, 611);
  ASSERT_EQ(strip->groupIcons().size(), 9u);
  EXPECT_EQ(strip->groupIcons()[0]->frame().origin.x, 4);
  EXPECT_EQ(strip->groupIcons()[1]->frame().origin.x, 71);
  EXPECT_EQ(strip->groupIcons()[2]->frame().origin.x, 138);
  EXPECT_TRUE(strip->groupIcons()[0]->selected());
  EXPECT_EQ(strip->selectedIndex(), -1);
  fake.groups = 4;
  strip->collectData();  // built already
  EXPECT_EQ(strip->groupIcons().size(), 9u);

  strip->leftViewTapAt({2, 30});
  advance(1);
  strip->leftViewTapAt({67, 30});
  advance(1);
  EXPECT_EQ(fake.selections, (std::vector<int>{0, 1}));
  // Element 1 sits at the left edge with its filters open after it.
  EXPECT_EQ(strip->viewLeft().frame().size.width, 4 + 2 * 67);
  EXPECT_EQ(offset(), 4 + 2 * 67 - 67 - 4);
  EXPECT_EQ(strip->viewMid().frame().size.width, 3 * 67);
  EXPECT_EQ(strip->viewRight().frame().origin.x, 138 + 3 * 67);
  EXPECT_TRUE(strip->groupIcons()[1]->selected());
  ASSERT_EQ(strip->filterIcons().size(), 3u);
  EXPECT_TRUE(strip->filterIcons()[1]->hasTakeMark());
  EXPECT_FALSE(strip->filterIcons()[0]->hasTakeMark());
}

TEST_F(FilterStripTest, OpeningAGroupAutoPicksItsFirstFilterUnlessAFilterIsTappedFirst) {
  strip->collectData();
  strip->setSelectedGroupIndex(2);
  advance(0.25);  // the filters are loaded, the pick is due 0.3 s later
  EXPECT_TRUE(fake.picks.empty());
  advance(0.3);
  EXPECT_EQ(fake.picks, (std::vector<int>{0}));
  advance(1);
  EXPECT_EQ(strip->filterSelectView().frame().origin.x, 0);

  // Another group: a tap on its filters before the auto-pick cancels it.
  fake.picks.clear();
  strip->leftViewTapAt({67 + 10, 30});  // element 1
  advance(0.25);
  EXPECT_TRUE(strip->isAutoPickScheduled());
  strip->midViewTapAt({20, 30});
  EXPECT_FALSE(strip->isAutoPickScheduled());
  advance(2);
  EXPECT_EQ(fake.picks, (std::vector<int>{0}));
  // Once the group is open a tap moves the highlight onto the filter.
  strip->midViewTapAt({67 + 30, 30});
  advance(1);
  EXPECT_EQ(fake.picks, (std::vector<int>{0, 1}));
  EXPECT_EQ(strip->filterSelectView().frame().origin.x, 67);

  // A refused pick leaves the highlight where it was.
  fake.accept = false;
  strip->midViewTapAt({2 * 67 + 30, 30});
  advance(1);
  EXPECT_EQ(strip->filterSelectView().frame().origin.x, 67);
}

TEST_F(FilterStripTest, ElementZeroOpensNothingAndSchedulesNoPick) {
  strip->collectData();
  strip->setSelectedGroupIndex(2);
  advance(2);
  strip->setSelectedGroupIndex(0);
  advance(0.25);
  EXPECT_FALSE(strip->isAutoPickScheduled());
  advance(2);
  EXPECT_EQ(strip->numberOfFilters(), 0);
  EXPECT_EQ(strip->viewMid().frame().size.width, 0);
  EXPECT_TRUE(strip->groupIcons()[0]->selected());
}

TEST_F(FilterStripTest, ClosingAndReopeningTheLastGroup) {
  strip->collectData();
  strip->setSelectedGroupIndex(8);
  advance(2);
  ASSERT_EQ(strip->selectedIndex(), 8);
  double L = strip->viewLeft().frame().size.width;
  EXPECT_EQ(L, 4 + 9 * 67);
  // The last filter of the last group ends 4 points from the right edge (one less:
  // the scroller never rests exactly on its end).
  strip->midViewTapAt({2 * 67 + 30, 30});
  advance(1);
  EXPECT_EQ(offset(), 4 + L + 3 * 67 - 320 - 1);

  // Tapping the open group closes it; the row's end comes back to the right edge.
  strip->leftViewTapAt({8 * 67 + 10, 30});
  advance(2);
  EXPECT_TRUE(strip->viewMid().isHidden());
  EXPECT_TRUE(strip->sameGroupSelect());
  double R = strip->viewRight().frame().size.width;
  EXPECT_EQ(offset(), std::max(0.0, L + R - 320));

  // Tapping it again reopens it with the same icons and picks the first filter.
  auto icons = strip->filterIcons();
  fake.picks.clear();
  strip->leftViewTapAt({8 * 67 + 10, 30});
  advance(2);
  EXPECT_FALSE(strip->viewMid().isHidden());
  EXPECT_EQ(strip->filterIcons(), icons);
  EXPECT_EQ(fake.picks, (std::vector<int>{0}));
}

TEST_F(FilterStripTest, ReloadRebuildsTheRowAndSelectsElementZero) {
  strip->collectData();
  strip->setSelectedGroupIndex(3);
  advance(2);
  fake.groups = 5;
  fake.selections.clear();
  strip->reloadData();
  settle();
  advance(2);
  EXPECT_EQ(strip->groupIcons().size(), 5u);
  EXPECT_EQ(fake.selections, (std::vector<int>{0}));
}

TEST_F(FilterStripTest, FilmStripPauseRunsTheCompletionAfterItsDelay) {
  strip->collectData();
  bool done = false;
  strip->filmStripStartAnimationWhenFinish(true, [&] { done = true; });
  advance(0.2);
  EXPECT_FALSE(done);
  advance(0.1);
  EXPECT_TRUE(done);
}

TEST(FilterIconName, TextBetweenUnderscoreAndExtension) {
  EXPECT_EQ(QVFilterIcon::getFilterName("风景_明亮.png"), "明亮");
  EXPECT_EQ(QVFilterIcon::getFilterName("plain.png"), "");
}

}  // namespace
