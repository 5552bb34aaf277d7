// The album screens in both skins, rendered to PNG files next to the test binary for a
// person to look at: a viewer page with bars, full screen, the thumbnail grid, the album
// list and an empty album. The checks only make sure something was drawn.
#include "app/album/QVAlbumPickerController.h"
#include "app/album/QVPhotoRootController.h"
#include "app/album/QVPhotoSimpleController.h"
#include "app/album/QVThumbsViewController.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "platform/foundation/Files.h"
#include "platform/ui/Renderer.h"
#include "tests/app/album/viewer/AlbumTestSupport.h"

using namespace album_test;

namespace {

// Fixture that puts the skin's background view at the bottom of the window before each test, then
// saves each album screen as a PNG per skin mode.
class AlbumScreenshotTest : public AlbumTest {
 protected:
  void SetUp() override {
    AlbumTest::SetUp();
    // As the program's window: the skin's background behind the navigation stack.
    window->insertSubview(QVSkinFactory::getBackgroundView(), 0);
  }
  // Lays the window out first so pending layout is in the picture, then grabs the screen at scale
  // 2. A 640-pixel width is required before writing. The file name joins the name and mode, for
  // example album_thumbs_1.png. A failed ASSERT_EQ returns from this helper only, so the test goes
  // on.
  void shoot(const std::string& name, int mode) {
    window->layoutIfNeeded();
    kit::Image shot = kit::screenshot(2);
    ASSERT_EQ(shot.pixelWidth(), 640);
    std::string file = "album_" + name + "_" + std::to_string(mode) + ".png";
    EXPECT_TRUE(kit::writeFileAtomic(file, kit::encodePNG(shot))) << file;
  }
  // Switches only when the mode differs, so a pass that already uses the wanted skin does not call
  // changeSkinMode again.
  static void useSkin(int mode) {
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
  }
};

}  // namespace

TEST_F(AlbumScreenshotTest, ViewerThumbnailsAndAlbumListInBothSkins) {
  // Nine library photos plus two in "Trip" and one in "Garden", so the album list has tiles beyond
  // the Camera Roll.
  fillLibrary(9);
  dropIn("Trip", "a.jpg", orientedJPEG(samplePhoto(2, 400, false), kit::ImageOrientation::Up));
  dropIn("Trip", "b.jpg", orientedJPEG(samplePhoto(6, 400, true), kit::ImageOrientation::Up));
  dropIn("Garden", "c.jpg", orientedJPEG(samplePhoto(5, 400, true), kit::ImageOrientation::Up));
  startAlbum();
  // Both skins run the same sequence. Each pass ends by popping to the root, so the next pass
  // pushes its viewer onto the same stack.
  for (int mode : {0, 1}) {
    useSkin(mode);
    // The camera-opened viewer: bars, title and hints over a photo.
    auto viewer = std::make_shared<QVPhotoSimpleController>(album, album->numberOfPhotos() - 2);
    // The viewer opens on the second-to-last photo.
    viewer->setQvRootController(root);
    root->navigation->pushViewController(viewer, false);
    advanceAndSettle(0.7);
    shoot("viewer", mode);

    // changeFullScreen toggles. It is called a second time after the shot so that goToAlbum starts
    // with the bars shown again.
    viewer->changeFullScreen();
    advanceAndSettle(0.7);
    shoot("fullscreen", mode);
    viewer->changeFullScreen();
    advanceAndSettle(0.7);

    viewer->goToAlbum();
    advanceAndSettle(0.7);
    // goToAlbum must leave a thumbnail controller on top; the test stops here if it did not.
    auto* thumbs = dynamic_cast<QVThumbsViewController*>(root->navigation->topViewController());
    ASSERT_TRUE(thumbs);
    shoot("thumbs", mode);

    thumbs->goToAlbums();
    advanceAndSettle(0.7);
    ASSERT_TRUE(dynamic_cast<QVAlbumPickerController*>(root->navigation->topViewController()));
    shoot("list", mode);
    root->navigation->popToRootViewControllerAnimated(false);
    advanceAndSettle(0.1);
  }
  // Called once, after both skins, so it covers images loaded in either skin.
  expectEveryBundleImageFound();
}

TEST_F(AlbumScreenshotTest, EmptyAlbumInBothSkins) {
  // The library is left empty, and the viewer gets index -1.
  startAlbum();
  for (int mode : {0, 1}) {
    useSkin(mode);
    auto viewer = std::make_shared<QVPhotoRootController>(album, -1);
    viewer->setQvRootController(root);
    // The viewer's view is added to the root view, not pushed, so viewWillAppear and
    // albumDataReady are called by hand. The view is removed at the end of each pass.
    root->view()->addSubview(viewer->view());
    viewer->viewWillAppear(false);
    viewer->albumDataReady();
    advanceAndSettle(0.5);
    shoot("empty_viewer", mode);
    viewer->view()->removeFromSuperview();

    auto thumbs = std::make_shared<QVThumbsRootViewController>(QVThumbsView::kBottomMarker);
    thumbs->setQvRootController(root);
    thumbs->setDataSource(album);
    thumbs->setAlbumName("Camera Roll");
    root->navigation->pushViewController(thumbs, false);
    advanceAndSettle(0.2);
    shoot("empty_thumbs", mode);
    root->navigation->popToRootViewControllerAnimated(false);
    advanceAndSettle(0.1);
  }
  expectEveryBundleImageFound();
}

TEST_F(AlbumScreenshotTest, FullScreenDeleteButtonAndOpenShareBarInBothSkins) {
  fillLibrary(3);
  startAlbum();
  for (int mode : {0, 1}) {
    useSkin(mode);
    // Three photos, with the viewer on the second-to-last one. reloadWithIndex runs again after
    // the data is ready, and the delete button must be visible before the first shot.
    auto viewer = std::make_shared<QVPhotoRootController>(album, album->numberOfPhotos() - 2);
    viewer->setQvRootController(root);
    root->view()->addSubview(viewer->view());
    viewer->viewWillAppear(false);
    viewer->albumDataReady();
    advanceAndSettle(0.5);
    viewer->reloadWithIndex(album->numberOfPhotos() - 2);
    advanceAndSettle(1.0);
    ASSERT_FALSE(viewer->deleteButton()->isHidden());
    shoot("fullscreen_delete", mode);

    // The toggle brings up the bars, which the share press needs before the share bar can open.
    viewer->changeFullScreen();
    advanceAndSettle(0.5);
    viewer->btnSharePress();
    advanceAndSettle(0.5);
    ASSERT_TRUE(viewer->isShareControlOpen());
    shoot("share_bar", mode);
    viewer->view()->removeFromSuperview();
  }
  expectEveryBundleImageFound();
}
