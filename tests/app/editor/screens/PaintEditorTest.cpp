// The paint-selection editor on a fixture photo (a coloured disc on a textured
// background): strokes played as fingers drive the engine on its queue; done composes
// the grey (38) or blurred (73) background with the feathered selection; two fingers
// zoom and paint nothing; the tools, the preview, the hints and the records.
#include <cmath>
#include <random>

#include "app/base/QVSettingManager.h"
#include "app/editor/screens/PaintSelecotrEditViewController.h"
#include "app/editor/screens/QVPaintModelFilter.h"
#include "app/frame/QVBubbleTips.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVToolBar.h"
#include "tests/app/editor/screens/EditorTestSupport.h"

using namespace editor_test;
using Editor = PaintSelecotrEditViewController;

namespace {

// Photo size, disc centre and disc radius in photo pixels: a 300x400 image with a radius-70 disc
// at (150, 200).
constexpr int kW = 300, kH = 400, kCx = 150, kCy = 200, kR = 70;

// The boundary counts as inside. The tests pass kR - 10 or kR + 12 / kR + 20 to keep clear of the
// feathered edge.
bool inDisc(int x, int y, int r) { return (x - kCx) * (x - kCx) + (y - kCy) * (y - kCy) <= r * r; }

// An orange disc on green and blue stripes with grain.
kit::Image subjectOnTexture() {
  std::vector<uint8_t> rgba(size_t(kW) * kH * 4);
  // The fixed seed makes the grain repeat from run to run, so the pixel thresholds see the same
  // photo each time.
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> grain(-8, 8);
  // Clamps to 0..255 before narrowing, so the grain and the ±40 waves never wrap around.
  auto clamp = [](double v) { return uint8_t(std::clamp(v, 0.0, 255.0)); };
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &rgba[(size_t(y) * kW + x) * 4];
      if (inDisc(x, y, kR)) {
        p[0] = clamp(230 + grain(rng)), p[1] = clamp(90 + grain(rng)), p[2] = clamp(40 + grain(rng));
      } else {
        p[0] = clamp(40 + grain(rng));
        // Outside the disc, green varies with x (a sine with a period of about 25 pixels) and blue
        // varies with y (about 38 pixels). This gives the column-to-column steps that the blur
        // test measures.
        p[1] = clamp(130 + 40 * std::sin(x / 4.0) + grain(rng));
        p[2] = clamp(150 + 40 * std::cos(y / 6.0) + grain(rng));
      }
      p[3] = 255;
    }
  return kit::Image::fromRGBA(std::move(rgba), kW, kH);
}

// A position in photo pixels, which screenPoint turns into window coordinates.
struct PhotoPoint {
  int x, y;
};

class PaintEditorTest : public EditorTest {
 protected:
  std::shared_ptr<RecordingHub> hub = std::make_shared<RecordingHub>();
  kit::Image photo = subjectOnTexture();

  // Pushed; the bar has slid in and the two-finger hint (if any) has faded.
  std::shared_ptr<Editor> open(int filterID, const kit::Image& image = {}) {
    // An empty image argument means the fixture photo is used.
    auto editor = std::make_shared<Editor>(image.isEmpty() ? photo : image, hub, filterID);
    root->navigation->pushViewController(editor, false);
    advance(0.5);
    // The first 0.5 s lets the bar slide in. The further 2.3 s outlasts the two-finger hint, which
    // the hint test sees gone after 2.3 s.
    advance(2.3);
    return editor;
  }
  // Maps the centre of a photo pixel to the window: rawImageRect origin plus (p + 0.5) × scale/2
  // in content points, then converted through the scroll content so zoom is included. For a
  // 600-wide photo, s = 0.533, so pixel 0 lands 0.27 points into the rect.
  static kit::Point screenPoint(Editor& e, PhotoPoint p) {
    const kit::Rect r = e.rawImageRect();
    const double s = e.scale() / 2;
    return e.scrollView()->content()->convertPointToView({r.x() + (p.x + 0.5) * s, r.y() + (p.y + 0.5) * s},
                                                         nullptr);
  }
  // Registers a callback for when the paint queue goes idle, then waits until it has run.
  void waitIdle(Editor& e) {
    bool idle = false;
    e.paintQueue()->whenIdle([&] { idle = true; });
    ASSERT_TRUE(waitFor([&] { return idle; }));
  }
  // One finger along the points, each move let through to the engine before the next.
  void stroke(Editor& e, const std::vector<PhotoPoint>& points) {
    down(screenPoint(e, points.front()));
    advance(0.016);
    for (size_t i = 1; i < points.size(); ++i) {
      move(screenPoint(e, points[i]));
      advance(0.016);
      // Each move waits until the queue holds no pending moves, so the engine has taken every
      // point before the next one is sent.
      ASSERT_TRUE(waitFor([&] { return e.paintQueue()->queuedMoves() == 0; }));
    }
    up(screenPoint(e, points.back()));
    waitIdle(e);
    advance(0.5);  // past the double-tap interval
  }
  // Eleven points from x = 110 to x = 190 in steps of 8 along row y, all inside the disc.
  static std::vector<PhotoPoint> across(int y) {
    std::vector<PhotoPoint> pts;
    for (int x = kCx - 40; x <= kCx + 40; x += 8) pts.push_back({x, y});
    return pts;
  }
  // The fraction of pixels inside (or outside) the disc whose selection alpha is 0, which these
  // tests treat as selected.
  static double selectedShare(const paintselect::_Image& sel, bool inside) {
    long n = 0, s = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (inDisc(x, y, kR) != inside) continue;
        ++n;
        s += sel.pixel(x, y)[3] == 0;
      }
    return double(s) / n;
  }
  // Waits for done to hand its image to the hub.
  kit::Image finish(Editor& e) {
    press(e.doneButton());
    // After the image arrives, 0.4 s more lets the pop finish. The function gives an empty image
    // if nothing was handed back.
    EXPECT_TRUE(waitFor([&] { return !hub->updates.empty(); }));
    advance(0.4);
    return hub->updates.empty() ? kit::Image() : hub->updates.back();
  }
};

TEST_F(PaintEditorTest, AStrokeThenDoneKeepsTheSubjectAndTurnsTheBackgroundGrey) {
  auto editor = open(QVPaintModelFilter::kGrayBackground);
  EXPECT_EQ(editor->rawImageRect(), editor_geometry::fitInToolBox({kW, kH}, 568));
  stroke(*editor, across(kCy));
  const auto selection = editor->paintQueue()->selection();
  // One stroke across the middle selects at least 95% of the disc and at most 1% of the
  // background.
  EXPECT_GE(selectedShare(*selection, true), 0.95);
  EXPECT_LE(selectedShare(*selection, false), 0.01);
  // The selection needs feathering until done runs, and done clears the flag.
  EXPECT_TRUE(editor->needsFeather());
  // The display shows the selection over the tinted photo.
  const kit::Image shown = editor->scrollView()->content()->showImageView()->image();
  // The display leaves selected pixels transparent and keeps unselected ones, such as the corner,
  // opaque.
  EXPECT_EQ(shown.pixelAt(kCx, kCy).a, 0);
  EXPECT_EQ(shown.pixelAt(5, 5).a, 255);

  const kit::Image result = finish(*editor);
  ASSERT_EQ(result.uprightPixelWidth(), kW);
  ASSERT_EQ(result.uprightPixelHeight(), kH);
  // Three counts: subject pixels more than 1 off the photo, background pixels that are not grey,
  // and background pixels whose green is more than 4 from the photo's Rec. 601 luma.
  int subjectOff = 0, backgroundNotGrey = 0, backgroundSame = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const kit::RGBA8 out = result.pixelAt(x, y), in = photo.pixelAt(x, y);
      // Pixels within kR - 10 are subject and those beyond kR + 12 are background. The ring
      // between them is the feather and is left unchecked.
      if (inDisc(x, y, kR - 10)) {
        subjectOff += std::abs(out.r - in.r) > 1 || std::abs(out.g - in.g) > 1 || std::abs(out.b - in.b) > 1;
      } else if (!inDisc(x, y, kR + 12)) {
        backgroundNotGrey += std::abs(out.r - out.g) > 1 || std::abs(out.g - out.b) > 1;
        const double luma = 0.299 * in.r + 0.587 * in.g + 0.114 * in.b;
        backgroundSame += std::abs(out.g - luma) > 4;
      }
    }
  EXPECT_EQ(subjectOff, 0);
  EXPECT_EQ(backgroundNotGrey, 0);
  EXPECT_EQ(backgroundSame, 0) << "the grey is the photo's luminance";
  // The edge fades from the subject into the grey over the feather.
  const kit::RGBA8 edge = result.pixelAt(kCx + kR + 2, kCy);
  EXPECT_GT(std::abs(edge.r - edge.g), 1);
  EXPECT_FALSE(editor->needsFeather());
  EXPECT_EQ(hub->pops, 1);
  const auto lines = linesOf(9);
  ASSERT_EQ(lines.size(), 1u);
  // The one record of kind 9 holds ",1,38,", meaning done with the grey effect.
  EXPECT_NE(lines.front().find(",1,38,"), std::string::npos) << lines.front();
}

TEST_F(PaintEditorTest, TheBlurredBackgroundComesBackAtFullSize) {
  auto editor = open(QVPaintModelFilter::kBlurBackground);
  stroke(*editor, across(kCy));
  const kit::Image result = finish(*editor);
  ASSERT_EQ(result.pixelWidth(), kW);
  ASSERT_EQ(result.pixelHeight(), kH);
  // The stripes are smoothed: neighbouring background columns differ far less.
  double photoSteps = 0, resultSteps = 0;
  int subjectOff = 0;
  for (int y = 0; y < kH; y += 3)
    for (int x = 1; x < kW; ++x) {
      if (inDisc(x, y, kR - 10)) {
        const kit::RGBA8 out = result.pixelAt(x, y), in = photo.pixelAt(x, y);
        subjectOff += std::abs(out.r - in.r) > 1 || std::abs(out.g - in.g) > 1 || std::abs(out.b - in.b) > 1;
      }
      if (inDisc(x, y, kR + 20) || inDisc(x - 1, y, kR + 20)) continue;
      photoSteps += std::abs(photo.pixelAt(x, y).g - photo.pixelAt(x - 1, y).g);
      resultSteps += std::abs(result.pixelAt(x, y).g - result.pixelAt(x - 1, y).g);
    }
  EXPECT_LT(resultSteps, photoSteps * 0.5);
  EXPECT_EQ(subjectOff, 0);
  // The subject's orange does not bleed into the blurred background next to it.
  const kit::RGBA8 near = result.pixelAt(kCx + kR + 8, kCy);
  EXPECT_LT(near.r, 120);
}

TEST_F(PaintEditorTest, DoneWithoutAStrokePutsTheEffectOverTheWholePhoto) {
  auto editor = open(QVPaintModelFilter::kGrayBackground);
  const kit::Image result = finish(*editor);
  ASSERT_FALSE(result.isEmpty());
  // With no stroke, both the centre and a corner come out grey.
  const kit::RGBA8 centre = result.pixelAt(kCx, kCy), corner = result.pixelAt(3, 3);
  EXPECT_LE(std::abs(centre.r - centre.g), 1);
  EXPECT_LE(std::abs(corner.g - corner.b), 1);
  EXPECT_EQ(editor->paintQueue()->publishedSteps(), 0u);
}

TEST_F(PaintEditorTest, TwoFingersZoomAndPaintNothing) {
  auto editor = open(QVPaintModelFilter::kGrayBackground);
  const kit::Point a = screenPoint(*editor, {kCx - 20, kCy}), b = screenPoint(*editor, {kCx + 20, kCy});
  auto& app = kit::Application::shared();
  // Two fingers start 40 photo pixels apart. Each of ten moves spreads them 6 and 3 points
  // further, ending 60 and 30 points out.
  app.sendTouches({{1, kit::TouchPhase::Began, a}, {2, kit::TouchPhase::Began, b}});
  for (int i = 1; i <= 10; ++i) {
    advance(0.016);
    app.sendTouches({{1, kit::TouchPhase::Moved, {a.x - 6 * i, a.y - 3 * i}},
                     {2, kit::TouchPhase::Moved, {b.x + 6 * i, b.y + 3 * i}}});
  }
  app.sendTouches({{1, kit::TouchPhase::Ended, {a.x - 60, a.y - 30}}, {2, kit::TouchPhase::Ended, {b.x + 60, b.y + 30}}});
  advance(1.0);
  waitIdle(*editor);
  // The pinch zooms past 1.5, publishes no paint step, selects nothing and counts once in numZoom.
  EXPECT_GT(editor->scrollView()->zoomScale(), 1.5);
  EXPECT_EQ(editor->paintQueue()->publishedSteps(), 0u);
  EXPECT_EQ(selectedShare(*editor->paintQueue()->selection(), true), 0);
  EXPECT_EQ(editor->scrollView()->numZoom(), 1);

  // Zoomed in, one finger still paints, with a brush that shrank with the zoom.
  const kit::Point p = screenPoint(*editor, {kCx, kCy});
  down(p);
  advance(0.016);
  // Four one-finger moves of 12 points each, made while zoomed, still paint.
  for (int i = 1; i <= 4; ++i) {
    move({p.x + 12 * i, p.y});
    advance(0.016);
    ASSERT_TRUE(waitFor([&] { return editor->paintQueue()->queuedMoves() == 0; }));
  }
  up({p.x + 48, p.y});
  waitIdle(*editor);
  EXPECT_GT(editor->paintQueue()->publishedSteps(), 0u);
  EXPECT_GT(selectedShare(*editor->paintQueue()->selection(), true), 0);
}

TEST_F(PaintEditorTest, ATapPaintsADotAndTouchingAtOneTimesZoomsAHair) {
  auto editor = open(QVPaintModelFilter::kGrayBackground);
  EXPECT_EQ(editor->scrollView()->zoomScale(), 1.0);
  const kit::Point p = screenPoint(*editor, {kCx, kCy});
  down(p);
  // A single finger down at zoom 1 nudges the zoom to 1.001 straight away.
  EXPECT_DOUBLE_EQ(editor->scrollView()->zoomScale(), 1.001);
  advance(0.03);
  up(p);
  waitIdle(*editor);
  EXPECT_EQ(editor->paintQueue()->publishedSteps(), 1u);  // begin, then the end step with smoothing
  const auto selection = editor->paintQueue()->selection();
  // The tapped pixel is selected, with some of the disc selected and under 1% outside it.
  EXPECT_EQ(selection->pixel(kCx, kCy)[3], 0);
  EXPECT_GT(selectedShare(*selection, true), 0);
  EXPECT_LT(selectedShare(*selection, false), 0.01);
}

TEST_F(PaintEditorTest, ToolsSwitchTheModeAndThePreviewIsComputedOnce) {
  auto editor = open(QVPaintModelFilter::kBlurBackground);
  // The active tool's button is disabled, and pressing the other tool swaps which button is
  // disabled.
  EXPECT_FALSE(editor->brushButton()->isEnabled());  // the active tool
  EXPECT_TRUE(editor->eraserButton()->isEnabled());

  stroke(*editor, across(kCy));
  const double added = selectedShare(*editor->paintQueue()->selection(), true);
  press(editor->eraserButton());
  EXPECT_EQ(editor->paintQueue()->selectionMode(), PaintSelection::kModeErase);
  EXPECT_TRUE(editor->brushButton()->isEnabled());
  EXPECT_FALSE(editor->eraserButton()->isEnabled());
  stroke(*editor, across(kCy));
  // In erase mode, a second stroke along the same row lowers the disc's selected share by more
  // than 0.2.
  EXPECT_LT(selectedShare(*editor->paintQueue()->selection(), true), added - 0.2);
  press(editor->brushButton());
  EXPECT_EQ(editor->paintQueue()->selectionMode(), PaintSelection::kModeAdd);
  stroke(*editor, across(kCy));

  press(editor->previewButton());
  // Preview blocks touches while it computes. Then it shows the preview view over the hidden
  // scroll view and turns both tools on.
  EXPECT_TRUE(editor->isBusy());
  EXPECT_TRUE(kit::Application::shared().isIgnoringInteractionEvents());
  ASSERT_TRUE(waitFor([&] { return !editor->isBusy(); }));
  EXPECT_FALSE(kit::Application::shared().isIgnoringInteractionEvents());
  EXPECT_FALSE(editor->previewView()->isHidden());
  EXPECT_TRUE(editor->scrollView()->isHidden());
  EXPECT_EQ(editor->effectsComputed(), 1);
  EXPECT_EQ(editor->previewButton()->normalName(), std::optional<std::string>("paint_preview_highlight.png"));
  EXPECT_TRUE(editor->brushButton()->isEnabled());
  EXPECT_TRUE(editor->eraserButton()->isEnabled());
  // A second press of preview does not compute again, so effectsComputed stays at 1.
  press(editor->previewButton());
  advance(0.1);
  EXPECT_EQ(editor->effectsComputed(), 1);
  EXPECT_FALSE(editor->previewView()->isHidden());

  // Picking a tool leaves the preview.
  press(editor->brushButton());
  EXPECT_TRUE(editor->previewView()->isHidden());
  EXPECT_FALSE(editor->scrollView()->isHidden());

  // Back hands nothing back but pops once and writes the record.
  press(editor->backButton());
  advance(0.4);
  EXPECT_TRUE(hub->updates.empty());
  EXPECT_EQ(hub->pops, 1);
  const auto lines = linesOf(9);
  ASSERT_EQ(lines.size(), 1u);
  // cancelled, effect 73, ..., brush 2, eraser 1, preview 2
  EXPECT_NE(lines.front().find(",0,73,"), std::string::npos) << lines.front();
  EXPECT_NE(lines.front().find(" 2,1,2]"), std::string::npos) << lines.front();
}

TEST_F(PaintEditorTest, HintsOnTheFirstTwoOpeningsAndBubblesUntilEachToolIsUsed) {
  {
    auto editor = std::make_shared<Editor>(photo, hub, QVPaintModelFilter::kGrayBackground);
    root->navigation->pushViewController(editor, false);
    advance(0.5);
    // First opening: the hint is up, the scroll view ignores touches and the counter is 1, with no
    // bubbles yet.
    ASSERT_NE(editor->twoFingerHint(), nullptr);
    EXPECT_FALSE(editor->scrollView()->isUserInteractionEnabled());
    EXPECT_EQ(QVSettingManager::getIntUserDefaults(Editor::k2FingerTipsKey), 1);
    EXPECT_TRUE(editor->bubbles().empty());
    // After 2.3 s the hint is removed, touches pass and three bubbles appear. Pressing the eraser
    // sets its bubble key.
    advance(2.3);
    EXPECT_EQ(editor->twoFingerHint(), nullptr);
    EXPECT_TRUE(editor->scrollView()->isUserInteractionEnabled());
    EXPECT_EQ(editor->bubbles().size(), 3u);
    press(editor->eraserButton());
    EXPECT_TRUE(QVSettingManager::getBOOLUserDefaults(Editor::kEraseTipsKey));
    root->navigation->popViewControllerAnimated(false);
  }
  // The second opening raises the counter to 2.
  open(QVPaintModelFilter::kGrayBackground);
  EXPECT_EQ(QVSettingManager::getIntUserDefaults(Editor::k2FingerTipsKey), 2);
  root->navigation->popViewControllerAnimated(false);

  auto third = std::make_shared<Editor>(photo, hub, QVPaintModelFilter::kGrayBackground);
  root->navigation->pushViewController(third, false);
  advance(0.5);
  EXPECT_EQ(third->twoFingerHint(), nullptr);
  // Third opening: no hint and the counter stays at 2. Only two bubbles remain, since the eraser's
  // was used.
  ASSERT_EQ(third->bubbles().size(), 2u);  // select and preview
  EXPECT_EQ(QVSettingManager::getIntUserDefaults(Editor::k2FingerTipsKey), 2);
}

// While the two-finger hint shows, a tap on it, a tap on the photo beside it and a press
// of the done tick all do the same: nothing is painted or handed back, and the hint keeps
// its time. Then a tap on the photo paints.
TEST_F(PaintEditorTest, TouchesWhileTheHintShowsChangeNothing) {
  auto editor = std::make_shared<Editor>(photo, hub, QVPaintModelFilter::kGrayBackground);
  root->navigation->pushViewController(editor, false);
  advance(0.5);
  ASSERT_NE(editor->twoFingerHint(), nullptr);
  QVImageView& hint = *editor->twoFingerHint();
  // The hint's width in points is half its image's width.
  EXPECT_EQ(hint.bounds().size.width, hint.image().size().width / 2);  // half its picture, in points
  const kit::Point onHint = hint.convertPointToView(hint.bounds().center(), nullptr);
  const kit::Point beside = screenPoint(*editor, {kCx, 10});
  // The point beside the hint must lie outside it, so the loop tests a photo tap apart from a tap
  // on the hint.
  ASSERT_FALSE(hint.convertRectToView(hint.bounds(), nullptr).contains(beside));
  QVButton& tick = *editor->doneButton();
  const kit::Point onTick = tick.convertPointToView(tick.bounds().center(), nullptr);
  for (kit::Point p : {onHint, beside, onTick}) {
    down(p);
    advance(0.03);
    up(p);
    advance(0.4);
    EXPECT_EQ(editor->paintQueue()->publishedSteps(), 0u);
    EXPECT_TRUE(hub->updates.empty());
    // After each tap the same hint object is still shown.
    EXPECT_EQ(editor->twoFingerHint(), &hint);
  }
  // 0.5 s plus three rounds of 0.43 s plus 1.2 s comes to about 2.99 s after the push, past the
  // hint's 2.3 s.
  advance(1.2);
  EXPECT_EQ(editor->twoFingerHint(), nullptr);
  down(beside);
  advance(0.03);
  up(beside);
  waitIdle(*editor);
  EXPECT_EQ(editor->paintQueue()->publishedSteps(), 1u);
}

TEST_F(PaintEditorTest, TheGeometryMapsContentPointsToPhotoPixels) {
  // A landscape photo fits the width and is centred in the painting area.
  auto editor = open(QVPaintModelFilter::kGrayBackground, photoOfSize(600, 300));
  const kit::Rect r = editor->rawImageRect();
  // A 600x300 photo fitted to the 320-point width gives 320x160, centred in the 514-point area at
  // y = (514 - 160) / 2 = 177.
  EXPECT_DOUBLE_EQ(r.width(), 320);
  EXPECT_DOUBLE_EQ(r.height(), 160);
  EXPECT_DOUBLE_EQ(r.y(), (514 - 160) / 2.0);
  // The scale is 640/600. Content points map back through it, so the rect's origin gives photo (0,
  // 0) and its far corner gives (600, 300).
  EXPECT_DOUBLE_EQ(editor->scale(), 640.0 / 600);
  const kit::Point origin = editor->photoPointFromContent(r.origin);
  EXPECT_NEAR(origin.x, 0, 1e-9);
  EXPECT_NEAR(origin.y, 0, 1e-9);
  const kit::Point far = editor->photoPointFromContent({r.maxX(), r.maxY()});
  EXPECT_NEAR(far.x, 600, 1e-9);
  EXPECT_NEAR(far.y, 300, 1e-9);
}

}  // namespace
