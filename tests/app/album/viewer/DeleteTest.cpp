// The viewer's delete button and the reloads that follow the album: confirming a delete
// of the program's own photo, the neighbour that follows it, a photo of another program,
// refused and unanswered deletes, the alert closed by a return to the camera, and an
// editor's save.
#include <numbers>

#include "app/frame/QVButton.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVToolBar.h"
#include "platform/media/PhotoLibraryStore.h"
#include "platform/ui/Application.h"
#include "tests/app/album/viewer/AlbumTestSupport.h"

using namespace album_test;

namespace {

class DeleteTest : public AlbumTest {
 protected:
  // A viewer on the newest photo that hears the album's changes as the root page does.
  std::shared_ptr<QVPhotoRootController> openViewer() {
    auto viewer = openRootViewer();
    std::weak_ptr<QVPhotoRootController> weak = viewer;
    root->onChanged = [weak] {
      if (auto v = weak.lock()) v->ablumLibraryChanged();
    };
    return viewer;
  }
  void tapDelete(QVPhotoBaseController& viewer) {
    kit::Rect f = viewer.deleteButton()->frame();
    tapAt({f.x() + f.width() / 2, f.y() + f.height() / 2});
  }
  // Taps button `index` of the open confirmation, where it stands on the screen.
  void answer(QVPhotoBaseController& viewer, int index) {
    auto* alert = viewer.alertView();
    ASSERT_TRUE(alert);
    advance(0.3);  // faded in
    alert->window()->layoutIfNeeded();
    kit::Button* button = alert->buttonAtIndex(index);
    tapAt(button->convertPointToView(button->bounds().center(), nullptr));
  }
  std::string idAt(int index) { return album->snapshot()->assetAt(index)->persistentID(); }
  static bool ignoring() { return kit::Application::shared().isIgnoringInteractionEvents(); }
};

}  // namespace

TEST_F(DeleteTest, ConfirmedDeleteOfTheNewestPhotoShowsTheOlderOneAndFreesTheScreen) {
  fillLibrary(3, false);
  startAlbum();
  auto viewer = openViewer();
  ASSERT_EQ(viewer->deleteButton()->tag(), QVPhotoBaseController::kDeleteOwnTag);
  std::string older = idAt(1);

  tapDelete(*viewer);
  auto* alert = viewer->alertView();
  ASSERT_TRUE(alert && alert->isVisible());
  EXPECT_EQ(alert->title(), "删除照片");
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "删除");
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "取消");
  answer(*viewer, 0);
  EXPECT_FALSE(viewer->alertView());
  EXPECT_TRUE(ignoring());
  EXPECT_EQ(viewer->albumReloadType(), 2);
  auto asked = linesOf(52);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(endsWith(asked[0], ",1,1]")) << asked[0];

  // The library's change: the picture flies into the button, the older photo shows.
  settle();
  ASSERT_EQ(root->changed, 1);
  EXPECT_EQ(linesOf(53).size(), 1u);
  EXPECT_EQ(viewer->albumReloadType(), 1);
  ASSERT_TRUE(viewer->delPhotoAnimView());
  EXPECT_FALSE(viewer->delPhotoAnimView()->isHidden());
  EXPECT_FALSE(viewer->delPhotoAnimView()->image().isEmpty());
  EXPECT_EQ(viewer->currentIndex(), 1);
  EXPECT_EQ(idAt(1), older);
  ASSERT_TRUE(viewer->pageAt(1));
  EXPECT_TRUE(viewer->pageAt(1)->bBigPhoto());  // at once, without a thumbnail stage
  EXPECT_TRUE(ignoring());
  advanceAndSettle(0.5);
  EXPECT_TRUE(viewer->delPhotoAnimView()->isHidden());
  EXPECT_FALSE(ignoring());
  EXPECT_FALSE(viewer->deleteButton()->isHidden());
  EXPECT_EQ(viewer->deleteButton()->tag(), QVPhotoBaseController::kDeleteOwnTag);
}

TEST_F(DeleteTest, TheNeighbourFollowsTheLastPagingDirection) {
  fillLibrary(5, false);
  startAlbum();
  auto viewer = openViewer();
  struct Case {
    const char* what;
    int from;
    kit::Point dragFrom, dragTo;
    int shownIndex, shownOldIndex;
  } cases[] = {
      {"toward newer photos", 1, {280, 300}, {60, 300}, 2, 3},
      {"toward older photos", 3, {60, 300}, {280, 300}, 1, 1},
  };
  for (const auto& c : cases) {
    viewer->reloadWithIndex(c.from);
    advanceAndSettle(0.5);
    drag(c.dragFrom, c.dragTo);
    advanceAndSettle(1);
    ASSERT_EQ(viewer->currentIndex(), c.from + (c.dragFrom.x > c.dragTo.x ? 1 : -1)) << c.what;
    std::string expected = idAt(c.shownOldIndex);
    tapDelete(*viewer);
    answer(*viewer, 0);
    settle();
    advanceAndSettle(0.5);
    EXPECT_EQ(viewer->currentIndex(), c.shownIndex) << c.what;
    EXPECT_EQ(idAt(viewer->currentIndex()), expected) << c.what;
    EXPECT_FALSE(ignoring()) << c.what;
  }
  EXPECT_EQ(album->numberOfPhotos(), 3);
}

TEST_F(DeleteTest, ForeignPhotoOnlyShowsTheTipWhichTurnsWithTheButton) {
  fillLibrary(1);
  startAlbum();
  auto viewer = openViewer();
  ASSERT_EQ(viewer->deleteButton()->tag(), QVPhotoBaseController::kDeleteForeignTag);
  tapDelete(*viewer);
  EXPECT_FALSE(viewer->alertView());
  auto* tip = viewer->sysPhotoTips();
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->description(), "非Vistrel拍摄照片，无法删除");
  EXPECT_EQ(tip->superview(), viewer->deleteButton());
  EXPECT_LE(tip->frame().maxX(), 0);  // to the button's left
  auto lines = linesOf(52);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(endsWith(lines[0], ",0,0]")) << lines[0];

  // Turning the device takes the button to the new corner, turned, with its tip.
  viewer->changeOrientationViewWithShow(3, true);
  advanceAndSettle(0.4);
  EXPECT_EQ(viewer->deleteButton()->center(), (kit::Point{35, 568 - 35}));
  EXPECT_NEAR(viewer->deleteButton()->transform().b, 1, 1e-9);  // a quarter turn
  EXPECT_EQ(viewer->sysPhotoTips(), tip);
  viewer->changeOrientationViewWithShow(1, true);
  advanceAndSettle(0.4);
  EXPECT_EQ(viewer->deleteButton()->center(), (kit::Point{320 - 35, 568 - 35}));

  advanceAndSettle(2.5);
  EXPECT_FALSE(viewer->sysPhotoTips());
  EXPECT_EQ(album->numberOfPhotos(), 2);
}

TEST_F(DeleteTest, CancelledRefusedAndUnansweredDeletesLeaveThePhotoAndTheScreenUsable) {
  fillLibrary(2, false);
  startAlbum();
  auto viewer = openViewer();

  tapDelete(*viewer);
  answer(*viewer, 1);
  auto lines = linesOf(52);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(endsWith(lines[0], ",1,0]")) << lines[0];
  EXPECT_FALSE(ignoring());

  // The library refuses: the photo stays, touches come back, the reload type is 1.
  album->library()->store()->failNext(kit::PhotoStore::Operation::Delete, -3);
  tapDelete(*viewer);
  answer(*viewer, 0);
  settle();
  EXPECT_FALSE(ignoring());
  EXPECT_EQ(viewer->albumReloadType(), 1);
  EXPECT_EQ(album->numberOfPhotos(), 2);
  EXPECT_EQ(root->changed, 0);
  tapDelete(*viewer);  // the screen answers again
  EXPECT_TRUE(viewer->alertView());
  viewer->changeToFullScreen();
  advance(0.4);  // the button fades in again

  // The change notice never reaches the viewer: the watchdog opens the screen again.
  root->onChanged = nullptr;
  tapDelete(*viewer);
  answer(*viewer, 0);
  settle();
  ASSERT_EQ(root->changed, 1);
  EXPECT_TRUE(ignoring());
  advance(QVPhotoBaseController::kDeleteWatchdog);
  EXPECT_FALSE(ignoring());
  EXPECT_EQ(viewer->albumReloadType(), 1);
}

TEST_F(DeleteTest, BackToTheCameraWithTheConfirmationOpenDeletesNothing) {
  fillLibrary(2, false);
  startAlbum();
  auto viewer = openViewer();
  tapDelete(*viewer);
  ASSERT_TRUE(viewer->alertView());
  std::weak_ptr<kit::ModalPanel> alert =
      std::static_pointer_cast<kit::ModalPanel>(viewer->alertView()->shared_from_this());
  viewer->changeToFullScreen();
  advanceAndSettle(0.5);
  EXPECT_FALSE(viewer->alertView());
  EXPECT_TRUE(kit::ModalPanel::visiblePanels().empty());
  EXPECT_EQ(album->numberOfPhotos(), 2);
  EXPECT_TRUE(linesOf(52).empty());
  EXPECT_FALSE(ignoring());
}

TEST_F(DeleteTest, DeletingTheOnlyPhotoLeavesTheEmptyAlbum) {
  fillLibrary(1, false);
  startAlbum();
  auto viewer = openViewer();
  tapDelete(*viewer);
  answer(*viewer, 0);
  settle();
  advanceAndSettle(0.5);
  EXPECT_EQ(album->numberOfPhotos(), 0);
  EXPECT_EQ(viewer->currentIndex(), -1);
  EXPECT_FALSE(viewer->emptyAlbumView()->isHidden());
  EXPECT_TRUE(viewer->deleteButton()->isHidden());
  EXPECT_FALSE(ignoring());
}

TEST_F(DeleteTest, AnEditorsSaveShowsTheNewestPhotoOnceAndItsReturnSlidesTheBarsIn) {
  fillLibrary(3, false);
  startAlbum();
  auto viewer = openViewer();
  viewer->reloadWithIndex(0);
  AlbumModeDelegate& editorSide = *viewer;
  editorSide.changeAlbumMode(3);
  int saved = 0;
  album->saveImageBlock(samplePhoto(6, 640, false), [&](int result) { saved = result; });
  settle();
  advanceAndSettle(0.1);
  ASSERT_EQ(saved, 1);
  EXPECT_EQ(viewer->currentIndex(), 3);
  EXPECT_EQ(viewer->albumReloadType(), 1);

  // With the bars shown they slide back in from off the screen.
  viewer->changeFullScreen();
  advanceAndSettle(0.5);
  ASSERT_FALSE(viewer->bFullScreen());
  kit::AffineTransform shown = viewer->toolBar()->transform();
  PhotoScrollViewAnimationDelegate& returning = *viewer;
  returning.popAnimation();
  advance(0.2);
  EXPECT_GT(viewer->toolBar()->presentationState().transform.ty, -54);  // on its way in
  advance(0.3);
  EXPECT_EQ(viewer->toolBar()->transform(), shown);
  EXPECT_EQ(viewer->toolBar()->frame().y(), 568 - 54);
}

TEST_F(DeleteTest, CropRectangleOfTheFlyingPicture) {
  const kit::Size screen{320, 568};
  const kit::Point centre{160, 284};
  struct Case {
    kit::Size image;
    int orientation;
    double zoom;
    kit::Size size;
  } cases[] = {
      {{640, 852}, 1, 1, {639, 851}},    // fills the width
      {{960, 720}, 1, 1, {639, 479}},    // wide: scaled to the screen's width
      {{960, 720}, 1, 3, {640, 1136}},   // zoomed: cut to the screen
      {{720, 960}, 3, 1, {639, 479}},    // turned: the height runs across
      {{720, 960}, 5, 1, {640, 959}},    // lying flat: as upright
  };
  for (const auto& c : cases) {
    kit::Rect r = QVPhotoBaseController::imageCropRect(c.image, c.orientation, c.zoom, screen, centre);
    EXPECT_NEAR(r.width(), c.size.width, 1e-9) << c.image.width << " o" << c.orientation;
    EXPECT_NEAR(r.height(), c.size.height, 1e-9) << c.image.width << " o" << c.orientation;
    EXPECT_NEAR(r.x() + r.width() / 2, 320, 1e-9);
    EXPECT_NEAR(r.y() + r.height() / 2, 568, 1e-9);
  }
}
