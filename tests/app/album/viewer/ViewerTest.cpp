// The paging viewer: its geometry tables, opening on the newest photo, paging, the
// full-screen toggle, the camera-opened viewer and its turning.
#include <future>
#include <numbers>
#include <thread>

#include "app/album/QVPhotoRootController.h"
#include "app/album/QVPhotoSimpleController.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVToolBar.h"
#include "platform/ui/Application.h"
#include "tests/app/album/viewer/AlbumTestSupport.h"

using namespace album_test;
using kit::Rect;

namespace {

void expectRect(const Rect& actual, const Rect& expected, const std::string& what) {
  EXPECT_NEAR(actual.x(), expected.x(), 0.05) << what;
  EXPECT_NEAR(actual.y(), expected.y(), 0.05) << what;
  EXPECT_NEAR(actual.width(), expected.width(), 0.05) << what;
  EXPECT_NEAR(actual.height(), expected.height(), 0.05) << what;
}

class ViewerTest : public AlbumTest {
 protected:
  kit::Point photoCentre() const { return {160, 284}; }
};

}  // namespace

TEST_F(ViewerTest, GeometryTables) {
  const double W = 320, H = 568;
  struct PagingCase {
    int orientation;
    bool fullScreen;
    Rect frame;
  } paging[] = {
      {1, true, {-15, 0, W + 30, H}},
      {1, false, {-15, 54, W + 30, H - 108}},
      {2, false, {-15, 54, W + 30, H - 108}},
      {3, true, {0, -15, W, H + 30}},
      {4, false, {0, 39, W, H - 78}},
      {7, true, {-15, 0, W + 30, H}},
  };
  for (const auto& c : paging)
    expectRect(QVPhotoBaseController::frameForPagingScrollView(c.orientation, c.fullScreen, W, H), c.frame,
               "paging " + std::to_string(c.orientation));

  struct AnimationCase {
    bool fullScreen;
    double rate;
    int orientation;
    double H;
    Rect frame;
  } animation[] = {
      {false, 0.75, 1, 480, {0, 54, 320, 372}},
      {true, 640.0 / 852, 1, 480, {(320 - 360.563) / 2, 0, 360.563, 480}},  // fills the height
      {true, 852.0 / 640, 3, 480, {(320 - 360.563) / 2, 0, 360.563, 480}},
      {true, 640.0 / 852, 1, 568, {0, 0, 320, 568}},  // never on the tall screen
      {true, 2.0 / 3, 1, 480, {0, 0, 320, 480}},
      {true, 1, 1, 480, {0, 0, 320, 480}},
  };
  for (const auto& c : animation)
    expectRect(QVPhotoBaseController::animationFrame(c.fullScreen, c.rate, c.orientation, 320, c.H), c.frame,
               "animation rate " + std::to_string(c.rate));
  EXPECT_TRUE(QVPhotoBaseController::isFullScreenRate(0.75, 1, 480));
  EXPECT_FALSE(QVPhotoBaseController::isFullScreenRate(0.75, 3, 480));
  EXPECT_FALSE(QVPhotoBaseController::isFullScreenRate(0.75, 1, 568));

  struct EditCase {
    int w, h, outW, outH;
  } edits[] = {{720, 960, 640, 852}, {716, 960, 640, 852}, {640, 960, 640, 960}, {960, 720, 960, 720}};
  for (const auto& c : edits) {
    kit::Image out = QVPhotoBaseController::formatImageForEdit(kit::Image::filled(c.w, c.h, {9, 9, 9, 255}));
    EXPECT_EQ(out.uprightPixelWidth(), c.outW) << c.w << "x" << c.h;
    EXPECT_EQ(out.uprightPixelHeight(), c.outH) << c.w << "x" << c.h;
  }
  EXPECT_TRUE(QVPhotoBaseController::formatImageForEdit(kit::Image()).isEmpty());
}

TEST_F(ViewerTest, OpensOnTheNewestPhotoAndPagesBackWithItsNeighboursLoaded) {
  fillLibrary(4);
  startAlbum();
  ASSERT_EQ(album->numberOfPhotos(), 5);
  auto viewer = openRootViewer();
  EXPECT_EQ(viewer->title(), "5 / 5");
  EXPECT_TRUE(viewer->bFullScreen());
  EXPECT_FALSE(viewer->deleteButton()->isHidden());
  EXPECT_EQ(viewer->loadedPageCount(), 2);
  // The newest photo is the one dropped in from outside: upright, its full-screen image.
  auto newest = viewer->pageAt(4);
  ASSERT_TRUE(newest);
  EXPECT_TRUE(newest->bBigPhoto());
  EXPECT_EQ(newest->getImage().size(), (kit::Size{540, 720}));
  EXPECT_EQ(viewer->deleteButton()->tag(), 49);  // not this program's photo

  drag({60, 300}, {280, 300});
  advanceAndSettle(1);
  EXPECT_EQ(viewer->title(), "4 / 5");
  EXPECT_EQ(viewer->currentIndex(), 3);
  std::vector<int> loaded;
  for (int i = 0; i < 5; ++i)
    if (viewer->pageAt(i)) loaded.push_back(i);
  EXPECT_EQ(loaded, (std::vector<int>{2, 3, 4}));
  EXPECT_TRUE(viewer->pageAt(2)->bBigPhoto());
  EXPECT_EQ(viewer->deleteButton()->tag(), 48);  // the camera wrote this one
  // The pager may take the drag near the newest photo; leaving it stops the camera.
  EXPECT_EQ(root->scrollStates, (std::vector<bool>{true}));
  EXPECT_EQ(root->cameraStops, 1);
  // The photo written with tag Right stands upright: taller than wide.
  kit::Size portrait = viewer->pageAt(3)->getImage().size();
  EXPECT_LT(portrait.width, portrait.height);
}

TEST_F(ViewerTest, APreviewNotYetMadeIsMadeOffTheMainThreadAndThenShown) {
  fillLibrary(4);
  startAlbum();
  auto viewer = openRootViewer();
  // With the resource queue held, the page that comes into reach has no preview of its
  // photo yet: it is made at once, empty, instead of reading the photo here.
  std::promise<void> release;
  std::shared_future<void> held = release.get_future().share();
  ResourceLoaderQueue::AddTask([held] { held.wait(); });
  drag({60, 300}, {280, 300});
  auto page = viewer->pageAt(2);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->getImage().isEmpty());
  release.set_value();
  settle();
  // The preview arrives before the full-screen image, upright (a landscape photo).
  ASSERT_FALSE(page->getImage().isEmpty());
  EXPECT_FALSE(page->bBigPhoto());
  EXPECT_GT(page->getImage().size().width, page->getImage().size().height);
  advanceAndSettle(1);
  EXPECT_TRUE(viewer->pageAt(2)->bBigPhoto());
}

TEST_F(ViewerTest, SingleTapTogglesFullScreenAfterADelayAndADoubleTapDoesNot) {
  fillLibrary(2);
  startAlbum();
  auto viewer = openRootViewer();
  ASSERT_TRUE(viewer->bFullScreen());

  tapAt(photoCentre(), 0.15);
  EXPECT_TRUE(viewer->bFullScreen());
  advance(0.1);
  EXPECT_FALSE(viewer->bFullScreen());
  EXPECT_TRUE(viewer->isFullScreenAnimationing());
  EXPECT_TRUE(viewer->deleteButton()->isHidden());
  advanceAndSettle(0.4);
  EXPECT_FALSE(viewer->isFullScreenAnimationing());
  EXPECT_FALSE(viewer->navigationBar()->isHidden());
  EXPECT_EQ(viewer->navigationBar()->frame().y(), 0);
  EXPECT_EQ(viewer->toolBar()->frame().y(), 568 - 54);
  expectRect(viewer->scrollView()->frame(), {-15, 54, 350, 460}, "paging view with bars");
  EXPECT_EQ(viewer->bubbleTips().size(), 3u);  // the hints over the tool bar
  EXPECT_EQ(viewer->title(), "3 / 3");

  // A quick double tap zooms the photo and leaves the mode alone.
  tapAt(photoCentre(), 0.1);
  tapAt(photoCentre(), 0.6);
  EXPECT_FALSE(viewer->bFullScreen());
  ASSERT_TRUE(viewer->pageAt(2)->isZoomed());
  // A tap on a zoomed photo does not toggle either.
  tapAt(photoCentre(), 0.6);
  EXPECT_FALSE(viewer->bFullScreen());
  viewer->pageAt(2)->turnOffZoom();
  advance(0.5);

  tapAt(photoCentre(), 0.25);
  EXPECT_TRUE(viewer->bFullScreen());
  advanceAndSettle(0.4);
  EXPECT_TRUE(viewer->navigationBar()->isHidden());
  EXPECT_TRUE(viewer->toolBar()->isHidden());
  EXPECT_FALSE(viewer->deleteButton()->isHidden());
  EXPECT_TRUE(viewer->bubbleTips().empty());
  expectRect(viewer->scrollView()->frame(), {-15, 0, 350, 568}, "paging view in full screen");
}

TEST_F(ViewerTest, OnTheShortScreenAThreeByFourPhotoFillsItInFullScreen) {
  useScreen(480);
  fillLibrary(1);
  startAlbum();
  auto viewer = openRootViewer();
  auto page = viewer->pageAt(1);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->isFillMode());
  EXPECT_EQ(page->frame().size, (kit::Size{320, 480}));
  // With bars the same photo is fitted between them.
  viewer->changeFullScreen();
  advanceAndSettle(0.5);
  EXPECT_FALSE(viewer->pageAt(1)->isFillMode());
}

TEST_F(ViewerTest, EmptyAlbumShowsItsPlaceholderAndNoHints) {
  startAlbum();
  auto viewer = openRootViewer();
  EXPECT_FALSE(viewer->emptyAlbumView()->isHidden());
  EXPECT_TRUE(viewer->deleteButton()->isHidden());
  EXPECT_EQ(viewer->loadedPageCount(), 0);
  EXPECT_EQ(viewer->scrollView()->contentSize().width, viewer->scrollView()->bounds().width());
  viewer->addNotifyTips();
  EXPECT_TRUE(viewer->bubbleTips().empty());
  // Its back button returns to the camera.
  tapAt({40, 27});
  EXPECT_EQ(root->backToCamera, 1);
}

TEST_F(ViewerTest, CameraOpenedViewerShowsBarsTurnsAndLeavesTheCameraAlone) {
  fillLibrary(3);
  startAlbum();
  auto viewer = std::make_shared<QVPhotoSimpleController>(album, album->numberOfPhotos() - 1);
  viewer->setQvRootController(root);
  viewer->setAlbumReloadType(1);
  root->navigation->pushViewController(viewer, false);
  advanceAndSettle(0.1);
  EXPECT_FALSE(viewer->bFullScreen());
  EXPECT_FALSE(viewer->navigationBar()->isHidden());
  EXPECT_EQ(viewer->navigationBar()->frame().y(), 0);
  EXPECT_TRUE(viewer->bubbleTips().empty());
  advanceAndSettle(0.5);
  EXPECT_EQ(viewer->bubbleTips().size(), 3u);
  EXPECT_EQ(viewer->title(), "4 / 4");

  // Paging onto the newest photo starts nothing; leaving the bars stops nothing.
  drag({60, 300}, {280, 300});
  advanceAndSettle(1);
  drag({280, 300}, {60, 300});
  advanceAndSettle(1);
  viewer->changeFullScreen();
  advanceAndSettle(0.5);
  viewer->changeFullScreen();
  advanceAndSettle(0.5);
  EXPECT_EQ(root->cameraStarts + root->cameraStops, 0);

  viewer->qvOrientationChanged(3);
  EXPECT_TRUE(kit::Application::shared().isIgnoringInteractionEvents());
  advanceAndSettle(0.5);
  EXPECT_FALSE(kit::Application::shared().isIgnoringInteractionEvents());
  EXPECT_EQ(viewer->orientation(), 3);
  // Face up: nothing moves, the code is passed on.
  kit::AffineTransform before = viewer->scrollView()->transform();
  viewer->qvOrientationChanged(5);
  advanceAndSettle(0.5);
  EXPECT_EQ(viewer->scrollView()->transform(), before);
  EXPECT_EQ(viewer->orientation(), 5);
  expectRect(viewer->view()->frame(), {0, 0, 320, 568}, "face up");
}

TEST_F(ViewerTest, AlbumCallbacksFromAnotherThreadReloadOnTheMainThread) {
  fillLibrary(2, false);
  startAlbum();
  auto viewer = openRootViewer();
  EXPECT_EQ(viewer->title(), "2 / 2");
  dropIn("Camera Roll", "late.jpg", orientedJPEG(samplePhoto(5, 640, false), kit::ImageOrientation::Up));
  album->library()->rescan();
  settle();
  std::thread other([&] { viewer->ablumLibraryChanged(); });
  other.join();
  EXPECT_EQ(viewer->title(), "2 / 2");  // nothing happened off the main thread
  advanceAndSettle(0.1);
  EXPECT_EQ(viewer->title(), "3 / 3");
  EXPECT_EQ(viewer->currentIndex(), 2);
}

TEST_F(ViewerTest, ReloadTypesAndWhenThePagerMayTakeTheDrag) {
  fillLibrary(3, false);
  dropIn("Trip", "a.jpg", orientedJPEG(samplePhoto(1, 300, false), kit::ImageOrientation::Up));
  startAlbum();
  auto viewer = openRootViewer();
  EXPECT_TRUE(viewer->superScrollShouldDrag());  // on the newest photo
  viewer->reloadWithIndex(0);
  EXPECT_FALSE(viewer->superScrollShouldDrag());  // two photos further back

  auto camera = [&] {
    photo_test::writeData(*album->library(), orientedJPEG(samplePhoto(4, 300, false), kit::ImageOrientation::Up));
    settle();
    viewer->ablumLibraryChanged();
    advanceAndSettle(0.1);
  };
  // Type 1 stays where the user is; type 3 shows the newest photo once, then stays.
  viewer->setAlbumReloadType(1);
  camera();
  EXPECT_EQ(viewer->title(), "1 / 4");
  viewer->setAlbumReloadType(3);
  camera();
  EXPECT_EQ(viewer->title(), "5 / 5");
  EXPECT_EQ(viewer->albumReloadType(), 1);
  viewer->reloadWithIndex(1);
  camera();
  EXPECT_EQ(viewer->title(), "2 / 6");
  // Type 0 (and anything else) shows the newest photo.
  viewer->setAlbumReloadType(7);
  camera();
  EXPECT_EQ(viewer->title(), "7 / 7");

  // In another album the pager never takes the drag.
  album->changeCurrentGroup(album->getAlbums().front());
  viewer->reloadWithIndex(0);
  EXPECT_FALSE(viewer->superScrollShouldDrag());
}
