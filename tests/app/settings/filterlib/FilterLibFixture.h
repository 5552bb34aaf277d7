// Shared set-up of the filter library tests: fresh settings, skin, window and
// statistics, a filter model on the factory catalogue in the temporary Documents folder,
// and helpers to read the catalogue file back and to save screenshots in both skins.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/base/Statistics.h"
#include "app/filters/QVFilterFactorySettings.h"
#include "app/filters/QVFilterManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Plist.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Renderer.h"
#include "app/settings/filterlib/QVFilterGroupCell.h"
#include "platform/shell/HeadlessDriver.h"
#include "tests/app/frame/skin/SkinTestSupport.h"

namespace filterlib_test {

// Records what the icons report, as the group table would receive it.
struct RecordingIconDelegate : QVFilterSettingButtonDelegate {
  struct Move {
    QVFilterSettingButton* icon;
    int to;
  };
  std::vector<QVFilterSettingButton*> taps;
  std::vector<kit::GestureState> presses;
  std::vector<Move> moves;
  // Taps act as the table does on a normal icon: a new mark is cleared, else the
  // shown state flips.
  bool actLikeTheTable = false;

  void didFilterButtonTapped(QVFilterSettingButton& b) override {
    taps.push_back(&b);
    auto* normal = dynamic_cast<QVFilterSettingNormalBtn*>(&b);
    if (!actLikeTheTable || !normal) return;
    if (normal->isNew()) normal->setIsNew(false);
    else normal->setSelected(!normal->selected());
  }
  void dragableViewDragWithCloneViewAndTarget(kit::GestureRecognizer& g, QVFilterSettingButton&) override {
    presses.push_back(g.state());
  }
  void moveFilterButtonToIndex(QVFilterSettingButton& b, int to) override { moves.push_back({&b, to}); }
};

// A record of a factory filter as the adapter makes it.
inline QVFilterInfo filterRecord(int i, bool isNew = false, bool active = true) {
  static const char* const names[] = {"素描", "蜡笔", "版画", "水彩", "油画", "水粉", "彩铅", "水墨"};
  static const char* const icons[] = {"艺术_素描.png", "艺术_蜡笔.png", "艺术_版画.png", "艺术_水彩.png",
                                      "艺术_油画.png", "艺术_水粉.png", "艺术_彩铅.png", "艺术_水墨.png"};
  return {names[i % 8], icons[i % 8], isNew, active, false, 1, i};
}
inline std::vector<QVFilterInfo> filterRecords(int n) {
  std::vector<QVFilterInfo> out;
  for (int i = 0; i < n; ++i) out.push_back(filterRecord(i));
  return out;
}

class FilterLibTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    kit::Bundle::reload();
    Statistics::resetForTesting();
    QVFilterManager::resetForTesting();
    QVFilterManager::defaultManager();  // writes the factory catalogue
  }
  void TearDown() override {
    QVFilterManager::resetForTesting();
    Statistics::resetForTesting();
    kit::Bundle::reload();
    SkinTest::TearDown();
  }
  static QVFilterManager& model() { return QVFilterManager::defaultManager(); }
  // The catalogue file as read back, in its property-list form ("" when unreadable).
  static kit::Value fileCatalogue() {
    auto root = kit::Plist::readFile(QVFilterFactorySettings::filterGroupConfigPath());
    if (!root) return {};
    auto catalogue = QVFilterCatalogue::fromValue(*root);
    return catalogue ? catalogue->toValue() : kit::Value();
  }
  static kit::Value modelCatalogue() { return model().catalogue().toValue(); }

  static void useSkin(int mode) {
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
  }
  static std::string skinName(int mode) { return mode ? "pink" : "default"; }

  // A box of `Cell` filled with the records, in the window with its top left at `at`.
  template <class Cell>
  std::shared_ptr<Cell> placeCell(const std::vector<QVFilterInfo>& records, kit::Point at = {13, 100}) {
    auto cell = std::make_shared<Cell>();
    cell->setContentWithArray(records);
    cell->setCellDelegate(&icons);
    cell->setFrame(kit::Rect(at.x, at.y, cell->frame().width(), cell->frame().height()));
    window->addSubview(cell);
    return cell;
  }
  // A point of a view, in the window (screen) space the driver's fingers use.
  static kit::Point onScreen(const kit::View& view, kit::Point p) { return view.convertPointToView(p, nullptr); }

  RecordingIconDelegate icons;
  kit::HeadlessDriver driver;
  // Writes the screen at scale 2 beside the test binary.
  static void saveScreenshot(const std::string& name) {
    kit::Image shot = kit::screenshot(2);
    EXPECT_FALSE(shot.isEmpty());
    EXPECT_TRUE(kit::writeFileAtomic(name, kit::encodePNG(shot)));
  }
};

}  // namespace filterlib_test
