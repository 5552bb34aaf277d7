/*
 * Tests the filter catalogue model: a shared manager that loads a property list of 48 filters and
 * 8 groups from the group config path, falls back to the factory catalogue when the file is
 * missing, of another version or damaged, and keeps user edits (favourites, hidden and new marks,
 * order inside a group) in memory until they are flushed. SetUp and TearDown reset the bundle
 * version to 3.1, the device facts, the settings, the statistics and the manager, so each test
 * starts as a first launch. QVFilterManager::resetForTesting acts as a relaunch, with the manager
 * reloading from the file on its next use through defaultManager. Filter-change statistics lines
 * are parsed back into index,status pairs so each edit's record can be checked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/base/QVDevice.h"
#include "app/base/QVSettingManager.h"
#include "app/base/Statistics.h"
#include "app/filters/QVFilterFactorySettings.h"
#include "app/filters/QVFilterManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Plist.h"
#include "tests/support/TestEnv.h"

namespace {

using kit::Value;

// The summary of the factory catalogue: every filter shown except 14, 15, 37 and 43.
std::string factorySummary() {
  // Gives "{0=2#1=2#...#47=2}" with =1 for 14, 15, 37 and 43, the summary of the factory state;
  // later tests match its start "{0=2#1=2".
  std::string s = "{";
  for (int i = 0; i < 48; ++i) {
    bool hidden = i == 14 || i == 15 || i == 37 || i == 43;
    s += (i ? "#" : "") + std::to_string(i) + (hidden ? "=1" : "=2");
  }
  return s + "}";
}

class FilterModelTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    kit::Bundle::reload();
    // With the bundle version fixed at 3.1 the stored catalogue reads v3.1; setting another
    // version later in a test makes the stored file count as another version.
    kit::Bundle::setInfoValueForTesting("CFBundleVersion", Value("3.1"));
    kit::Device::reset();
    QVSettingManager::resetForTesting();
    Statistics::resetForTesting();
    QVFilterManager::resetForTesting();
  }
  // Resets in the reverse order of SetUp so no shared state carries into the next test.
  void TearDown() override {
    QVFilterManager::resetForTesting();
    Statistics::resetForTesting();
    QVSettingManager::resetForTesting();
    kit::Device::reset();
    kit::Bundle::reload();
    KitTest::TearDown();
  }
  static QVFilterManager& model() { return QVFilterManager::defaultManager(); }
  static std::string path() { return QVFilterFactorySettings::filterGroupConfigPath(); }
  // A missing or unreadable file reads as an empty Value.
  static Value fileRoot() { return kit::Plist::readFile(path()).value_or(Value()); }
  // Filter-change records "<filter index>,<status>" in the order they were made.
  static std::vector<std::string> changes() {
    std::vector<std::string> out;
    for (const std::string& line : Statistics::instance().pendingLines()) {
      if (line.rfind("[76,", 0) != 0) continue;
      // fields is the second comma, after the id and the time; the substring then drops the final
      // character, so a line "[76,t,31,0]" gives "31,0".
      size_t fields = line.find(',', line.find(',') + 1);  // after the id and the time
      out.push_back(line.substr(fields + 1, line.size() - fields - 2));
    }
    return out;
  }
};

TEST_F(FilterModelTest, FirstLaunchWritesTheFactoryCatalogue) {
  // No file yet: the first query builds the factory catalogue and writes it, with five filters
  // marked new.
  ASSERT_FALSE(kit::fileExists(path()));
  EXPECT_EQ(model().newFiltersCount(), 5);
  EXPECT_EQ(model().formatFilterMgrStat(), factorySummary());

  Value root = fileRoot();
  EXPECT_EQ(root["version"], Value("v3.1"));
  EXPECT_EQ(root["newsCount"], Value(5));
  // One filterArray entry per filter index and eight groups; the first group, the favourites,
  // starts empty.
  ASSERT_EQ(root["filterArray"].size(), 48u);
  ASSERT_EQ(root["groupArray"].size(), 8u);
  EXPECT_EQ(root["groupArray"].array()->at(0)["filters"], Value(Value::Array{}));
  for (int i = 0; i < 48; ++i) {
    // Hidden is a bit in the attribute field; only the four factory-hidden indexes have it.
    bool hidden = root["filterArray"].array()->at(i)["attribute"].toInt() & QVFilterAttribute::kHidden;
    EXPECT_EQ(hidden, i == 14 || i == 15 || i == 37 || i == 43) << i;
  }
  // Factory group and position are stamped into the members; a filter of no group has
  // no position.
  const Value& art = root["filterArray"].array()->at(43);
  EXPECT_EQ(art["group"], Value(1));
  EXPECT_EQ(art["index"], Value(7));
  const Value& lone = root["filterArray"].array()->at(19);
  EXPECT_EQ(lone["group"], Value(-1));
  EXPECT_FALSE(lone.contains("index"));
  // Filter 3 is at position 4 of group 2; filter 19, with no group, answers position 0 though its
  // record has no index key.
  EXPECT_EQ(model().groupOfFilterFromFilterIndex(3), 2);
  EXPECT_EQ(model().indexOfFilterFromFilterIndex(3), 4);
  EXPECT_EQ(model().indexOfFilterFromFilterIndex(19), 0);

  EXPECT_EQ(model().filtersOfGroupAtIndexWithPhase(7, 0), (std::vector<int>{31, 32, 33}));
  EXPECT_EQ(model().nameOfGroupAtIndexAtPhase(1, 0), "艺术");
  EXPECT_EQ(model().imageOfGroupAtIndexAtPhase(0, 0), "最爱_off.png");
  EXPECT_EQ(model().imageSelectedOfGroupAtIndexAtPhase(2, 1), "自拍_on.png");
  EXPECT_EQ(model().settingImageOfGroupAtIndexAtPhase(7, 0), "黑白_setting_off.png");
  EXPECT_EQ(model().nameOfFilterAtIndex(35), "美型");
  EXPECT_EQ(model().imageOfFilterAtIndex(35), "自拍_清新美白.png");
  EXPECT_EQ(model().getGroupCountAtPhase(0), 8);
  // Seven of eight groups are visible because the empty favourites group does not count.
  EXPECT_EQ(model().getVisiableGroupCountAtPhase(0), 7);  // the favourites are empty
}

TEST_F(FilterModelTest, AnotherVersionOrADamagedFileIsReplacedByTheFactoryCatalogue) {
  // damaged tells whether the case must also log the damaged-file line; a version mismatch alone
  // is replaced without it.
  struct Case {
    const char* what;
    std::function<void(Value&)> change;
    bool damaged;  // said in an error line
  };
  // These helpers reach into a root just written by the model, so the keys they read are present.
  auto filters = [](Value& r) -> Value::Array& { return *r.dictionary()->at("filterArray").array(); };
  auto groups = [](Value& r) -> Value::Array& { return *r.dictionary()->at("groupArray").array(); };
  auto members = [&](Value& r, int g) -> Value::Array& {
    return *groups(r)[g].dictionary()->at("filters").array();
  };
  // Structural damage here means a wrong count, an out-of-range or non-integer member, a missing
  // final id, a non-integer preview, a group past 7, a members field that is not a list, or a
  // missing news count.
  const Case cases[] = {
      {"another version", [](Value& r) { r.set("version", Value("v3.0")); }, false},
      {"no version", [](Value& r) { r.set("version", Value()); }, false},
      {"47 filters", [&](Value& r) { filters(r).pop_back(); }, true},
      {"7 groups", [&](Value& r) { groups(r).pop_back(); }, true},
      {"member 48", [&](Value& r) { members(r, 0).push_back(Value(48)); }, true},
      {"member -1", [&](Value& r) { members(r, 3).push_back(Value(-1)); }, true},
      {"member as text", [&](Value& r) { members(r, 3).push_back(Value("5")); }, true},
      {"no final id", [&](Value& r) { filters(r)[5].set("final", Value()); }, true},
      {"preview as text", [&](Value& r) { filters(r)[5].set("preview", Value("20")); }, true},
      {"group 9", [&](Value& r) { filters(r)[5].set("group", Value(9)); }, true},
      {"filters not a list", [&](Value& r) { groups(r)[2].set("filters", Value(3)); }, true},
      {"no news count", [](Value& r) { r.set("newsCount", Value()); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh factory file with filter 5 flushed as a favourite, so the
    // fallback shows as an empty favourites group.
    QVFilterManager::resetForTesting();
    kit::removeFile(path());
    model().addFilterToFavoriteAtPhase(5, 0);  // a user edit the fallback must drop
    model().flushFilterGroupConfig();
    Value root = fileRoot();
    c.change(root);
    ASSERT_TRUE(kit::Plist::writeFile(path(), root));
    // Log lines written before the reload are skipped, so only this case's messages are searched.
    size_t logged = logLines().size();

    // The reload reads the altered file; the fallback must give the factory summary and also
    // rewrite the file to equal the in-memory catalogue.
    QVFilterManager::resetForTesting();
    EXPECT_EQ(model().formatFilterMgrStat(), factorySummary());
    EXPECT_TRUE(model().filtersOfGroupAtIndexWithPhase(0, 0).empty());
    EXPECT_EQ(fileRoot(), model().catalogue().toValue());  // the file was rebuilt too
    bool errorLine = false;
    for (size_t i = logged; i < logLines().size(); ++i) {
      errorLine |= logLines()[i].find("FilterGroupConfig.plist is damaged") != std::string::npos;
    }
    EXPECT_EQ(errorLine, c.damaged);
  }

  // A file that is no property list at all.
  ASSERT_TRUE(kit::writeFileAtomic(path(), std::string("<plist><dict><key>version")));
  QVFilterManager::resetForTesting();
  EXPECT_EQ(model().formatFilterMgrStat(), factorySummary());

  // A sound file of this version is kept with the user's edits.
  model().setHiddenOfFilterAtIndex(true, 6);
  model().flushFilterGroupConfig();
  // The hidden mark survives this reload because it was flushed first.
  QVFilterManager::resetForTesting();
  EXPECT_TRUE(model().isHiddenFilterAtIndex(6));
}

TEST_F(FilterModelTest, OlderDeviceModelsPreviewWithTheCheaperLooks) {
  // Seven filter indexes whose preview ids depend on the device model; 46 and 5 give 82 and 20 on
  // every row.
  const int indexes[] = {10, 38, 42, 13, 14, 46, 5};
  struct {
    const char* machine;
    std::vector<int> previews;
  } table[] = {
      {"iPhone3,1", {3, 92, 106, 0, 0, 82, 20}},    // model code 11
      {"x86_64", {3, 92, 106, 0, 0, 82, 20}},       // unknown model: code 0
      {"iPhone4,1", {81, 93, 107, 76, 75, 82, 20}},  // model code 12
      {"iPhone5,2", {81, 93, 107, 76, 75, 82, 20}},  // the default device
  };
  for (auto& row : table) {
    // Device::set overrides the machine name read by generateFilter; the first two rows give 3,
    // 92, 106, 0 and 0 for indexes 10, 38, 42, 13 and 14, the last two 81, 93, 107, 76 and 75.
    kit::Device::set("machineName", Value(row.machine));
    std::vector<int> previews;
    for (int i : indexes) previews.push_back(QVFilterFactorySettings::generateFilter(i).preview);
    EXPECT_EQ(previews, row.previews) << row.machine;
  }
  // The default device facts take the full-quality previews and the newest system path.
  kit::Device::reset();
  EXPECT_GE(QVDevice::deviceType(), 12);
  EXPECT_EQ(QVDevice::osVersion(), 3);
}

TEST_F(FilterModelTest, FilterQueries) {
  // Filter 11 gives final id 2 for the back camera and 95 for the front.
  EXPECT_EQ(model().finalOfFilterAtIndexAndUseForFront(11, false), 2);
  EXPECT_EQ(model().finalOfFilterAtIndexAndUseForFront(11, true), 95);
  EXPECT_EQ(model().finalOfFilterAtIndexAndUseForFront(5, true), 20);
  EXPECT_EQ(model().finalOfFilterAtIndexAndUseForFront(21, true), 13);

  // Filter 36 supports languages 2 and 22 but not 4, while filter 5 supports 4.
  EXPECT_TRUE(model().isFilterAtIndexSupportLanguage(36, 2));
  EXPECT_TRUE(model().isFilterAtIndexSupportLanguage(36, 22));
  EXPECT_FALSE(model().isFilterAtIndexSupportLanguage(36, 4));
  EXPECT_TRUE(model().isFilterAtIndexSupportLanguage(5, 4));

  EXPECT_TRUE(model().isRealTimeFilterAtIndex(5));
  EXPECT_FALSE(model().isRealTimeFilterAtIndex(16));
  // Filter 20 answers true as both single-input and multi-input, so the two queries do not exclude
  // each other.
  EXPECT_TRUE(model().isSingleInputFilterAtIndex(20));
  EXPECT_TRUE(model().isMultiInputFilterAtIndex(20));
  EXPECT_FALSE(model().isSingleInputFilterAtIndex(21));
  EXPECT_TRUE(model().isNewFilterAtIndex(40));

  // The photo editor's picker offers single-input filters other than 34 and 35.
  auto phaseOne = [](int group) {
    // Filters a group's phase-1 list the way the picker does, dropping 34, 35 and anything that is
    // not single-input.
    std::vector<int> shown;
    for (int i : model().filtersOfGroupAtIndexWithPhase(group, 1)) {
      if (model().isSingleInputFilterAtIndex(i) && i != 34 && i != 35) shown.push_back(i);
    }
    return shown;
  };
  EXPECT_EQ(phaseOne(2), (std::vector<int>{1, 2}));
  EXPECT_EQ(phaseOne(4), (std::vector<int>{17, 18, 20}));

  // Indexes outside the catalogue read as an empty item and edit nothing.
  EXPECT_EQ(model().nameOfFilterAtIndex(48), "");
  EXPECT_EQ(model().finalOfFilterAtIndexAndUseForFront(-1, false), 0);
  EXPECT_EQ(model().groupOfFilterFromFilterIndex(100), -1);
  EXPECT_TRUE(model().filtersOfGroupAtIndexWithPhase(8, 0).empty());
  // 48 is one past the last filter; these out-of-range edits must change nothing, leaving the
  // factory summary and no change records.
  model().setHiddenOfFilterAtIndex(true, 48);
  model().addFilterToFavoriteAtPhase(-1, 0);
  model().removeFilterFromFavoriteAtPhase(0, 0);
  model().moveIndex1ToIndex2InGroupAtPhase(0, 1, 9, 0);
  EXPECT_EQ(model().formatFilterMgrStat(), factorySummary());
  EXPECT_TRUE(changes().empty());
}

TEST_F(FilterModelTest, FavouritesAndHiddenFiltersShiftTheVisibleGroups) {
  // Adding 31 a second time leaves one entry and records nothing; favourites keep the order they
  // were added in.
  model().addFilterToFavoriteAtPhase(31, 0);
  model().addFilterToFavoriteAtPhase(32, 0);
  model().addFilterToFavoriteAtPhase(31, 0);  // already a favourite: nothing
  EXPECT_EQ(model().filtersOfGroupAtIndexWithPhase(0, 0), (std::vector<int>{31, 32}));
  EXPECT_TRUE(model().isVisiableGroupWithIndexAtPhase(0, 0));
  EXPECT_TRUE(model().isVisiableGroupWithIndexAtPhase(7, 0));
  EXPECT_EQ(model().getVisiableGroupCountAtPhase(0), 8);

  // Group 7 holds 31, 32 and 33; with 31 and 32 as favourites and 33 hidden it counts as
  // invisible, and taking 31 out of the favourites below makes it visible again.
  model().setHiddenOfFilterAtIndex(true, 33);  // group 7: favourites and a hidden one
  EXPECT_FALSE(model().isVisiableGroupWithIndexAtPhase(7, 0));
  for (int i : {27, 28, 29, 30}) model().setHiddenOfFilterAtIndex(true, i);  // all hidden
  EXPECT_FALSE(model().isVisiableGroupWithIndexAtPhase(6, 0));
  // Visible groups drop from 8 to 6: group 6 with all four hidden and group 7; the favourites show
  // 2 items and group 1 shows 10.
  EXPECT_EQ(model().getVisiableGroupCountAtPhase(0), 6);
  EXPECT_EQ(model().getVisiableItemInGroupAtPhase(0, 0), 2);
  EXPECT_EQ(model().getVisiableItemInGroupAtPhase(1, 0), 10);

  model().removeFilterFromFavoriteAtPhase(0, 0);  // filter 31
  EXPECT_FALSE(model().isFavoriteFilterAtIndex(31));
  EXPECT_TRUE(model().isVisiableGroupWithIndexAtPhase(7, 0));
  model().setHiddenOfFilterAtIndex(false, 33);
  model().setHiddenOfFilterAtIndex(false, 33);  // recorded although nothing changed

  // Summary codes seen here: 31=2 once removed from the favourites, 32=0 as a favourite, 33=2 once
  // unhidden, 30=1 hidden. Change codes: 0 added, 1 removed, 4 hidden, 3 unhidden; a repeated
  // unhide records again.
  EXPECT_EQ(model().formatFilterMgrStat().substr(0, 8), "{0=2#1=2");
  EXPECT_NE(model().formatFilterMgrStat().find("#30=1#31=2#32=0#33=2#"), std::string::npos);
  EXPECT_EQ(changes(), (std::vector<std::string>{"31,0", "32,0", "33,4", "27,4", "28,4", "29,4", "30,4",
                                                 "31,1", "33,3", "33,3"}));
}

TEST_F(FilterModelTest, NewMarksAndMovesInsideAGroup) {
  // Clearing the mark of filter 5, which is not new, keeps the count at 5; filter 40 takes it to 4
  // and back to 5.
  model().setNewOfFilterAtIndex(false, 5);
  EXPECT_EQ(model().newFiltersCount(), 5);
  model().setNewOfFilterAtIndex(false, 40);
  EXPECT_EQ(model().newFiltersCount(), 4);
  EXPECT_FALSE(model().isNewFilterAtIndex(40));
  model().setNewOfFilterAtIndex(true, 40);
  EXPECT_EQ(model().newFiltersCount(), 5);

  // Moving position 0 to 2 in group 7 turns 31, 32, 33 into 32, 33, 31; a "to" equal to the member
  // count and a negative "from" are ignored.
  model().moveIndex1ToIndex2InGroupAtPhase(0, 2, 7, 0);
  EXPECT_EQ(model().filtersOfGroupAtIndexWithPhase(7, 0), (std::vector<int>{32, 33, 31}));
  model().moveIndex1ToIndex2InGroupAtPhase(0, 3, 7, 0);   // "to" at the member count
  model().moveIndex1ToIndex2InGroupAtPhase(-1, 0, 7, 0);  // negative "from"
  EXPECT_EQ(model().filtersOfGroupAtIndexWithPhase(7, 0), (std::vector<int>{32, 33, 31}));
  model().moveIndex1ToIndex2InGroupAtPhase(2, 0, 7, 0);
  EXPECT_EQ(model().filtersOfGroupAtIndexWithPhase(7, 0), (std::vector<int>{31, 32, 33}));
  EXPECT_EQ(model().groupOfFilterFromFilterIndex(31), 7);  // factory place unchanged
  EXPECT_EQ(model().indexOfFilterFromFilterIndex(33), 2);
  // Each move that happens records status 2 for the moved filter, 31 both times; ignored moves
  // record nothing.
  EXPECT_EQ(changes(), (std::vector<std::string>{"31,2", "31,2"}));
}

TEST_F(FilterModelTest, FactoryRestoreClearsFavouritesAndHiddenFlags) {
  model().addFilterToFavoriteAtPhase(5, 0);
  model().setHiddenOfFilterAtIndex(true, 6);
  model().setHiddenOfFilterAtIndex(false, 14);
  model().setNewOfFilterAtIndex(false, 40);
  model().moveIndex1ToIndex2InGroupAtPhase(0, 1, 7, 0);
  // Option 1 clears favourites and hidden marks, hiding 14 again as in the factory state, but
  // keeps new marks and the order inside groups, so 0 to 1 in group 7 stays as 32, 31, 33; the
  // file is rewritten.
  model().restoreFilterGroupConfig(1);
  EXPECT_TRUE(model().filtersOfGroupAtIndexWithPhase(0, 0).empty());
  EXPECT_EQ(model().formatFilterMgrStat(), factorySummary());
  EXPECT_EQ(model().newFiltersCount(), 4);  // new marks and order are kept
  EXPECT_FALSE(model().isNewFilterAtIndex(40));
  EXPECT_EQ(model().filtersOfGroupAtIndexWithPhase(7, 0), (std::vector<int>{32, 31, 33}));
  EXPECT_EQ(fileRoot(), model().catalogue().toValue());

  // Without option bit 0 the hidden flags stay; the favourites still go with their bits.
  model().addFilterToFavoriteAtPhase(5, 0);
  model().setHiddenOfFilterAtIndex(true, 6);
  model().restoreFilterGroupConfig(0);
  EXPECT_FALSE(model().isFavoriteFilterAtIndex(5));
  EXPECT_TRUE(model().filtersOfGroupAtIndexWithPhase(0, 0).empty());
  EXPECT_TRUE(model().isHiddenFilterAtIndex(6));
}

TEST_F(FilterModelTest, EditsStayInMemoryUntilFlushed) {
  // undo drops edits not yet flushed, here the favourite just added.
  model().addFilterToFavoriteAtPhase(5, 0);
  model().undoFilterGroupConfig();
  EXPECT_FALSE(model().isFavoriteFilterAtIndex(5));

  model().addFilterToFavoriteAtPhase(5, 0);
  model().flushFilterGroupConfig();
  // Hiding 6 after the flush is lost on the relaunch, while the flushed favourite stays.
  model().setHiddenOfFilterAtIndex(true, 6);
  QVFilterManager::resetForTesting();  // the next launch
  EXPECT_TRUE(model().isFavoriteFilterAtIndex(5));
  EXPECT_EQ(model().filtersOfGroupAtIndexWithPhase(0, 0), (std::vector<int>{5}));
  EXPECT_FALSE(model().isHiddenFilterAtIndex(6));

  // An update of the program resets everything.
  kit::Bundle::setInfoValueForTesting("CFBundleVersion", Value("3.2"));
  QVFilterManager::resetForTesting();
  EXPECT_FALSE(model().isFavoriteFilterAtIndex(5));
  EXPECT_EQ(fileRoot()["version"], Value("v3.2"));

  // removeFilterConfigFile must report success and leave no file at the path.
  EXPECT_TRUE(QVFilterFactorySettings::removeFilterConfigFile());
  EXPECT_FALSE(kit::fileExists(path()));
}

}  // namespace
