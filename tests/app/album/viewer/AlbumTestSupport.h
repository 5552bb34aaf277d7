// Fixture for the viewer, thumbnail and album-list tests: fresh folders and settings, the
// default skin on a 320 x 568 screen (or 480), a photo library in QV_PHOTOS filled with
// photos in several EXIF orientations (one dropped in from outside), the album data
// started on it, and a root controller that records what the album pages ask of it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/album/QVAlbumData.h"
#include "app/album/QVPhotoRootController.h"
#include "app/services/QVRootControllerDelegate.h"
#include "app/base/QVAuthorization.h"
#include "app/base/QVSettingManager.h"
#include "app/frame/QVSkinFactory.h"
#include "app/base/ResourceLoaderQueue.h"
#include "app/base/Statistics.h"
#include "platform/foundation/Device.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "tests/app/services/FakeNavigator.h"
#include "tests/platform/media/photolibrary/PhotoFixtures.h"
#include "tests/platform/ui/views/UiTestSupport.h"

namespace album_test {

// Where Debian's OpenCV documentation keeps its sample photographs.
inline const char* kSamplePhotoFolder = "/usr/share/doc/opencv-doc/examples/data";

// A photograph `i` (of a few real ones when they are installed, else a drawn landscape),
// upright, its long side `longSide` pixels, `portrait` or landscape.
inline kit::Image samplePhoto(int i, int longSide, bool portrait) {
  static const char* names[] = {"fruits.jpg", "building.jpg", "leuvenA.jpg", "butterfly.jpg",
                                "home.jpg", "orange.jpg", "squirrel_cls.jpg", "baboon.jpg"};
  kit::Image photo;
  std::string path = std::string(kSamplePhotoFolder) + "/" + names[i % 8];
  if (std::filesystem::exists(path)) photo = kit::decodeImageFile(path);
  if (photo.isEmpty()) {
    // A drawn scene: sky, sun and hills, a different hue per photo.
    int w = 400, h = 300;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    double hue = i * 0.9;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
        double hill = h * (0.62 + 0.08 * std::sin(x * 0.02 + hue));
        double sun = std::hypot(x - w * 0.7, y - h * 0.28);
        if (y > hill) {
          p[0] = uint8_t(40 + 30 * std::sin(hue)), p[1] = uint8_t(120 + 40 * std::cos(x * 0.05)), p[2] = 50;
        } else if (sun < 28) {
          p[0] = 255, p[1] = 214, p[2] = 90;
        } else {
          p[0] = uint8_t(90 + 60 * std::sin(hue)), p[1] = uint8_t(150 + y * 0.3), p[2] = 235;
        }
        p[3] = 255;
      }
    photo = kit::Image::fromRGBA(std::move(rgba), w, h);
  }
  // Cut to 3:4 (or 4:3) and scale to the asked size.
  int w = photo.pixelWidth(), h = photo.pixelHeight();
  bool wantTall = portrait;
  int cw = w, ch = h;
  if (wantTall) {
    cw = std::min(w, h * 3 / 4);
    ch = cw * 4 / 3;
  } else {
    ch = std::min(h, w * 3 / 4);
    cw = ch * 4 / 3;
  }
  photo = photo.cropped({(w - cw) / 2, (h - ch) / 2, cw, ch});
  int lw = wantTall ? longSide * 3 / 4 : longSide, lh = wantTall ? longSide : longSide * 3 / 4;
  return photo.resized(lw, lh, kit::ResizeFilter::Area);
}

// The JPEG a camera writes for an upright photo held with `orientation`: the stored
// bitmap is turned back so that readers who apply the tag see `upright`.
inline kit::Data orientedJPEG(const kit::Image& upright, kit::ImageOrientation orientation) {
  using O = kit::ImageOrientation;
  O inverse = orientation == O::Right ? O::Left : orientation == O::Left ? O::Right : orientation;
  kit::Image stored = upright.withOrientation(inverse).upright().withOrientation(orientation);
  return kit::encodeJPEG(stored, 0.9);
}

// The root controller's side, as the album pages see it: records their requests and
// carries the navigation stack they are pushed on.
class RecordingRoot : public kit::ViewController, public QVRootControllerDelegate, public QVAlbumRootDelegate {
 public:
  int backToCamera = 0, cameraStarts = 0, cameraStops = 0, ready = 0, changed = 0, failures = 0;
  std::vector<bool> scrollStates;
  std::shared_ptr<kit::NavigationController> navigation;
  std::function<void()> onReady, onChanged;

  void qvBackToCamera() override { ++backToCamera; }
  kit::NavigationController* getRootNavigation() override { return navigation.get(); }
  void startCameraDevice() override { ++cameraStarts; }
  void stopCameraDevice() override { ++cameraStops; }
  void updateScrollState(bool enabled) override { scrollStates.push_back(enabled); }
  void albumDataReady() override {
    ++ready;
    if (onReady) onReady();
  }
  void ablumLibraryChanged() override {
    ++changed;
    if (onChanged) onChanged();
  }
  void albumFailure() override { ++failures; }
  void backToCameraAction() override {}
  void forceUpdateScrollState(bool) override {}
  bool isAlbumFailure() override { return false; }
  QVPhotoRootController* getPhotoScrollController() override { return nullptr; }
  void qvDidBackGroud() override {}
  void qvWillForeGround() override {}
  void locationStatusChangedTo(bool) override {}
  kit::View* getRootView() override { return nullptr; }
  void setScrollEnabled(bool) override {}
  bool scrollEnabled() override { return true; }
  void loadDelayedView() override {}
};

class AlbumTest : public kit_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    kit::Device::reset();
    kit::Device::set("languages", kit::Value(kit::Value::Array{kit::Value("zh-Hans")}));
    photo_test::grantPhotoAccess();
    QVSettingManager::resetForTesting();
    useScreen(568);
    Statistics::resetForTesting();
    root = std::make_shared<RecordingRoot>();
    root->navigation = std::make_shared<kit::NavigationController>(root);
    root->navigation->setNavigationBarHidden(true);
    window->setRootViewController(root->navigation);
    album = std::make_shared<QVAlbumData>();
  }
  void TearDown() override {
    window->setRootViewController(nullptr);
    // The root and its navigation stack hold each other (as the program's root does
    // until it ends): without this every page pushed in the case stays alive.
    if (root) root->navigation.reset();
    root.reset();
    album.reset();
    settle();
    QVSkinFactory::resetForTesting();
    QVSettingManager::resetForTesting();
    Statistics::resetForTesting();
    kit::Screen::main().configure({320, 568}, 2);
    kit::Device::reset();
    UiTest::TearDown();
  }

  static void useScreen(double height) {
    kit::Screen::main().configure({320, height}, 2);
    QVSkinFactory::resetForTesting();
    QVSkinFactory::initDefaultFactory();
  }

  // The saved-photos album: `count` photos the camera wrote, in turn portrait (tag
  // Right, as a phone held upright), landscape (Up) and upside-down landscape (Down),
  // then one photo dropped into the folder from outside (a portrait with tag Left).
  void fillLibrary(int count, bool droppedIn = true) {
    using O = kit::ImageOrientation;
    auto library = kit::PhotoLibrary::create();
    for (int i = 0; i < count; ++i) {
      O o = i % 3 == 0 ? O::Right : i % 3 == 1 ? O::Up : O::Down;
      bool portrait = o == O::Right;
      ASSERT_FALSE(photo_test::writeData(*library, orientedJPEG(samplePhoto(i, 640, portrait), o)).error);
    }
    if (droppedIn) dropIn("Camera Roll", "dropped.jpg", orientedJPEG(samplePhoto(count, 720, true), O::Left));
  }
  void dropIn(const std::string& folder, const std::string& name, const kit::Data& bytes) {
    auto store = kit::PhotoStore::atFolder(kit::Paths::photos());
    photo_test::dropIn(*store, folder, name, bytes, 1e9 + double(++dropCount_));
  }
  // Starts the album data on the library and waits for its first enumeration.
  void startAlbum() {
    ASSERT_TRUE(album->initwithRootDelegate(root));
    album->initAlbums();
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return root->ready + root->failures > 0; }));
    settle();
  }
  // Lets the resource queue and the library's thread finish and runs the main loop dry.
  static void settle() {
    for (int i = 0; i < 2; ++i) {
      drain(ResourceLoaderQueue::AddTask);
      drain(kit::runOnPhotoLibraryThread);
    }
  }
  template <class Queue>
  static void drain(Queue addTask) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    addTask([done] { *done = true; });
    kit::RunLoop::main().runUntil([done] { return done->load(); });
    kit::RunLoop::main().runUntilIdle();
  }
  // Runs the manual clock, letting background image loads land between steps.
  void advanceAndSettle(double seconds) {
    advance(seconds);
    settle();
  }
  // A finger dragged from `from` to `to` in small steps on the manual clock.
  void drag(kit::Point from, kit::Point to, int steps = 10) {
    down(from);
    for (int i = 1; i <= steps; ++i) {
      advance(0.016);
      move({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    }
    up(to);
  }
  // A short tap (of finger `id`), then `gap` seconds of manual time.
  void tapAt(kit::Point p, double gap = 0.05, int id = 1) {
    down(p, id);
    advance(0.03);
    up(p, id);
    advance(gap);
  }

  // The root pager's viewer page once the albums are ready: full screen, newest photo.
  std::shared_ptr<QVPhotoRootController> openRootViewer() {
    auto viewer = std::make_shared<QVPhotoRootController>(album, album->numberOfPhotos() - 1);
    viewer->setQvRootController(root);
    viewer->setNavigator(navigator);
    root->view()->addSubview(viewer->view());
    viewer->viewWillAppear(false);
    viewer->albumDataReady();
    advanceAndSettle(0.5);
    return viewer;
  }
  // The statistics lines of record `id` not yet written out.
  static std::vector<std::string> linesOf(int id) {
    std::string prefix = "[" + std::to_string(id) + ",";
    std::vector<std::string> out;
    for (auto& l : Statistics::instance().pendingLines())
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  static bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  }

  std::shared_ptr<RecordingRoot> root;
  // What the viewers made by openRootViewer open other screens with.
  std::shared_ptr<FakeNavigator> navigator = std::make_shared<FakeNavigator>();
  std::shared_ptr<QVAlbumData> album;

 private:
  int dropCount_ = 0;
};

}  // namespace album_test
