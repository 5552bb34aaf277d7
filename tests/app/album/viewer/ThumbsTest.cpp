// The thumbnail grid, the thumbnail page and the album list, alone and as the user goes
// from the viewer to the grid, to the album list and back.
#include "app/album/QVAlbumPickerController.h"
#include "app/album/QVPhotoRootController.h"
#include "app/album/QVPhotoScrollBar.h"
#include "app/album/QVThumbView.h"
#include "app/album/QVThumbsViewController.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVToolBar.h"
#include "app/base/Recorder.h"
#include "tests/app/album/viewer/AlbumTestSupport.h"

using namespace album_test;
using kit::Rect;

namespace {

// A grid data source of `count` plain cells.
struct Cells : QVThumbsViewDataSource {
  // Number of cells the grid is told about; grid() sets it before the view is made.
  int count = 0;
  // Counts calls to thumbsViewThumbForIndex. Each call hands out a new, plain cell.
  int asked = 0;
  int thumbsViewNumberOfThumbs(QVThumbsView&) override { return count; }
  std::shared_ptr<QVThumbView> thumbsViewThumbForIndex(QVThumbsView&, int) override {
    ++asked;
    return std::make_shared<QVThumbView>();
  }
};

class ThumbsTest : public AlbumTest {
 protected:
  // Width is always 300. The data source is the fixture's own `cells`, which lives as long as the
  // test. The grid is added to the window and laid out, so its cells already exist when it is
  // returned.
  std::shared_ptr<QVThumbsView> grid(int count, double height = 300) {
    cells.count = count;
    auto g = std::make_shared<QVThumbsView>(Rect(0, 0, 300, height));
    g->setDataSource(&cells);
    window->addSubview(g);
    g->layoutIfNeeded();
    return g;
  }
  // Collects only the direct subviews that are thumbnail cells, in subview order. The count label
  // and any other subviews are skipped.
  std::vector<QVThumbView*> cellsOf(QVThumbsView& g) {
    std::vector<QVThumbView*> found;
    for (auto& v : g.subviews())
      if (auto* c = dynamic_cast<QVThumbView*>(v.get())) found.push_back(c);
    return found;
  }
  // The viewer's thumbnails button: the root viewer with bars shown.
  std::shared_ptr<QVPhotoRootController> viewerWithBars() {
    // Opens on the last photo, with its view added to the root view, so viewWillAppear is called
    // by hand.
    auto viewer = std::make_shared<QVPhotoRootController>(album, album->numberOfPhotos() - 1);
    viewer->setQvRootController(root);
    root->view()->addSubview(viewer->view());
    viewer->viewWillAppear(false);
    advanceAndSettle(0.5);
    // If this first toggle lands in full screen, a second toggle follows, so the viewer ends with
    // its bars shown either way.
    viewer->changeFullScreen();  // from the start state to bars shown
    if (viewer->bFullScreen()) {
      advanceAndSettle(0.5);
      viewer->changeFullScreen();
    }
    advanceAndSettle(0.5);
    return viewer;
  }
  // Null when the top controller is not a thumbnail controller.
  QVThumbsViewController* topThumbs() {
    return dynamic_cast<QVThumbsViewController*>(root->navigation->topViewController());
  }
  Cells cells;
};

}  // namespace

// Width 300 with 7 photos gives 3 columns of 98-point steps, made of a 92-point cell and a 6-point
// gap. The rows are ceil(7 / 3) = 3, and the content height is 3 × 98 + 35 = 329.
TEST_F(ThumbsTest, GridGeometry) {
  auto g = QVThumbsView::geometryFor(300, 7, -1, 30);
  EXPECT_EQ(g.columns, 3);
  EXPECT_EQ(g.gap, 6);
  EXPECT_EQ(g.rowHeight, 98);
  EXPECT_EQ(g.rows, 3);
  EXPECT_EQ(g.contentHeight, 98 * 3 + 35);
  // Width 276 fits three 92-point cells with no room for gaps, so it falls to 2 columns. Width 50
  // still gets 1 column.
  EXPECT_EQ(QVThumbsView::geometryFor(276, 1, -1, 30).columns, 2);  // 3 x 92 leaves no point
  EXPECT_EQ(QVThumbsView::geometryFor(50, 1, -1, 30).columns, 1);

  auto empty = grid(0);
  // With no cells, the content is just the 35 points that sit below the rows, and the label sits
  // at y 5.
  EXPECT_EQ(empty->contentSize().height, 35);
  EXPECT_TRUE(cellsOf(*empty).empty());
  EXPECT_EQ(empty->countLabel()->frame().y(), 5);
  EXPECT_EQ(empty->countLabel()->text(), "0 张照片");
  empty->removeFromSuperview();

  auto seven = grid(7);
  // With 3 rows the label moves down by 3 × 98, from 5 to 299.
  EXPECT_EQ(seven->countLabel()->frame().y(), 299);
  EXPECT_EQ(seven->countLabel()->text(), "7 张照片");
  auto laid = cellsOf(*seven);
  ASSERT_EQ(laid.size(), 7u);
  // Index 4 is row 1, column 1. x = 6 + 98 = 104, y = 5 + 98 = 103, and the side is 92. Each
  // cell's tag is its index.
  EXPECT_EQ(laid[4]->frame(), (Rect{104, 103, 92, 92}));
  EXPECT_EQ(laid[4]->tag(), 4);
}

TEST_F(ThumbsTest, GridLaysOutOnlyNearRowsAndOpensAtTheBottom) {
  // 300 cells in 3 columns make 100 rows. A 400-point grid shows about four rows of 98, so only a
  // handful of cells are made.
  auto g = grid(300, 400);  // 100 rows
  auto near = cellsOf(*g);
  EXPECT_LE(near.size(), 18u);  // the visible rows and one more
  EXPECT_EQ(g->firstVisibleIndex(), 0);

  // kBottomMarker given as an offset means the bottom: after layout, the offset becomes
  // contentHeight − 400.
  g->setContentOffset({0, QVThumbsView::kBottomMarker});
  g->layoutIfNeeded();
  double bottom = g->contentSize().height - 400;
  EXPECT_EQ(g->contentOffset().y, bottom);
  EXPECT_EQ(g->lastVisibleIndex(), 300);
  // At the bottom, every laid-out cell is among the last 18 indices.
  for (auto* c : cellsOf(*g)) EXPECT_GE(c->tag(), 300 - 18);

  // A photo in the last screenful scrolls to the bottom; an early one to its row.
  g->scrollTPhotoIndex(298);
  // Index 298 lies in the last screenful, so it scrolls to the bottom rather than to its own row.
  EXPECT_EQ(g->contentOffset().y, bottom);
  g->scrollTPhotoIndex(30);
  // Index 30 is row 30 / 3 = 10, and the offset becomes 6 + 98 × 10 − 1 = 985.
  EXPECT_EQ(g->contentOffset().y, 6 + 98 * 10 - 1);
}

TEST_F(ThumbsTest, ScrollBarDotStepsAndFingerFractions) {
  struct Spy : QVPhotoScrollBarDelegate {
    std::vector<double> moves;
    int began = 0, ended = 0;
    void scrollMoveTo(double f) override { moves.push_back(f); }
    void photoScrollBarScrollBegan() override { ++began; }
    void photoScrollBarScrollEnd() override { ++ended; }
  } spy;
  // The bar is 392 high, and the dot moves in 20-point steps offset by 9.5.
  auto bar = std::make_shared<QVPhotoScrollBar>(Rect(299, 60, 17, 392), &spy);
  window->addSubview(bar);
  EXPECT_EQ(bar->tail(), 372);
  // The press is 2 points below the bar's top, which gives fraction 0. The drag goes far past the
  // bar's tail, which gives 1. Only those two moves are recorded, and the release adds none.
  down({307, 62});   // above the first finger position: fraction 0
  move({307, 600});  // below the tail: fraction 1
  up({307, 600});
  EXPECT_EQ(spy.began, 1);
  EXPECT_EQ(spy.ended, 1);
  EXPECT_EQ(spy.moves, (std::vector<double>{0.0, 1.0}));
  // Fraction 1 puts the dot 18 steps down: 18 × 20 + 9.5 = 369.5.
  EXPECT_EQ(bar->dot()->frame().y(), 20 * 18 + 9.5);
  bar->moveToPosition(0);
  EXPECT_EQ(bar->dot()->frame().y(), 9.5);
  bar->moveToY(45);  // (45 + 10 - 12) / 20 = 2 steps
  EXPECT_EQ(bar->dot()->frame().y(), 49.5);
}

TEST_F(ThumbsTest, AlbumListTilePositions) {
  struct Case {
    int others;
    std::vector<kit::Point> tiles;
    double endY;
  } cases[] = {
      {0, {{18, 19}}, 415},
      {3, {{18, 19}, {162, 19}, {18, 199}, {162, 199}}, 563},
      {4, {{18, 19}, {162, 19}, {18, 199}, {162, 199}, {18, 379}}, 563},
  };
  // One Camera Roll photo serves all three cases.
  fillLibrary(1, false);
  for (const auto& c : cases) {
    // Albums are folders of the photo library; each one gets a photo.
    for (int i = 0; i < c.others; ++i)
      dropIn("Album " + std::to_string(i), "p.jpg", orientedJPEG(samplePhoto(i, 300, false), kit::ImageOrientation::Up));
    // Each case builds a fresh album data and runs the main loop until albumFail() reports false,
    // then settles before reading the albums.
    auto data = std::make_shared<QVAlbumData>();
    ASSERT_TRUE(data->initwithRootDelegate(root));
    data->initAlbums();
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !data->albumFail(); }));
    settle();
    // getAlbums holds only the other albums, while the tiles hold one more, with the Camera Roll
    // first.
    ASSERT_EQ(int(data->getAlbums().size()), c.others);
    // No thumbnail controller is given, and the offset is 0. Calling view() loads the view so that
    // the tiles exist.
    auto list = std::make_shared<QVAlbumPickerController>(data, std::weak_ptr<QVThumbsViewController>(), 0);
    list->view();
    auto tiles = list->tiles();
    ASSERT_EQ(tiles.size(), c.tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i) EXPECT_EQ(tiles[i]->frame().origin, c.tiles[i]) << c.others << " " << i;
    EXPECT_EQ(list->endImage()->frame().y(), c.endY);
    EXPECT_EQ(tiles[0]->nameLabel()->text(), "Camera Roll");
    EXPECT_EQ(tiles[0]->countLabel()->text(), "1 photos");
    // The list always bounces: its content is taller than its frame.
    EXPECT_GT(list->scrollView()->contentSize().height, list->scrollView()->frame().height());
    // All four folder names are removed whatever the case created, so the next case starts with
    // only the Camera Roll. remove_all on a missing path simply removes nothing.
    std::filesystem::remove_all(kit::joinPath(kit::Paths::photos(), "Album 0"));
    std::filesystem::remove_all(kit::joinPath(kit::Paths::photos(), "Album 1"));
    std::filesystem::remove_all(kit::joinPath(kit::Paths::photos(), "Album 2"));
    std::filesystem::remove_all(kit::joinPath(kit::Paths::photos(), "Album 3"));
  }
}

TEST_F(ThumbsTest, FromTheViewerToTheGridToAnotherAlbumAndBack) {
  fillLibrary(6);
  dropIn("Trip", "a.jpg", orientedJPEG(samplePhoto(2, 400, false), kit::ImageOrientation::Up));
  dropIn("Trip", "b.jpg", orientedJPEG(samplePhoto(3, 400, true), kit::ImageOrientation::Up));
  startAlbum();
  auto viewer = viewerWithBars();
  ASSERT_FALSE(viewer->bFullScreen());
  EXPECT_EQ(viewer->title(), "7 / 7");

  // The thumbnails button opens the grid at its last rows.
  tapAt({32, 28}, 0.6);
  auto* thumbs = topThumbs();
  ASSERT_TRUE(thumbs);
  EXPECT_TRUE(dynamic_cast<QVThumbsRootViewController*>(thumbs));
  EXPECT_EQ(thumbs->titleText(), "Camera Roll");
  thumbs->view()->layoutIfNeeded();
  thumbs->grid()->layoutIfNeeded();
  QVThumbsView& grid = *thumbs->grid();
  EXPECT_EQ(grid.lastVisibleIndex(), 7);
  // Clamped at zero in case the content is shorter than the grid.
  double bottom = std::max(0.0, grid.contentSize().height - grid.frame().height());
  EXPECT_EQ(grid.contentOffset().y, bottom);
  EXPECT_EQ(Statistics::instance().getStatRecorderByID(13)->count, 1);

  // A tap on the second cell (row 0, column 1) opens the viewer on that photo.
  Rect cell = grid.convertRectToView(cellsOf(grid)[1]->frame(), nullptr);
  ASSERT_EQ(cellsOf(grid)[1]->tag(), 1);
  tapAt(cell.center(), 0.6);
  // Picking a cell pops back to the root. The viewer then shows photo index 1 and remembers the
  // grid's bottom offset for the next opening.
  EXPECT_EQ(root->navigation->topViewController(), root.get());
  EXPECT_EQ(viewer->currentIndex(), 1);
  EXPECT_EQ(viewer->title(), "2 / 7");
  EXPECT_EQ(viewer->lastThumbsOffsetY(), bottom);

  // Again to the grid, then the album list, and the other album.
  viewer->viewWillAppear(false);
  tapAt({32, 28}, 0.6);
  thumbs = topThumbs();
  ASSERT_TRUE(thumbs);
  tapAt({32, 28}, 0.6);
  auto* list = dynamic_cast<QVAlbumPickerController*>(root->navigation->topViewController());
  ASSERT_TRUE(list);
  auto tiles = list->tiles();
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[1]->nameLabel()->text(), "Trip");
  EXPECT_EQ(tiles[1]->countLabel()->text(), "2 photos");
  // A tap between the tiles does nothing; a tap on the trip's tile picks it.
  tapAt({160, 100}, 0.6);
  EXPECT_EQ(root->navigation->topViewController(), list);
  tapAt(tiles[1]->convertRectToView(tiles[1]->bounds(), nullptr).center(), 0.6);
  // Picking an album returns to the same thumbnail controller, and the shared album object now
  // holds Trip's two photos.
  EXPECT_EQ(root->navigation->topViewController(), thumbs);
  EXPECT_EQ(thumbs->titleText(), "Trip");
  EXPECT_EQ(album->numberOfPhotos(), 2);
  thumbs->grid()->layoutIfNeeded();
  EXPECT_EQ(cellsOf(*thumbs->grid()).size(), 2u);
  EXPECT_EQ(thumbs->grid()->countLabel()->text(), "2 张照片");

  // The camera button goes back to the camera and forgets the grid's offset.
  tapAt({288, 28}, 0.6);
  EXPECT_EQ(root->backToCamera, 1);
  EXPECT_EQ(viewer->lastThumbsOffsetY(), QVThumbsView::kBottomMarker);
}

TEST_F(ThumbsTest, EmptyAlbumShowsThePlaceholderUntilAPhotoArrives) {
  startAlbum();
  auto page = std::make_shared<QVThumbsRootViewController>(QVThumbsView::kBottomMarker);
  page->setQvRootController(root);
  page->setDataSource(album);
  page->setAlbumName("Camera Roll");
  root->navigation->pushViewController(page, false);
  advanceAndSettle(0.1);
  ASSERT_TRUE(page->placeholder());
  EXPECT_FALSE(page->placeholder()->isHidden());
  // The top bar stays above it and usable.
  auto& subviews = page->view()->subviews();
  // Gives a view's position among the page's subviews. A lower position is drawn beneath, so the
  // placeholder must come before the top bar.
  auto at = [&](const kit::View* v) {
    return std::find_if(subviews.begin(), subviews.end(), [&](auto& s) { return s.get() == v; }) - subviews.begin();
  };
  EXPECT_LT(at(page->placeholder()), at(page->topBar()));

  // Writing to the library does not update the page by itself. After settling, ablumLibraryChanged
  // is called by hand.
  photo_test::writeData(*album->library(), orientedJPEG(samplePhoto(0, 300, false), kit::ImageOrientation::Up));
  settle();
  page->ablumLibraryChanged();
  advanceAndSettle(0.1);
  // Once a photo exists, the placeholder is gone altogether, not just hidden.
  EXPECT_FALSE(page->placeholder());
  EXPECT_EQ(page->grid()->countLabel()->text(), "1 张照片");
  // One row scrolls nowhere: no fast-scroll bar. A page of rows more brings it.
  EXPECT_TRUE(page->scrollBar()->isHidden());
  // 24 more photos make 25, enough rows to scroll, so the fast-scroll bar must appear.
  for (int i = 1; i <= 24; ++i)
    photo_test::writeData(*album->library(), orientedJPEG(samplePhoto(i, 120, false), kit::ImageOrientation::Up));
  settle();
  page->ablumLibraryChanged();
  advanceAndSettle(0.1);
  EXPECT_EQ(page->grid()->countLabel()->text(), "25 张照片");
  EXPECT_FALSE(page->scrollBar()->isHidden());
}

TEST_F(ThumbsTest, WhileTheFastScrollBarIsDraggedTheButtonsIgnoreTaps) {
  fillLibrary(40, false);
  startAlbum();
  auto page = std::make_shared<QVThumbsRootViewController>(QVThumbsView::kBottomMarker);
  page->setQvRootController(root);
  page->setDataSource(album);
  root->navigation->pushViewController(page, false);
  advanceAndSettle(0.1);
  page->grid()->layoutIfNeeded();
  QVThumbsView& grid = *page->grid();
  double range = grid.contentSize().height - grid.frame().height();
  ASSERT_GT(range, 0);
  // The page opens at the bottom, which is the full scroll range.
  EXPECT_EQ(grid.contentOffset().y, range);

  kit::Rect bar = page->scrollBar()->frame();
  // A press 12 points below the bar's top jumps the grid to offset 0.
  down({bar.midX(), bar.y() + 12});
  EXPECT_EQ(grid.contentOffset().y, 0);
  // A second finger's tap on the camera button is ignored while the bar is held, so backToCamera
  // stays at 0.
  tapAt({288, 28}, 0.1, 2);  // the camera button, with a second finger
  EXPECT_EQ(root->backToCamera, 0);
  // Dragging to the bar's bottom edge scrolls to the end of the range.
  move({bar.midX(), bar.maxY()});
  EXPECT_EQ(grid.contentOffset().y, range);
  up({bar.midX(), bar.maxY()});
  EXPECT_EQ(Statistics::instance().getStatRecorderByID(14)->count, 1);
  // Once the bar is released, the same tap reaches the camera button.
  tapAt({288, 28}, 0.1);
  EXPECT_EQ(root->backToCamera, 1);
}

TEST_F(ThumbsTest, AlbumListKeepsItsOffsetAndPickingTheCurrentAlbumReloadsNothing) {
  // Counts calls to reloadToBottom instead of reloading, so the test can show that picking the
  // current album skips it.
  struct Page : QVThumbsRootViewController {
    using QVThumbsRootViewController::QVThumbsRootViewController;
    int reloads = 0;
    void reloadToBottom() override { ++reloads; }
  };
  fillLibrary(2, false);
  startAlbum();
  auto page = std::make_shared<Page>(QVThumbsView::kBottomMarker);
  page->setDataSource(album);
  root->navigation->pushViewController(page, false);
  // The list is opened with offset 40, which it must restore later.
  auto list = std::make_shared<QVAlbumPickerController>(album, page, 40);
  root->navigation->pushViewController(list, false);
  advanceAndSettle(0.1);
  EXPECT_EQ(list->scrollView()->contentOffset().y, 40);

  // A library change rebuilds the tiles, at the offset the list was opened with.
  auto* before = list->tiles().front();
  // Holding the old subviews keeps the old tiles alive. A new tile then cannot reuse the old
  // address, which makes the inequality check meaningful.
  auto kept = list->scrollView()->subviews();  // the old tiles stay alive to compare
  // The offset is moved to 10 first, to show that the rebuild goes back to the opening offset of
  // 40, not the current one.
  list->scrollView()->setContentOffset({0, 10});
  list->ablumLibraryChanged();
  advanceAndSettle(0.1);
  // Only the Camera Roll tile remains.
  ASSERT_EQ(list->tiles().size(), 1u);
  EXPECT_NE(list->tiles().front(), before);
  EXPECT_EQ(list->scrollView()->contentOffset().y, 40);

  // Picking the album already shown pops back to the page without calling reloadToBottom, and
  // hands over the list's offset of 40.
  list->QVAlbumSelected(album->getSystemAlbum()->persistentID());
  advanceAndSettle(0.6);
  EXPECT_EQ(page->reloads, 0);
  EXPECT_EQ(root->navigation->topViewController(), page.get());
  EXPECT_EQ(page->lastOffsetY(), 40);
  list->QVAlbumSelected("no such album");  // nothing happens
}
