/*
 * Tests how the collage manager builds and keeps its catalogue file at launch. The first load
 * writes the built-in tables and drops earlier downloads. A later load of the same app version
 * keeps a changed file, and any other version or unusable file is rebuilt. The tests also cover
 * the device-dependent photo maximum, style names, the guides each style id asks for, and the
 * lifecycle notices that write the file. The fixture resets the manager before each test, so the
 * first defaultManager() call acts as a new launch.
 */
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "app/base/Statistics.h"
#include "app/collage/QVCollageFactorySettings.h"
#include "app/collage/DIYFileManager.h"
#include "platform/foundation/SystemNotifications.h"
#include "tests/app/collage/catalogue/CollageFixture.h"

namespace {

using collage_test::CollageTest;

// Reads the expected catalogue from the test data folder and puts the running app version in place
// of the APP_VERSION placeholder, so the comparison holds for any build; 11 is the length of that
// placeholder.
kit::Value golden() {
  auto text = kit::readTextFile(std::string(QV_COLLAGE_TEST_DATA) + "/CollagesConfig.golden.plist");
  EXPECT_TRUE(text);
  std::string s = text.value_or("");
  s.replace(s.find("APP_VERSION"), 11, Statistics::getAppVersion());
  return kit::Plist::read(s).value_or(kit::Value());
}

// The first launch copies the built-in tables into the file, exactly, and takes away
// downloaded materials of an earlier install.
TEST_F(CollageTest, FirstLoadWritesTheBuiltInCatalogue) {
  // A stale downloaded file from an earlier install; after the first load the whole DIY folder
  // must be gone, not just this file.
  writeFile(doc("DIY/seedFrame0.png"), "old");
  QVCollageManager& m = QVCollageManager::defaultManager();
  EXPECT_EQ(storedCatalogue(), golden());
  EXPECT_EQ(m.catalogue(), golden());
  EXPECT_FALSE(kit::fileExists(doc("DIY")));
  EXPECT_EQ(m.getMaxPhotoCount(), 12);
  EXPECT_EQ(m.getSingelNumMax(), 5);
  EXPECT_EQ(m.getStyleIDArrayBySingel(false), (std::vector<int>{0, 1, 2, 3, 4, 7, 5, 6}));
  EXPECT_EQ(m.getStyleIDArrayBySingel(true), (std::vector<int>{8, 0, 1, 2, 3, 7, 5}));
  // The built-in tag; PackageUpdateTest calls it kInstalled and compares server tags against it.
  EXPECT_EQ(m.gethashcode(), "1123456789ABCDEF");
  EXPECT_TRUE(m.stuffHasComplete());
  EXPECT_FALSE(m.checkDataFromTempFile());
  // The built-in catalogue has no style 9, so the lookup gives null; style 4 is asserted non-null
  // before it is dereferenced.
  EXPECT_EQ(m.collageAtID(9), nullptr);
  ASSERT_NE(m.collageAtID(4), nullptr);
  EXPECT_EQ((*m.collageAtID(4))["Filters"].size(), 0u);
  // The first paperColor index of style 7, passed through getColor, must give black.
  EXPECT_EQ(m.getColor(int((*m.collageAtID(7))["paperColor"].array()->at(0).toInt())), kit::Color::black());
}

// A launch of the same version keeps what a package changed; another version, or a
// file that cannot serve as a catalogue, is rebuilt and the downloaded materials go.
TEST_F(CollageTest, SameVersionKeepsTheFileOtherwiseItIsRebuilt) {
  struct Case {
    const char* what;
    std::function<void()> spoil;  // runs on the stored file after a package changed it
    bool kept;
  };
  // Rewrites only app_version in the stored file, so the next load sees a file left by another
  // version.
  auto setVersion = [](const char* v) {
    kit::Value c = storedCatalogue();
    c.set("app_version", v);
    kit::Plist::writeFile(doc("CollagesConfig.plist"), c);
  };
  const Case cases[] = {
      {"same version", [] {}, true},
      {"other version", [&] { setVersion("v0.9 (build 1)"); }, false},
      {"not a property list", [] { writeFile(doc("CollagesConfig.plist"), "garbage"); }, false},
      {"an array", [] { kit::Plist::writeFile(doc("CollagesConfig.plist"), kit::Value(kit::Value::Array{})); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh manager and no stored file, so the catalogue read on the next
    // line is the built-in one.
    QVCollageManager::resetForTesting();
    QVFileManage::removeFile(doc("CollagesConfig.plist"));
    kit::Value changed = QVCollageManager::defaultManager().catalogue();
    kit::Value header = changed["collages"];
    header.set("Collages", kit::Value(kit::Value::Array{kit::Value(5)}));
    header.set("hashcode", "NY");
    changed.set("collages", header);
    ASSERT_TRUE(kit::Plist::writeFile(doc("CollagesConfig.plist"), changed));
    // This downloaded file survives only when the catalogue is kept.
    writeFile(doc("DIY/seedFrame0.png"), "new");
    c.spoil();
    QVCollageManager::resetForTesting();
    QVCollageManager& m = QVCollageManager::defaultManager();
    EXPECT_EQ(m.gethashcode(), c.kept ? "NY" : "1123456789ABCDEF");
    EXPECT_EQ(m.getStyleIDArrayBySingel(false).size(), c.kept ? 1u : 8u);
    EXPECT_EQ(kit::fileExists(doc("DIY/seedFrame0.png")), c.kept);
    // Whether kept or rebuilt, the stored file ends up carrying the running version.
    EXPECT_EQ(storedCatalogue()["app_version"].toString(), Statistics::getAppVersion());
  }
}

// An install cut short leaves its folder; the next load removes it.
TEST_F(CollageTest, LeftoverInstallingFolderIsRemovedAtLoad) {
  // A half-written install folder that the next load must remove.
  writeFile(DIYFileManager::installingFolderPath() + "/seedFrame0.png", "half");
  QVCollageManager::defaultManager();
  EXPECT_FALSE(kit::fileExists(DIYFileManager::installingFolderPath()));
}

// Unknown machine names and iPod4,1 allow 8 photos, and both iPhone names allow 12. Removing the
// stored file before the reset makes the value be worked out again rather than read back, and it
// is also written as photoNumMax.
TEST_F(CollageTest, MostPhotosFollowTheDeviceType) {
  const std::pair<const char*, int> cases[] = {{"Mystery1,1", 8}, {"iPod4,1", 8}, {"iPhone3,1", 12}, {"iPhone5,2", 12}};
  for (auto [machine, most] : cases) {
    SCOPED_TRACE(machine);
    kit::Device::set("machineName", kit::Value(machine));
    QVFileManage::removeFile(doc("CollagesConfig.plist"));
    QVCollageManager::resetForTesting();
    EXPECT_EQ(QVCollageManager::defaultManager().getMaxPhotoCount(), most);
    EXPECT_EQ(storedCatalogue()["collages"]["photoNumMax"].toInt(), most);
  }
}

TEST_F(CollageTest, StylesCarryTheirChineseAndEnglishNames) {
  // CHname and CH2name hold the same text for every style listed.
  const std::tuple<int, const char*, const char*> names[] = {
      {0, "圆角", "Roundrect"},  {7, "自然", "Natural"},        {1, "经典", "Classic"},
      {2, "Quadrata", "Quadrata"}, {3, "随意的优雅", "Casual Elegant"}, {5, "元旦", "Happy New Year"},
      {6, "散落的曾经", "Memory Pieces"}, {4, "拼接", "Waterfall"}, {8, "七色", "Rainbow"}};
  QVCollageManager& m = QVCollageManager::defaultManager();
  for (auto [id, ch, en] : names) {
    const kit::Value* style = m.collageAtID(id);
    ASSERT_NE(style, nullptr) << id;
    EXPECT_EQ((*style)["CHname"].toString(), ch);
    EXPECT_EQ((*style)["CH2name"].toString(), ch);
    EXPECT_EQ((*style)["ENname"].toString(), en);
  }
}

TEST_F(CollageTest, GuidesAreAskedByStyleId) {
  for (int id = 0; id <= 10; id++) {
    // Styles 3, 5 and 6 ask for the double-click guide. Every other id except 8 and 9 asks for the
    // long-press guide. For example, 8 asks for neither, and 10 asks for the long-press guide
    // only.
    const bool framed = id == 3 || id == 5 || id == 6;
    EXPECT_EQ(QVCollageManager::needLongPressGuideWith(id), !(framed || id == 8 || id == 9)) << id;
    EXPECT_EQ(QVCollageManager::needDoubleClickGuideWith(id), framed) << id;
  }
}

// The background and terminate notices both write the catalogue.
TEST_F(CollageTest, LifeCycleNoticesWriteTheCatalogue) {
  // Each pass sets the server hash code to the notice's own name, so the stored HashInServer shows
  // which notice wrote the file; advance(0.1) lets the write run first.
  for (const char* notice : {kit::kAppDidEnterBackground, kit::kAppWillTerminate}) {
    SCOPED_TRACE(notice);
    QVCollageManager& m = QVCollageManager::defaultManager();
    m.setServerHashCode(notice);
    kit::NotificationCenter::defaultCenter().post(notice);
    advance(0.1);
    EXPECT_EQ(storedCatalogue()["collages"]["HashInServer"].toString(), notice);
  }
}

}  // namespace
