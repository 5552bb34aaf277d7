// Fixture for the photo editor's screens: the album fixture (fresh folders and settings,
// a photo library, the default skin on a 320 x 568 screen, a recording root with the
// navigation stack), plus helpers that open the hub and its tools and press buttons.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "app/base/Statistics.h"
#include "app/editor/screens/FaceEditViewController.h"
#include "app/frame/QVButton.h"
#include "app/editor/screens/PhotoEditViewController.h"
#include "app/editor/screens/PhotoTrimViewController.h"
#include "app/editor/screens/QVAxialTransferViewController.h"
#include "app/engine/face/QVFaceHandle.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Control.h"
#include "tests/app/album/viewer/AlbumTestSupport.h"
#include "tests/support/Waits.h"

namespace editor_test {

// A portrait with one clear face, from opencv-doc (installed by scripts/install-deps).
inline const char* kPortraitPath = "/usr/share/doc/opencv-doc/opencv4/html/face_swapped.jpg";

// A tool that records what it tells the hub.
class RecordingHub : public PhotoEditDelegate {
 public:
  std::vector<kit::Image> updates;
  int pops = 0;
  void updateImage(const kit::Image& image) override { updates.push_back(image); }
  void saveEditWithImage(kit::ViewController*, const kit::Image&) override {}
  void popAnimationWithControl(bool, kit::ViewController*) override { ++pops; }
};

// A photograph of `width` x `height` pixels (upright), drawn from the album's samples.
inline kit::Image photoOfSize(int width, int height, int i = 0) {
  kit::Image p = album_test::samplePhoto(i, std::max(width, height), height >= width);
  return p.resized(width, height, kit::ResizeFilter::Area);
}

// A soft diagonal gradient: a picture in which no detector finds a face.
inline kit::Image faceFreePicture(int width, int height) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
      p[0] = uint8_t(60 + 150 * x / width), p[1] = uint8_t(90 + 120 * y / height), p[2] = 170, p[3] = 255;
    }
  return kit::Image::fromRGBA(std::move(rgba), width, height);
}

class EditorTest : public album_test::AlbumTest {
 protected:
  void SetUp() override {
    AlbumTest::SetUp();
    window->insertSubview(QVSkinFactory::getBackgroundView(), 0);
  }

  template <class T>
  T* top() {
    return dynamic_cast<T*>(root->navigation->topViewController());
  }
  static void press(kit::Control* control) {
    ASSERT_NE(control, nullptr);
    control->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  }
  // A hub on the navigation stack, saving through the album data.
  std::shared_ptr<PhotoEditViewController> openHub(const kit::Image& image) {
    auto hub = std::make_shared<PhotoEditViewController>(image);
    hub->setDataSource(album);
    root->navigation->pushViewController(hub, false);
    advance(0.5);
    return hub;
  }
  // Opens a tool of the hub and returns it once pushed.
  template <class T>
  T* openTool(PhotoEditViewController& hub, PhotoEditViewController::Tool tool) {
    hub.openTool(tool);
    advance(0.5);
    return top<T>();
  }
  // Runs the main loop until `done` holds: work on other threads lands meanwhile (real
  // time), and the manual clock moves a little between waits so animations end.
  [[nodiscard]] static bool waitFor(const std::function<bool()>& done, double seconds = kit_test::waitSeconds()) {
    return kit_test::waitTickingUntil(done, nullptr, seconds);
  }
  // The statistics lines of record `id`.
  static std::vector<std::string> linesOf(int id) {
    std::vector<std::string> out;
    const std::string head = "[" + std::to_string(id) + ",";
    for (auto& line : Statistics::instance().pendingLines())
      if (line.rfind(head, 0) == 0) out.push_back(line);
    return out;
  }
};

}  // namespace editor_test
