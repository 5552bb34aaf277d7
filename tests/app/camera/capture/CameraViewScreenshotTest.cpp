// The live preview of the capture view on a real photograph, written as PNG files beside
// the test binary for a person to look at:
//   camera_view_plain.png      the plain preview with the control layer
//   camera_view_<look>.png     the same through a look (black and white, vivid, crayon)
//   camera_view_focus.png      after a tap: the focus and exposure indicators, zoom bar
// The checks are properties of the looks that a broken chain loses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/engine/gpu/GlintView.h"
#include "platform/foundation/Files.h"
#include "platform/ui/Renderer.h"
#include "tests/app/camera/capture/CaptureTestSupport.h"

namespace {

using capture_test::CameraSetup;
using capture_test::CaptureTest;

kit::Image realPhotograph() {
  const char* candidates[] = {"/usr/share/backgrounds/Bridge_by_Sander_Klootwijk.jpg",
                              "/usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg",
                              "/usr/share/doc/opencv-doc/examples/data/fruits.jpg"};
  for (const char* path : candidates) {
    if (!std::filesystem::exists(path)) continue;
    kit::Image photo = kit::decodeImageFile(path);
    if (photo.isEmpty()) continue;
    photo = photo.upright();
    return photo.resized(960, 960 * photo.pixelHeight() / photo.pixelWidth());
  }
  return {};
}

// Mean channel spread (max - min of r, g, b) and mean saturation over the preview.
struct Stats {
  double spread = 0, mean = 0;
};
Stats stats(const kit::Image& image) {
  Stats s;
  int n = 0;
  for (int y = 0; y < image.pixelHeight(); y += 4)
    for (int x = 0; x < image.pixelWidth(); x += 4) {
      kit::RGBA8 p = image.pixelAt(x, y);
      s.spread += std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
      s.mean += (p.r + p.g + p.b) / 3.0;
      ++n;
    }
  s.spread /= n;
  s.mean /= n;
  return s;
}

class CameraViewScreenshotTest : public CaptureTest {
 protected:
  kit::Image showLook(int index) {
    view->switchFilterWithFilterIndex(index);
    kit::RunLoop::main().runUntilIdle();
    stepFrame();
    return view->videoView()->video()->displayedImage();
  }
  void save(const std::string& name) {
    kit::Image shot = kit::screenshot(2);
    EXPECT_TRUE(kit::writeFileAtomic(name, kit::encodePNG(shot)));
  }
};

TEST_F(CameraViewScreenshotTest, PreviewShowsTheChosenLookOnAPhotograph) {
  CameraSetup setup;
  setup.backPicture = realPhotograph();
  if (setup.backPicture.isEmpty()) setup.backPicture = capture_test::testCard(720, 960);
  makeView(setup, 0);
  watchPreview();

  const kit::Image plain = showLook(0);
  ASSERT_FALSE(plain.isEmpty());
  const Stats plainStats = stats(plain);
  EXPECT_GT(plainStats.spread, 10) << "the photograph has colour";
  save("camera_view_plain.png");

  const kit::Image grey = showLook(31);  // 经典黑白
  EXPECT_LT(stats(grey).spread, 6) << "a black-and-white look shows no colour";
  save("camera_view_bw.png");

  const kit::Image vivid = showLook(18);  // 浓郁
  EXPECT_GT(stats(vivid).spread, plainStats.spread) << "a vivid look raises colour";
  save("camera_view_vivid.png");

  const kit::Image crayon = showLook(11);  // 蜡笔
  EXPECT_FALSE(crayon.isEmpty());
  EXPECT_NE(stats(crayon).mean, plainStats.mean);
  save("camera_view_crayon.png");

  view->switchFilterWithFilterIndex(0);
  kit::RunLoop::main().runUntilIdle();
  stepFrame();
  tap({120, 54 + 200});
  view->videoView()->setZoomHidden(false);
  save("camera_view_focus.png");
}

}  // namespace
