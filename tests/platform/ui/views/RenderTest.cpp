#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageSurfaceCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "tests/platform/ui/views/UiTestSupport.h"

using namespace kit;

namespace {

// A 40 x 20 point picture at scale 2: four coloured quadrants and a dark frame, so
// stretching, cropping and turning are easy to see.
Image quadrants() {
  const int w = 80, h = 40;
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      bool frame = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
      RGBA8 c = frame ? RGBA8{20, 20, 20, 255}
                      : (x < w / 2) == (y < h / 2) ? RGBA8{230, 60, 60, 255} : RGBA8{60, 120, 230, 255};
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  return Image::fromRGBA(std::move(px), w, h, 2.0);
}

// A 30 x 30 pixel button skin (scale 1): rounded dark border with 10-pixel caps.
Image buttonSkin() {
  const int s = 30;
  std::vector<uint8_t> px(size_t(s) * s * 4);
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      uint8_t* p = &px[(size_t(y) * s + x) * 4];
      double cx = x + 0.5, cy = y + 0.5;  // pixel centres
      double dx = std::max({10.0 - cx, cx - 20.0, 0.0}), dy = std::max({10.0 - cy, cy - 20.0, 0.0});
      double d = std::hypot(dx, dy);
      RGBA8 c = d > 10 ? RGBA8{0, 0, 0, 0} : d > 7 ? RGBA8{40, 40, 40, 255} : RGBA8{250, 160, 40, 255};
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  return Image::fromRGBA(std::move(px), s, s, 1.0);
}

RGBA8 at(const Image& img, double xPt, double yPt) {
  return img.pixelAt(int(xPt * img.scale()), int(yPt * img.scale()));
}

class RenderTest : public kit_test::UiTest {};

}  // namespace

TEST_F(RenderTest, SampleTreeRendersToAPngForLooking) {
  auto root = std::make_shared<View>(Rect(0, 0, 320, 480));
  root->setBackgroundColor(Color::fromBytes(30, 30, 30));

  auto title = std::make_shared<Label>(Rect(10, 10, 300, 30));
  title->setText("滑动进相册 Swipe to the album");
  title->setFont(Font::boldSystemFont(18));
  title->setTextColor(Color::white());
  title->setShadowColor(Color::black());
  root->addSubview(title);

  auto wrapped = std::make_shared<Label>(Rect(10, 45, 300, 60));
  wrapped->setText("请安装Yomi或升级到最新版本 — a longer Latin line that wraps onto a second line");
  wrapped->setNumberOfLines(0);
  wrapped->setTextAlignment(TextAlignment::Center);
  wrapped->setFont(*Font::fontWithName("Helvetica-Oblique", 13));
  wrapped->setTextColor(Color::fromBytes(255, 105, 157));
  wrapped->setBackgroundColor(Color::fromBytes(60, 60, 60));
  root->addSubview(wrapped);

  // One image view per content mode, each on a grey box with a border.
  const ContentMode modes[] = {ContentMode::ScaleToFill, ContentMode::ScaleAspectFit,
                               ContentMode::ScaleAspectFill, ContentMode::Center,
                               ContentMode::TopLeft, ContentMode::BottomRight};
  Image picture = quadrants();
  for (int i = 0; i < 6; ++i) {
    auto iv = std::make_shared<ImageView>(Rect(10 + (i % 3) * 102, 115 + (i / 3) * 92, 90, 80));
    iv->setImage(picture);
    iv->setContentMode(modes[i]);
    iv->setBackgroundColor(Color::fromBytes(90, 90, 90));
    iv->setBorderColor(Color::white());
    iv->setBorderWidth(1);
    iv->setClipsToBounds(true);
    root->addSubview(iv);
  }

  auto button = std::make_shared<Button>(Rect(40, 310, 240, 44));
  button->setBackgroundImage(buttonSkin(), ControlStateNormal, EdgeInsets{10, 10, 10, 10});
  button->setTitle("分享 Share", ControlStateNormal);
  root->addSubview(button);

  // Turned image (orientation Right) and a rounded, clipped, half-transparent, rotated box.
  auto turned = std::make_shared<ImageView>(Rect(20, 370, 40, 80));
  turned->setImage(picture.withOrientation(ImageOrientation::Right));
  root->addSubview(turned);
  auto box = std::make_shared<View>(Rect(120, 380, 80, 80));
  box->setBackgroundColor(Color::fromBytes(76, 217, 100));
  box->setCornerRadius(16);
  box->setClipsToBounds(true);
  box->setAlpha(0.5);
  box->setTransform(AffineTransform::rotation(0.3));
  auto inner = std::make_shared<View>(Rect(-10, -10, 50, 50));
  inner->setBackgroundColor(Color::red());
  box->addSubview(inner);
  root->addSubview(box);

  Image shot = renderViewToImage(*root, 2);
  ASSERT_EQ(shot.pixelWidth(), 640);
  ASSERT_EQ(shot.pixelHeight(), 960);
  std::string out = std::filesystem::absolute("ui_render_sample.png").string();
  ASSERT_TRUE(writeFileAtomic(out, encodePNG(shot), 0644));
  std::printf("rendered sample: %s\n", out.c_str());

  // A few properties a broken renderer would get wrong (the picture is for the eye).
  EXPECT_EQ(at(shot, 5, 5), (RGBA8{30, 30, 30, 255}));            // background
  EXPECT_EQ(at(shot, 180, 140), (RGBA8{60, 120, 230, 255}));      // aspect fit: blue quadrant
  EXPECT_EQ(at(shot, 150, 120), (RGBA8{90, 90, 90, 255}));        // fit leaves a band
  EXPECT_EQ(at(shot, 230, 150), (RGBA8{230, 60, 60, 255}));       // fill crops into the red quadrant
  EXPECT_EQ(at(shot, 160, 332), (RGBA8{250, 160, 40, 255}));      // nine-slice centre
  EXPECT_EQ(at(shot, 41, 332), (RGBA8{40, 40, 40, 255}));         // its stretched left edge
  EXPECT_EQ(at(shot, 40.5, 310.5), (RGBA8{30, 30, 30, 255}));     // its transparent corner
  // Orientation Right turns the picture clockwise: the frame's red top-left quadrant
  // ends up at the top right.
  EXPECT_EQ(at(shot, 50, 380), (RGBA8{230, 60, 60, 255}));
  EXPECT_EQ(at(shot, 30, 380), (RGBA8{60, 120, 230, 255}));
}

TEST_F(RenderTest, AlphaCornerClipAndCustomDrawing) {
  struct Cross : View {
    using View::View;
    void drawRect(GraphicsContext& g, const Rect& r) override {
      g.setFillColor(Color::blue());
      g.fillRect(Rect(r.midX() - 2, r.minY(), 4, r.height()));
    }
  };
  auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
  root->setBackgroundColor(Color::white());
  auto half = std::make_shared<View>(Rect(0, 0, 50, 50));
  half->setBackgroundColor(Color::black());
  half->setAlpha(0.5);
  auto round = std::make_shared<View>(Rect(50, 50, 50, 50));
  round->setCornerRadius(25);
  round->setClipsToBounds(true);
  auto filler = std::make_shared<View>(Rect(0, 0, 50, 50));
  filler->setBackgroundColor(Color::red());
  round->addSubview(filler);
  auto cross = std::make_shared<Cross>(Rect(50, 0, 50, 50));
  cross->setBounds(Rect(10, 10, 50, 50));  // drawRect gets bounds coordinates
  root->addSubview(half);
  root->addSubview(round);
  root->addSubview(cross);

  Image img = renderViewToImage(*root, 1);
  RGBA8 grey = img.pixelAt(25, 25);
  EXPECT_NEAR(grey.r, 128, 2);
  EXPECT_EQ(img.pixelAt(52, 52), (RGBA8{255, 255, 255, 255}));  // clipped corner
  EXPECT_EQ(img.pixelAt(75, 75), (RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(img.pixelAt(75, 30), (RGBA8{0, 0, 255, 255}));
  EXPECT_EQ(img.pixelAt(60, 30), (RGBA8{255, 255, 255, 255}));
}

// A mask view cuts the masked view's whole drawing (background, subviews, border) to
// where the mask draws, in the masked view's bounds space; the view's alpha still
// applies, and a snapshot of the view honours the mask too.
TEST_F(RenderTest, MaskViewCutsDrawingToTheMasksShape) {
  auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
  root->setBackgroundColor(Color::white());
  auto box = std::make_shared<View>(Rect(0, 0, 100, 100));
  box->setBackgroundColor(Color::red());
  box->setBorderColor(Color::blue());
  box->setBorderWidth(4);
  auto inner = std::make_shared<View>(Rect(0, 50, 100, 50));
  inner->setBackgroundColor(Color::green());
  box->addSubview(inner);
  root->addSubview(box);

  // A rectangle mask over the middle band, rows 30..70.
  auto band = std::make_shared<View>(Rect(0, 30, 100, 40));
  band->setBackgroundColor(Color::black());
  box->setMaskView(band);
  Image img = renderViewToImage(*root, 1);
  EXPECT_EQ(img.pixelAt(50, 10), (RGBA8{255, 255, 255, 255}));  // cut away
  EXPECT_EQ(img.pixelAt(50, 40), (RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(img.pixelAt(50, 60), (RGBA8{0, 255, 0, 255}));      // subviews masked alike
  EXPECT_EQ(img.pixelAt(1, 50), (RGBA8{0, 0, 255, 255}));       // and the border
  EXPECT_EQ(img.pixelAt(1, 80), (RGBA8{255, 255, 255, 255}));
  EXPECT_EQ(img.pixelAt(50, 90), (RGBA8{255, 255, 255, 255}));

  // A rounded mask: its corners let nothing through; a half-transparent mask halves.
  auto round = std::make_shared<View>(Rect(0, 0, 100, 100));
  round->setBackgroundColor(Color::white(1, 0.5));
  round->setCornerRadius(40);
  box->setMaskView(round);
  img = renderViewToImage(*root, 1);
  EXPECT_EQ(img.pixelAt(2, 2), (RGBA8{255, 255, 255, 255}));
  EXPECT_NEAR(img.pixelAt(50, 30).g, 128, 3);  // red at half over white
  EXPECT_EQ(img.pixelAt(50, 30).r, 255);

  // The view's own snapshot keeps the mask; removing it shows everything again.
  box->setMaskView(band);
  Image own = renderViewToImage(*box, 1);
  EXPECT_EQ(own.pixelAt(50, 10).a, 0);
  EXPECT_EQ(own.pixelAt(50, 40), (RGBA8{255, 0, 0, 255}));
  box->setMaskView(nullptr);
  EXPECT_EQ(renderViewToImage(*box, 1).pixelAt(50, 10), (RGBA8{255, 0, 0, 255}));
  // A mask stands outside the tree.
  root->addSubview(band);
  box->setMaskView(band);
  EXPECT_EQ(band->superview(), nullptr);
}

TEST_F(RenderTest, TextMeasuresByFontLinesAndWidth) {
  Font f = Font::systemFont(16);
  Size one = measureText("关闭", f);
  EXPECT_GT(one.width, 20);
  EXPECT_LT(one.width, 40);
  EXPECT_GT(measureText("关闭", Font::systemFont(32)).width, one.width * 1.8);
  EXPECT_GT(measureText("关闭关闭", f).width, one.width * 1.8);
  Size two = measureText("第一行\n第二行", f);
  EXPECT_NEAR(two.height, 2 * one.height, 2);
  // Wrapping to a width gives more lines; a line limit cuts them.
  std::string longText = "a fairly long sentence that cannot fit in eighty points";
  Size wrapped = measureText(longText, f, 80);
  EXPECT_LE(wrapped.width, 80);
  EXPECT_GT(wrapped.height, 3 * one.height);
  EXPECT_NEAR(measureText(longText, f, 80, 2).height, 2 * one.height, 2);
  EXPECT_EQ(measureText("", f).width, 0);
  // Known font names map; unknown ones do not.
  EXPECT_TRUE(Font::fontWithName("HiraKakuProN-W6", 9)->isBold());
  EXPECT_TRUE(Font::fontWithName("Helvetica-Oblique", 7)->isItalic());
  EXPECT_FALSE(Font::fontWithName("HelveticaNeue", 7)->isBold());
  EXPECT_FALSE(Font::fontWithName("NoSuchFont", 12).has_value());

  Label label;
  label.setText("关闭");
  label.setFont(f);
  EXPECT_EQ(label.sizeThatFits({}), one);
}

// Text in any of the world's common scripts finds a font with its letters: none is drawn
// as the box of a missing glyph. An emoji is drawn in colour.
TEST_F(RenderTest, LettersOfEveryScriptAndEmojiHaveGlyphs) {
  const struct {
    const char* script;
    const char* text;
  } samples[] = {
      {"Latin", "Grüße, façade"},
      {"Chinese", "关闭相机"},
      {"Japanese", "これは日本語です"},
      {"Hangul", "안녕하세요"},
      {"Thai", "ที่นี่สวัสดี"},
      {"Arabic", "مرحبا بالعالم"},
      {"Hebrew", "שלום עולם"},
      {"Devanagari", "नमस्ते दुनिया"},
      {"Cyrillic", "Привет"},
      {"Greek", "Καλημέρα"},
      {"emoji", "😀👍🏽🇫🇷👨‍👩‍👧"},
  };
  for (const Font& font : {Font::systemFont(16), Font::boldSystemFont(16)})
    for (const auto& sample : samples)
      EXPECT_EQ(unknownGlyphCount(sample.text, font), 0) << sample.script << ": " << sample.text;

  // Every sample in one label, black on white: only the emoji can bring colour.
  std::string all;
  for (const auto& sample : samples) all += std::string(sample.text) + "\n";
  auto label = std::make_shared<Label>(Rect(0, 0, 240, 300));
  label->setText(all);
  label->setNumberOfLines(0);
  label->setFont(Font::systemFont(20));
  label->setTextColor(Color::black());
  label->setBackgroundColor(Color::white());
  Image drawn = renderViewToImage(*label, 2);
  ASSERT_TRUE(writeFileAtomic(std::filesystem::absolute("ui_scripts_sample.png").string(), encodePNG(drawn), 0644));
  int coloured = 0;
  for (int y = 0; y < drawn.pixelHeight(); ++y)
    for (int x = 0; x < drawn.pixelWidth(); ++x) {
      RGBA8 c = drawn.pixelAt(x, y);
      if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 80) ++coloured;
    }
  EXPECT_GT(coloured, 100) << "the emoji is not drawn in colour";
}

// Surfaces of images nobody holds any more are let go at the next conversion, so
// paging through big photos keeps only the ones still shown; images still held keep
// theirs.
TEST_F(RenderTest, SurfacesOfImagesNoLongerHeldAreLetGo) {
  auto& cache = ImageSurfaceCache::shared();
  cache.clear();
  Image kept = Image::filled(100, 100, {1, 2, 3, 255});
  ASSERT_TRUE(cache.surfaceFor(kept));
  const size_t one = cache.bytes();
  for (int i = 0; i < 5; ++i) {
    Image page = Image::filled(100, 100, {uint8_t(i), 0, 0, 255});
    ASSERT_TRUE(cache.surfaceFor(page));
  }
  // The kept image and the last page (the newest, being drawn) are left.
  EXPECT_EQ(cache.bytes(), 2 * one);
  EXPECT_EQ(cache.surfaceFor(kept), cache.surfaceFor(kept));
  cache.clear();
}
