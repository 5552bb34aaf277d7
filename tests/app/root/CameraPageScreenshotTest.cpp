// The program's first screen, the camera page on the live synthetic camera, in both
// skins, written beside the test binary for a person to look at:
//   camera_page_<skin>.png         as the program opens
//   camera_page_strip_<skin>.png   with the filter strip opened
//   camera_page_compare_<skin>.png the compare view after a shot through an offline look
#include <gtest/gtest.h>

#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Renderer.h"
#include "tests/app/root/RootTestSupport.h"

namespace {

class CameraPageScreenshotTest : public RootTest {
 protected:
  void shoot(const std::string& name) {
    delegate->window()->layoutIfNeeded();
    kit::Image shot = kit::screenshot(2);
    ASSERT_EQ(shot.pixelWidth(), 640);
    std::string file = "camera_page_" + name + "_" + std::to_string(QVSkinFactory::getCurrentSkinMode()) + ".png";
    EXPECT_TRUE(kit::writeFileAtomic(file, kit::encodePNG(shot))) << file;
  }
};

TEST_F(CameraPageScreenshotTest, CameraPageInBothSkins) {
  launchAndSettle();
  for (int mode : {0, 1}) {
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
    frames(3);
    advance(0.5);
    shoot("open");
    camera().toolbar()->setGroupPressed(true);
    advance(0.5);
    frames(2);
    shoot("strip");
    camera().toolbar()->setGroupPressed(false);
    advance(0.5);
  }
  EXPECT_FALSE(kit::Application::shared().isIgnoringInteractionEvents());
  expectEveryBundleImageFound();
}

}  // namespace
