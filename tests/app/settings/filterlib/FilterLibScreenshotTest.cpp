// Screenshots of the filter library's boxes in both skins, written beside the test
// binary for looking: an open normal group with all three marks, the favourites box,
// and a highlighted last header with its tailer.
#include <gtest/gtest.h>

#include <string>

#include "app/frame/QVImageView.h"
#include "app/settings/filterlib/QVFilterGroupFavoriteCell.h"
#include "app/settings/filterlib/QVFilterGroupHeader.h"
#include "app/settings/filterlib/QVFilterGroupTableViewTailer.h"
#include "app/settings/filterlib/QVFilterManagerAdapter.h"
#include "platform/foundation/Bundle.h"
#include "tests/app/settings/filterlib/FilterLibFixture.h"

namespace {

using kit::Rect;

class FilterLibScreenshotTest : public filterlib_test::FilterLibTest {
 protected:
  // One group table: headers of `groups` from the top margin down, the open group's
  // box under its header, the tailer last; clipped like the page's tables.
  struct Table {
    std::shared_ptr<kit::View> view;
    std::vector<std::shared_ptr<QVFilterGroupHeader>> headers;
    std::shared_ptr<QVFilterGroupTableViewTailer> tailer;
  };
  Table addTable(double y, const std::vector<int>& groups, int open, double topMargin, double bottomMargin) {
    Table t;
    t.view = std::make_shared<kit::View>(Rect(13, y, 294, 0));
    t.view->setClipsToBounds(true);
    double at = topMargin;
    for (size_t k = 0; k < groups.size(); ++k) {
      int group = groups[k];
      QVGroupInfo info = adapter.groupInfoAtIndex(group);
      auto header = std::make_shared<QVFilterGroupHeader>(Rect(0, at, 294, 50));
      header->init();
      header->setName(kit::Bundle::localizedString(info.name));
      header->setNormalIcon(info.normal);
      header->setSelectedIcon(info.selected);
      header->setHasNew(group == 1);
      header->setEnableTopRound(k == 0);
      t.view->addSubview(header);
      t.headers.push_back(header);
      at += 50;
      if (group != open) continue;
      header->setOpened(true);
      std::shared_ptr<QVFilterGroupCell> cell;
      if (group == 0) cell = std::make_shared<QVFilterGroupFavoriteCell>();
      else cell = std::make_shared<QVFilterGroupCell>();
      cell->setContentWithArray(adapter.filtersInGroup(group));
      cell->setShowTopBorder(true);
      cell->setShowLeftBorder(true);
      cell->setShowRightBorder(true);
      cell->setFrame(Rect(0, at, 294, cell->frame().height()));
      t.view->insertSubview(cell, 0);  // under the headers, as table rows lie
      at += cell->frame().height();
    }
    t.tailer = std::make_shared<QVFilterGroupTableViewTailer>(Rect(0, 0, 294, 1));
    t.tailer->setFrame(Rect(0, at, 294, bottomMargin));
    t.view->addSubview(t.tailer);
    t.view->setFrame(Rect(13, y, 294, std::min(at + bottomMargin, 568 - y)));
    window->addSubview(t.view);
    return t;
  }
  void showPage() {
    clearWindow();
    window->addSubview(QVSkinFactory::getBackgroundView());
  }
  void clearWindow() {
    auto views = window->subviews();
    for (auto& v : views) v->removeFromSuperview();
  }
  void shoot(const std::string& what, int skin) {
    advance(1);  // arrows turned, guides faded
    saveScreenshot("filterlib_" + what + "_" + skinName(skin) + ".png");
  }

  QVFilterManagerAdapter adapter{0};
};

TEST_F(FilterLibScreenshotTest, BoxesInBothSkins) {
  // Counters at 2: no guides over the boxes.
  QVSettingManager::setUserDefaultsWithIntValue("filter_library_nomral", 2);
  QVSettingManager::setUserDefaultsWithIntValue("filter_library_favorite", 2);
  for (int skin : {0, 1}) {
    useSkin(skin);
    // An open normal group: new, shown and hidden marks; favourites folded above.
    adapter.resetFactorySettings();
    showPage();
    Table favorites = addTable(15, {0}, -1, 0.01, 1);
    addTable(favorites.view->frame().maxY() + 15, {1, 2}, 1, 4, 14);
    shoot("open_group", skin);

    // The favourites box open with five filters, the normal groups folded below.
    for (auto [index, group] : {std::pair{0, 3}, {1, 2}, {2, 5}, {0, 7}, {1, 4}})
      adapter.addFilterToFavoriteAtGroup(index, group);
    showPage();
    favorites = addTable(15, {0}, 0, 0.01, 1);
    addTable(favorites.view->frame().maxY() + 15, {1, 2, 3, 4, 5, 6, 7}, -1, 4, 14);
    shoot("favorites", skin);

    // The last header of the normal table highlighted as a drop target, with its tailer.
    adapter.resetFactorySettings();
    showPage();
    favorites = addTable(15, {0}, -1, 0.01, 1);
    Table normal = addTable(favorites.view->frame().maxY() + 15, {1, 2, 3, 4, 5, 6, 7}, -1, 4, 14);
    normal.headers.back()->setHighlight(true);
    normal.tailer->setHighlight(true);
    shoot("highlight", skin);
  }
  clearWindow();
  expectEveryBundleImageFound();
}

}  // namespace
