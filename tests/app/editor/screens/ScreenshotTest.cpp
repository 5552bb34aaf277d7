// The editor's screens in both skins, rendered to PNG files next to the test binary for a
// person to look at: the hub (with its background-effect panel open), the crop tool in
// its square frame, the tilt-shift editor with the band's mask shown under a finger, and
// the face editor with a tool's slider, the filter tool with a look applied, and the
// paint-selection editor mid-selection, its preview and the results of both effects.
// The checks only make sure something was drawn.
#include "app/filters/QVFilterManager.h"
#include "app/editor/screens/FilterEditViewController.h"
#include "app/editor/screens/PaintSelecotrEditViewController.h"
#include "app/engine/looks/FilterFactory.h"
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
    ASSERT_TRUE(waitFor([&] { return face->overlayButton()->isEnabled(); }));
    face->selectBar()->buttonPressed(QVFaceSelectBar::kEnlarge);
    advance(2.5);  // past the tips
    shoot("face", mode);
    press(face->backButton());
    advance(1.0);
    root->navigation->popToRootViewControllerAnimated(false);
    advance(0.1);
  }
  expectEveryBundleImageFound();
}

// A real photograph: a portrait before a green garden (opencv-doc).
inline const char* kGardenPortraitPath = "/usr/share/doc/opencv-doc/opencv4/html/230501201_1.jpg";

TEST_F(EditorScreenshotTest, FilterAndPaintSelectionInBothSkins) {
  kit::Image portrait = kit::decodeImageFile(kGardenPortraitPath);
  if (portrait.isEmpty()) portrait = photoOfSize(584, 824, 6);
  // The third live look of the strip.
  int look = 0;
  for (int i = 1, found = 0; i < 48 && !look; ++i)
    if (!FilterFactory::isCPUFilter(QVFilterManager::defaultManager().finalOfFilterAtIndexAndUseForFront(i, false)) &&
        ++found == 3)
      look = i;
  for (int mode : {0, 1}) {
    useSkin(mode);
    auto hub = openHub(portrait);

    auto* filter = openTool<FilterEditViewController>(*hub, Tool::Filter);
    ASSERT_NE(filter, nullptr);
    filter->switchFilterWithIndex(look);
    advance(3.0);  // past the compare tip
    shoot("filter", mode);
    press(filter->toolbar()->btnOk());
    advance(1.2);

    for (Tool tool : {Tool::PaintGray, Tool::PaintFaint}) {
      // Each effect on the photo as it came.
      root->navigation->popToRootViewControllerAnimated(false);
      advance(0.1);
      hub = openHub(portrait);
      auto* paint = openTool<PaintSelecotrEditViewController>(*hub, tool);
      ASSERT_NE(paint, nullptr);
      advance(3.0);  // the bar, the two-finger hint and the bubbles
      // Strokes down the face and the jacket, photo pixels mapped to the screen.
      auto screen = [&](double px, double py) {
        const kit::Rect r = paint->rawImageRect();
        const double s = paint->scale() / 2;
        return paint->scrollView()->content()->convertPointToView({r.x() + px * s, r.y() + py * s}, nullptr);
      };
      const double strokes[][4] = {{340, 160, 340, 560}, {260, 250, 420, 250}, {250, 420, 430, 420},
                                   {120, 700, 480, 700}, {300, 600, 300, 800}};
      for (auto& st : strokes) {
        down(screen(st[0], st[1]));
        for (int i = 1; i <= 12; ++i) {
          advance(0.016);
          move(screen(st[0] + (st[2] - st[0]) * i / 12, st[1] + (st[3] - st[1]) * i / 12));
          ASSERT_TRUE(waitFor([&] { return paint->paintQueue()->queuedMoves() == 0; }));
        }
        up(screen(st[2], st[3]));
        bool idle = false;
        paint->paintQueue()->whenIdle([&] { idle = true; });
        ASSERT_TRUE(waitFor([&] { return idle; }));
        advance(0.5);
      }
      const char* name = tool == Tool::PaintGray ? "paint_gray" : "paint_blur";
      shoot(std::string(name) + "_selecting", mode);
      press(paint->previewButton());
      ASSERT_TRUE(waitFor([&] { return !paint->isBusy(); }));
      advance(0.1);
      shoot(std::string(name) + "_preview", mode);
      press(paint->doneButton());
      ASSERT_TRUE(waitFor([&] { return top<PhotoEditViewController>() != nullptr; }));
      advance(1.5);
      shoot(std::string(name) + "_result", mode);
    }
    root->navigation->popToRootViewControllerAnimated(false);
    advance(0.1);
  }
  expectEveryBundleImageFound();
}

}  // namespace
