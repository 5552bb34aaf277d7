// The crop and rotate tool: frame geometry on both screen heights, the crops at the base
// scale, the quarter turns, and what OK and cancel hand to the hub.
#include "tests/app/editor/screens/EditorTestSupport.h"

using namespace editor_test;
using O = kit::ImageOrientation;

namespace {

// Pushes the trim screen without animation onto the recording hub, then advances 0.4 s so the push
// settles before any press.
class CropTest : public EditorTest {
 protected:
  std::shared_ptr<PhotoTrimViewController> open(const kit::Image& image) {
    auto trim = std::make_shared<PhotoTrimViewController>(image, recorder);
    root->navigation->pushViewController(trim, false);
    advance(0.4);
    return trim;
  }
  // Records every image the tool hands back and every pop animation it asks for.
  std::shared_ptr<RecordingHub> recorder = std::make_shared<RecordingHub>();
};

TEST_F(CropTest, FramesOnBothScreenHeights) {
  // The first argument picks the 302 x 302 square frame over the 302 x 402 one. The 88-point
  // taller screen moves both frames down by 44 (12 to 56, 65 to 109) without changing their size.
  EXPECT_EQ(ClipView::clipRect(false, 480), kit::Rect(9, 12, 302, 402));
  EXPECT_EQ(ClipView::clipRect(true, 480), kit::Rect(9, 65, 302, 302));
  EXPECT_EQ(ClipView::clipRect(false, 568), kit::Rect(9, 56, 302, 402));
  EXPECT_EQ(ClipView::clipRect(true, 568), kit::Rect(9, 109, 302, 302));
}

TEST_F(CropTest, QuarterTurnsFollowTheOrientationCycle) {
  EXPECT_EQ(PhotoTrimViewController::nextOrientation(O::Up), O::Right);
  EXPECT_EQ(PhotoTrimViewController::nextOrientation(O::Right), O::Down);
  EXPECT_EQ(PhotoTrimViewController::nextOrientation(O::Down), O::Left);
  EXPECT_EQ(PhotoTrimViewController::nextOrientation(O::Left), O::Up);
  // Every mirrored orientation turns to Up rather than into the cycle.
  for (O mirrored : {O::UpMirrored, O::DownMirrored, O::LeftMirrored, O::RightMirrored})
    EXPECT_EQ(PhotoTrimViewController::nextOrientation(mirrored), O::Up);
}

TEST_F(CropTest, OkRendersWhatTheFrameShows) {
  // Presses: f 4:3, s square, r rotate. Sizes of the result in pixels (scale 1).
  struct Case {
    const char* name;
    int w, h;
    const char* presses;
    int outW, outH;
  };
  // 640 / 852 is already about 3:4, so 4:3 keeps the whole photo. On 852 x 640 it keeps height 640
  // and a width of 640 * 3 / 4 = 480, and the ±1 in the checks covers 481.
  const Case cases[] = {
      {"4:3 on 640x852 is the whole photo", 640, 852, "f", 640, 852},
      {"square on 640x852", 640, 852, "s", 640, 640},
      {"4:3 on a wide photo keeps the whole height", 852, 640, "f", 481, 640},
      {"rotate then square: from the turned photo", 640, 852, "rs", 640, 640},
      {"square then rotate: still square, from the turned photo", 640, 852, "sr", 640, 640},
      {"4:3 then rotate: still 3:4, from the turned photo", 640, 852, "fr", 481, 640},
      {"rotate with no frame: the whole turned photo", 640, 852, "r", 852, 640},
      {"four turns: the photo as it was", 640, 852, "rrrr", 640, 852},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const kit::Image photo = photoOfSize(c.w, c.h, 3);
    auto trim = open(photo);
    for (const char* p = c.presses; *p; ++p) {
      if (*p == 'f') trim->btn4to3Pressed();
      if (*p == 's') trim->btnSquarePressed();
      if (*p == 'r') trim->btnRotatePressed();
    }
    // Cleared so that only what OK hands back is counted.
    recorder->updates.clear();
    trim->btnOkPressed();
    ASSERT_EQ(recorder->updates.size(), 1u);
    const kit::Image& out = recorder->updates[0];
    // Whatever the turns, the rendered result comes back upright.
    EXPECT_EQ(out.orientation(), O::Up);
    EXPECT_NEAR(out.pixelWidth(), c.outW, 1);
    EXPECT_NEAR(out.pixelHeight(), c.outH, 1);
    if (std::string(c.presses) == "rrrr") {
      EXPECT_EQ(trim->image().orientation(), O::Up);
      EXPECT_EQ(out.pixelAt(5, 5), photo.pixelAt(5, 5));
    }
    if (std::string(c.presses) == "sr") {
      // Turned clockwise: the photo's bottom-left corner is now top-left, under the frame.
      EXPECT_EQ(out.pixelAt(0, 0), photo.pixelAt(0, c.h - 1));
      EXPECT_TRUE(trim->inCropMode());
      EXPECT_TRUE(trim->clipView()->isSquare());
    }
    // Lets the pop animation finish. The pop count is then reset and the stack emptied, so the
    // next case starts from a fresh screen.
    advance(0.6);
    EXPECT_EQ(recorder->pops, 1);
    recorder->pops = 0;
    root->navigation->popToRootViewControllerAnimated(false);
  }
}

TEST_F(CropTest, MovedAndZoomedCropsFollowTheFrame) {
  const kit::Image photo = photoOfSize(640, 852, 1);
  auto trim = open(photo);
  // At zoom 2 the square frame spans half of the 640-pixel width, hence 320 x 320.
  trim->btnSquarePressed();
  // Zoomed twice and moved: the frame shows a quarter of the width, further down.
  trim->scroll()->setZoomScale(2);
  trim->scroll()->setContentOffset({100, 150});
  trim->btnOkPressed();
  ASSERT_EQ(recorder->updates.size(), 1u);
  const kit::Image& out = recorder->updates[0];
  EXPECT_NEAR(out.pixelWidth(), 320, 1);
  EXPECT_NEAR(out.pixelHeight(), 320, 1);
  // Its top-left pixel is the photo's at the frame's corner.
  const double k = trim->imageScale() * 2;
  const kit::Rect inPicture = trim->clipView()->convertRectToView(trim->clipView()->clipRect(), trim->imageView());
  const int px = int(std::lround(inPicture.x() * 2 / k)), py = int(std::lround(inPicture.y() * 2 / k));
  EXPECT_GT(px, 0);
  const kit::RGBA8 a = out.pixelAt(0, 0), b = photo.pixelAt(px, py);
  // Only green is compared, within 40, as the crop is resampled.
  EXPECT_NEAR(a.g, b.g, 40);
}

TEST_F(CropTest, CancelHandsNothingBackAndCountsThePresses) {
  auto trim = open(photoOfSize(640, 852));
  // OK starts disabled. Back cancels, and the OK press after it must hand nothing to the hub.
  EXPECT_FALSE(trim->okButton()->isEnabled());
  trim->btnRotatePressed();
  trim->btn4to3Pressed();
  trim->btnSquarePressed();
  trim->btnSquarePressed();
  trim->btnBackPressed();
  trim->btnOkPressed();
  advance(0.6);
  EXPECT_TRUE(recorder->updates.empty());
  EXPECT_EQ(recorder->pops, 1);
  auto clip = linesOf(5), buttons = linesOf(71);
  ASSERT_EQ(clip.size(), 1u);
  ASSERT_EQ(buttons.size(), 1u);
  // The button record is matched by its trailing counts as text.
  EXPECT_NE(buttons[0].find(",0,1,1,2,1]"), std::string::npos) << buttons[0];
}

}  // namespace
