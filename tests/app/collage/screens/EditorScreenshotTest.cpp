// The collage editor in both skins, rendered to PNG files next to the test binary for a
// person to look at: the chooser with its previews, a guide over the editor, the two
// hints, a selected cell with the delete button, and the styles 0, 3, 4, 5 and 8. The
// checks only make sure something was drawn.
#include "app/base/QVSettingManager.h"
#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Renderer.h"
#include "tests/app/collage/screens/CollageScreenFixture.h"

using namespace collage_screen_test;

namespace {

class CollageEditorScreenshotTest : public CollageScreenTest {
 protected:
  void shoot(const std::string& name, int mode) {
    window->layoutIfNeeded();
    const kit::Image shot = kit::screenshot(2);
    ASSERT_EQ(shot.pixelWidth(), 640);
    const std::string file = "collage_editor_" + name + "_" + std::to_string(mode) + ".png";
    EXPECT_TRUE(kit::writeFileAtomic(file, kit::encodePNG(shot))) << file;
  }
  static void useSkin(int mode) {
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
  }
  static void setGuides(int shown) {
    QVSettingManager::setUserDefaultsWithIntValue("app_puzzleLongPressGuide", shown);
    QVSettingManager::setUserDefaultsWithIntValue("app_puzzleDoubleClickGuide", shown);
  }
  static void setHintsSeen(bool seen) {
    QVSettingManager::setUserDefaultsWithBOOLValue("app_puzzleShuffleTips", seen);
    QVSettingManager::setUserDefaultsWithBOOLValue("app_puzzleFilterTips", seen);
  }
  // A style chosen and settled, with no guide or hint over it.
  void shootStyle(int styleId, int mode) {
    chooseStyle(indexOfStyle(styleId));
    advance(0.5);
    drain();
    ASSERT_EQ(editor->lastStyleEnum(), styleId);
    shoot("style" + std::to_string(styleId), mode);
  }
};

TEST_F(CollageEditorScreenshotTest, EditorChooserGuidesAndStylesInBothSkins) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    useSkin(mode);
    setGuides(0);
    setHintsSeen(false);
    openEditor(4);
    shoot("chooser", mode);

    chooseStyle(indexOfStyle(0));
    advance(0.3);
    ASSERT_NE(editor->guide(), nullptr);
    shoot("guide", mode);
    outlastGuide();
    ASSERT_NE(editor->shuffleTips(), nullptr);
    ASSERT_NE(editor->filterTips(), nullptr);
    shoot("hints", mode);
    advance(2.5);

    setGuides(2);
    setHintsSeen(true);
    shootStyle(0, mode);
    selectCell(1);
    advance(0.3);
    shoot("selected", mode);
    selectCell(1);
    for (int id : {3, 4, 5}) shootStyle(id, mode);

    openEditor(1);
    shootStyle(8, mode);
    closeEditor();
  }
}

}  // namespace
