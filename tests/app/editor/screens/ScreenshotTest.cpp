// The editor's screens in both skins, rendered to PNG files next to the test binary for a
// person to look at: the hub (with its background-effect panel open), the crop tool in
// its square frame, the tilt-shift editor with the band's mask shown under a finger, and
// the face editor with a tool's slider. The checks only make sure something was drawn.
#include "platform/foundation/Files.h"
#include "platform/ui/Renderer.h"
#include "tests/app/editor/screens/EditorTestSupport.h"

using namespace editor_test;
using Tool = PhotoEditViewController::Tool;

namespace {

class EditorScreenshotTest : public EditorTest {
 protected:
  void shoot(const std::string& name, int mode) {
    window->layoutIfNeeded();
    kit::Image shot = kit::screenshot(2);
    ASSERT_EQ(shot.pixelWidth(), 640);
    std::string file = "editor_" + name + "_" + std::to_string(mode) + ".png";
    EXPECT_TRUE(kit::writeFileAtomic(file, kit::encodePNG(shot))) << file;
  }
  static void useSkin(int mode) {
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
  }
};

TEST_F(EditorScreenshotTest, HubAndToolsInBothSkins) {
  kit::Image portrait = kit::decodeImageFile(kPortraitPath);
  if (portrait.isEmpty()) portrait = photoOfSize(640, 852, 6);
  // As the viewer hands it over: a 3:4 photo 640 wide.
  const int h = std::min(portrait.pixelHeight(), portrait.pixelWidth() * 4 / 3);
  const int w = h * 3 / 4;
  portrait = portrait.cropped({(portrait.pixelWidth() - w) / 2, 0, w, h}).resized(640, 852, kit::ResizeFilter::Area);
  for (int mode : {0, 1}) {
    useSkin(mode);
    auto hub = openHub(portrait);
    hub->editScene();
    advance(0.5);
    shoot("hub", mode);
    hub->editScene();
    advance(0.5);

    auto* trim = openTool<PhotoTrimViewController>(*hub, Tool::Size);
    ASSERT_NE(trim, nullptr);
    trim->btnSquarePressed();
    advance(0.4);
    shoot("crop", mode);
    press(trim->cancelButton());
    advance(1.2);

    auto* tilt = openTool<QVAxialTransferViewController>(*hub, Tool::AxialTransfer);
    ASSERT_NE(tilt, nullptr);
    advance(1.0);
    auto& view = *tilt->touchView();
    const kit::Point mid = view.convertPointToView({view.bounds().width() / 2, view.bounds().height() / 2}, nullptr);
    down(mid);
    move({mid.x, mid.y - 40});
    advance(0.6);
    shoot("tiltshift_touching", mode);
    up({mid.x, mid.y - 40});
    advance(1.0);
    shoot("tiltshift", mode);
    press(tilt->toolbar()->button(0));
    advance(1.2);

    auto* face = openTool<FaceEditViewController>(*hub, Tool::Face);
    ASSERT_NE(face, nullptr);
    ASSERT_TRUE(waitFor([&] { return face->overlayButton()->isEnabled(); }, 60));
    face->selectBar()->buttonPressed(QVFaceSelectBar::kEnlarge);
    advance(2.5);  // past the tips
    shoot("face", mode);
    press(face->backButton());
    advance(1.0);
    root->navigation->popToRootViewControllerAnimated(false);
    advance(0.1);
  }
}

}  // namespace
