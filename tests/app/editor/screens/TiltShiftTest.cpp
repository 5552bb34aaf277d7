// The tilt-shift editor: the band's full blur on opening, the preview and the result
// agreeing on where the band lies, pinches (bounds, coinciding fingers), drags, shapes
// keeping their placement, and confirm and cancel.
#include <cmath>

#include "app/engine/gpu/GlintView.h"
#include "app/engine/offline/AxialTransfer.h"
#include "platform/ui/Application.h"
#include "tests/app/editor/screens/EditorTestSupport.h"

using namespace editor_test;
using TouchView = QVAxialTransferTouchView;

namespace {

class TiltShiftTest : public EditorTest {
 protected:
  std::shared_ptr<QVAxialTransferViewController> open(const kit::Image& image) {
    auto tilt = std::make_shared<QVAxialTransferViewController>(image);
    tilt->setDelegate(recorder);
    root->navigation->pushViewController(tilt, false);
    advance(0.1);
    return tilt;
  }
  // Two fingers in one event each step, in the touch view's coordinates.
  void pinch(TouchView& view, kit::Point a0, kit::Point b0, kit::Point a1, kit::Point b1) {
    auto inWindow = [&](kit::Point p) { return view.convertPointToView(p, nullptr); };
    auto& app = kit::Application::shared();
    app.sendTouches({{1, kit::TouchPhase::Began, inWindow(a0)}, {2, kit::TouchPhase::Began, inWindow(b0)}});
    app.sendTouches({{1, kit::TouchPhase::Moved, inWindow(a1)}, {2, kit::TouchPhase::Moved, inWindow(b1)}});
    app.sendTouches({{1, kit::TouchPhase::Ended, inWindow(a1)}, {2, kit::TouchPhase::Ended, inWindow(b1)}});
  }
  std::shared_ptr<RecordingHub> recorder = std::make_shared<RecordingHub>();
};

TEST_F(TiltShiftTest, ConfirmAtOnceGivesTheBandThroughTheMiddle) {
  const kit::Image photo = photoOfSize(640, 852, 2);
  auto tilt = open(photo);
  EXPECT_EQ(tilt->touchView()->type(), TouchView::kParallel);
  EXPECT_EQ(tilt->blursRendered(), 1);
  const double scale = tilt->scale();
  EXPECT_NEAR(scale, 0.5, 1e-9);
  tilt->btnOkPressed();
  tilt->btnOkPressed();
  ASSERT_EQ(recorder->updates.size(), 1u);
  const kit::Rect r = tilt->presentRect();
  AxialTransfer reference(photo);
  const kit::Image expected = reference.blurParallelWithXAndYAndThetaAndInnerRadiusAndOuterRadius(
      float(r.width() / 2 / scale), float(r.height() / 2 / scale), 0, int(30 / scale), int(70 / scale));
  const kit::Image& out = recorder->updates[0];
  ASSERT_EQ(out.pixelWidth(), expected.pixelWidth());
  ASSERT_EQ(out.pixelHeight(), expected.pixelHeight());
  EXPECT_TRUE(std::equal(out.rgba(), out.rgba() + out.bytesPerRow() * out.pixelHeight(), expected.rgba()));
  advance(0.6);
  EXPECT_EQ(recorder->pops, 1);
  auto shape = linesOf(22), buttons = linesOf(72);
  ASSERT_EQ(shape.size(), 1u);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_NE(shape[0].find(",1,2,"), std::string::npos) << shape[0];
}

TEST_F(TiltShiftTest, PreviewAndResultAgreeWhereTheBandLies) {
  const kit::Image photo = photoOfSize(640, 852, 4);
  auto tilt = open(photo);
  TouchView& view = *tilt->touchView();
  // Drag the band 100 points up: the preview follows while the finger is down.
  const kit::Point mid{view.bounds().width() / 2, view.bounds().height() / 2};
  auto inWindow = [&](kit::Point p) { return view.convertPointToView(p, nullptr); };
  down(inWindow(mid));
  for (int i = 1; i <= 10; ++i) move(inWindow({mid.x, mid.y - 10 * i}));
  EXPECT_NEAR(view.center(TouchView::kParallel).y, mid.y - 100, 1e-9);
  const kit::Image preview = view.presentation()->displayedImage();
  up(inWindow({mid.x, mid.y - 100}));
  ASSERT_FALSE(preview.isEmpty());
  EXPECT_EQ(tilt->blursRendered(), 2);
  const kit::Image result = tilt->resultImage();

  // In both, the band's row is the photo itself and a row 150 points below is not.
  const double scale = tilt->scale(), px = preview.pixelWidth() / view.bounds().width();
  auto rowDiff = [](const kit::Image& a, const kit::Image& b, int ya, int yb) {
    double sum = 0;
    for (int x = 0; x < a.pixelWidth(); ++x) {
      const kit::RGBA8 p = a.pixelAt(x, ya), q = b.pixelAt(x * b.pixelWidth() / a.pixelWidth(), yb);
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
    return sum / a.pixelWidth() / 3;
  };
  const double bandY = mid.y - 100, farY = bandY + 150;
  const kit::Image shownPhoto = photo.resized(preview.pixelWidth(), preview.pixelHeight(), kit::ResizeFilter::Area);
  EXPECT_LT(rowDiff(preview, shownPhoto, int(bandY * px), int(bandY * px)), 4);
  EXPECT_GT(rowDiff(preview, shownPhoto, int(farY * px), int(farY * px)), 20);
  EXPECT_LT(rowDiff(result, photo, int(bandY / scale), int(bandY / scale)), 1);
  EXPECT_GT(rowDiff(result, photo, int(farY / scale), int(farY / scale)), 2);
}

TEST_F(TiltShiftTest, PinchesKeepTheRadiusInsideItsBoundsAndIgnoreCoincidingFingers) {
  auto tilt = open(photoOfSize(640, 852));
  TouchView& view = *tilt->touchView();
  const kit::Point c = view.center(TouchView::kParallel);
  // Apart by 20 points: the band grows from 30 to 50, its angle stays.
  pinch(view, {c.x - 40, c.y}, {c.x + 40, c.y}, {c.x - 50, c.y}, {c.x + 50, c.y});
  EXPECT_FLOAT_EQ(view.radius(TouchView::kParallel), 50);
  EXPECT_FLOAT_EQ(view.theta(TouchView::kParallel), 0);
  // Back by 20 would reach exactly 30: unchanged.
  pinch(view, {c.x - 50, c.y}, {c.x + 50, c.y}, {c.x - 40, c.y}, {c.x + 40, c.y});
  EXPECT_FLOAT_EQ(view.radius(TouchView::kParallel), 50);
  // Both fingers on one point: nothing changes, nothing becomes NaN.
  pinch(view, {c.x, c.y}, {c.x, c.y}, {c.x + 30, c.y + 30}, {c.x + 30, c.y + 30});
  EXPECT_FLOAT_EQ(view.radius(TouchView::kParallel), 50);
  EXPECT_TRUE(std::isfinite(view.theta(TouchView::kParallel)));
  EXPECT_EQ(view.center(TouchView::kParallel), c);

  TouchView::Pinch change;
  EXPECT_FALSE(TouchView::pinchChange({5, 5}, {5, 5}, {1, 1}, {9, 9}, change));
  EXPECT_FALSE(TouchView::pinchChange({1, 1}, {9, 9}, {5, 5}, {5, 5}, change));
  // Turning a horizontal pair to the diagonal turns the band by a quarter of pi.
  ASSERT_TRUE(TouchView::pinchChange({0, 0}, {100, 0}, {0, 0}, {100, 100}, change));
  EXPECT_NEAR(std::abs(change.angle), M_PI / 4, 1e-6);
}

TEST_F(TiltShiftTest, ShapesKeepTheirPlacementAndCancelHandsNothingBack) {
  auto tilt = open(photoOfSize(640, 852));
  TouchView& view = *tilt->touchView();
  press(tilt->toolbar()->button(1));
  advance(0.05);
  EXPECT_EQ(view.type(), TouchView::kCircle);
  EXPECT_EQ(tilt->blursRendered(), 2);
  const kit::Point start = view.center(TouchView::kCircle);
  auto inWindow = [&](kit::Point p) { return view.convertPointToView(p, nullptr); };
  down(inWindow(start));
  move(inWindow({start.x + 40, start.y + 20}));
  up(inWindow({start.x + 40, start.y + 20}));
  // A drag past the picture's edge leaves the centre where it was.
  down(inWindow({10, 10}));
  move(inWindow({-2000, 10}));
  up(inWindow({-2000, 10}));
  const kit::Point moved{start.x + 40, start.y + 20};
  EXPECT_EQ(view.center(TouchView::kCircle), moved);
  press(tilt->toolbar()->button(3));
  advance(0.05);
  press(tilt->toolbar()->button(1));
  press(tilt->toolbar()->button(1));  // the current shape again: counted, nothing rendered
  advance(0.05);
  EXPECT_EQ(view.center(TouchView::kCircle), moved);
  const int blurs = tilt->blursRendered();
  advance(0.05);
  EXPECT_EQ(tilt->blursRendered(), blurs);

  tilt->btnCancelPressed();
  advance(0.6);
  EXPECT_TRUE(recorder->updates.empty());
  EXPECT_EQ(recorder->pops, 1);
  auto buttons = linesOf(72);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_NE(buttons[0].find(",0,1,3,0]"), std::string::npos) << buttons[0];
}

}  // namespace
