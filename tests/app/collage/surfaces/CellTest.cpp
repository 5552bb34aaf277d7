// The photo cell: where the photo sits per control type, zoom and pan, swaps of zoom
// and offset, the selection border, the filter overlay and the cell's gestures.
#include <cmath>

#include "app/collage/DIYPuzzleItemView.h"
#include "app/frame/DIYUIImageUtils.h"
#include "tests/app/collage/surfaces/SurfaceFixtures.h"

namespace {

using namespace surface_test;

using CellTest = SurfaceTest;

TEST_F(CellTest, PhotoFittedPerControlType) {
  const kit::Image wide = kit::Image::filled(200, 100, {200, 100, 50, 255});
  struct Case {
    int controlType;
    bool withPhoto;
    kit::Rect expected;  // imagfame: content offset (origin) and size
  } cases[] = {
      // Free cells: the photo area (98 x 98 inside a 1-point border) grown by 3 and filled.
      {PuzzleModelstyleControlDelegate::kFreeCells, true, {50.5, 0, 202, 101}},
      {PuzzleModelstyleControlDelegate::kFreeCells, false, {0, 0, 101, 101}},
      // Waterfall: the photo area filled.
      {PuzzleModelstyleControlDelegate::kWaterfall, true, {49, 0, 196, 98}},
      // Segment: the photo fitted to the whole collage, the cell showing its own part.
      {PuzzleModelstyleControlDelegate::kSegment, true,
       DIYUIImageUtils::getImageLayoutInMainWithMainSizeImageSize({11, 21, 98, 98}, {320, 514}, {200, 100})},
  };
  for (const auto& c : cases) {
    auto model = std::make_shared<FakeModel>();
    model->controlType = c.controlType;
    model->addCell({10, 20, 100, 100}, c.withPhoto ? 0 : -1);
    factory.images = {wide};
    auto controller = makeController(model);
    auto* cell = controller->compositeItem()[0]->display().get();
    EXPECT_EQ(cell->lastInsets(), (kit::EdgeInsets{1, 1, 1, 1}));
    EXPECT_EQ(cell->totalContentView()->frame(), kit::Rect(1, 1, 98, 98));
    EXPECT_EQ(cell->imagfame(), c.expected) << c.controlType << " " << c.withPhoto;
    EXPECT_EQ(cell->scrollView()->contentOffset(), c.expected.origin);
    EXPECT_EQ(cell->scrollView()->isScrollEnabled(), c.controlType == 0);
    window->subviews().back()->removeFromSuperview();
  }
}

TEST_F(CellTest, ZoomStaysInRangeAndRelayoutRecentres) {
  auto model = std::make_shared<FakeModel>();
  model->addCell({0, 0, 150, 150}, 0);
  factory.images = {photo(0)};
  auto controller = makeController(model);
  auto* cell = controller->compositeItem()[0]->display().get();
  auto& scroll = *cell->scrollView();
  scroll.setZoomScale(5);
  EXPECT_DOUBLE_EQ(scroll.zoomScale(), 3.0);
  scroll.setZoomScale(0.2);
  EXPECT_DOUBLE_EQ(scroll.zoomScale(), 1.0);
  scroll.setZoomScale(2.0);
  scroll.setContentOffset({40, 30});
  controller->layoutProcess(false);
  EXPECT_DOUBLE_EQ(scroll.zoomScale(), 1.0);
  EXPECT_EQ(scroll.contentOffset(), cell->imagfame().origin);
}

TEST_F(CellTest, SwapCarriesZoomAndCentrePointScaledByWidth) {
  auto model = std::make_shared<FakeModel>();
  model->addCell({0, 0, 100, 100}, 0);
  model->addCell({120, 0, 200, 200}, 0);
  factory.images = {kit::Image::filled(400, 400, {90, 90, 90, 255})};
  auto controller = makeController(model);
  auto* small = controller->compositeItem()[0]->display().get();
  auto* large = controller->compositeItem()[1]->display().get();
  small->scrollView()->setZoomScale(2.0);
  small->scrollView()->setContentOffset({30, 20});
  auto t = small->getTransformParam();
  large->setTransformParam(*t);
  EXPECT_DOUBLE_EQ(large->scrollView()->zoomScale(), 2.0);
  // k = 201 / 101: the point at the small view's centre lands at the large one's centre.
  const double k = large->imagfame().width() / small->imagfame().width();
  const double vis = large->scrollView()->bounds().width();
  const double half = small->scrollView()->bounds().width() / 2;
  EXPECT_NEAR(large->scrollView()->contentOffset().x, k * (30 + half) - vis / 2, 1e-6);
  EXPECT_NEAR(large->scrollView()->contentOffset().y, k * (20 + half) - vis / 2, 1e-6);
  // A far offset is clamped into the content.
  small->scrollView()->setContentOffset({1000, -50});
  t = small->getTransformParam();
  large->setTransformParam(*t);
  const kit::Point o = large->scrollView()->contentOffset();
  EXPECT_DOUBLE_EQ(o.y, 0);
  EXPECT_DOUBLE_EQ(o.x, large->scrollView()->contentSize().width - vis);
}

TEST_F(CellTest, BorderOutsetOnlyWithALeftInsetOfTwo) {
  struct Case {
    kit::EdgeInsets insets;
    kit::Rect border;
  } cases[] = {{{1, 1, 1, 1}, {1, 1, 98, 98}}, {{3, 2, 3, 2}, {0, 1, 100, 98}}, {{0, 1.5, 0, 0}, {1.5, 0, 98.5, 100}}};
  for (const auto& c : cases) {
    auto cell = std::make_shared<DIYPuzzleItemView>(kit::Rect());
    ShufflePhotoRect r({50, 50}, {100, 100}, 0, 0);
    r.setInsets(c.insets);
    cell->setPhotoRect(r);
    EXPECT_EQ(cell->borderView()->frame(), c.border);
  }
  // Insets wider than the cell leave an empty photo area, not a negative one.
  auto cell = std::make_shared<DIYPuzzleItemView>(kit::Rect());
  ShufflePhotoRect r({5, 5}, {10, 10}, 0, 0);
  r.setInsets({8, 8, 8, 8});
  cell->setPhotoRect(r);
  EXPECT_EQ(cell->totalContentView()->frame().size, (kit::Size{0, 0}));
}

TEST_F(CellTest, FilterOverlayComesGoesWithPansAndLateResultsAreDropped) {
  auto model = std::make_shared<FakeModel>();
  model->addCell({10, 10, 140, 140}, 0, 0);
  model->addCell({160, 10, 140, 140}, 1, 91);
  factory.images = {photo(0), photo(1)};
  auto controller = makeController(model);
  auto* plain = controller->compositeItem()[0]->display().get();
  auto* filtered = controller->compositeItem()[1]->display().get();
  controller->applyRandomFilter(false);
  drain();
  EXPECT_EQ(plain->filterView()->alpha(), 0);
  EXPECT_TRUE(plain->filterView()->image().isEmpty());
  EXPECT_EQ(filtered->filterView()->alpha(), 1);
  EXPECT_EQ(filtered->displayView()->photoView()->alpha(), 0);
  EXPECT_GT(factory.filterNotices.load(), 0);

  // A pan goes through the overlay to the photo and takes the overlay away at once.
  const kit::Point mid = filtered->convertPointToView({70, 70}, nullptr);
  down(mid);
  for (int i = 1; i <= 8; ++i) {
    advance(0.02);
    move({mid.x - 4 * i, mid.y});
  }
  EXPECT_EQ(filtered->filterView()->alpha(), 0);
  EXPECT_EQ(filtered->displayView()->photoView()->alpha(), 1);
  EXPECT_EQ(Statistics::puzzleActionHelper().dragTimes, 1);
  up({mid.x - 32, mid.y});
  for (int i = 0; i < 500 && filtered->scrollView()->isDecelerating(); ++i) advance(0.01);
  ASSERT_FALSE(filtered->scrollView()->isDecelerating());
  advance(0.25);
  drain();
  EXPECT_EQ(filtered->filterView()->alpha(), 0);  // not yet: 0.3 s after the pan ends
  advance(0.06);
  drain();
  EXPECT_EQ(filtered->filterView()->alpha(), 1);

  // Switched off before the result arrives: the result is dropped, the photo shows.
  filtered->removeFilter();
  filtered->applyFilter(false);
  filtered->removeFilter();
  drain();
  EXPECT_EQ(filtered->filterView()->alpha(), 0);
  EXPECT_EQ(filtered->displayView()->photoView()->alpha(), 1);
}

TEST_F(CellTest, TapsSelectAndDoubleTapsRestack) {
  auto model = std::make_shared<FakeModel>();
  model->addCell({20, 20, 160, 160}, 0);
  model->addCell({100, 100, 160, 160}, 1);
  factory.images = {photo(0), photo(1)};
  auto controller = makeController(model);
  auto* first = controller->compositeItem()[0]->display().get();
  auto* second = controller->compositeItem()[1]->display().get();
  auto* parent = second->superview();
  auto tapAt = [&](kit::Point p, int taps) {
    for (int i = 0; i < taps; ++i) {
      down(p);
      advance(0.03);
      up(p);
      advance(0.05);
    }
    advance(0.5);
  };
  // The top-most (later) cell goes to the back; then the other comes to the front.
  tapAt(second->convertPointToView({120, 120}, nullptr), 2);
  EXPECT_EQ(parent->subviews().front().get(), second);
  tapAt(second->convertPointToView({120, 120}, nullptr), 2);
  EXPECT_EQ(parent->subviews().back().get(), second);
  EXPECT_EQ(Statistics::puzzleActionHelper().dbClickTimes, 2);

  // A tap on the selection border (1 point inside the cell) reaches the photo.
  tapAt(first->convertPointToView({10, 10}, nullptr), 1);
  ASSERT_EQ(factory.selected, std::vector<int>{0});
  EXPECT_EQ(first->borderView()->border()->borderWidth(), 2);
  tapAt(first->convertPointToView({40, 2}, nullptr), 1);  // on the border line itself
  EXPECT_EQ(factory.cleared, std::vector<int>{0});
  EXPECT_EQ(controller->selectIndex(), -1);
}

}  // namespace
