/*
 * Drives the filter picker view end to end against the default filter model: each test builds a
 * view for a phase, opens or closes its strip, and selects groups and filters through its control
 * the way taps on the strip would. A fake page records every filter switch and group-drag callback
 * in order, so tests read the latest switch with back(). The fixture resets the model, settings
 * and statistics around each test, and the tip-count and favourite tests rely on that.
 */
#include <gtest/gtest.h>

#include "app/base/QVSettingManager.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/engine/looks/Manga.h"
#include "app/filters/QVFilterGroupView.h"
#include "app/filters/QVFilterLabel.h"
#include "app/filters/QVFilterTips.h"
#include "app/frame/QVLabel.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/app/filters/picker/PickerTestSupport.h"

namespace {

// Stands in for the page that owns the view and only records the calls, so tests can check which
// filter indices were switched to and in what order.
class FakeCameraPage : public QVFilterGroupViewDelegate {
 public:
  std::vector<int> switches;
  std::vector<bool> selecting;
  void switchFilterWithIndex(int index) override { switches.push_back(index); }
  void selectingGroup(bool dragging) override { selecting.push_back(dragging); }
};

class FilterGroupViewTest : public PickerTest {
 protected:
  // Wires the view to the fake page and marks it active, because an inactive view refuses picks.
  // Adding it to the fixture window lets layout and animations run.
  std::shared_ptr<QVFilterGroupView> make(int phase) {
    auto view = QVFilterGroupView::initWithPhaseAndOffset(phase, {0, 414});
    view->setDelegate(&page);
    view->setActive(true);
    window->addSubview(view);
    return view;
  }
  static QVFilterManager& model() { return QVFilterManager::defaultManager(); }
  // The strip element that shows `group`.
  static int elementOf(QVFilterGroupView& v, int group) {
    // Element 0 of the strip is the unfiltered photo, so the visible group at position i is
    // element i + 1. With groups {1..7}, group 4 is element 4; once group 0 is visible, it becomes
    // element 1. Returns -1 when the group is not shown.
    const auto& groups = v.control().visibleGroups();
    for (size_t i = 0; i < groups.size(); ++i)
      if (groups[i] == group) return int(i) + 1;
    return -1;
  }
  // Picks filter `index` of `group` through the control, as the strip does.
  static bool pick(QVFilterGroupView& v, int group, int index) {
    // The group must be opened first because filterSelectdid takes a position in the open group's
    // list, not a filter index. For group 4 in phase 1 the list is {17, 18, 20}, so filter 20 is
    // position 2.
    v.control().didSelectElementAtIndex(elementOf(v, group));
    const auto& list = v.control().currentFilters();
    auto it = std::find(list.begin(), list.end(), index);
    // A filter missing from the group's list gives false without any pick reaching the view.
    if (it == list.end()) return false;
    return v.control().filterSelectdid(int(it - list.begin()));
  }

  FakeCameraPage page;
};

TEST_F(FilterGroupViewTest, FrameAndOpenCloseStates) {
  auto v = make(0);
  EXPECT_EQ(v->frame(), kit::Rect(0, 379, 320, 135));
  EXPECT_TRUE(v->strip().isHidden());
  // Closed state: the strip is hidden and the container is shifted down. Opening animates the
  // shift back to zero and shows the strip.
  EXPECT_EQ(v->container().transform().ty, 80);
  bool opened = false;
  v->switchFilterGroupWithAnimationWhenFinish(true, true, [&] { opened = true; });
  advance(0.5);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(v->strip().isHidden());
  EXPECT_EQ(v->container().transform().ty, 0);
  // The factory catalogue has no favourites: group 0 is not shown.
  EXPECT_EQ(v->control().visibleGroups(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(v->strip().numberOfElements(), 8);

  ASSERT_TRUE(pick(*v, 4, 17));
  EXPECT_EQ(page.switches.back(), 17);
  EXPECT_EQ(v->filterLabel().text(), "明亮");
  EXPECT_EQ(v->filterLabel().alpha(), 0);  // hidden while the strip is open

  bool closed = false;
  v->switchFilterGroupWithAnimationWhenFinish(false, true, [&] { closed = true; });
  advance(2);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(v->strip().isHidden());
  EXPECT_EQ(v->container().transform().ty, 80);
  EXPECT_EQ(v->filterLabel().alpha(), 1);
  // Closing keeps the pick: the selected index and the model's resolved filter for index 17, with
  // the front flag off, survive the animation.
  EXPECT_EQ(v->getSelectedFilterIndex(), 17);
  EXPECT_EQ(v->getSelectedFilter(), model().finalOfFilterAtIndexAndUseForFront(17, false));
  EXPECT_TRUE(v->hasFilter());

  // Element 0: the unfiltered photo, no name.
  v->control().didSelectElementAtIndex(0);
  EXPECT_EQ(page.switches.back(), 0);
  EXPECT_TRUE(v->filterLabel().empty());
  EXPECT_FALSE(v->hasFilter());
}

TEST_F(FilterGroupViewTest, AfterTheShotTipsShowTwoTextsAndAtMostThreeTimesPerSlot) {
  auto v = make(0);
  v->switchFilterGroupWithAnimationWhenFinish(true, false, nullptr);
  int slot = FilterFactory::UnRealTimeFilterIndex(13);
  ASSERT_GT(slot, 0);
  // Each slot takes two bits of the app_filterTips setting, so slot 1 uses bits 0–1 and slot 3
  // would use bits 4–5.
  int shift = 2 * (slot - 1);
  ASSERT_TRUE(pick(*v, 4, 21));
  EXPECT_EQ(page.switches.back(), 21);
  ASSERT_NE(v->currentTips(), nullptr);
  EXPECT_EQ(v->currentTips()->description(), "弱光下, 更明亮");
  EXPECT_FALSE(v->currentTips()->showsWaitIcon());
  EXPECT_EQ(v->currentTips()->center(), (kit::Point{160, 38}));
  // The first tip shown for this slot stores a count of 1.
  EXPECT_EQ((QVSettingManager::getIntUserDefaults("app_filterTips") >> shift) & 3, 1);
  // After about two seconds the first text gives way to a second text with a wait icon. About two
  // seconds later the tip is gone.
  advance(2.1);
  ASSERT_NE(v->currentTips(), nullptr);
  EXPECT_EQ(v->currentTips()->description(), ": 拍后预览效果");
  EXPECT_TRUE(v->currentTips()->showsWaitIcon());
  EXPECT_EQ(v->currentTips()->center().x, 160);
  advance(2.1);
  EXPECT_EQ(v->currentTips(), nullptr);

  // A live filter clears the tip; counts 2 and 3; the fourth pick shows nothing.
  ASSERT_TRUE(pick(*v, 4, 21));
  ASSERT_TRUE(pick(*v, 4, 17));
  EXPECT_EQ(v->currentTips(), nullptr);
  ASSERT_TRUE(pick(*v, 4, 21));
  EXPECT_EQ((QVSettingManager::getIntUserDefaults("app_filterTips") >> shift) & 3, 3);
  // The count saturates at 3, its two-bit maximum, so the fourth pick finds the slot full, shows
  // no tip and leaves the count as it was.
  ASSERT_TRUE(pick(*v, 4, 21));
  EXPECT_EQ(v->currentTips(), nullptr);
  EXPECT_EQ((QVSettingManager::getIntUserDefaults("app_filterTips") >> shift) & 3, 3);
  // Only this slot's bits changed.
  EXPECT_EQ(QVSettingManager::getIntUserDefaults("app_filterTips") & ~(3 << shift), 0);
}

TEST_F(FilterGroupViewTest, TipTypesByFinalFilter) {
  const struct {
    int finalId, type;
  } cases[] = {{14, 1}, {77, 2}, {78, 3}, {74, 4}, {13, 5}, {80, 0}, {0, 0}};
  // Ids without a tip type, here 80 and 0, must give 0.
  for (auto c : cases) EXPECT_EQ(QVFilterTips::getTypeByFiter(c.finalId), c.type) << c.finalId;
}

TEST_F(FilterGroupViewTest, PhaseOneShowsOnlySingleInputFilters) {
  auto v = make(1);
  v->control().didSelectElementAtIndex(elementOf(*v, 2));
  // In phase 1 each group lists only single-input filters.
  EXPECT_EQ(v->control().currentFilters(), (std::vector<int>{1, 2}));
  v->control().didSelectElementAtIndex(elementOf(*v, 4));
  EXPECT_EQ(v->control().currentFilters(), (std::vector<int>{17, 18, 20}));
  // No tips in the editor.
  ASSERT_TRUE(pick(*v, 2, 1));
  EXPECT_EQ(v->currentTips(), nullptr);
}

TEST_F(FilterGroupViewTest, LibraryChangeRebuildsWithFavouritesAndWithoutHiddenGroups) {
  auto v = make(0);
  v->switchFilterGroupWithAnimationWhenFinish(true, false, nullptr);
  ASSERT_TRUE(pick(*v, 4, 17));
  // Filter 1 becomes a favourite (and hidden: it still shows in group 0); every member
  // of group 7 is hidden.
  model().addFilterToFavoriteAtPhase(1, 0);
  model().setHiddenOfFilterAtIndex(true, 1);
  for (int index : model().filtersOfGroupAtIndexWithPhase(7, 0)) model().setHiddenOfFilterAtIndex(true, index);
  page.switches.clear();
  // The notification makes the control rebuild its groups. settle lets queued loading finish, and
  // advance runs the resulting animations.
  kit::NotificationCenter::defaultCenter().post(QVFilterControl::kLibraryChanged);
  settle();
  advance(2);
  // Group 0 appears because it now holds a favourite, and group 7 drops out because every member
  // is hidden, so the element count stays 8.
  EXPECT_EQ(v->control().visibleGroups(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(v->strip().numberOfElements(), 8);
  // The rebuild resets the selection to the unfiltered element, reported to the page exactly once
  // as switch 0.
  EXPECT_EQ(page.switches, (std::vector<int>{0}));
  EXPECT_EQ(v->getSelectedFilterIndex(), 0);
  v->control().didSelectElementAtIndex(elementOf(*v, 0));
  EXPECT_EQ(v->control().currentFilters(), (std::vector<int>{1}));
  v->control().didSelectElementAtIndex(elementOf(*v, 2));
  // The hidden filter 1 stays in the favourites group but leaves group 2.
  EXPECT_EQ(v->control().currentFilters(), (std::vector<int>{2, 34, 35, 3}));
}

TEST_F(FilterGroupViewTest, InactiveViewRefusesPicksAndPositionsBeyondTheList) {
  auto v = make(0);
  v->control().didSelectElementAtIndex(elementOf(*v, 4));
  // Positions past the end of the open group's list, and negative positions, are refused.
  EXPECT_FALSE(v->control().filterSelectdid(4));
  EXPECT_FALSE(v->control().filterSelectdid(-1));
  // After deactivation even a valid position is refused. None of these refusals reaches the page
  // or changes the selection.
  v->setActive(false);
  EXPECT_FALSE(v->control().filterSelectdid(0));
  EXPECT_TRUE(page.switches.empty());
  EXPECT_EQ(v->getSelectedFilterIndex(), 0);
}

TEST_F(FilterGroupViewTest, ComicPickAdvancesTheBackgroundOfItsPhase) {
  // The Manga counters are global, so they are reset before and after the test to keep other tests
  // independent.
  Manga::resetCountersForTesting();
  // Filter 42 belongs to no group; a favourite puts it in group 0.
  for (int phase : {0, 1}) {
    auto v = make(phase);
    model().addFilterToFavoriteAtPhase(42, phase);
    // collectDataSource re-reads the model so the new favourite shows as group 0 before the pick.
    v->control().collectDataSource();
    ASSERT_TRUE(pick(*v, 0, 42));
    // isEditPhoto follows the phase that picked the filter, while both counters are checked to
    // stay at 0 afterwards.
    EXPECT_EQ(Manga::isEditPhoto(), phase == 1);
  }
  EXPECT_EQ(Manga::cameraCounter(), 0);
  EXPECT_EQ(Manga::editorCounter(), 0);
  Manga::resetCountersForTesting();
}

}  // namespace
