// The normal groups' box and its icons: grid, marks, wiggles, gap shifts, empty text,
// the one-time guide and the shown/hidden tips.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/base/QVSettingManager.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/settings/filterlib/QVFilterGroupCell.h"
#include "app/settings/filterlib/QVFilterGroupFavoriteCell.h"
#include "platform/ui/Animation.h"
#include "tests/app/settings/filterlib/FilterLibFixture.h"

namespace {

using filterlib_test::filterRecord;
using filterlib_test::filterRecords;
using kit::Point;
using kit::Rect;

class FilterGroupCellTest : public filterlib_test::FilterLibTest {
 protected:
  // The guide picture shown in the box now, or "".
  static std::string guideIn(const kit::View& cell) {
    for (auto& v : cell.subviews())
      if (auto guide = std::dynamic_pointer_cast<QVImageView>(v); guide && guide->name()) return *guide->name();
    return {};
  }
  // The tip text shown on an icon now, or "".
  static std::string tipOn(const QVFilterSettingNormalBtn& icon) {
    return icon.enableTips() ? icon.enableTips()->description() : std::string();
  }
};

TEST_F(FilterGroupCellTest, GridHeightsPlacesAndEmptyText) {
  const struct {
    int icons;
    double height;
  } cases[] = {{4, 89}, {5, 168}, {0, 79}, {8, 168}, {9, 247}};
  for (const auto& c : cases) {
    auto cell = std::make_shared<QVFilterGroupCell>();
    cell->setContentWithArray(filterRecords(c.icons));
    EXPECT_EQ(QVFilterGroupCell::heightWithContent(filterRecords(c.icons)), c.height) << c.icons;
    EXPECT_EQ(cell->frame(), Rect(0, 0, 294, c.height)) << c.icons;
    EXPECT_EQ(cell->iconArray().size(), size_t(c.icons));
    EXPECT_EQ(cell->emptyTips() != nullptr, c.icons == 0) << c.icons;
  }
  EXPECT_EQ(QVFilterGroupCell::getFrameByIndex(4), Rect(6, 85, 72, 79));
  EXPECT_EQ(QVFilterGroupCell::getFrameByIndex(7), Rect(222, 85, 72, 79));
  auto cell = std::make_shared<QVFilterGroupCell>();
  cell->setContentWithArray(filterRecords(8));
  EXPECT_EQ(cell->iconArray()[4]->frame(), Rect(6, 85, 72, 79));
  EXPECT_EQ(cell->iconArray()[7]->frame(), Rect(222, 85, 72, 79));
  auto* icon = cell->iconArray()[2].get();
  EXPECT_EQ(icon->name(), "版画");
  EXPECT_EQ(icon->group(), 1);
  EXPECT_EQ(icon->index(), 2);
  EXPECT_FALSE(icon->imageView()->image().isEmpty());
}

// A short text stands centred on one line over the whole box; a long one wraps inside
// the box inset by 40 on each side.
TEST_F(FilterGroupCellTest, EmptyTextOneLineOrWrappedInside) {
  auto empty = std::make_shared<QVFilterGroupCell>();
  empty->setContentWithArray({});
  ASSERT_TRUE(empty->emptyTips());
  EXPECT_EQ(empty->emptyTips()->text(), "该组所有滤镜都已加入最爱");
  EXPECT_EQ(empty->emptyTips()->frame(), Rect(0, 0, 294, 79));
  EXPECT_EQ(empty->emptyTips()->numberOfLines(), 1);
  EXPECT_EQ(empty->emptyTips()->alpha(), 0.5);

  struct Wordy : QVFilterGroupCell {
    std::string getEmptyTipsString() override {
      return "Every filter of this group is now among your favourites, so nothing is left here";
    }
  };
  auto wordy = std::make_shared<Wordy>();
  wordy->setContentWithArray({});
  EXPECT_EQ(wordy->emptyTips()->frame(), Rect(40, 0, 214, 79));
  EXPECT_EQ(wordy->emptyTips()->numberOfLines(), 0);
  EXPECT_GT(wordy->emptyTips()->sizeThatFits({214, 1000}).height, 20);

  auto favorites = std::make_shared<QVFilterGroupFavoriteCell>();
  favorites->setContentWithArray({});
  EXPECT_EQ(favorites->emptyTips()->text(), "您可以将最常用的滤镜拖动到这里");
}

TEST_F(FilterGroupCellTest, MarkFollowsNewShownHidden) {
  auto cell = std::make_shared<QVFilterGroupCell>();
  cell->setContentWithArray({filterRecord(0, true, true), filterRecord(1, false, true), filterRecord(2, false, false),
                             filterRecord(3, true, false)});
  auto mark = [&](int i) { return *cell->iconArray()[size_t(i)]->markView()->name(); };
  EXPECT_EQ(mark(0), "filter_new.png");
  EXPECT_EQ(mark(1), "filter_tick.png");
  EXPECT_EQ(mark(2), "filter_not_exist.png");
  EXPECT_EQ(mark(3), "filter_new.png");
  auto* icon = dynamic_cast<QVFilterSettingNormalBtn*>(cell->iconArray()[3].get());
  icon->setIsNew(false);
  EXPECT_EQ(mark(3), "filter_not_exist.png");
  icon->setSelected(true);
  EXPECT_EQ(mark(3), "filter_tick.png");
  auto favorites = std::make_shared<QVFilterGroupFavoriteCell>();
  favorites->setContentWithArray(filterRecords(1));
  EXPECT_EQ(*favorites->iconArray()[0]->markView()->name(), "filter_cross.png");
}

// Icons start wiggling staggered in groups of five, turning by ±π/100 for ever; a stop
// also drops the starts still pending.
TEST_F(FilterGroupCellTest, WigglesStartStaggeredAndStopTogether) {
  auto a = std::dynamic_pointer_cast<kit::BasicAnimation>(QVFilterSettingButton::wigglingAnimation());
  ASSERT_TRUE(a);
  EXPECT_EQ(a->keyPath, "transform.rotation.z");
  EXPECT_NEAR(std::get<double>(*a->fromValue), M_PI / 100, 1e-12);
  EXPECT_NEAR(std::get<double>(*a->toValue), -M_PI / 100, 1e-12);
  EXPECT_EQ(a->duration, 0.1);
  EXPECT_TRUE(a->autoreverses);
  EXPECT_TRUE(a->repeatsForever());

  auto cell = std::make_shared<QVFilterGroupCell>();
  cell->setContentWithArray(filterRecords(8));
  auto wiggling = [&] {
    std::string s;
    for (auto& icon : cell->iconArray()) s += icon->isWiggling() ? '1' : '0';
    return s;
  };
  cell->startWigglingNow(true);
  // Delays 0, 0.06, 0.12, 0.18, 0.24, 0, 0.06, 0.12 s.
  EXPECT_EQ(wiggling(), "10000100");
  const char* expected[] = {"11000110", "11100111", "11110111", "11111111"};
  double now = 0;
  for (int step = 1; step <= 4; ++step) {
    const char* e = expected[step - 1];
    double due = 0.06 * step;
    advance(due - 0.005 - now);
    EXPECT_NE(wiggling(), e) << due;
    advance(0.01);
    now = due + 0.005;
    EXPECT_EQ(wiggling(), e) << due;
  }
  advance(10);
  EXPECT_EQ(wiggling(), "11111111");
  cell->startWigglingNow(false);
  EXPECT_EQ(wiggling(), "00000000");

  cell->startWigglingNow(true);
  advance(0.07);
  cell->startWigglingNow(false);
  advance(1);
  EXPECT_EQ(wiggling(), "00000000");
}

// Icons at or after the origin move one place back (closing a gap) or forward
// (reopening it), wrapping between the last column and the first.
TEST_F(FilterGroupCellTest, GapShiftsWrapBetweenRows) {
  auto cell = std::make_shared<QVFilterGroupCell>();
  cell->setContentWithArray(filterRecords(6));
  auto& icons = cell->iconArray();
  icons[2]->setHidden(true);  // the dragged icon
  cell->layoutIconsWithOriginBackToWithAnimotion(icons[2]->frame().origin, false, false);
  EXPECT_EQ(icons[1]->frame().origin, (Point{78, 6}));
  EXPECT_EQ(icons[3]->frame().origin, (Point{150, 6}));
  EXPECT_EQ(icons[4]->frame().origin, (Point{222, 6}));  // one place back from (6, 85)
  EXPECT_EQ(icons[5]->frame().origin, (Point{6, 85}));
  cell->layoutIconsWithOriginBackToWithAnimotion(icons[2]->frame().origin, true, true);
  EXPECT_EQ(icons[4]->frame().origin, (Point{6, 85}));  // one place forward from (222, 6)
  EXPECT_EQ(icons[5]->frame().origin, (Point{78, 85}));
  EXPECT_EQ(icons[3]->frame().origin, (Point{222, 6}));
  // Animated: the model moved at once, the presentation follows over 0.2 s.
  EXPECT_NE(icons[4]->presentationState().center, icons[4]->center());
  advance(0.2);
  EXPECT_EQ(icons[4]->presentationState().center, icons[4]->center());
}

// The groups' and favourites' guides show the first two times a filled box is built
// (0.32 s after), then fade; never again once their counter is 2.
TEST_F(FilterGroupCellTest, GuidesShowTwiceThenNever) {
  const struct {
    bool favorites;
    const char* key;
    const char* guide;
  } kinds[] = {{false, "filter_library_nomral", "filterlibrary_longpress_add_cn.png"},
               {true, "filter_library_favorite", "filterlibrary_longpress_change_cn.png"}};
  for (const auto& k : kinds) {
    auto build = [&](int n) -> std::shared_ptr<QVFilterGroupCell> {
      std::shared_ptr<QVFilterGroupCell> cell;
      if (k.favorites) cell = std::make_shared<QVFilterGroupFavoriteCell>();
      else cell = std::make_shared<QVFilterGroupCell>();
      cell->setContentWithArray(filterRecords(n));
      return cell;
    };
    auto empty = build(0);
    advance(0.5);
    EXPECT_EQ(guideIn(*empty), "") << k.key;
    EXPECT_EQ(QVSettingManager::getIntUserDefaults(k.key), 0);
    for (int showing = 1; showing <= 3; ++showing) {
      auto cell = build(3);
      advance(0.3);
      EXPECT_EQ(guideIn(*cell), "") << k.key;
      advance(0.03);
      EXPECT_EQ(guideIn(*cell), showing <= 2 ? k.guide : "") << k.key << showing;
      EXPECT_EQ(QVSettingManager::getIntUserDefaults(k.key), std::min(showing, 2));
      advance(2.3);  // shown 1.5 s, faded over 0.7 s
      EXPECT_EQ(guideIn(*cell), "") << k.key;
    }
    // A box dropped before its guide was due counts nothing.
    QVSettingManager::setUserDefaultsWithIntValue(k.key, 1);
    build(2).reset();
    advance(1);
    EXPECT_EQ(QVSettingManager::getIntUserDefaults(k.key), 1);
  }
  // The page sets the counter to 2 after the first edit: no guide from then on.
  QVSettingManager::setUserDefaultsWithIntValue("filter_library_nomral", 2);
  auto cell = std::make_shared<QVFilterGroupCell>();
  cell->setContentWithArray(filterRecords(2));
  advance(1);
  EXPECT_EQ(guideIn(*cell), "");
}

// A guide lies over the first row of icons. A tap on it, while it shows or fades, is
// the guide's: no filter is hidden or shown, no favourite loses its place, no tip counts
// a showing, and the guide keeps its time. Once it has gone the same tap reaches the icon.
TEST_F(FilterGroupCellTest, ATapOnAShownGuideChangesNothingBeneath) {
  icons.actLikeTheTable = true;
  const struct {
    bool favorites;
    Point inIcon;  // where the tap lands on the second icon: its middle, or its cross
  } kinds[] = {{false, {36, 40}}, {true, {54, 13}}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.favorites ? "favourites" : "group");
    QVSettingManager::setUserDefaultsWithIntValue("filter_library_nomral", 0);
    QVSettingManager::setUserDefaultsWithIntValue("filter_library_favorite", 0);
    QVSettingManager::setUserDefaultsWithIntValue("filter_library_icon_disable", 0);
    icons.taps.clear();
    std::shared_ptr<QVFilterGroupCell> cell;
    if (k.favorites) cell = placeCell<QVFilterGroupFavoriteCell>(filterRecords(4));
    else cell = placeCell<QVFilterGroupCell>(filterRecords(4));
    advance(0.35);
    ASSERT_NE(guideIn(*cell), "");
    QVFilterSettingButton& icon = *cell->iconArray()[1];
    const Point target = onScreen(icon, k.inIcon);
    for (double wait : {0.3, 0.9}) {  // shown, then fading
      advance(wait);
      driver.tap(target);
      advance(0.3);
      EXPECT_TRUE(icons.taps.empty()) << wait;
      EXPECT_NE(guideIn(*cell), "") << wait;
    }
    auto* normal = dynamic_cast<QVFilterSettingNormalBtn*>(&icon);
    if (normal) {
      EXPECT_TRUE(normal->selected());
      EXPECT_EQ(normal->enableTips(), nullptr);
    }
    EXPECT_EQ(QVSettingManager::getIntUserDefaults("filter_library_icon_disable"), 0);
    advance(0.5);  // 1.5 s shown and 0.7 s fading are over
    EXPECT_EQ(guideIn(*cell), "");
    driver.tap(target);
    advance(0.3);
    EXPECT_EQ(icons.taps.size(), 1u);
    if (normal) {
      EXPECT_FALSE(normal->selected());
    }
    cell->removeFromSuperview();
  }
}

// "已打开" and "已关闭" each show at most twice over all taps; the tip shows the state
// after the tap (a tap on a new filter only clears its mark and shows the current state).
TEST_F(FilterGroupCellTest, ShownAndHiddenTipsAtMostTwiceEach) {
  icons.actLikeTheTable = true;
  auto cell = placeCell<QVFilterGroupCell>({filterRecord(0, true, true), filterRecord(1)});
  auto* fresh = dynamic_cast<QVFilterSettingNormalBtn*>(cell->iconArray()[0].get());
  auto* icon = dynamic_cast<QVFilterSettingNormalBtn*>(cell->iconArray()[1].get());
  auto tapIcon = [&](QVFilterSettingNormalBtn* b) {
    driver.tap(onScreen(*b, b->bounds().center()));
    return tipOn(*b);
  };
  EXPECT_EQ(tapIcon(fresh), "已打开");  // the mark cleared, still shown
  EXPECT_FALSE(fresh->isNew());
  EXPECT_EQ(icons.taps.size(), 1u);
  EXPECT_EQ(fresh->enableTips()->center(), (Point{33.5, 39.5}));
  EXPECT_EQ(tapIcon(icon), "已关闭");
  EXPECT_EQ(tapIcon(icon), "已打开");
  EXPECT_EQ(tapIcon(icon), "已关闭");
  EXPECT_EQ(tapIcon(icon), "");
  EXPECT_EQ(tapIcon(icon), "");
  EXPECT_EQ(icons.taps.size(), 6u);
  EXPECT_EQ(QVSettingManager::getIntUserDefaults("filter_library_icon_enable"), 2);
  EXPECT_EQ(QVSettingManager::getIntUserDefaults("filter_library_icon_disable"), 2);
}

TEST_F(FilterGroupCellTest, ATipGoesByItselfOrWithTheNextTap) {
  auto cell = placeCell<QVFilterGroupCell>(filterRecords(1));
  auto* icon = dynamic_cast<QVFilterSettingNormalBtn*>(cell->iconArray()[0].get());
  driver.tap(onScreen(*icon, icon->bounds().center()));
  QVTips* first = icon->enableTips();
  ASSERT_TRUE(first);
  driver.tap(onScreen(*icon, icon->bounds().center()));
  ASSERT_TRUE(icon->enableTips());
  EXPECT_NE(icon->enableTips(), first);
  int bubbles = 0;
  for (auto& v : icon->subviews()) bubbles += dynamic_cast<QVTips*>(v.get()) != nullptr;
  EXPECT_EQ(bubbles, 1);
  advance(2.1);
  EXPECT_EQ(icon->enableTips(), nullptr);
}

}  // namespace
