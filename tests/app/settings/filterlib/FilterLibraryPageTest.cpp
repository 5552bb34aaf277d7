// The filter library page driven through its screen: folding and unfolding the groups,
// dragging a filter into the favourites, reordering and removing favourites, taps on
// filters, and what leaving the page records and posts. Fingers go through the headless
// driver on the manual clock; edits are checked in the catalogue file read back.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/base/QVPushStatic.h"
#include "app/filters/QVFilterControl.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVToolBar.h"
#include "app/frame/QVView.h"
#include "app/settings/filterlib/QVFilterGroupFavoriteCell.h"
#include "app/settings/filterlib/QVFilterGroupLayout.h"
#include "app/settings/filterlib/QVFilterGroupTableViewTailer.h"
#include "app/settings/filterlib/QVFilterLibraryViewController.h"
#include "app/settings/filterlib/QVFilterManagerAdapter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/settings/filterlib/FilterLibFixture.h"

namespace {

using kit::Point;
using kit::Rect;
namespace layout = filter_group_layout;

class FilterLibraryPageTest : public filterlib_test::FilterLibTest {
 protected:
  void SetUp() override {
    FilterLibTest::SetUp();
    QVPushStatic::registerArchiveClass();
    // No filter starts marked new; the tests mark the ones they need.
    QVFilterManagerAdapter adapter(0);
    for (int group = 1; group < adapter.getGroupCount(); ++group)
      for (auto& info : adapter.filtersInGroup(group))
        adapter.setNewOfFilterAtGroup(false, info.originalIndex, info.originalGroup);
    changed = kit::NotificationCenter::defaultCenter().observe(QVFilterControl::kLibraryChanged,
                                                               [this](const kit::Notification&) { ++posts; });
  }
  void TearDown() override {
    changed = {};
    window->setRootViewController(nullptr);
    page.reset();
    nav.reset();
    kit::RunLoop::main().runUntilIdle();
    FilterLibTest::TearDown();
  }
  void open() {
    root = std::make_shared<kit::ViewController>();
    nav = std::make_shared<kit::NavigationController>(root);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    page = std::make_shared<QVFilterLibraryViewController>();
    nav->pushViewController(page, false);
    window->layoutIfNeeded();
    driver.advance(0.01);
  }
  QVFilterGroupTableScrollView& scroll() { return *page->tableScroll(); }
  QVFilterGroupTableView& favorites() { return *scroll().favoriteTable(); }
  QVFilterGroupTableView& normal() { return *scroll().normalTable(); }
  bool unlocked() { return favorites().isUserInteractionEnabled() && normal().isUserInteractionEnabled(); }
  static std::string barTitle(const kit::View& bar) {
    for (auto& v : bar.subviews())
      if (auto* label = dynamic_cast<QVLabel*>(v.get())) return label->text();
    return {};
  }
  static Point centreOnScreen(const kit::View& v) { return v.convertPointToView(v.bounds().center(), nullptr); }
  // Taps a header and lets every fold, unfold and report run, and the opened box's guide
  // (which keeps the touches on the first row while it shows) run out.
  void tapHeader(QVFilterGroupTableView& table, int section, bool settle = true) {
    driver.tap(centreOnScreen(*table.headerAt(section)));
    if (settle) driver.advance(3);
  }
  std::shared_ptr<QVFilterGroupCell> openBox(QVFilterGroupTableView& table) { return table.openCell(); }
  QVFilterSettingButton& icon(QVFilterGroupTableView& table, int i) { return *openBox(table)->iconArray()[size_t(i)]; }
  static std::vector<int> fileGroup(int group) {
    auto root = kit::Plist::readFile(QVFilterFactorySettings::filterGroupConfigPath());
    if (!root) return {};
    auto catalogue = QVFilterCatalogue::fromValue(*root);
    return catalogue ? catalogue->groups[size_t(group)].filters : std::vector<int>{};
  }
  static std::shared_ptr<QVPushStatic> notices() {
    return QVSettingManager::getUserDefaults("app_pushStatic").objectAs<QVPushStatic>();
  }
  static std::vector<std::string> linesOf(int id) {
    std::vector<std::string> out;
    for (auto& line : Statistics::instance().pendingLines())
      if (line.rfind("[" + std::to_string(id) + ",", 0) == 0) out.push_back(line);
    return out;
  }
  // "[id,time,a,b...]" -> "a,b..."
  static std::string fieldsOf(const std::string& line) {
    size_t first = line.find(',');
    size_t second = line.find(',', first + 1);
    return line.substr(second + 1, line.size() - second - 2);
  }
  // Long-presses the icon of an open box at its centre until the press begins.
  Point press(QVFilterSettingButton& target) {
    Point at = centreOnScreen(target);
    driver.touchDown(at);
    driver.advance(0.55);
    return at;
  }
  // Drags the finger of a pressed normal icon so that the clone's frame overlaps the
  // favourites box by `overlap` points in height (the clone's grip is its centre).
  void dragCloneToOverlap(Point from, double overlap) {
    auto* clone = scroll().cloneView();
    ASSERT_NE(clone, nullptr);
    double halfHeight = clone->frame().height() / 2;
    double centreY = favorites().frame().minY() + overlap - halfHeight;  // clone bottom = fav top + overlap
    Point target = scroll().convertPointToView({favorites().frame().midX(), centreY}, nullptr);
    for (int step = 1; step <= 4; ++step) {
      driver.touchMove({from.x + (target.x - from.x) * step / 4, from.y + (target.y - from.y) * step / 4});
      driver.advance(0.05);
    }
    // The highlight follows the clone's place before each move: one more sideways step.
    driver.touchMove({target.x + 1, target.y});
    driver.advance(0.3);
  }

  std::shared_ptr<kit::ViewController> root;
  std::shared_ptr<kit::NavigationController> nav;
  std::shared_ptr<QVFilterLibraryViewController> page;
  kit::Observation changed;
  int posts = 0;
};

TEST_F(FilterLibraryPageTest, BuildsFoldedWithTheTitleAndTheTwoTables) {
  open();
  EXPECT_EQ(barTitle(*page->topBar()), "滤镜管理");
  EXPECT_EQ(scroll().frame(), Rect(0, 54, 320, 514));
  EXPECT_EQ(favorites().frame(), Rect(13, 15, 294, 51));
  EXPECT_EQ(normal().frame(), Rect(13, 81, 294, 433));
  EXPECT_EQ(favorites().headerCount(), 1);
  EXPECT_EQ(normal().headerCount(), 7);
  EXPECT_EQ(favorites().unfoldSection(), -1);
  EXPECT_EQ(normal().unfoldSection(), -1);
  EXPECT_TRUE(favorites().headerAt(0)->enableTopRound());
  EXPECT_TRUE(normal().headerAt(0)->enableTopRound());
  EXPECT_FALSE(normal().headerAt(1)->enableTopRound());
  EXPECT_TRUE(unlocked());
}

// One group of the page is open at a time; a tap on another first folds the open one.
TEST_F(FilterLibraryPageTest, OpeningAGroupFoldsTheOpenOneFirst) {
  open();
  tapHeader(normal(), 2);  // group 3
  ASSERT_EQ(normal().unfoldSection(), 2);
  EXPECT_TRUE(normal().headerAt(2)->opened());
  ASSERT_NE(openBox(normal()), nullptr);
  EXPECT_TRUE(unlocked());

  tapHeader(normal(), 4, false);  // group 5
  EXPECT_FALSE(unlocked());
  driver.advance(0.05);  // the scroll to the top (none) and the fold
  EXPECT_EQ(normal().unfoldSection(), -1);
  EXPECT_EQ(openBox(normal()), nullptr);
  driver.advance(0.25);
  EXPECT_EQ(normal().unfoldSection(), -1);
  driver.advance(0.05);  // 0.32 s after the fold: the unfold starts
  EXPECT_EQ(normal().unfoldSection(), 4);
  EXPECT_FALSE(unlocked());
  driver.advance(0.4);  // its scroll and its box, not yet its report
  EXPECT_FALSE(unlocked());
  driver.advance(0.5);
  EXPECT_TRUE(unlocked());
  EXPECT_NE(openBox(normal()), nullptr);

  // The open header folds its group and opens nothing.
  tapHeader(normal(), 4);
  EXPECT_EQ(normal().unfoldSection(), -1);
  EXPECT_EQ(favorites().unfoldSection(), -1);
  EXPECT_TRUE(unlocked());
}

TEST_F(FilterLibraryPageTest, TheFirstNormalGroupClearsTheLibraryNoticeAndOthersKeepIt) {
  notices()->addNotify(7);
  open();
  EXPECT_FALSE(normal().headerAt(0)->dotView()->isHidden());
  tapHeader(normal(), 3);
  EXPECT_EQ(notices()->getNotifyStatus(7), 1);

  tapHeader(favorites(), 0);
  EXPECT_EQ(favorites().unfoldSection(), 0);
  EXPECT_EQ(normal().unfoldSection(), -1);
  // The favourites open: the page scrolls both boxes, the normal one shows all of itself.
  EXPECT_FALSE(normal().isScrollEnabled());
  EXPECT_DOUBLE_EQ(normal().frame().height(), normal().contentSize().height);
  EXPECT_EQ(scroll().contentSize().height, normal().frame().maxY());

  tapHeader(normal(), 0);
  EXPECT_EQ(favorites().unfoldSection(), -1);
  EXPECT_EQ(normal().unfoldSection(), 0);
  EXPECT_EQ(notices()->getNotifyStatus(7), 0);
  EXPECT_TRUE(normal().headerAt(0)->dotView()->isHidden());
  EXPECT_TRUE(normal().isScrollEnabled());
  EXPECT_NEAR(normal().frame().y(), 81, 0.1);  // back at rest below the folded favourites
  EXPECT_NEAR(normal().frame().maxY(), 514, 0.1);
  EXPECT_TRUE(unlocked());
}

// A new-marked filter of group 1 dragged onto the favourites header by `overlap` points.
struct DropCase {
  double overlap;
  bool lands;
};
class FilterLibraryDropTest : public FilterLibraryPageTest, public testing::WithParamInterface<DropCase> {};

TEST_P(FilterLibraryDropTest, ACloneOverlappingByMoreThan15PointsLandsInTheFavourites) {
  QVFilterManagerAdapter adapter(0);
  adapter.setNewOfFilterAtGroup(true, 1, 1);
  const int dragged = adapter.filterIndexFromIndexAtGroup(1, 1);
  const auto before = fileGroup(0);
  const size_t boxIcons = adapter.filtersInGroup(1).size();
  open();
  tapHeader(normal(), 0);
  QVFilterSettingButton& b = icon(normal(), 1);
  ASSERT_TRUE(dynamic_cast<QVFilterSettingNormalBtn&>(b).isNew());

  Point at = press(b);
  EXPECT_FALSE(dynamic_cast<QVFilterSettingNormalBtn&>(b).isNew());  // the mark goes with the press
  EXPECT_FALSE(adapter.filterInfoAtFilterIndex(dragged).isNew);
  ASSERT_NE(scroll().cloneView(), nullptr);
  EXPECT_TRUE(b.isHidden());
  EXPECT_EQ(scroll().dragMaskView()->superview(), &scroll());
  EXPECT_NE(favorites().maskView(), nullptr);
  EXPECT_FALSE(unlocked());
  // The icons after the dragged one closed its gap.
  driver.touchMove({at.x + 3, at.y});
  driver.advance(0.3);
  EXPECT_EQ(icon(normal(), 2).frame().origin, QVFilterGroupCell::getFrameByIndex(1).origin);

  dragCloneToOverlap(at, GetParam().overlap);
  EXPECT_EQ(favorites().headerAt(0)->highlight(), GetParam().lands);
  EXPECT_EQ(favorites().tailer()->highlight(), GetParam().lands);
  driver.touchUp(centreOnScreen(*scroll().cloneView()));
  EXPECT_EQ(scroll().dragMaskView()->superview(), nullptr);
  EXPECT_EQ(favorites().maskView(), nullptr);
  driver.advance(1.5);

  EXPECT_EQ(scroll().cloneView(), nullptr);
  EXPECT_TRUE(unlocked());
  EXPECT_FALSE(favorites().headerAt(0)->highlight());
  auto after = fileGroup(0);
  if (GetParam().lands) {
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), dragged);
    EXPECT_EQ(openBox(normal())->iconArray().size(), boxIcons - 1);
    for (auto& i : openBox(normal())->iconArray()) EXPECT_NE(i->index(), 1);
    EXPECT_EQ(QVSettingManager::getIntUserDefaults("filter_library_nomral"), 2);
  } else {
    EXPECT_EQ(after, before);
    EXPECT_FALSE(b.isHidden());
    EXPECT_EQ(b.frame(), QVFilterGroupCell::getFrameByIndex(1));
    EXPECT_EQ(icon(normal(), 2).frame(), QVFilterGroupCell::getFrameByIndex(2));  // the gap reopened
  }
}

INSTANTIATE_TEST_SUITE_P(Overlaps, FilterLibraryDropTest, testing::Values(DropCase{16, true}, DropCase{15, false}));

// Favourites built before the page opens, the box opened.
class FilterLibraryFavoritesTest : public FilterLibraryPageTest {
 protected:
  void openWithFavorites(int n) {
    QVFilterManagerAdapter adapter(0);
    for (int i = 0, group = 1; i < n; ++group)
      for (auto& info : adapter.filtersInGroup(group))
        if (i++ < n) adapter.addFilterToFavoriteAtGroup(info.originalIndex, info.originalGroup);
    open();
    tapHeader(favorites(), 0);
    ASSERT_EQ(openBox(favorites())->iconArray().size(), size_t(n));
  }
  std::vector<int> boxOrder() {
    std::vector<int> out;
    for (auto& i : openBox(favorites())->iconArray()) out.push_back(i->group() * 100 + i->index());
    return out;
  }
};

TEST_F(FilterLibraryFavoritesTest, AReorderIsWrittenAndTheBoxRebuiltInTheNewOrder) {
  openWithFavorites(3);
  const auto before = fileGroup(0);
  const auto order = boxOrder();

  // A press ending on its own place changes nothing.
  Point at = press(icon(favorites(), 1));
  driver.touchMove({at.x + 2, at.y});
  driver.advance(0.3);
  driver.touchUp({at.x + 2, at.y});
  driver.advance(1);
  EXPECT_EQ(fileGroup(0), before);
  EXPECT_TRUE(unlocked());
  EXPECT_NE(QVSettingManager::getIntUserDefaults("filter_library_favorite"), 2);

  // The first past the right part of the third moves to the end.
  auto* box = openBox(favorites()).get();
  at = press(icon(favorites(), 0));
  Point past = box->convertPointToView({230, 45}, nullptr);
  driver.touchMove(past);
  driver.advance(0.3);
  driver.touchUp(past);
  driver.advance(1);
  EXPECT_EQ(fileGroup(0), (std::vector<int>{before[1], before[2], before[0]}));
  EXPECT_EQ(boxOrder(), (std::vector<int>{order[1], order[2], order[0]}));
  EXPECT_NE(openBox(favorites()).get(), box);
  EXPECT_EQ(QVSettingManager::getIntUserDefaults("filter_library_favorite"), 2);
  EXPECT_TRUE(unlocked());
}

TEST_F(FilterLibraryFavoritesTest, RemovingTheFifthOfFiveShrinksTheBoxAndMovesTheNormalBoxUp) {
  openWithFavorites(5);
  ASSERT_EQ(openBox(favorites())->frame().height(), 168);
  const double normalY = normal().frame().y();
  const auto before = fileGroup(0);
  auto& fifth = dynamic_cast<QVFilterSettingFavoriteBtn&>(icon(favorites(), 4));
  driver.tap(centreOnScreen(*fifth.markView()));
  EXPECT_FALSE(unlocked());
  driver.advance(1.5);
  EXPECT_EQ(fileGroup(0), (std::vector<int>(before.begin(), before.begin() + 4)));
  EXPECT_EQ(openBox(favorites())->iconArray().size(), 4u);
  EXPECT_EQ(openBox(favorites())->frame().height(), 89);
  EXPECT_DOUBLE_EQ(normal().frame().y(), normalY - 78);
  EXPECT_TRUE(unlocked());
}

TEST_F(FilterLibraryPageTest, TapsClearTheMarkThenHideAndShowAndEachIsWritten) {
  QVFilterManagerAdapter adapter(0);
  adapter.setNewOfFilterAtGroup(true, 0, 3);
  const int filter = adapter.filterIndexFromIndexAtGroup(0, 3);
  notices()->addNotify(7);
  open();
  tapHeader(normal(), 2);
  auto& b = dynamic_cast<QVFilterSettingNormalBtn&>(icon(normal(), 0));
  // The item as the file holds it, as a new launch would read it.
  auto fileInfo = [&] {
    auto root = kit::Plist::readFile(QVFilterFactorySettings::filterGroupConfigPath());
    auto catalogue = root ? QVFilterCatalogue::fromValue(*root) : std::nullopt;
    QVFilterInfo info;
    if (!catalogue) return info;
    const auto& item = catalogue->filters[size_t(filter)];
    info.isNew = item.has(QVFilterAttribute::kNew);
    info.active = !item.has(QVFilterAttribute::kHidden);
    return info;
  };
  ASSERT_EQ(adapter.getNewFilterCount(), 1);
  driver.tap(centreOnScreen(b));
  driver.advance(0.1);
  EXPECT_FALSE(b.isNew());
  EXPECT_TRUE(b.selected());
  EXPECT_FALSE(fileInfo().isNew);
  EXPECT_EQ(notices()->getNotifyStatus(7), 0);  // the last new mark went
  driver.tap(centreOnScreen(b));
  driver.advance(0.1);
  EXPECT_FALSE(b.selected());
  EXPECT_FALSE(fileInfo().active);
  driver.tap(centreOnScreen(b));
  driver.advance(0.1);
  EXPECT_TRUE(b.selected());
  EXPECT_TRUE(fileInfo().active);
}

TEST_F(FilterLibraryPageTest, TheFakeHeaderShowsWhileTheNormalBoxIsScrolledDown) {
  open();
  EXPECT_TRUE(scroll().fakeNormalHeader()->isHidden());
  normal().setContentOffset({0, 20});
  EXPECT_FALSE(scroll().fakeNormalHeader()->isHidden());
  normal().setContentOffset({0, 0});
  EXPECT_TRUE(scroll().fakeNormalHeader()->isHidden());
}

TEST_F(FilterLibraryPageTest, LeavingWithoutEditsRecordsOnlyTheLeave) {
  open();
  tapHeader(normal(), 1);
  driver.tap(centreOnScreen(*page->backButton()));
  driver.advance(1);
  auto leave = linesOf(75);
  ASSERT_EQ(leave.size(), 1u);
  EXPECT_EQ(fieldsOf(leave[0]), "0,0");
  EXPECT_TRUE(linesOf(77).empty());
  EXPECT_EQ(posts, 0);
  EXPECT_EQ(nav->topViewController(), root.get());
}

TEST_F(FilterLibraryPageTest, LeavingAfterAnEditRecordsTheStateAndTellsTheCamera) {
  QVFilterManagerAdapter(0).setNewOfFilterAtGroup(true, 0, 1);
  open();
  tapHeader(normal(), 0);
  driver.tap(centreOnScreen(icon(normal(), 0)));
  driver.advance(0.1);
  std::vector<std::string> order;
  kit::Observation popped = kit::NotificationCenter::defaultCenter().observe(
      QVFilterControl::kLibraryChanged, [&](const kit::Notification&) {
        order.push_back(nav->topViewController() == root.get() ? "popped" : "open");
        order.push_back(std::to_string(linesOf(77).size()));
      });
  driver.tap(centreOnScreen(*page->backButton()));
  driver.advance(1);
  ASSERT_EQ(linesOf(75).size(), 1u);
  EXPECT_EQ(fieldsOf(linesOf(75)[0]), "1,0");
  ASSERT_EQ(linesOf(77).size(), 1u);
  auto ids = Statistics::instance().pendingLines();
  EXPECT_LT(std::find(ids.begin(), ids.end(), linesOf(75)[0]), std::find(ids.begin(), ids.end(), linesOf(77)[0]));
  EXPECT_EQ(order, (std::vector<std::string>{"popped", "1"}));
  EXPECT_EQ(posts, 1);
}

TEST_F(FilterLibraryPageTest, ConfirmedResetsFoldFirstAndAreCountedCancelChangesNothing) {
  {
    QVFilterManagerAdapter adapter(0);
    adapter.addFilterToFavoriteAtGroup(0, 1);
    adapter.setActiveOfFilterAtGroup(false, 1, 1);
  }
  open();
  // Answers the alert the reset button shows with the button of that index.
  auto answer = [&](int index) {
    driver.tap(centreOnScreen(*page->resetButton()));
    driver.advance(0.5);
    auto* alert = page->resetAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "还原滤镜设置");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "取消");
    alert->window()->layoutIfNeeded();
    driver.tap(centreOnScreen(*alert->buttonAtIndex(index)));
    driver.advance(0.5);
  };
  answer(1);
  EXPECT_EQ(page->resetCount(), 0);
  EXPECT_FALSE(page->modified());
  EXPECT_EQ(fileGroup(0).size(), 1u);

  for (int round = 1; round <= 2; ++round) {
    tapHeader(normal(), 0);
    ASSERT_EQ(normal().unfoldSection(), 0);
    answer(0);
    // Folded before the restore, which was written at once.
    EXPECT_EQ(normal().unfoldSection(), -1);
    EXPECT_TRUE(fileGroup(0).empty());
    EXPECT_TRUE(QVFilterManagerAdapter(0).filterInfoAtFilterIndex(QVFilterManagerAdapter(0).filterIndexFromIndexAtGroup(1, 1)).active);
    EXPECT_EQ(page->resetCount(), round);
    driver.advance(1);
    EXPECT_TRUE(unlocked());
  }
  EXPECT_TRUE(page->modified());
  driver.tap(centreOnScreen(*page->backButton()));
  driver.advance(1);
  EXPECT_EQ(fieldsOf(linesOf(75).at(0)), "1,2");
}

// The page for looking, in both skins: every group folded, a normal group open, and a
// filter in the middle of its drag onto the favourites.
TEST_F(FilterLibraryPageTest, Screenshots) {
  {
    QVFilterManagerAdapter adapter(0);
    adapter.setNewOfFilterAtGroup(true, 0, 1);
    adapter.setActiveOfFilterAtGroup(false, 2, 1);
  }
  notices()->addNotify(7);
  for (int skin : {0, 1}) {
    useSkin(skin);
    open();
    driver.advance(1);
    saveScreenshot("filterlib_page_folded_" + skinName(skin) + ".png");
    tapHeader(normal(), 0);
    driver.advance(3);  // the guide faded
    saveScreenshot("filterlib_page_open_" + skinName(skin) + ".png");
    Point at = press(icon(normal(), 3));
    dragCloneToOverlap(at, 50);
    saveScreenshot("filterlib_page_drag_" + skinName(skin) + ".png");
    driver.touchUp(at);
    driver.advance(1.5);
    window->setRootViewController(nullptr);
    page.reset();
  }
}

}  // namespace
