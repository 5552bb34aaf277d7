// The face editor: the slider-to-amount table and the snap, the no-face path, the
// statistics record, confirm handing back the render, and the real detector through the
// hub on a portrait.
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVReflectionView.h"
#include "tests/app/editor/screens/EditorTestSupport.h"

using namespace editor_test;
using Tool = PhotoEditViewController::Tool;
using F = FaceEditViewController;

namespace {

class FaceEditorTest : public EditorTest {
 protected:
  // The hub on `image` and its face editor opened (detection still running).
  FaceEditViewController* openEditor(const kit::Image& image) {
    hub = openHub(image);
    return openTool<FaceEditViewController>(*hub, Tool::Face);
  }
  void chooseTool(FaceEditViewController& editor, int tag) {
    editor.selectBar()->buttonPressed(tag);
    advance(0.3);
  }
  std::shared_ptr<PhotoEditViewController> hub;
};

TEST_F(FaceEditorTest, SliderMapsToEachToolsAmount) {
  struct Row {
    int type;
    double atOne, defaultAmount;
  };
  const Row rows[] = {{F::kSkinTone, 1.0, 0.5},  {F::kSmoothSkin, 1.0, 0.5}, {F::kEnlargeEye, 0.5, 0.25},
                      {F::kSlimFace, 0.7, 0.35}, {F::kSkinColor, 1.0, 0.75}, {F::kFaceFlash, 0.8, 0.4}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    EXPECT_NEAR(F::amountFromSlider(r.type, 1.0), r.atOne, 1e-9);
    EXPECT_NEAR(F::amountFromSlider(r.type, 0.5), r.defaultAmount, 1e-9);
    EXPECT_NEAR(F::sliderFromAmount(r.type, r.defaultAmount), 0.5, 1e-9);
    EXPECT_NEAR(F::sliderFromAmount(r.type, F::amountFromSlider(r.type, 0.3)), 0.3, 1e-9);
  }
  EXPECT_NEAR(F::amountFromSlider(F::kSkinColor, 0), 0.5, 1e-9);
}

TEST_F(FaceEditorTest, WithoutAFaceOnlyWhitenAndSmoothAndTheSnap) {
  auto* editor = openEditor(faceFreePicture(640, 852));
  ASSERT_NE(editor, nullptr);
  // The tip comes with the detection's end and leaves by itself 2 s later.
  ASSERT_TRUE(waitFor([&] { return !editor->successCheckFace(); }));
  ASSERT_NE(editor->faceNotFoundTips(), nullptr);
  EXPECT_EQ(editor->faceNotFoundTips()->description(), "未检测到人脸");
  ASSERT_TRUE(waitFor([&] { return editor->overlayButton()->isEnabled(); }));
  EXPECT_NEAR(editor->amount(F::kSkinTone), 0.2, 1e-9);
  auto* bar = editor->selectBar();
  EXPECT_TRUE(bar->button(QVFaceSelectBar::kWhiten)->enabled());
  EXPECT_TRUE(bar->button(QVFaceSelectBar::kSmooth)->enabled());
  for (int tag : {QVFaceSelectBar::kEnlarge, QVFaceSelectBar::kSlim, QVFaceSelectBar::kColor, QVFaceSelectBar::kBrighten})
    EXPECT_FALSE(bar->button(tag)->enabled()) << tag;
  EXPECT_FALSE(editor->upDownButton()->isHidden());

  // Whiten shows its lowered default; a release near the middle snaps to 0.5.
  chooseTool(*editor, QVFaceSelectBar::kWhiten);
  EXPECT_EQ(editor->selectType(), F::kSkinTone);
  EXPECT_NEAR(editor->slider()->value(), 0.2, 1e-9);
  EXPECT_FALSE(editor->slider()->isHidden());
  EXPECT_TRUE(editor->titleLabel()->isHidden());
  editor->slider()->setValue(0.47);
  editor->sliderTouchUp();
  EXPECT_NEAR(editor->slider()->value(), 0.5, 1e-9);
  EXPECT_NEAR(editor->amount(F::kSkinTone), 0.5, 1e-9);
  EXPECT_EQ(editor->clickCount(F::kSkinTone), 1);
  editor->slider()->setValue(0.56);
  editor->sliderTouchUp();
  EXPECT_NEAR(editor->amount(F::kSkinTone), 0.56, 1e-9);
  // Hiding the strip hides the slider; showing it brings the slider back.
  editor->upDownPressed();
  advance(0.3);
  EXPECT_TRUE(editor->slider()->isHidden());
  EXPECT_FALSE(editor->titleLabel()->isHidden());
  editor->upDownPressed();
  advance(0.3);
  EXPECT_FALSE(editor->slider()->isHidden());

  ASSERT_TRUE(waitFor([&] { return editor->backButton()->isEnabled(); }));
  press(editor->backButton());
  advance(0.7);
  EXPECT_EQ(top<PhotoEditViewController>(), hub.get());
  EXPECT_FALSE(hub->saveButton()->isEnabled());
  // Record 7: saved 0, no face, no sample photo, then compare count, seconds, the six
  // amounts and the six release counts.
  auto lines = linesOf(7);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(",0,0,0,0,"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("0.500000,0.560000,0.250000,0.350000,0.400000, 0.750000,0,2,0,0,0, 0]"),
            std::string::npos)
      << lines[0];
}

TEST_F(FaceEditorTest, ConfirmHandsBackTheRenderOfAFoundFace) {
  const kit::Image portrait = kit::decodeImageFile(kPortraitPath);
  if (portrait.isEmpty()) GTEST_SKIP() << "opencv-doc's photographs are not installed";
  auto* editor = openEditor(portrait);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(waitFor([&] { return editor->overlayButton()->isEnabled(); }));
  // The hub's detection found the face: its box lies well inside the photo, eyes in it.
  const auto& handle = hub->faceHandle();
  ASSERT_TRUE(handle->faceFound());
  const _Rect face = handle->faceRc(), left = handle->leftEyeRc();
  EXPECT_GT(face.width, portrait.pixelWidth() / 8);
  EXPECT_GE(face.x, 0);
  EXPECT_LE(face.x + face.width, portrait.pixelWidth());
  EXPECT_GE(left.x, face.x);
  EXPECT_LE(left.y + left.height, face.y + face.height / 2 + left.height);
  EXPECT_TRUE(editor->successCheckFace());
  EXPECT_EQ(editor->faceNotFoundTips(), nullptr);
  for (int tag = 1; tag <= 32; tag <<= 1) EXPECT_TRUE(editor->selectBar()->button(tag)->enabled()) << tag;

  // Touching the picture shows the photo as it was; lifting shows the render again.
  down({160, 200});
  EXPECT_TRUE(editor->showImageView()->image().isSameImage(portrait));
  up({160, 200});
  EXPECT_FALSE(editor->showImageView()->image().isSameImage(portrait));
  EXPECT_EQ(editor->compareNum(), 1);

  const kit::Image rendered = handle->handledImage();
  press(editor->overlayButton());
  advance(0.7);
  EXPECT_EQ(top<PhotoEditViewController>(), hub.get());
  EXPECT_TRUE(hub->rawImage().isSameImage(rendered));
  EXPECT_FALSE(hub->rawImage().isSameImage(portrait));
  EXPECT_TRUE(hub->saveButton()->isEnabled());
  auto lines = linesOf(7);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(",1,1,0,1,"), std::string::npos) << lines[0];
}

}  // namespace
