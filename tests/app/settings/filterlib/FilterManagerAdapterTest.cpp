// The filter library's adapter over the camera's filter model: places, records, edits
// written through to FilterGroupConfig.plist at once, and refused bad places.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/settings/filterlib/QVFilterManagerAdapter.h"
#include "tests/app/settings/filterlib/FilterLibFixture.h"

namespace {

using filterlib_test::FilterLibTest;

class FilterManagerAdapterTest : public FilterLibTest {
 protected:
  // Filter indexes of a group as the library shows it.
  std::vector<int> shown(int group) const {
    std::vector<int> out;
    for (const QVFilterInfo& info : adapter->filtersInGroup(group))
      out.push_back(model().filtersOfGroupAtIndexWithPhase(info.originalGroup, 0)[info.originalIndex]);
    return out;
  }
  void expectFileEqualsModel(const char* after) {
    EXPECT_EQ(fileCatalogue(), modelCatalogue()) << "after " << after;
  }
  // Made after SetUp() has replaced the filter model: the adapter keeps a reference to
  // the model it was made on.
  void SetUp() override {
    FilterLibTest::SetUp();
    adapter.emplace(0);
  }
  std::optional<QVFilterManagerAdapter> adapter;
};

// Group 3 ("写真") holds filters 4..9 in the factory catalogue; group 1 ("艺术") holds
// 11, 38, 10, 41, 40, 45, 44, 43, 13, 14, 16, 12, 15, 37 with the new ones and 14, 15,
// 37, 43 hidden.
TEST_F(FilterManagerAdapterTest, RecordsAndCountsFollowTheModel) {
  EXPECT_EQ(adapter->getGroupCount(), 8);
  EXPECT_EQ(adapter->getVisiableGroupCount(), 7);  // favourites empty
  EXPECT_EQ(adapter->getNewFilterCount(), 5);
  EXPECT_EQ(adapter->filterIndexFromIndexAtGroup(2, 3), 6);

  QVFilterInfo info = adapter->filterInfoAtFilterIndex(6);
  EXPECT_EQ(info.name, "淡雅");
  EXPECT_EQ(info.image, "写真_淡雅.png");
  EXPECT_FALSE(info.isNew);
  EXPECT_TRUE(info.active);
  EXPECT_FALSE(info.favorite);
  EXPECT_EQ(info.originalGroup, 3);
  EXPECT_EQ(info.originalIndex, 2);
  EXPECT_TRUE(adapter->filterInfoAtFilterIndex(41).isNew);
  EXPECT_FALSE(adapter->filterInfoAtFilterIndex(14).active);

  QVGroupInfo group = adapter->groupInfoAtIndex(3);
  EXPECT_EQ(group.name, "写真");
  EXPECT_EQ(group.normal, "写真_setting_off.png");
  EXPECT_EQ(group.selected, "写真_on.png");
  EXPECT_EQ(adapter->formatFilterMgrStat(), model().formatFilterMgrStat());

  // Any phase answers alike.
  QVFilterManagerAdapter phase5(5);
  EXPECT_EQ(phase5.filtersInGroup(1), adapter->filtersInGroup(1));
  EXPECT_EQ(phase5.getVisiableGroupCount(), adapter->getVisiableGroupCount());
  EXPECT_EQ(phase5.groupInfoAtIndex(7).normal, adapter->groupInfoAtIndex(7).normal);
  EXPECT_EQ(phase5.filterIndexFromIndexAtGroup(2, 3), 6);
}

TEST_F(FilterManagerAdapterTest, EveryEditIsInTheFileAtOnce) {
  // A hidden filter made favourite keeps its hidden bit.
  adapter->addFilterToFavoriteAtGroup(9, 1);  // filter 14, hidden
  expectFileEqualsModel("add");
  EXPECT_EQ(shown(0), (std::vector<int>{14}));
  EXPECT_FALSE(adapter->filtersInGroup(0)[0].active);
  EXPECT_TRUE(adapter->filtersInGroup(0)[0].favorite);
  EXPECT_EQ(adapter->getFilterCountOfGroup(1), 13);
  EXPECT_EQ(adapter->filtersInGroup(1).size(), 13u);

  adapter->addFilterToFavoriteAtGroup(2, 3);  // filter 6
  adapter->addFilterToFavoriteAtGroup(3, 1);  // filter 41, new
  expectFileEqualsModel("adds");
  EXPECT_EQ(shown(0), (std::vector<int>{14, 6, 41}));
  EXPECT_EQ(shown(3), (std::vector<int>{4, 5, 7, 8, 9}));
  EXPECT_EQ(adapter->getFilterCountOfGroup(0), 3);

  adapter->moveIndex1ToIndex2InGroup(0, 2, 0);
  expectFileEqualsModel("move");
  EXPECT_EQ(shown(0), (std::vector<int>{6, 41, 14}));

  adapter->setActiveOfFilterAtGroup(false, 0, 3);  // filter 4 hidden
  expectFileEqualsModel("hide");
  EXPECT_FALSE(adapter->filterInfoAtFilterIndex(4).active);

  adapter->setNewOfFilterAtGroup(false, 4, 1);  // filter 40
  expectFileEqualsModel("new mark");
  EXPECT_EQ(adapter->getNewFilterCount(), 4);

  // A favourite that leaves comes back at its factory place with its bits.
  adapter->removeFilterFromFavorite(2);  // filter 14
  expectFileEqualsModel("remove");
  EXPECT_EQ(shown(0), (std::vector<int>{6, 41}));
  std::vector<int> art = shown(1);
  ASSERT_EQ(art.size(), 13u);  // 41 is still a favourite
  EXPECT_EQ(art[8], 14);
  EXPECT_FALSE(adapter->filterInfoAtFilterIndex(14).active);
  adapter->removeFilterFromFavorite(1);  // filter 41
  EXPECT_EQ(shown(1)[3], 41);
  EXPECT_TRUE(adapter->filterInfoAtFilterIndex(41).isNew);
  expectFileEqualsModel("remove new");
}

TEST_F(FilterManagerAdapterTest, ResetLeavesOnlyFactoryHiddenAndKeepsNewMarks) {
  for (auto [index, group] : {std::pair{0, 2}, {1, 2}, {0, 4}}) adapter->addFilterToFavoriteAtGroup(index, group);
  adapter->setActiveOfFilterAtGroup(false, 0, 5);   // filter 22
  adapter->setActiveOfFilterAtGroup(false, 1, 7);   // filter 32
  adapter->setActiveOfFilterAtGroup(true, 9, 1);    // filter 14 shown
  ASSERT_EQ(adapter->getFilterCountOfGroup(0), 3);

  adapter->resetFactorySettings();
  expectFileEqualsModel("reset");
  EXPECT_EQ(adapter->getFilterCountOfGroup(0), 0);
  EXPECT_TRUE(adapter->filtersInGroup(0).empty());
  for (int f = 0; f < 48; ++f) {
    QVFilterInfo info = adapter->filterInfoAtFilterIndex(f);
    EXPECT_FALSE(info.favorite) << f;
    EXPECT_EQ(info.active, !(f == 14 || f == 15 || f == 37 || f == 43)) << f;
  }
  EXPECT_EQ(adapter->getNewFilterCount(), 5);
  EXPECT_EQ(adapter->filtersInGroup(2).size(), 5u);
}

TEST_F(FilterManagerAdapterTest, AGroupWhoseMembersAreAllFavouritesIsEmptyButCounted) {
  for (int i = 0; i < 3; ++i) adapter->addFilterToFavoriteAtGroup(i, 7);
  EXPECT_TRUE(adapter->filtersInGroup(7).empty());
  EXPECT_EQ(adapter->getFilterCountOfGroup(7), 0);
  EXPECT_EQ(adapter->getGroupCount(), 8);
  EXPECT_EQ(adapter->getVisiableGroupCount(), 7);  // favourites in, group 7 out
}

// A stale or wrong place would index outside a list and the damage would be written to
// the file: it is refused, logged, and neither the model nor the file changes.
TEST_F(FilterManagerAdapterTest, ABadPlaceChangesAndWritesNothing) {
  adapter->addFilterToFavoriteAtGroup(0, 3);
  kit::Value before = modelCatalogue();
  ASSERT_TRUE(kit::removeFile(QVFilterFactorySettings::filterGroupConfigPath()));

  adapter->addFilterToFavoriteAtGroup(6, 3);      // group 3 has 4..9 at 0..5
  adapter->addFilterToFavoriteAtGroup(0, 8);
  adapter->addFilterToFavoriteAtGroup(-1, 2);
  adapter->removeFilterFromFavorite(1);
  adapter->removeFilterFromFavorite(-1);
  adapter->moveIndex1ToIndex2InGroup(0, 1, 0);
  adapter->moveIndex1ToIndex2InGroup(0, 0, -1);
  adapter->setActiveOfFilterAtGroup(false, 14, 1);
  adapter->setNewOfFilterAtGroup(false, 0, 9);
  EXPECT_EQ(modelCatalogue(), before);
  EXPECT_FALSE(kit::fileExists(QVFilterFactorySettings::filterGroupConfigPath()));
  EXPECT_TRUE(logContains("no filter at 6 of group 3"));
  EXPECT_TRUE(logContains("no filter group 8"));
  EXPECT_EQ(adapter->filterIndexFromIndexAtGroup(0, 8), -1);
  EXPECT_TRUE(adapter->filtersInGroup(8).empty());
  EXPECT_EQ(adapter->getFilterCountOfGroup(-1), 0);
}

}  // namespace
