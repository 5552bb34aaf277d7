// The edit hub: layout, tool opening, taking results, face detection after each, save
// through the album into "Camera Roll" (and a failed save), cancel, and the viewer's
// edit button opening it in the program's wiring.
#include "app/album/QVPhotoSimpleController.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVToolBar.h"
#include "tests/app/editor/screens/EditorTestSupport.h"
#include "tests/app/services/FakeNavigator.h"

using namespace editor_test;
using Tool = PhotoEditViewController::Tool;

namespace {

class HubTest : public EditorTest {};

TEST_F(HubTest, LaysOutTheHubAndOpensOneToolAtATime) {
  auto hub = openHub(photoOfSize(640, 852));
  EXPECT_EQ(hub->showImageView()->frame(), kit::Rect(0, 54, 320, 460));
  EXPECT_EQ(hub->toolBar()->frame(), kit::Rect(0, 514, 320, 54));
  EXPECT_FALSE(hub->saveButton()->isEnabled());
  EXPECT_TRUE(hub->paintModelView()->isHidden());

  // The background-effect panel opens; a tool opened meanwhile resets it.
  hub->editScene();
  advance(0.3);
  EXPECT_FALSE(hub->paintModelView()->isHidden());
  // Two quick taps: only the first tool opens.
  press(hub->toolButton(Tool::Size));
  press(hub->toolButton(Tool::AxialTransfer));
  advance(0.5);
  auto* trim = top<PhotoTrimViewController>();
  ASSERT_NE(trim, nullptr);
  EXPECT_EQ(root->navigation->viewControllers().size(), 3u);
  EXPECT_TRUE(hub->paintModelView()->isHidden());
  // The tool shows the picture in the box (0, 0, 320, 514).
  EXPECT_EQ(trim->rotateView()->frame(), kit::Rect(0, 0, 320, 514));
  EXPECT_EQ(trim->scroll()->frame(), kit::Rect(0, 0, 320, 514));

  // Cancelled: nothing handed back, the save button stays off.
  press(trim->cancelButton());
  advance(1.0);
  EXPECT_EQ(top<PhotoEditViewController>(), hub.get());
  EXPECT_FALSE(hub->saveButton()->isEnabled());
  EXPECT_EQ(hub->showImageView()->frame(), kit::Rect(0, 54, 320, 460));
}

TEST_F(HubTest, CancelAtOnceLeavesTheLibraryAndRecordsUnsaved) {
  fillLibrary(2, false);
  startAlbum();
  const int before = album->numberOfPhotos();
  auto hub = openHub(photoOfSize(640, 852));
  press(hub->cancelButton());
  press(hub->cancelButton());
  advance(0.6);
  settle();
  EXPECT_EQ(root->navigation->viewControllers().size(), 1u);
  EXPECT_EQ(album->numberOfPhotos(), before);
  auto lines = linesOf(10);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(",0,0]"), std::string::npos) << lines[0];
}

TEST_F(HubTest, ToolResultsAccumulateAndEachGetsAFaceDetection) {
  auto hub = openHub(photoOfSize(640, 852));
  EXPECT_EQ(hub->detectionsQueued(), 1);
  // Rotate once, then crop square from the turned photo.
  auto* trim = openTool<PhotoTrimViewController>(*hub, Tool::Size);
  ASSERT_NE(trim, nullptr);
  trim->btnRotatePressed();
  trim->btnOkPressed();
  advance(1.2);
  ASSERT_EQ(top<PhotoEditViewController>(), hub.get());
  EXPECT_EQ(hub->rawImage().size(), (kit::Size{852, 640}));
  EXPECT_TRUE(hub->saveButton()->isEnabled());
  trim = openTool<PhotoTrimViewController>(*hub, Tool::Size);
  ASSERT_NE(trim, nullptr);
  trim->btnSquarePressed();
  trim->btnOkPressed();
  advance(1.2);
  EXPECT_EQ(hub->rawImage().size(), (kit::Size{640, 640}));
  EXPECT_EQ(hub->detectionsQueued(), 3);
  hub->faceDetectQueue().waitUntilAllOperationsAreFinished();
  EXPECT_TRUE(hub->faceHandle()->done());
}

TEST_F(HubTest, ViewerEditButtonOpensTheHubAndASaveLandsInCameraRoll) {
  fillLibrary(3, false);
  startAlbum();
  const int before = album->numberOfPhotos();
  auto navigator = std::make_shared<FakeNavigator>();
  navigator->editor = &PhotoEditViewController::openFromViewer;
  auto viewer = std::make_shared<QVPhotoSimpleController>(album, before - 1);
  viewer->setQvRootController(root);
  viewer->setNavigator(navigator);
  // As the root controller does: library changes go on to the pushed viewer.
  root->onChanged = [&] { viewer->ablumLibraryChanged(); };
  root->navigation->pushViewController(viewer, false);
  advanceAndSettle(0.7);

  viewer->editImage();
  advance(0.6);
  auto* hub = top<PhotoEditViewController>();
  ASSERT_NE(hub, nullptr);
  auto* trim = openTool<PhotoTrimViewController>(*hub, Tool::Size);
  ASSERT_NE(trim, nullptr);
  trim->btnSquarePressed();
  trim->btnOkPressed();
  advance(1.2);
  ASSERT_EQ(top<PhotoEditViewController>(), hub);
  const kit::Size edited = hub->rawImage().size();
  EXPECT_EQ(edited.width, edited.height);

  press(hub->saveButton());
  ASSERT_TRUE(waitFor([&] { return top<PhotoEditViewController>() == nullptr; }));
  settle();
  ASSERT_TRUE(waitFor([&] { return album->numberOfPhotos() == before + 1; }));
  advanceAndSettle(0.5);
  EXPECT_EQ(album->getCurrentAlbumName().value_or(""), "Camera Roll");
  EXPECT_EQ(top<QVPhotoSimpleController>(), viewer.get());
  EXPECT_EQ(viewer->currentIndex(), before);
  const kit::Image saved = album->imageAtIndex(before);
  EXPECT_NEAR(saved.size().width / saved.size().height, 1.0, 0.01);
  auto lines = linesOf(10);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(",1,"), std::string::npos) << lines[0];
  root->onChanged = nullptr;
}

TEST_F(HubTest, TheViewersBarsSlideBackInWhenTheHubCloses) {
  fillLibrary(2, false);
  startAlbum();
  auto navigator = std::make_shared<FakeNavigator>();
  navigator->editor = &PhotoEditViewController::openFromViewer;
  auto viewer = std::make_shared<QVPhotoSimpleController>(album, album->numberOfPhotos() - 1);
  viewer->setQvRootController(root);
  viewer->setNavigator(navigator);
  root->navigation->pushViewController(viewer, false);
  advanceAndSettle(0.7);
  if (viewer->bFullScreen()) {
    viewer->changeFullScreen();
    advanceAndSettle(0.5);
  }
  ASSERT_FALSE(viewer->bFullScreen());
  const kit::AffineTransform shown = viewer->toolBar()->transform();
  auto tapOn = [&](const kit::View& v) {
    kit::Point p = v.convertPointToView(v.bounds().center(), nullptr);
    down(p);
    up(p);
  };

  tapOn(*viewer->editButton());
  advance(1.0);  // the viewer's bars leave, the hub's come in
  auto* hub = top<PhotoEditViewController>();
  ASSERT_NE(hub, nullptr);
  tapOn(*hub->cancelButton());
  advance(0.45);  // the hub's bars leave, the hub goes
  ASSERT_EQ(top<QVPhotoSimpleController>(), viewer.get());
  // The viewer's bars come in from off the screen instead of standing there at once.
  EXPECT_GT(viewer->toolBar()->presentationState().transform.ty, shown.ty + 10);
  advance(0.5);
  EXPECT_EQ(viewer->toolBar()->presentationState().transform, shown);
  EXPECT_EQ(viewer->toolBar()->frame().y(), 568 - 54);
}

TEST_F(HubTest, AFailedSaveKeepsTheHubOpenWithATip) {
  // The album data was never started: the write fails.
  auto hub = openHub(photoOfSize(640, 852));
  auto* trim = openTool<PhotoTrimViewController>(*hub, Tool::Size);
  ASSERT_NE(trim, nullptr);
  trim->btnRotatePressed();
  trim->btnOkPressed();
  advance(1.2);
  const kit::Image edited = hub->rawImage();
  press(hub->saveButton());
  ASSERT_TRUE(waitFor([&] { return hub->failureTips() != nullptr; }));
  EXPECT_EQ(top<PhotoEditViewController>(), hub.get());
  EXPECT_FALSE(hub->busy());
  EXPECT_FALSE(kit::Application::shared().isIgnoringInteractionEvents());
  EXPECT_TRUE(hub->rawImage().isSameImage(edited));
  EXPECT_TRUE(hub->progressView()->isHidden());
  EXPECT_TRUE(linesOf(10).empty());
  // Nothing was lost: cancel still works.
  press(hub->cancelButton());
  advance(0.6);
  EXPECT_EQ(top<PhotoEditViewController>(), nullptr);
}

}  // namespace
