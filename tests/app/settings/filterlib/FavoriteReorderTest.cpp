// Reordering the favourites by long press and drag, driven by fingers through the
// headless driver on the manual clock; the box's delegate records the move.
#include <gtest/gtest.h>

#include <vector>

#include "app/frame/QVImageView.h"
#include "app/settings/filterlib/QVFilterGroupFavoriteCell.h"
#include "tests/app/settings/filterlib/FilterLibFixture.h"

namespace {

using filterlib_test::filterRecords;
using kit::Point;
using kit::Rect;

class FavoriteReorderTest : public filterlib_test::FilterLibTest {
 protected:
  void build(int n) { cell = placeCell<QVFilterGroupFavoriteCell>(filterRecords(n)); }
  QVFilterSettingFavoriteBtn& icon(int i) const {
    return dynamic_cast<QVFilterSettingFavoriteBtn&>(*cell->iconArray()[size_t(i)]);
  }
  Point inCell(Point p) const { return onScreen(*cell, p); }
  // Presses icon i at its centre until the long press begins.
  void press(int i) {
    driver.touchDown(inCell(icon(i).center()));
    driver.advance(0.5);
  }
  // Moves the finger to a point of the box and lets a found place be computed.
  void moveTo(Point p) {
    driver.touchMove(inCell(p));
    driver.advance(0.25);
  }
  void release(Point p) {
    driver.touchUp(inCell(p));
    driver.advance(0.25);
  }
  std::vector<int> moves() const {
    std::vector<int> out;
    for (auto& m : icons.moves) out.push_back(m.to);
    return out;
  }

  std::shared_ptr<QVFilterGroupFavoriteCell> cell;
};

TEST_F(FavoriteReorderTest, APressLiftsTheIconAndSetsAllWiggling) {
  build(3);
  press(1);
  EXPECT_EQ(cell->subviews().back().get(), &icon(1));
  EXPECT_TRUE(icon(1).borderView()->isHidden());
  EXPECT_EQ(icon(1).transform(), kit::AffineTransform::scale(1.2, 1.2));
  EXPECT_EQ(icon(1).alpha(), 0.8);
  driver.advance(0.2);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(icon(i).isWiggling()) << i;
  EXPECT_EQ(icons.presses, (std::vector<kit::GestureState>{kit::GestureState::Began}));
  release(icon(1).center());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(icon(i).isWiggling()) << i;
  EXPECT_FALSE(icon(1).borderView()->isHidden());
  EXPECT_TRUE(icon(1).transform().isIdentity());
  EXPECT_EQ(icon(1).alpha(), 1);
  EXPECT_EQ(icons.presses.back(), kit::GestureState::Ended);
}

// The first of three dragged past the right part of the third: the others move one
// place back and the filter moves from position 0 to 2.
TEST_F(FavoriteReorderTest, FirstOfThreePastTheThirdMovesToTheEnd) {
  build(3);
  press(0);
  moveTo({230, 45});
  EXPECT_EQ(icon(1).center(), (Point{42, 45.5}));
  EXPECT_EQ(icon(2).center(), (Point{114, 45.5}));
  EXPECT_EQ(icon(0).updatedCenter(), (Point{186, 45.5}));
  EXPECT_EQ(icon(0).updatedIndex(), 2);
  EXPECT_TRUE(icons.moves.empty());
  release({230, 45});
  EXPECT_EQ(icon(0).center(), (Point{186, 45.5}));
  ASSERT_EQ(moves(), (std::vector<int>{2}));
  EXPECT_EQ(icons.moves[0].icon, &icon(0));
}

// The places are found step by step as the finger passes each icon.
TEST_F(FavoriteReorderTest, LastOfThreeIntoTheFirstsLeftPartMovesToTheFront) {
  build(3);
  press(2);
  moveTo({100, 50});  // over the second icon's left part first
  EXPECT_EQ(icon(1).center(), (Point{186, 45.5}));
  EXPECT_EQ(icon(0).center(), (Point{42, 45.5}));
  moveTo({30, 50});
  EXPECT_EQ(icon(0).center(), (Point{114, 45.5}));
  EXPECT_EQ(icon(1).center(), (Point{186, 45.5}));
  release({30, 50});
  EXPECT_EQ(icon(2).center(), (Point{42, 45.5}));
  EXPECT_EQ(moves(), (std::vector<int>{0}));
}

TEST_F(FavoriteReorderTest, FifthOfFiveIntoTheFourthsLeftPartTakesItsPlace) {
  build(5);
  ASSERT_EQ(icon(4).frame().origin, (Point{6, 85}));
  ASSERT_EQ(icon(3).frame().origin, (Point{222, 6}));
  press(4);
  moveTo({250, 45});
  EXPECT_EQ(icon(3).frame().origin, (Point{6, 85}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(icon(i).frame(), QVFilterGroupCell::getFrameByIndex(i)) << i;
  release({250, 45});
  EXPECT_EQ(icon(4).frame().origin, (Point{222, 6}));
  EXPECT_EQ(moves(), (std::vector<int>{3}));
}

TEST_F(FavoriteReorderTest, ASmallDragOverItsOwnPlaceMovesNothing) {
  build(4);
  press(1);
  moveTo({124, 52});
  moveTo({108, 40});
  release({108, 40});
  EXPECT_EQ(icon(1).center(), (Point{114, 45.5}));
  EXPECT_TRUE(icons.moves.empty());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(icon(i).frame(), QVFilterGroupCell::getFrameByIndex(i)) << i;
}

// The finger leaving the box cancels the press; the icon settles at the last place
// computed and that move is committed as on a release.
TEST_F(FavoriteReorderTest, LeavingTheBoxCancelsAndCommitsTheLastPlace) {
  build(3);
  press(0);
  moveTo({230, 45});
  driver.touchMove(inCell({230, 120}));  // the box is 89 high
  EXPECT_EQ(icons.presses.back(), kit::GestureState::Cancelled);
  driver.advance(0.25);
  EXPECT_EQ(icon(0).center(), (Point{186, 45.5}));
  EXPECT_EQ(moves(), (std::vector<int>{2}));
  EXPECT_FALSE(icon(0).isWiggling());
  // The rest of the touch changes nothing; the next press works again.
  driver.touchMove(inCell({30, 45}));
  driver.touchUp(inCell({30, 45}));
  driver.advance(0.5);
  EXPECT_EQ(moves(), (std::vector<int>{2}));
  EXPECT_TRUE(icon(0).longPress()->isEnabled());
}

// A place computation still due when the box is rebuilt finds its icons gone.
TEST_F(FavoriteReorderTest, AComputationAfterARebuildDoesNothing) {
  build(3);
  press(0);
  driver.touchMove(inCell({230, 45}));
  cell->setContentWithArray(filterRecords(3));
  driver.advance(0.3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(icon(i).frame(), QVFilterGroupCell::getFrameByIndex(i)) << i;
  driver.touchUp(inCell({230, 45}));
  driver.advance(0.3);
  EXPECT_TRUE(icons.moves.empty());
}

TEST_F(FavoriteReorderTest, OnlyATapOnTheCrossReportsTheIcon) {
  build(2);
  driver.tap(onScreen(*icon(1).markView(), icon(1).markView()->bounds().center()));
  ASSERT_EQ(icons.taps.size(), 1u);
  EXPECT_EQ(icons.taps[0], &icon(1));
  driver.tap(inCell(icon(0).center()));
  driver.tap(onScreen(*icon(0).imageView(), {20, 40}));
  EXPECT_EQ(icons.taps.size(), 1u);
}

}  // namespace
