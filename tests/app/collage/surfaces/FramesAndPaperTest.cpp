// Frame images of whole tiles, the frame view's measuring and removal, and the paper
// view's colour, gradient and photo papers.
#include "app/collage/FrameView.h"
#include "app/collage/PhotoFrame.h"
#include "app/collage/PuzzleFrameView.h"
#include "app/frame/DIYUIImageUtils.h"
#include "platform/ui/Renderer.h"
#include "tests/app/collage/surfaces/SurfaceFixtures.h"

namespace {

using namespace surface_test;

// A 60 x 60 frame with caps of 20: grey caps, a white middle tile with a red stripe on
// its first column (so a stretched tile would show a wide stripe).
kit::Image stripedFrame() {
  std::vector<uint8_t> px(60 * 60 * 4);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      uint8_t* p = &px[size_t((y * 60 + x) * 4)];
      const bool middleX = x >= 20 && x < 40;
      const bool stripe = x == 20;
      const uint8_t v = middleX ? 255 : 120;
      p[0] = stripe ? 255 : v, p[1] = stripe ? 0 : v, p[2] = stripe ? 0 : v, p[3] = 255;
    }
  return kit::Image::fromRGBA(std::move(px), 60, 60);
}

using FrameSizeTest = SurfaceTest;

TEST_F(FrameSizeTest, WholeTileSizes) {
  const kit::Image frame = stripedFrame();
  const kit::EdgeInsets caps{20, 20, 20, 20};
  struct Case {
    kit::Size target, expected;
  } cases[] = {
      {{105, 87}, {100, 80}},  // shrinks to whole tiles
      {{100, 80}, {100, 80}},  // already whole tiles
      {{40, 40}, {40, 40}},    // caps only
      {{59.9, 60}, {40, 60}},
  };
  for (const auto& c : cases) {
    const kit::Size s = PhotoFrame::getSizeAddFrameWithInset({0, 0, c.target.width, c.target.height}, frame, caps);
    EXPECT_EQ(s.width, c.expected.width) << c.target.width;
    EXPECT_EQ(s.height, c.expected.height) << c.target.height;
  }
  // A cell smaller than the caps has no frame image at all.
  EXPECT_TRUE(PhotoFrame::RectAddFrameWithInset({0, 0, 10, 10}, frame, caps).isEmpty());
  // A frame without a middle cannot tile, and a target smaller than the caps takes no
  // frame: zero on that axis, never a division by zero.
  const kit::Size noTile = PhotoFrame::getSizeAddFrameWithInset({0, 0, 200, 200}, frame, {20, 30, 20, 30});
  EXPECT_EQ(noTile.width, 0);
  EXPECT_EQ(noTile.height, 200);
  const kit::Size tooSmall = PhotoFrame::getSizeAddFrameWithInset({0, 0, 39, 200}, frame, {20, 20, 20, 20});
  EXPECT_EQ(tooSmall.width, 0);
}

TEST_F(FrameSizeTest, MiddleRepeatsAtTilePitchNeverStretched) {
  const kit::Image out = PhotoFrame::RectAddFrameWithInset({0, 0, 105, 87}, stripedFrame(), {20, 20, 20, 20});
  ASSERT_EQ(out.pixelWidth(), 100);
  ASSERT_EQ(out.pixelHeight(), 80);
  // Along the top edge (row 10) the stripe shows once per tile, one pixel wide.
  std::vector<int> red;
  for (int x = 0; x < 100; ++x) {
    const kit::RGBA8 p = out.pixelAt(x, 10);
    if (p.r > 200 && p.g < 60) red.push_back(x);
  }
  EXPECT_EQ(red, (std::vector<int>{20, 40, 60}));
}

TEST_F(FrameSizeTest, MeasuringAndRemovingAFrame) {
  putFrame("tile60.png", stripedFrame(), insets(20, 20, 20, 20, 3));
  kit::Rect r(0, 0, 52.5, 43.5);
  kit::EdgeInsets shadow;
  FrameView::getBorderFrameForViewFrameAndEdgeInset("tile60.png", &r, &shadow);
  EXPECT_DOUBLE_EQ(r.x(), 1.25);
  EXPECT_DOUBLE_EQ(r.y(), 1.75);
  EXPECT_DOUBLE_EQ(r.width(), 50);
  EXPECT_DOUBLE_EQ(r.height(), 40);
  EXPECT_EQ(shadow, (kit::EdgeInsets{3, 3, 3, 3}));

  // A cell too small for the caps keeps its rectangle on that axis.
  kit::Rect small(5, 5, 12, 60);
  FrameView::getBorderFrameForViewFrameAndEdgeInset("tile60.png", &small, nullptr);
  EXPECT_EQ(small.width(), 12);
  EXPECT_EQ(small.x(), 5);
  EXPECT_EQ(small.height(), 60);

  auto view = std::make_shared<FrameView>(kit::Rect(30, 40, 80, 60));
  window->addSubview(view);
  view->bringFrameViewToFront();  // nothing shown yet: nothing happens
  EXPECT_EQ(view->frameView()->superview(), nullptr);
  view->addBorderFrameForViewFrameAndEdgeInset("tile60.png", {0, 0, 50, 40}, {});
  drain();
  ASSERT_EQ(view->frameView()->superview(), view.get());
  EXPECT_EQ(view->frameView()->image().size().width, 50);
  EXPECT_EQ(view->orgRect(), kit::Rect(0, 0, 50, 40));
  view->removeFrame();
  EXPECT_EQ(view->frameView()->superview(), nullptr);
  EXPECT_TRUE(view->frameView()->image().isEmpty());
  EXPECT_EQ(view->frame().size, (kit::Size{50, 40}));
  EXPECT_EQ(view->center(), (kit::Point{25, 20}));
}

using PaperTest = SurfaceTest;

TEST_F(PaperTest, ColourAndGradientPapersReplaceEachOther) {
  auto view = std::make_shared<PuzzleFrameView>(kit::Rect(0, 0, 100, 100));
  auto none = std::make_shared<ShuffleStylePaper>();
  none->setPaper_tyle(ShuffleStylePaper::kColor);
  view->addbackGround(none);
  EXPECT_FALSE(view->backgroundColor().isVisible());

  view->addbackGround(FakeModel::colorPaper(kit::Color::rgba(0, 0, 1)));
  EXPECT_EQ(view->backgroundColor(), kit::Color::rgba(0, 0, 1));
  auto gradient = std::make_shared<ShuffleStylePaper>();
  gradient->setPaper_tyle(ShuffleStylePaper::kGradient);
  gradient->setStart_color(kit::Color::black());
  gradient->setEnd_color(kit::Color::white());
  view->addbackGround(gradient);
  EXPECT_FALSE(view->backgroundColor().isVisible());
  ASSERT_NE(view->colorView(), nullptr);
  view->addbackGround(FakeModel::colorPaper(kit::Color::rgba(1, 0, 0)));
  EXPECT_EQ(view->colorView(), nullptr);
}

TEST_F(PaperTest, GradientTypesRunInTheirDirections) {
  struct Case {
    int type;
    kit::Point dark, bright;  // pixels at the start and the end, in a 40 x 40 view
  } cases[] = {
      {1, {1, 20}, {38, 20}}, {2, {20, 1}, {20, 38}}, {3, {1, 1}, {38, 38}}, {4, {1, 38}, {38, 1}}};
  for (const auto& c : cases) {
    auto g = std::make_shared<GradientColorView>(kit::Rect(0, 0, 40, 40));
    g->setStartingColor(kit::Color::black());
    g->setEndingColor(kit::Color::white());
    g->setGradientType(c.type);
    const kit::Image img = kit::renderViewToImage(*g, 1);
    EXPECT_LT(img.pixelAt(int(c.dark.x), int(c.dark.y)).r, 40) << c.type;
    EXPECT_GT(img.pixelAt(int(c.bright.x), int(c.bright.y)).r, 215) << c.type;
  }
  auto g = std::make_shared<GradientColorView>(kit::Rect(0, 0, 40, 40));
  g->setGradientType(2);
  g->setGradientType(9);  // unknown: unchanged
  EXPECT_EQ(g->endPoint(), (kit::Point{0, 1}));
}

TEST_F(PaperTest, FilteredPhotoPaperIsCutFromTheWholePicture) {
  // Left half red, right half blue, 1200 x 800.
  std::vector<uint8_t> px(1200 * 800 * 4);
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 1200; ++x) {
      uint8_t* p = &px[size_t((y * 1200 + x) * 4)];
      p[0] = x < 600 ? 230 : 20, p[1] = 20, p[2] = x < 600 ? 20 : 230, p[3] = 255;
    }
  auto paper = std::make_shared<ShuffleStylePaper>();
  paper->setPaper_tyle(ShuffleStylePaper::kImage);
  paper->setPaper_image(kit::Image::fromRGBA(std::move(px), 1200, 800));
  paper->setResultsize({300, 200});
  paper->setPaper_filterId(91);
  auto view = std::make_shared<PuzzleFrameView>(kit::Rect(0, 0, 300, 300));
  view->addbackGround(paper);
  drain();
  const kit::Image shown = view->imageView()->image();
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_EQ(shown.pixelWidth(), 300);
  EXPECT_EQ(shown.pixelHeight(), 200);
  EXPECT_GT(shown.pixelAt(20, 100).r, shown.pixelAt(20, 100).b);
  EXPECT_GT(shown.pixelAt(280, 100).b, shown.pixelAt(280, 100).r);

  // A second photo paper: the first stays up until the new one is ready.
  auto second = std::make_shared<ShuffleStylePaper>();
  second->setPaper_tyle(ShuffleStylePaper::kImage);
  second->setResultsize({300, 200});
  second->setPaper_filterId(91);
  second->setPaper_image(photo(1, 1200));
  view->addbackGround(second);
  EXPECT_TRUE(view->imageView()->image().isSameImage(shown));
  drain();
  EXPECT_FALSE(view->imageView()->image().isEmpty());
  EXPECT_FALSE(view->imageView()->image().isSameImage(shown));

  // A paper without a picture shows nothing new and queues nothing.
  auto empty = std::make_shared<ShuffleStylePaper>();
  empty->setPaper_tyle(ShuffleStylePaper::kImage);
  empty->setResultsize({300, 200});
  empty->setPaper_filterId(91);
  view->addbackGround(empty);
  drain();
  EXPECT_FALSE(view->imageView()->image().isEmpty());
}

TEST_F(PaperTest, RemovingAnImageFrameKeepsAnEarlierBorder) {
  putFrame("tile60.png", stripedFrame(), insets(20, 20, 20, 20));
  auto view = std::make_shared<PuzzleFrameView>(kit::Rect(0, 0, 100, 100));
  view->addFrameForView(FakeModel::border(3, kit::Color::rgba(0, 1, 0)), nullptr);
  EXPECT_EQ(view->borderWidth(), 3);
  view->addFrameForView(FakeModel::imageFrame("tile60.png"), nullptr);
  drain();
  EXPECT_EQ(view->frameView()->superview(), view.get());
  view->removeFrame();
  EXPECT_EQ(view->frameView()->superview(), nullptr);
  EXPECT_EQ(view->borderWidth(), 3);
  view->addFrameForView(FakeModel::border(3, kit::Color::rgba(0, 1, 0)), nullptr);
  view->removeFrame();
  EXPECT_EQ(view->borderWidth(), 0);
}

}  // namespace
