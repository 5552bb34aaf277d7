// Journeys a user takes on the camera page, played as fingers on the program's own window:
// pick a look in the strip, shoot, answer the compare view, leave it by every route, and
// come back to a live camera that shoots again. Every shot ends as an upright JPEG in
// "Camera Roll"; every route back ends with a shot that works.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <typeinfo>

#include "app/filters/HorizontalPickerView.h"
#include "app/camera/QVCameraControlView.h"
#include "app/filters/QVFilterGroupView.h"
#include "app/filters/QVFilterIcon.h"
#include "app/camera/QVImageCompareView.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVNotifyButton.h"
#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/app/camera/capture/CaptureTestSupport.h"
#include "tests/app/root/ShotTestSupport.h"

namespace {

class CameraJourneyTest : public ShotTest {
 protected:
  void TearDown() override {
    expectEveryBundleImageFound();
    ShotTest::TearDown();
  }

  // A finger on the middle of `view`; the touch must land inside `owner` (the view
  // itself unless given): a view covered by another one fails here, as it fails a user.
  void tapView(const kit::View& view, const kit::View* owner = nullptr) {
    if (!owner) owner = &view;
    kit::Point p = view.convertPointToView({view.bounds().width() / 2, view.bounds().height() / 2}, nullptr);
    kit::Window* window = kit::Application::shared().keyWindow();
    ASSERT_NE(window, nullptr);
    const kit::View* hit = window->hitTest(window->convertPointFromView(p, nullptr), nullptr);
    bool inside = false;
    for (const kit::View* v = hit; v; v = v->superview()) inside = inside || v == owner;
    ASSERT_TRUE(inside) << "a " << (hit ? typeid(*hit).name() : "nothing") << " covers the view at " << p.x << ","
                        << p.y;
    down(p);
    advance(0.05);
    up(p);
    advance(0.05);
  }

  // Opens the filter panel, the group and the look by their names, as a user does.
  void pickLook(const std::string& group, const std::string& look) {
    QVFilterGroupView& panel = *camera().filterGroup();
    tapView(*camera().toolbar()->btnGroup());
    advance(1);
    HorizontalPickerView& strip = panel.strip();
    ASSERT_TRUE(waitFor([&] { return !strip.groupIcons().empty(); }));
    auto showAndTap = [&](const kit::View& icon) {
      // A swipe of the strip brings the icon into view.
      kit::Rect onScreen = icon.convertRectToView(icon.bounds(), nullptr);
      if (onScreen.x() < 0 || onScreen.maxX() > 320) {
        kit::Point offset = strip.scrollView().contentOffset();
        strip.scrollView().setContentOffset({std::max(0.0, offset.x + onScreen.midX() - 160), offset.y});
        advance(0.5);
      }
      tapView(icon, &panel);
      advance(1);
    };
    const QVGroupIcon* groupIcon = nullptr;
    for (auto& g : strip.groupIcons())
      if (g->getGroupName() == group) groupIcon = g.get();
    ASSERT_NE(groupIcon, nullptr) << group;
    ASSERT_NO_FATAL_FAILURE(showAndTap(*groupIcon));
    const QVFilterIcon* lookIcon = nullptr;
    ASSERT_TRUE(waitFor([&] {
      for (auto& f : strip.filterIcons())
        if (f->nameLabel()->text() == look) lookIcon = f.get();
      return lookIcon != nullptr;
    })) << look;
    ASSERT_NO_FATAL_FAILURE(showAndTap(*lookIcon));
    advance(1);
    ASSERT_NO_FATAL_FAILURE(frames(3));  // the new look on screen, as a running camera gives it
  }

  void shoot() { tapView(*camera().toolbar()->btnPhoto()); }

  // The saved file, turned as its EXIF tag says, is a portrait with the test card's dark
  // disc in its upper half (right of centre, or left when `mirrored` may be).
  static void expectUpright(const std::string& file, bool mayBeMirrored = false) {
    kit::Image image = kit::decodeImageFile(file).upright();
    ASSERT_FALSE(image.isEmpty()) << file;
    EXPECT_GT(image.pixelHeight(), image.pixelWidth()) << file;
    auto lum = [&](double fx, double fy) {
      int cx = int(fx * image.pixelWidth()), cy = int(fy * image.pixelHeight()), sum = 0, n = 0;
      for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx, ++n) {
          kit::RGBA8 c = image.pixelAt(cx + dx, cy + dy);
          sum += c.r + c.g + c.b;
        }
      return sum / n;
    };
    int disc = lum(0.7, 0.4), mirror = lum(0.3, 0.4);
    if (mayBeMirrored) disc = std::min(disc, mirror);
    EXPECT_LT(disc, lum(0.7, 0.6)) << file << ": the disc is not in the upper half";
    EXPECT_LT(disc, lum(0.3, 0.6)) << file;
    if (!mayBeMirrored) {
      EXPECT_LT(disc, mirror) << file << ": the picture is mirrored";
    }
  }

  // The camera is live and a tap on the shutter saves one more photo.
  void expectShootsAgain() {
    size_t before = cameraRoll().size();
    ASSERT_TRUE(waitFor([&] { return camera().touchGateCount() == 0; }));
    advance(1.5);  // the thumbnail's flight
    EXPECT_FALSE(QVCameraView::stillCamera()->pause()) << "the camera is not live";
    EXPECT_FALSE(camera().cameraView()->isHidden());
    EXPECT_EQ(camera().compareView(), nullptr);
    EXPECT_TRUE(camera().takePhotoEnabled()) << "the volume keys would not shoot";
    // The bars come back with the running camera's frames, however late a loaded machine
    // hands them over; a camera page that never gives them back fails here.
    ASSERT_TRUE(framesUntil([&] { return camera().toolbar()->isUserInteractionEnabled(); }))
        << "the bars stay off: the camera is frozen";
    ASSERT_NO_FATAL_FAILURE(shoot());
    ASSERT_TRUE(framesUntil([&] {
      return camera().compareView() != nullptr || (cameraRoll().size() > before && camera().queuedPhotos() == 0);
    }));
    if (camera().compareView()) {
      tapView(*camera().compareView()->tickButton());
      ASSERT_TRUE(waitFor([&] { return cameraRoll().size() > before && camera().queuedPhotos() == 0; }));
    }
    expectUpright(cameraRoll().back());
    advance(1.5);  // the thumbnail's flight takes the compare view away
    EXPECT_EQ(camera().compareView(), nullptr);
  }

  // The shot of an after-shot look waits in the compare view.
  void shootIntoCompare(bool pick = true) {
    if (pick) {
      ASSERT_NO_FATAL_FAILURE(pickLook("艺术", "彩墨"));
    }
    ASSERT_NO_FATAL_FAILURE(frames(3));
    ASSERT_NO_FATAL_FAILURE(shoot());
    ASSERT_TRUE(waitFor([&] { return camera().compareView() != nullptr; }))
        << "saved " << cameraRoll().size() << ", queued " << camera().queuedPhotos() << ", filter "
        << camera().filterGroup()->getSelectedFilterIndex();
  }

  // The after-shot look's shot waits in the compare view, its tick keeps it, and the
  // camera shoots again.
  void keepAnAfterShotLook() {
    ASSERT_NO_FATAL_FAILURE(shootIntoCompare());
    EXPECT_TRUE(cameraRoll().empty());
    tapView(*camera().compareView()->tickButton());
    ASSERT_TRUE(waitFor([&] { return cameraRoll().size() == 1 && camera().queuedPhotos() == 0; }));
    expectUpright(cameraRoll()[0]);
    ASSERT_NO_FATAL_FAILURE(expectShootsAgain());
  }
};

TEST_F(CameraJourneyTest, ALiveLookIsSavedUprightAndTheCameraShootsAgain) {
  launchAndSettle();
  ASSERT_NO_FATAL_FAILURE(pickLook("风景", "明亮"));
  ASSERT_NO_FATAL_FAILURE(shoot());
  ASSERT_TRUE(waitFor([&] { return cameraRoll().size() == 1 && camera().queuedPhotos() == 0; }));
  EXPECT_EQ(camera().compareView(), nullptr);
  expectUpright(cameraRoll()[0]);
  ASSERT_NO_FATAL_FAILURE(expectShootsAgain());
}

TEST_F(CameraJourneyTest, AnAfterShotLookIsKeptWithTheTick) {
  launchAndSettle();
  ASSERT_NO_FATAL_FAILURE(keepAnAfterShotLook());
}

TEST_F(CameraJourneyTest, AnAfterShotLookIsKeptWithTheTickOnTheShortScreen) {
  useScreenHeight(480);
  launchAndSettle();
  ASSERT_NO_FATAL_FAILURE(keepAnAfterShotLook());
}

TEST_F(CameraJourneyTest, AnAfterShotLookIsKeptWithTheTickInThePinkSkin) {
  QVSkinFactory::changeSkinMode(1);
  launchAndSettle();
  ASSERT_NO_FATAL_FAILURE(keepAnAfterShotLook());
}

TEST_F(CameraJourneyTest, TheCrossDiscardsTheShotAndTheCameraShootsAgain) {
  launchAndSettle();
  ASSERT_NO_FATAL_FAILURE(shootIntoCompare());
  tapView(*camera().compareView()->crossButton());
  advance(0.5);
  EXPECT_TRUE(cameraRoll().empty());
  ASSERT_NO_FATAL_FAILURE(expectShootsAgain());
  EXPECT_EQ(cameraRoll().size(), 1u);
}

// Leaving the compare view other than by its buttons discards the shot and gives the
// camera back: the background, and the settings or viewer through the pages' own routes.
TEST_F(CameraJourneyTest, LeavingTheCompareViewGivesBackALiveCamera) {
  launchAndSettle();
  ASSERT_NO_FATAL_FAILURE(shootIntoCompare());
  kit::Application::shared().enterBackground();
  kit::Application::shared().enterForeground();
  advance(1.5);
  ASSERT_NO_FATAL_FAILURE(frames(3));  // the bars come back with the camera's next frame
  EXPECT_TRUE(cameraRoll().empty());
  ASSERT_NO_FATAL_FAILURE(expectShootsAgain());

  // While the shot waits, the bars under the compare view take no finger and a swipe
  // does not page away; the tick still keeps the shot.
  size_t saved = cameraRoll().size();
  ASSERT_NO_FATAL_FAILURE(shootIntoCompare(false));
  kit::Window* window = kit::Application::shared().keyWindow();
  const std::vector<const kit::View*> bar = {camera().toolbar()->btnAlbum(), camera().toolbar()->btnSetting()};
  for (const kit::View* button : bar) {
    kit::Point p = button->convertPointToView({button->bounds().width() / 2, button->bounds().height() / 2}, nullptr);
    const kit::View* hit = window->hitTest(p, nullptr);
    bool onCompare = false;
    for (const kit::View* v = hit; v; v = v->superview()) onCompare = onCompare || v == camera().compareView();
    EXPECT_TRUE(onCompare) << "a bar button is reachable under the compare view";
  }
  down({40, 200});
  for (double x = 60; x <= 300; x += 40) {
    advance(0.02);
    move({x, 200});
  }
  up({300, 200});
  advance(1);
  EXPECT_TRUE(pager().isCameraPage());
  ASSERT_NE(camera().compareView(), nullptr);
  tapView(*camera().compareView()->tickButton());
  ASSERT_TRUE(waitFor([&] { return cameraRoll().size() == saved + 1 && camera().queuedPhotos() == 0; }));
  ASSERT_NO_FATAL_FAILURE(expectShootsAgain());

  // Another screen pushed over the page while the shot waits (the viewer, as the album
  // button opens it) discards it; the viewer's camera button gives a live camera back.
  saved = cameraRoll().size();
  ASSERT_NO_FATAL_FAILURE(shootIntoCompare(false));
  camera().btnAlbumPressed(*camera().toolbar()->btnAlbum());
  advance(1);
  EXPECT_EQ(camera().compareView(), nullptr);
  root()->qvBackToCamera();
  advance(1.5);
  ASSERT_NO_FATAL_FAILURE(frames(3));
  EXPECT_EQ(cameraRoll().size(), saved);
  ASSERT_NO_FATAL_FAILURE(expectShootsAgain());
}

TEST_F(CameraJourneyTest, ASevenFrameLookIsSavedUpright) {
  launchAndSettle();
  ASSERT_NO_FATAL_FAILURE(pickLook("风景", "夜景"));
  ASSERT_NO_FATAL_FAILURE(shoot());
  ASSERT_TRUE(framesUntil([&] {
    return camera().compareView() != nullptr || (cameraRoll().size() == 1 && camera().queuedPhotos() == 0);
  }));
  if (camera().compareView()) tapView(*camera().compareView()->tickButton());
  ASSERT_TRUE(waitFor([&] { return cameraRoll().size() == 1 && camera().queuedPhotos() == 0; }));
  expectUpright(cameraRoll()[0]);
  ASSERT_NO_FATAL_FAILURE(expectShootsAgain());
}

TEST_F(CameraJourneyTest, AFrontCameraShotIsSavedUpright) {
  launchAndSettle();
  tapView(*camera().cameraView()->control()->btnCamera());
  ASSERT_TRUE(framesUntil([&] { return camera().cameraView()->devicePosition() == 2; }));
  ASSERT_NO_FATAL_FAILURE(frames(3));
  ASSERT_NO_FATAL_FAILURE(shoot());
  ASSERT_TRUE(waitFor([&] { return cameraRoll().size() == 1 && camera().queuedPhotos() == 0; }));
  expectUpright(cameraRoll()[0], true);
  advance(1.5);
  ASSERT_NO_FATAL_FAILURE(shoot());
  ASSERT_TRUE(waitFor([&] { return cameraRoll().size() == 2 && camera().queuedPhotos() == 0; }));
}

}  // namespace
