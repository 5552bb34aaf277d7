// The long-press drag on the free canvas and on the waterfall canvas, with real cells,
// the style controller and synthetic fingers on the manual clock.
#include <cmath>

#include "app/collage/DIYPuzzlePicView.h"
#include "app/collage/PuzzlePicView_Splite.h"
#include "platform/ui/Animation.h"
#include "tests/app/collage/surfaces/SurfaceFixtures.h"

namespace {

using namespace surface_test;

// Fixture for the free-cell canvas. `threeCells` fills `model` and `canvas`, so each test calls it
// first. `canvas` points into the returned controller's pic view and is valid only while that
// controller lives.
class CanvasTest : public SurfaceTest {
 protected:
  // Two cells side by side and a third overlapping the second's lower half.
  std::unique_ptr<DIYPuzzleMangerController> threeCells() {
    // A fresh model on every call lets each case of `DropsAndWhatTheySwap` start from the same
    // photo order.
    model = std::make_shared<FakeModel>();
    model->paper = FakeModel::colorPaper(kit::Color::white());
    // `addCell` takes top-left rectangles. Cell 0 spans x 10..150, cell 1 spans x 170..310 and y
    // 10..210, and cell 2 spans x 170..310 and y 150..350, so cells 1 and 2 share y 150..210.
    // Photo index equals cell index, so `getImageIndexBySelect(i)` is i before any swap.
    model->addCell({10, 10, 140, 200}, 0);
    model->addCell({170, 10, 140, 200}, 1);
    model->addCell({170, 150, 140, 200}, 2);
    // `FakeFactory::getUIImageByIndex` hands these out by photo index, so photos 0..2 all resolve.
    factory.images = {photo(0), photo(1), photo(2)};
    auto c = makeController(model);
    // `makeController` is called without `splite`, so the pic view is expected to be the free
    // canvas; a different view type would leave `canvas` null.
    canvas = dynamic_cast<DIYPuzzlePicView*>(&c->picView());
    return c;
  }
  // The index is a position in `compositeItem`, not a photo index.
  DIYPuzzleItemView* cell(DIYPuzzleMangerController& c, int i) { return c.compositeItem()[size_t(i)]->display().get(); }
  // Converting to a null view gives window coordinates, which is what the synthetic finger helpers
  // take.
  kit::Point centreOf(DIYPuzzleItemView* v) { return v->convertPointToView({v->bounds().midX(), v->bounds().midY()}, nullptr); }

  std::shared_ptr<FakeModel> model;
  DIYPuzzlePicView* canvas = nullptr;
};

TEST_F(CanvasTest, LiftedPhotoWobblesAtEightyPercentAndItsCellHides) {
  auto c = threeCells();
  const kit::Rect cellFrame = cell(*c, 0)->frame();
  // The finger is held 0.55 s without moving, long enough to lift cell 0's photo.
  longPress(centreOf(cell(*c, 0)));
  auto touch = canvas->touchView();
  ASSERT_NE(touch, nullptr);
  EXPECT_FALSE(touch->isHidden());
  EXPECT_TRUE(cell(*c, 0)->isHidden());
  EXPECT_NEAR(touch->frame().width(), cellFrame.width() * 0.8, 1e-9);
  // The expected x adds the frame view's own x offset to the cell's midX, so the lifted photo sits
  // over the cell it came from.
  EXPECT_NEAR(touch->center().x, cellFrame.midX() + canvas->frameView()->frame().x(), 1e-9);
  auto wobble = std::dynamic_pointer_cast<kit::BasicAnimation>(touch->animationForKey(DIYTouchView::kWobbleKey));
  ASSERT_NE(wobble, nullptr);
  EXPECT_EQ(wobble->keyPath, "transform.rotation.z");
  EXPECT_EQ(std::get<double>(*wobble->fromValue), -0.1);
  EXPECT_EQ(std::get<double>(*wobble->toValue), 0.1);
  EXPECT_EQ(wobble->duration, 0.15);
  EXPECT_TRUE(wobble->autoreverses);
  EXPECT_TRUE(wobble->repeatsForever());
  advance(10);  // for ever
  EXPECT_NE(touch->animationForKey(DIYTouchView::kWobbleKey), nullptr);
  // `SetUp` clears the counters, so exactly one long press has been counted here.
  EXPECT_EQ(Statistics::puzzleActionHelper().longPressTimes, 1);
  up(centreOf(cell(*c, 0)));
  // 0.4 s covers the drop animation; after it the lifted view is hidden and the cell shown again.
  advance(0.4);
  EXPECT_TRUE(touch->isHidden());
  EXPECT_FALSE(cell(*c, 0)->isHidden());
  EXPECT_EQ(touch->animationForKey(DIYTouchView::kWobbleKey), nullptr);
}

TEST_F(CanvasTest, DropsAndWhatTheySwap) {
  struct Case {
    const char* name;
    std::vector<kit::Point> path;  // window points after the press on cell 0
    bool cancel;
    int swappedWith;  // -1: nothing swapped
  } cases[] = {
      {"onto cell 1", {{240, 60}}, false, 1},
      {"over paper", {{160, 450}}, false, -1},
      {"onto 1, then out of the canvas", {{240, 60}, {240, 560}}, false, 1},
      {"where 1 and 2 overlap", {{240, 180}}, false, 2},
      {"cancelled over 1", {{240, 60}}, true, 1},
  };
  // Every case builds its own controller; the previous case's canvas is removed at the end of the
  // loop body.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // `SetUp` clears the counters only once per test, and this loop runs five cases in one test.
    Statistics::puzzleActionHelper().clear();
    auto c = threeCells();
    const std::vector<int> before{0, 1, 2};
    longPress(centreOf(cell(*c, 0)));
    for (kit::Point p : k.path) moveTo(p);
    // While the finger hovers, the target cell is dimmed to alpha 0.5.
    if (k.swappedWith != -1) {
      EXPECT_EQ(cell(*c, k.swappedWith)->alpha(), 0.5);  // marked as the target
    }
    const kit::Point last = k.path.back();
    if (k.cancel) {
      // Finger 1 is the one `longPress` put down. A cancel over cell 1 still swaps, like a
      // release.
      finger(1, kit::TouchPhase::Cancelled, last);
    } else {
      up(last);
    }
    std::vector<int> shown;
    for (int i = 0; i < 3; ++i) shown.push_back(c->getImageIndexBySelect(i));
    if (k.swappedWith == -1) {
      EXPECT_EQ(shown, before);
      EXPECT_EQ(Statistics::puzzleActionHelper().exchangeTimes, 0);
    } else {
      // The chosen cell and the target trade photos. For example, (240, 180) lies in both cells 1
      // and 2, and the case expects cell 2, the later one.
      EXPECT_EQ(shown[0], k.swappedWith);
      EXPECT_EQ(shown[size_t(k.swappedWith)], 0);
      EXPECT_EQ(Statistics::puzzleActionHelper().exchangeTimes, 1);
      // Both cells hidden while the two photos fly.
      EXPECT_TRUE(cell(*c, 0)->isHidden());
      EXPECT_TRUE(cell(*c, k.swappedWith)->isHidden());
      EXPECT_FALSE(canvas->moveInView()->isHidden());
    }
    // The lifted view is still shown at 0.29 s and hidden by 0.34 s, which pins the end of the
    // flight between the two.
    advance(0.29);
    EXPECT_FALSE(canvas->touchView()->isHidden());
    advance(0.05);
    // Delivers whatever the collage queues handed to the main queue during the flight.
    drain();
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(cell(*c, i)->isHidden()) << i;
      EXPECT_EQ(cell(*c, i)->alpha(), 1.0) << i;
      EXPECT_EQ(cell(*c, i)->borderView()->border()->borderWidth(), 0) << i;
    }
    EXPECT_TRUE(canvas->touchView()->isHidden());
    // After a drop, the chosen and move-in indices both go back to -1.
    EXPECT_EQ(c->getChooseIndex(), -1);
    EXPECT_EQ(c->getMoveInIndex(), -1);
    EXPECT_FALSE(c->isMoving());
    // The next layout shows the model's own order again; frames never moved.
    c->layoutProcess(false);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c->getImageIndexBySelect(i), i);
    // The display view added by `makeController` is the window's last subview. Removing it keeps
    // the next case's canvas from stacking over this one.
    window->subviews().back()->removeFromSuperview();
  }
}

TEST_F(CanvasTest, SecondLongPressDuringADragIsIgnored) {
  auto c = threeCells();
  longPress(centreOf(cell(*c, 0)));
  // A second finger (id 2) goes down on cell 1 while finger 1 still drags cell 0.
  down(centreOf(cell(*c, 1)), 2);
  // 0.6 s is longer than the 0.55 s hold that lifts a photo, so it would count as a long press if
  // it were not ignored.
  advance(0.6);
  up(centreOf(cell(*c, 1)), 2);
  advance(0.1);
  EXPECT_EQ(c->getChooseIndex(), 0);
  EXPECT_TRUE(c->isMoving());
  EXPECT_FALSE(cell(*c, 1)->isHidden());
  up(centreOf(cell(*c, 0)));
  advance(0.4);
  EXPECT_FALSE(c->isMoving());
}

// ---- waterfall ------------------------------------------------------------------------

class WaterfallTest : public SurfaceTest {
 protected:
  // `count` cells of 300 x `height` in one column (or two columns of 150 wide).
  std::unique_ptr<DIYPuzzleMangerController> waterfall(int count, double height, int columns) {
    // A new model per call; `gap` is 4 here, while the free-canvas tests keep the default 0.
    model = std::make_shared<FakeModel>();
    model->controlType = PuzzleModelstyleControlDelegate::kWaterfall;
    model->contentStyle = columns == 1 ? 0 : 1;
    model->paper = FakeModel::colorPaper(kit::Color::white(0.95));
    model->gap = 4;
    factory.images.clear();
    if (columns == 1) {
      // One column: each cell is 312 wide. `restack` then places them at x = gap with a gap
      // between rows, giving 4 + 312 + 4 = 320.
      for (int i = 0; i < count; ++i) model->addCell({0, 0, 312, height}, i);
      model->restack();
    } else {
      // Two columns: x is 4 or 162, width 154, and the row pitch is height + 4.
      for (int i = 0; i < count; ++i)
        model->addCell({4 + (i % 2) * 158.0, 4 + (i / 2) * (height + 4), 154, height}, i);
    }
    for (int i = 0; i < count; ++i) factory.images.push_back(photo(i, 320));
    // Row count: 8 cells in two columns give 4 rows, and 5 cells would give (5 + 1) / 2 = 3.
    const double rows = columns == 1 ? count : (count + 1) / 2;
    // The height matches the stacked cells. For example, 5 cells of 300 give 4 + 5 * 304 = 1524.
    model->contentSize = {320, 4 + rows * (height + 4)};
    // `splite` true makes the controller build the waterfall view.
    auto c = makeController(model, true);
    canvas = dynamic_cast<PuzzlePicView_Splite*>(&c->picView());
    return c;
  }
  DIYPuzzleItemView* cell(DIYPuzzleMangerController& c, int i) { return c.compositeItem()[size_t(i)]->display().get(); }
  kit::Point centreOf(DIYPuzzleItemView* v) { return v->convertPointToView({v->bounds().midX(), v->bounds().midY()}, nullptr); }
  // The model-side scroll offset; `presentationState()` gives what is on screen during an
  // animation.
  double offset() const { return canvas->realview()->bounds().y(); }

  std::shared_ptr<FakeModel> model;
  PuzzlePicView_Splite* canvas = nullptr;
};

TEST_F(WaterfallTest, ShortPictureIsCentredAndDoesNotScroll) {
  // Two 100-high cells give a content height of 4 + 2 * 104 = 212.
  auto c = waterfall(2, 100, 1);
  const kit::Rect rv = canvas->realview()->convertRectToView(canvas->realview()->bounds(), canvas);
  EXPECT_NEAR(rv.midY(), canvas->bounds().midY(), 1e-9);
  EXPECT_EQ(rv.height(), model->contentSize.height);
  EXPECT_EQ(canvas->realview()->contentSize(), model->contentSize);
}

TEST_F(WaterfallTest, OneColumnEdgeScrollSwapsOneNeighbourPerScroll) {
  auto c = waterfall(5, 300, 1);
  const double H = canvas->bounds().height();
  longPress(centreOf(cell(*c, 0)));
  // Rest the finger in the bottom band.
  const kit::Point edge{160, canvas->convertPointToView({0, H - 20}, nullptr).y};
  moveTo({160, 300});
  moveTo(edge);
  int swaps = 0;
  std::vector<int> chosen{c->getChooseIndex()};
  // 400 ticks of 0.01 s are 4 s of manual clock. After each tick, at most one new exchange may
  // have been counted.
  for (int step = 0; step < 400; ++step) {
    advance(0.01);
    const int now = Statistics::puzzleActionHelper().exchangeTimes;
    ASSERT_LE(now - swaps, 1) << "several swaps within one event";
    if (now != swaps) chosen.push_back(c->getChooseIndex());
    swaps = now;
  }
  // Lifted photo 0 travelled down the column, one neighbour at a time, to the last cell.
  EXPECT_EQ(chosen, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(canvas->isAnimationing());
  EXPECT_EQ(canvas->realview()->animationForKey(PuzzlePicView_Splite::kBoundsKey), nullptr);
  EXPECT_EQ(c->getImageIndexBySelect(4), 0);
  // Back in the middle band while a scroll runs, the picture stops where it is shown.
  moveTo({160, 300});
  const double stopped = offset();
  advance(1.0);
  EXPECT_EQ(offset(), stopped);
  up({160, 300});
  advance(0.4);
  drain();
  // The photo lands in the cell it travelled to; nothing was dropped on a target.
  EXPECT_EQ(canvas->moveinDex(), -1);
  EXPECT_EQ(c->getImageIndexBySelect(4), 0);
  // The chain 0↔1, 1↔2, 2↔3, 3↔4 leaves photo 0 in cell 4 and shifts photos 1..4 up by one, so
  // cell 0 shows photo 1.
  EXPECT_EQ(c->getImageIndexBySelect(0), 1);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(cell(*c, i)->isHidden()) << i;
}

TEST_F(WaterfallTest, MiddleBandStopsTheScrollAtThePresentedBounds) {
  // Four cells of 500 give a content height of 4 + 4 * 504 = 2020, much taller than the canvas.
  auto c = waterfall(4, 500, 1);
  const double H = canvas->bounds().height();
  longPress(centreOf(cell(*c, 0)));
  moveTo({160, canvas->convertPointToView({0, H - 10}, nullptr).y});
  advance(0.2);  // inside the first 0.5 s scroll
  const double shown = canvas->realview()->presentationState().bounds.y();
  EXPECT_GT(shown, 0);
  // The shown offset lies between the start and the model's target, so the scroll is
  // mid-animation.
  EXPECT_LT(shown, offset());
  moveTo({160, 300});
  EXPECT_NEAR(offset(), shown, 1.0);
  EXPECT_EQ(canvas->orentation(), PuzzlePicView_Splite::kNone);
  up({160, 300});
  advance(0.4);
}

TEST_F(WaterfallTest, TwoColumnsScrollToTheEndAndDropSwaps) {
  // Eight cells of 260 in two columns give a content height of 4 + 4 * 264 = 1060.
  auto c = waterfall(8, 260, 2);
  const double H = canvas->bounds().height();
  // The largest scroll offset: content height minus the visible height.
  const double end = model->contentSize.height - canvas->realview()->bounds().height();
  longPress(centreOf(cell(*c, 0)));
  moveTo({100, canvas->convertPointToView({0, H - 10}, nullptr).y});
  advance(0.5);
  EXPECT_NEAR(canvas->realview()->presentationState().bounds.y(), end, 1e-6);
  // Over cell 7 (now on screen) in the middle band, then release.
  const kit::Point target = centreOf(cell(*c, 7));
  moveTo(target);
  // With two columns, hovering marks cell 7 as a drop target; the one-column test below expects no
  // target.
  EXPECT_EQ(canvas->moveinDex(), 7);
  up(target);
  advance(0.4);
  drain();
  EXPECT_EQ(c->getImageIndexBySelect(0), 7);
  EXPECT_EQ(c->getImageIndexBySelect(7), 0);
}

TEST_F(WaterfallTest, ReleaseDuringANeighbourFlightSwapsNothingAndShowsEveryCell) {
  // Three cells of 100 give a content height of 4 + 3 * 104 = 316.
  auto c = waterfall(3, 100, 1);  // a short picture: every cell in the middle band
  const kit::Point start = centreOf(cell(*c, 1));
  longPress(start);
  // The row pitch is 104, so moving more than 100 down from cell 1's centre crosses into cell 2
  // and starts a neighbour flight.
  for (double dy : {50.0, 100.0, 110.0}) moveTo({start.x, start.y + dy});
  ASSERT_TRUE(canvas->isAnimationing());  // cell 2 is sliding up
  up({start.x, start.y + 110});
  advance(0.5);
  drain();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(cell(*c, i)->isHidden()) << i;
    EXPECT_EQ(c->getImageIndexBySelect(i), i);
  }
  EXPECT_EQ(c->getChooseIndex(), -1);
  EXPECT_FALSE(canvas->isAnimationing());
}

TEST_F(WaterfallTest, OneColumnReleaseNeverSwapsByDrop) {
  auto c = waterfall(3, 150, 1);
  longPress(centreOf(cell(*c, 0)));
  moveTo(centreOf(cell(*c, 2)));
  up(centreOf(cell(*c, 2)));
  advance(0.4);
  drain();
  EXPECT_EQ(canvas->moveinDex(), -1);
}

}  // namespace
