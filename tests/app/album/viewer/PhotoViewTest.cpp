// The zoomable page on its own: the shape test, the zoom rectangle, and what single and
// double taps do.
#include "app/album/QVPhotoView.h"

#include "tests/app/album/viewer/AlbumTestSupport.h"

using namespace album_test;

namespace {

struct ScrollerSpy : QVPhotoViewScroller {
  int toggles = 0;
  void changeFullScreen() override { ++toggles; }
};

kit::Image photoOfSize(int w, int h) { return kit::Image::filled(w, h, {120, 140, 160, 255}); }

class PhotoViewTest : public AlbumTest {
 protected:
  std::shared_ptr<QVPhotoView> page(kit::Rect frame, kit::Image image, bool fullScreen) {
    auto p = std::make_shared<QVPhotoView>(frame);
    p->setScroller(&scroller);
    p->setImage(image);
    p->changeContenMode(fullScreen);
    window->addSubview(p);
    return p;
  }
  ScrollerSpy scroller;
};

}  // namespace

TEST_F(PhotoViewTest, ShapeTestOnlyOnTheShortScreen) {
  struct Case {
    double screenHeight;
    kit::Rect frame;
    int w, h;
    bool fills;
  } cases[] = {
      {480, {0, 0, 320, 480}, 720, 960, true},    // 3:4 portrait, q = 1.0016
      {480, {0, 0, 320, 480}, 640, 852, true},
      {480, {0, 0, 320, 480}, 640, 960, false},   // 2:3, q = 1.127
      {480, {0, 0, 480, 320}, 960, 720, true},    // landscape page, 4:3
      {480, {0, 0, 480, 320}, 720, 960, false},
      {568, {0, 0, 320, 568}, 720, 960, false},   // taller screens never fill
      {480, {0, 0, 320, 480}, 0, 0, false},       // no image
  };
  for (const auto& c : cases) {
    useScreen(c.screenHeight);
    auto p = page(c.frame, c.w ? photoOfSize(c.w, c.h) : kit::Image(), true);
    EXPECT_EQ(p->checkFullScreenRate(), c.fills) << c.w << "x" << c.h << " on " << c.screenHeight;
    EXPECT_EQ(p->isFillMode(), c.fills);
    p->changeContenMode(false);
    EXPECT_FALSE(p->isFillMode());
    p->removeFromSuperview();
  }
}

TEST_F(PhotoViewTest, ZoomRectangleKeepsTheCentreOnThePhoto) {
  // A 640 x 960 image counts as 320 x 480 points shown in a 320 x 568 page.
  auto p = page({0, 0, 320, 568}, photoOfSize(640, 960), false);
  struct Case {
    double scale;
    kit::Point centre;
    kit::Rect expected;
  } cases[] = {
      // Narrow enough to stay: width 320 * 3 > 320, so x is kept in [53.33+... ].
      {3, {160, 284}, {160 - 320 / 6.0, 284 - 568 / 6.0, 320 / 3.0, 568 / 3.0}},
      // Near the left edge: x raised to (320 - 320) / 2 + (320/3) / 2.
      {3, {2, 284}, {0, 284 - 568 / 6.0, 320 / 3.0, 568 / 3.0}},
      // Above the photo (it starts at y 44): y raised to 44 + (568/3)/2.
      {3, {160, 10}, {160 - 320 / 6.0, 44, 320 / 3.0, 568 / 3.0}},
      // At scale 1 the whole photo fits: the centre goes to the page's middle.
      {1, {30, 30}, {0, 0, 320, 568}},
  };
  for (const auto& c : cases) {
    kit::Rect r = p->zoomRectForScaleWithCenter(c.scale, c.centre);
    EXPECT_NEAR(r.x(), c.expected.x(), 1e-6) << c.centre.x << "," << c.centre.y;
    EXPECT_NEAR(r.y(), c.expected.y(), 1e-6) << c.centre.x << "," << c.centre.y;
    EXPECT_NEAR(r.width(), c.expected.width(), 1e-6);
    EXPECT_NEAR(r.height(), c.expected.height(), 1e-6);
  }
  // A photo narrower than the page: zooming at its edge stays centred on the page.
  auto narrow = page({0, 0, 320, 568}, photoOfSize(200, 960), false);
  kit::Rect r = narrow->zoomRectForScaleWithCenter(3, {300, 284});
  EXPECT_NEAR(r.midX(), 160, 1e-6);
  // Fill mode does not clamp.
  narrow->imageView()->setContentMode(kit::ContentMode::ScaleAspectFill);
  EXPECT_NEAR(narrow->zoomRectForScaleWithCenter(3, {300, 284}).midX(), 300, 1e-6);
}

TEST_F(PhotoViewTest, SingleTapTogglesLaterAndADoubleTapTakesItBack) {
  auto p = page({0, 0, 320, 568}, photoOfSize(640, 960), false);
  tapAt({160, 284}, 0.19);
  EXPECT_EQ(scroller.toggles, 0);
  advance(0.02);
  EXPECT_EQ(scroller.toggles, 1);

  // A quick double tap zooms and never toggles.
  tapAt({160, 284}, 0.1);
  tapAt({160, 284}, 0.5);
  EXPECT_EQ(scroller.toggles, 1);
  EXPECT_TRUE(p->isZoomed());
  EXPECT_DOUBLE_EQ(p->zoomScale(), QVPhotoView::kMaximumZoomScale);
  // A single tap on a zoomed page still asks; the viewer ignores it for a zoomed page.
  p->turnOffZoom();
  advance(0.5);
  EXPECT_FALSE(p->isZoomed());
}

TEST_F(PhotoViewTest, DoubleTapOnAFittedShortScreenPhotoFillsFirstThenZooms) {
  useScreen(480);
  auto p = page({0, 0, 320, 480}, photoOfSize(720, 960), true);
  // Pinched back to the whole photo: fitted again while in full screen.
  p->imageView()->setContentMode(kit::ContentMode::ScaleAspectFit);
  tapAt({160, 240}, 0.1);
  tapAt({160, 240}, 0.5);
  EXPECT_TRUE(p->isFillMode());
  EXPECT_FALSE(p->isZoomed());
  EXPECT_EQ(scroller.toggles, 0);
  tapAt({160, 240}, 0.1);
  tapAt({160, 240}, 0.5);
  EXPECT_TRUE(p->isZoomed());
}

TEST_F(PhotoViewTest, AZoomedPhotoSmallerThanThePageEndsCentred) {
  // A wide photo: 960 x 400 fits as 320 x 133 in a 320 x 568 page.
  auto p = page({0, 0, 320, 568}, photoOfSize(960, 400), false);
  p->zoomToLocation({160, 284});
  advance(1);
  ASSERT_TRUE(p->isZoomed());
  // Shown 960 x 400 of a 960 x 1704 zoomed frame: bands of 652 above and below are
  // taken away by the insets; the photo (400 high) is centred in the 568-point page.
  EXPECT_NEAR(p->contentInset().top, -(652 - (568 - 400) / 2.0), 1e-6);
  EXPECT_NEAR(p->contentOffset().y, 652 - (568 - 400) / 2.0, 1e-6);
  p->turnOffZoom();
  advance(1);
  EXPECT_FALSE(p->isZoomed());
  EXPECT_EQ(p->contentInset(), kit::EdgeInsets{});
}
