/*
 * Checks the CPU painting pieces one at a time against hand-worked numbers: the oil mode filter
 * against a naive recount of its window, the 3 x 3 smoothing and the texture overlay, the stroke
 * flow field, the pixel picker and the brush stamp. It then tests the two painters as a whole. The
 * painter tests reseed the shared PainterRandom before every run, so equal seeds must give equal
 * bytes and a different seed must give different bytes. InkFilter is also checked for refusing
 * pictures that are too small, for where its seal lands and how it blends, for paper blending, and
 * for keeping small dark features while light areas stay paper. Every test builds its own pixels
 * from scene or randomPixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/app/engine/cpu/CpuTestSupport.h"
#include "app/engine/cpu/InkFilter.h"
#include "app/engine/cpu/NewOilPaintWithTwoBrush.h"
#include "app/engine/cpu/OilPaintCore.h"
#include "app/engine/cpu/PainterRandom.h"
#include "app/engine/cpu/StrokeField.h"

namespace {

using cpu_test::randomPixels;
using cpu_test::roundTip;

// A picture with structure: a soft diagonal gradient, a bright disc and a dark bar.
std::vector<uint8_t> scene(int w, int h) {
  cv::Mat m(h, w, CV_8UC4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      m.at<cv::Vec4b>(y, x) = cv::Vec4b(static_cast<uint8_t>(40 + 150 * x / w), static_cast<uint8_t>(60 + 120 * y / h), 90, 255);
  cv::circle(m, cv::Point(w / 3, h / 3), std::min(w, h) / 5, cv::Scalar(230, 200, 60, 255), cv::FILLED);
  cv::rectangle(m, cv::Point(w / 2, h / 2), cv::Point(w - 5, h / 2 + 6), cv::Scalar(20, 20, 30, 255), cv::FILLED);
  return std::vector<uint8_t>(m.data, m.data + m.total() * 4);
}

// Gives a pixel's level for L levels. The luma weights 77, 150 and 29 sum to 256, so the weighted
// sum is at most 65280 and the level runs 0..L - 1. A white pixel at L = 255 gives 255 x 65280 >>
// 16 = 254, and L = 1 always gives 0.
int levelOf(const uint8_t* p, int L) { return (L * (77 * p[0] + 150 * p[1] + 29 * p[2])) >> 16; }

}  // namespace

TEST(OilPaintTest, ModeFilterMatchesANaiveWindow) {
  const struct {
    int w, h, r, levels;
  } cases[] = {{23, 17, 2, 8}, {9, 30, 3, 4}, {5, 4, 3, 16}, {31, 12, 1, 255}};
  for (const auto& c : cases) {
    std::vector<uint8_t> px = randomPixels(c.w, c.h, c.w * 100 + c.r);
    std::vector<uint8_t> out(px.size());
    oil_paint_new(px.data(), out.data(), c.r, c.levels, c.w, c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        // The window of pixel x spans columns x - 2r .. x + r + 1.
        std::vector<int> count(256, 0);
        std::vector<std::array<int, 3>> sum(256, {0, 0, 0});
        // The naive window covers rows y - r .. y + r and columns x - 2r .. x + r + 1, both
        // clipped to the picture. It counts each level and sums the first three bytes per level.
        for (int yy = std::max(0, y - c.r); yy <= std::min(c.h - 1, y + c.r); ++yy)
          for (int xx = std::max(0, x - 2 * c.r); xx <= std::min(c.w - 1, x + c.r + 1); ++xx) {
            const uint8_t* p = &px[(yy * c.w + xx) * 4];
            int l = levelOf(p, c.levels);
            ++count[l];
            for (int k = 0; k < 3; ++k) sum[l][k] += p[k];
          }
        const int best = *std::max_element(count.begin(), count.end());
        const uint8_t* o = &out[(y * c.w + x) * 4];
        bool matches = false;  // any level with the largest count may be the mode
        for (int l = 0; l < 256 && !matches; ++l)
          if (count[l] == best)
            matches = o[0] == sum[l][0] / best && o[1] == sum[l][1] / best && o[2] == sum[l][2] / best;
        ASSERT_TRUE(matches) << c.w << "x" << c.h << " r" << c.r << " L" << c.levels << " at " << x << "," << y;
        ASSERT_EQ(o[3], 255);
      }
  }
}

TEST(OilPaintTest, UniformPictureIsKeptAndOneLevelAverages) {
  std::vector<uint8_t> px(10 * 8 * 4);
  // A single-colour picture has one level in every window, and the mean of identical pixels is
  // that colour, so the output must equal the input.
  for (size_t i = 0; i < px.size(); i += 4) px[i] = 30, px[i + 1] = 140, px[i + 2] = 220, px[i + 3] = 255;
  std::vector<uint8_t> out(px.size());
  oil_paint_new(px.data(), out.data(), 2, 15, 10, 8);
  EXPECT_EQ(out, px);

  // L = 1: every pixel is level 0, so the output is the window's average.
  std::vector<uint8_t> rnd = randomPixels(6, 5, 9);
  oil_paint_new(rnd.data(), out.data(), 1, 1, 6, 5);
  int sum = 0, n = 0;
  for (int yy = 1; yy <= 3; ++yy)
    for (int xx = 1; xx <= 5; ++xx, ++n) sum += rnd[(yy * 6 + xx) * 4 + 2];  // pixel (3, 2): columns 1..5
  EXPECT_EQ(out[(2 * 6 + 3) * 4 + 2], sum / n);
}

TEST(OilPaintTest, PreSmoothingAndTextureOverlay) {
  // The 3 x 3 smoothing of a single bright pixel, border taken from the source.
  ScopedImageHeader src(5, 5, 4), dst(5, 5, 4);
  std::memset(src->data, 0, 100);
  // Places one bright pixel in an otherwise black 5 x 5 picture, plus 99 in a corner pixel that
  // lies on the border.
  src->data[(2 * 5 + 2) * 4] = 160;
  src->data[0] = 99;
  image_filter_gauss(src.get(), dst.get());
  EXPECT_EQ(dst->data[(2 * 5 + 2) * 4], 40);  // 160 x 4 / 16
  // The pixel above the centre gets the edge weight 2: 160 x 2 / 16 = 20.
  EXPECT_EQ(dst->data[(1 * 5 + 2) * 4], 20);
  EXPECT_EQ(dst->data[(1 * 5 + 1) * 4], (99 + 160) >> 4);  // corner weight 1 each
  EXPECT_EQ(dst->data[0], 99);

  ScopedImageHeader grey(4, 4, 2);
  // A picture with two bytes per pixel must abort with a message containing "bpp >= 3".
  EXPECT_DEATH(image_filter_gauss(grey.get(), dst.get()), "bpp >= 3");

  std::vector<uint8_t> pic = randomPixels(7, 5, 2);
  const std::vector<uint8_t> original = pic;
  std::vector<uint8_t> white(3 * 2 * 4, 255);
  // White texels make t - 255 zero, so the overlay leaves every byte as it was, and pic can still
  // be compared against original below.
  oil_texture_overlay(pic.data(), 7, 5, white.data(), 3, 2, 0.3f);
  EXPECT_EQ(pic, original);
  // A tiled dark texel: v + b (t - 255), clamped at 0.
  std::vector<uint8_t> tex(3 * 2 * 4, 255);
  tex[(1 * 3 + 2) * 4 + 1] = 55;  // texel (2, 1), byte 1
  // With b = 0.2, texel value 55 gives 0.2 x (55 - 255) = -40. The 3 x 2 texture tiles, so texel
  // (2, 1) lands wherever x % 3 == 2 and y % 2 == 1. Every other pixel keeps its byte 1.
  oil_texture_overlay(pic.data(), 7, 5, tex.data(), 3, 2, 0.2f);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      int o = original[(y * 7 + x) * 4 + 1];
      int expected = (x % 3 == 2 && y % 2 == 1) ? std::max(0, static_cast<int>(o - 40.0f)) : o;
      ASSERT_EQ(pic[(y * 7 + x) * 4 + 1], expected) << x << "," << y;
    }
}

TEST(StrokeTest, FlowRunsAlongEdgesUnderBothRules) {
  // A uniform gradient field; the flow is the unit tangent of the edges (or the rule's
  // fallback for a flat or one-sided tensor).
  const float h = 0.70710677f;
  const struct {
    stroke::FlowRule rule;
    float gx, gy;
    float fx, fy;
  } cases[] = {
      {stroke::FlowRule::Oil, 0.1f, 0, 0, 1},        // no second eigen-direction: (0, 1)
      {stroke::FlowRule::Oil, 0, 0.1f, 1, 0},
      {stroke::FlowRule::Oil, 0.1f, 0.1f, h, -h},
      {stroke::FlowRule::Oil, 0.1f, -0.1f, h, h},
      {stroke::FlowRule::Oil, 0, 0, 0, 1},
      {stroke::FlowRule::Oil, 0.004f, 0.004f, h, -h},
      {stroke::FlowRule::Ink, 0.1f, 0, 0.001f, -0.99999f},  // E G tiny, E large
      {stroke::FlowRule::Ink, 0, 0.1f, 1, 0},                // E G tiny, G large
      {stroke::FlowRule::Ink, 0.01f, 0, 0, 0},               // both small
      {stroke::FlowRule::Ink, 0.004f, 0.004f, 0, 0},         // E G below 9e-8
      {stroke::FlowRule::Ink, 0.1f, 0.1f, h, -h},
      {stroke::FlowRule::Ink, 0.1f, -0.1f, h, h},
  };
  const int w = 9, hgt = 7;
  for (const auto& c : cases) {
    std::vector<float> grad(w * hgt * 2), flow(w * hgt * 2);
    // Every pixel gets the same gradient, so the tensor is uniform. Pixel (4, 3), the centre of
    // the 9 x 7 field, is the one checked.
    for (int i = 0; i < w * hgt; ++i) grad[i * 2] = c.gx, grad[i * 2 + 1] = c.gy;
    const bool oil = c.rule == stroke::FlowRule::Oil;
    stroke::structTensor(grad.data(), flow.data(), w, hgt, stroke::kernelOfGauss(oil ? 12 : 3), oil ? 4 : 1, 3,
                         c.rule);
    const size_t centre = (3 * w + 4) * 2;
    EXPECT_NEAR(flow[centre], c.fx, 1e-4) << (oil ? "oil " : "ink ") << c.gx << "," << c.gy;
    EXPECT_NEAR(flow[centre + 1], c.fy, 1e-4) << (oil ? "oil " : "ink ") << c.gx << "," << c.gy;
  }
}

TEST(StrokeTest, PickerFailsInsteadOfLoopingOnAFullyMarkedPicture) {
  // Fully marked pictures, including 1 x 1 and a single column of 250, must make pick return
  // false.
  for (bool ink : {false, true})
    for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{30, 20}, std::pair{1, 250}}) {
      stroke::Picker picker(w, h, 10, 32, ink);
      std::fill(picker.marks().begin(), picker.marks().end(), 1);
      std::vector<uint8_t> level(w * h, 0);
      int p = -1;
      EXPECT_FALSE(picker.pick(1.0f, level.data(), &p)) << w << "x" << h << " ink " << ink;
    }
  // A free pixel at index 0 is reached from any start once the walk wraps; the pick
  // then marks the square of radius R x scale around it.
  for (uint32_t seed : {1u, 2u, 3u}) {
    stroke::Picker picker(30, 20, 10, 32, false);
    std::fill(picker.marks().begin(), picker.marks().end(), 1);
    // Only index 0 is left unmarked.
    picker.marks()[0] = 0;
    std::vector<uint8_t> level(600, 0);
    PainterRandom::shared().seed(seed);
    int p = -1;
    ASSERT_TRUE(picker.pick(0.5f, level.data(), &p));
    EXPECT_EQ(p, 0);
    EXPECT_EQ(picker.marks()[0], 1);
    // Once pixel 0 is marked nothing is free, so a second pick fails.
    EXPECT_FALSE(picker.pick(0.5f, level.data(), &p));
  }
  stroke::Picker picker(30, 20, 10, 32, false);
  std::vector<uint8_t> level(600, 0);
  int p = -1;
  ASSERT_TRUE(picker.pick(0.5f, level.data(), &p));
  // q = int(10 x 0.5 x 287 / 287) = 5: the corners of the square are marked, beyond not.
  const int x = p % 30, y = p / 30;
  // The guards keep the checked corners inside the picture when the pick lands near the top or
  // left edge.
  if (x >= 5 && y >= 5) {
    EXPECT_EQ(picker.marks()[p - 5 * 30 - 5], 1);
  }
  if (x >= 6 && y >= 6) {
    EXPECT_EQ(picker.marks()[p - 6 * 30 - 6], 0);
  }
}

TEST(StrokeTest, StrokeOutsideThePictureOrWithoutOpacityPaintsNothing) {
  const int w = 20, h = 20, R = 4;
  std::vector<uint8_t> canvas(w * h * 4, 77), before = canvas;
  std::vector<uint8_t> tip = roundTip(R);
  const uint8_t colour[3] = {255, 0, 0};
  // The first stroke is centred 50 pixels outside the picture. The second lies below the picture
  // and has opacity 0. Neither may change any byte.
  stroke::brushPainting(canvas.data(), w, h, tip.data(), R, -50, -50, 0.3f, 1, 1, colour, stroke::Blend::Opacity, 0);
  stroke::brushPainting(canvas.data(), w, h, tip.data(), R, 10, 200, 0, 1, 1, colour, stroke::Blend::Opacity, 0);
  EXPECT_EQ(canvas, before);
  // Fixed blend paints with a weight of 128 out of 256 even though the opacity argument is 0.
  // Centre byte 0 becomes (32640 + 9856) >> 8 = 166, and byte 1 becomes 9856 >> 8 = 38.
  stroke::brushPainting(canvas.data(), w, h, tip.data(), R, 10, 10, 0, 1, 1, colour, stroke::Blend::Fixed, 128);
  // Centre: (255 x 128 + 128 x 77) >> 8 for byte 0, (0 + 128 x 77) >> 8 for byte 1.
  EXPECT_EQ(canvas[(10 * w + 10) * 4], (255 * 128 + 128 * 77) >> 8);
  EXPECT_EQ(canvas[(10 * w + 10) * 4 + 1], (128 * 77) >> 8);
  // Column 16 is 6 pixels from the centre, beyond the tip radius of 4.
  EXPECT_EQ(canvas[(10 * w + 16) * 4], 77);  // outside the tip
}

TEST(OilPainterTest, DeterministicUnderASeedForBothFlags) {
  const int w = 72, h = 56;
  std::vector<uint8_t> px = scene(w, h);
  for (int flag : {0, 1}) {
    auto run = [&](uint32_t seed) {
      PainterRandom::shared().seed(seed);
      NewOilPaintWithTwoBrush painter;
      painter.initilize(px.data(), w, h, 4, flag);
      // The radius must come out as 10 for a 72 x 56 picture. Each of the four brushes gets its
      // own round tip of that radius.
      EXPECT_EQ(painter.brushRadius(), 10);
      for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> tip = roundTip(painter.brushRadius());
        painter.addBrush(tip.data());
      }
      painter.paint();
      EXPECT_GT(painter.strokeCount(), 10);
      return std::vector<uint8_t>(painter.getResult(), painter.getResult() + w * h * 4);
    };
    // For both flags, two runs with seed 5 must match byte for byte, and seed 6 must differ.
    auto a = run(5), b = run(5), c = run(6);
    EXPECT_EQ(a, b) << flag;
    EXPECT_NE(a, c) << flag;
  }
}

TEST(InkPainterTest, DeterministicUnderASeedAndTooSmallPicturesAreRefused) {
  const int w = 80, h = 64;
  std::vector<uint8_t> px = scene(w, h);
  auto run = [&](uint32_t seed, int colour) {
    PainterRandom::shared().seed(seed);
    InkFilter painter;
    EXPECT_TRUE(painter.initilize(px.data(), w, h, 4, colour));
    std::vector<uint8_t> tip = roundTip(painter.brushRadius());
    painter.addBrush(tip.data());
    std::vector<uint8_t> paper(w * h * 4, 255);
    painter.addPaper(paper.data(), w, h);
    painter.paint();
    return std::vector<uint8_t>(painter.getResult(), painter.getResult() + w * h * 4);
  };
  for (int colour : {0, 1}) {
    auto a = run(21, colour), b = run(21, colour);
    EXPECT_EQ(a, b);
    bool grey = true;
    // Colour 0 must give equal first three bytes in every pixel. Colour 1 must give at least one
    // pixel where they differ.
    for (size_t i = 0; i < a.size(); i += 4) grey = grey && a[i] == a[i + 1] && a[i] == a[i + 2];
    EXPECT_EQ(grey, colour == 0);
  }

  // 10 x 20, 1 x 201 and 201 x 1 must all be refused. After a refusal, paint leaves getResult
  // holding the input bytes.
  for (auto [tw, th] : {std::pair{10, 20}, std::pair{1, 201}, std::pair{201, 1}}) {
    std::vector<uint8_t> tiny = randomPixels(tw, th, 1);
    InkFilter painter;
    EXPECT_FALSE(painter.initilize(tiny.data(), tw, th, 4, 0)) << tw << "x" << th;
    painter.paint();  // refused pictures are left alone
    EXPECT_EQ(0, std::memcmp(painter.getResult(), tiny.data(), tiny.size()));
  }
}

TEST(InkPainterTest, SealLandsInTheBrightestCornerAndBlendsByItsThirdByte) {
  const int w = 40, h = 32, S = 8;  // S = min(w, h) >> 2
  enum { TL, TR, BL, BR };
  // Corners are tried in the order TL, TR, BL, BR, and a later corner wins only if it is strictly
  // brighter, as the tie between bottom-left and bottom-right shows.
  const struct {
    int bright[4];
    InkFilter::Corner corner;
  } cases[] = {
      {{100, 100, 100, 100}, InkFilter::TopLeft},      // all equal
      {{100, 100, 100, 200}, InkFilter::BottomRight},
      {{100, 100, 200, 200}, InkFilter::BottomLeft},   // a tie with bottom-right: not strictly above
      {{100, 150, 120, 100}, InkFilter::TopRight},
      {{200, 150, 120, 100}, InkFilter::TopLeft},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> px(w * h * 4, 0);
    // Fills an S x S corner block with v in all four bytes. The rest stays 0, including the centre
    // sampled at the end.
    auto fill = [&](int x0, int y0, int v) {
      for (int y = y0; y < y0 + S; ++y)
        for (int x = x0; x < x0 + S; ++x) std::memset(&px[(y * w + x) * 4], v, 4);
    };
    fill(0, 0, c.bright[TL]);
    fill(w - S, 0, c.bright[TR]);
    fill(0, h - S, c.bright[BL]);
    fill(w - S, h - S, c.bright[BR]);
    InkFilter painter;
    ASSERT_TRUE(painter.initilize(px.data(), w, h, 4, 0));
    ASSERT_EQ(painter.sealSize(), S);
    // Left half of the seal is ink (third byte 0), right half paper white (255).
    std::vector<uint8_t> seal(S * S * 4);
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        uint8_t* p = &seal[(y * S + x) * 4];
        if (x < S / 2)
          p[0] = 180, p[1] = 20, p[2] = 0;
        else
          p[0] = p[1] = p[2] = 255;
        p[3] = 255;
      }
    painter.addSeal(seal.data(), S, S);
    // sealRendering runs alone after addSeal, without paint, so only the seal changes the result.
    painter.sealRendering();
    EXPECT_EQ(painter.sealCorner(), c.corner);
    const int x0 = (c.corner == InkFilter::TopRight || c.corner == InkFilter::BottomRight) ? w - S : 0;
    const int y0 = (c.corner == InkFilter::BottomLeft || c.corner == InkFilter::BottomRight) ? h - S : 0;
    const uint8_t* r = painter.getResult();
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        const uint8_t* o = &r[((y0 + y) * w + x0 + x) * 4];
        const uint8_t* in = &px[((y0 + y) * w + x0 + x) * 4];
        // Seal pixels whose third byte is 0 replace the picture with their first three bytes.
        // Those with 255 keep the picture's bytes.
        if (x < S / 2)
          ASSERT_TRUE(o[0] == 180 && o[1] == 20 && o[2] == 0) << "seal ink replaces the picture";
        else
          ASSERT_EQ(0, std::memcmp(o, in, 3)) << "white seal paper keeps the picture";
      }
    // Outside the seal nothing changed.
    EXPECT_EQ(r[((h / 2) * w + w / 2) * 4], px[((h / 2) * w + w / 2) * 4]);
  }
}

TEST(InkPainterTest, WhitePaperKeepsTheComposition) {
  const int w = 20, h = 15;
  std::vector<uint8_t> px = randomPixels(w, h, 8);
  InkFilter painter;
  ASSERT_TRUE(painter.initilize(px.data(), w, h, 4, 0));
  std::vector<uint8_t> paper(w * h * 4, 255);
  painter.addPaper(paper.data(), w, h);
  // paperReanding can run alone after initilize. White paper must leave the result equal to the
  // input.
  painter.paperReanding();
  EXPECT_EQ(0, std::memcmp(painter.getResult(), px.data(), px.size()));
  paper.assign(paper.size(), 0);  // black paper: v - 76.5
  painter.addPaper(paper.data(), w, h);
  painter.paperReanding();
  // Byte 0 of the first pixel is clamped at 0 and then truncated, so 200 gives 123.5, stored as
  // 123.
  EXPECT_EQ(painter.getResult()[0], static_cast<uint8_t>(std::max(0.0f, px[0] - 76.5f)));
}

TEST(InkPainterTest, SmallPicturesKeepTheirFeaturesAndLightAreasStayPaper) {
  // A 0.3 MP picture: light grey with a band of darker wash, two eye-sized dark dots and
  // a thin dark line. Light paper must stay white, the wash tone must be ink, and the
  // small features must survive as ink instead of dissolving into the brushwork.
  for (int side : {560, 1600}) {
    SCOPED_TRACE(side);
    // k scales every coordinate and size of the 560 layout, so the 1600 picture has the same
    // composition about 2.86 times larger.
    const double k = side / 560.0;
    cv::Mat m(side, side, CV_8UC4, cv::Scalar(225, 225, 225, 255));
    cv::rectangle(m, cv::Rect(0, int(400 * k), side, int(160 * k)), cv::Scalar(110, 110, 110, 255), cv::FILLED);
    const cv::Point eyes[2] = {cv::Point(int(220 * k), int(200 * k)), cv::Point(int(340 * k), int(200 * k))};
    for (const cv::Point& e : eyes) cv::circle(m, e, int(5 * k), cv::Scalar(30, 30, 30, 255), cv::FILLED, cv::LINE_AA);
    cv::line(m, cv::Point(int(200 * k), int(300 * k)), cv::Point(int(360 * k), int(300 * k)), cv::Scalar(40, 40, 40, 255),
             std::max(2, int(2 * k)), cv::LINE_AA);
    InkFilter painter;
    ASSERT_TRUE(painter.initilize(m.data, side, side, 4, 0));
    // The brush radius may not exceed side / 80, with a floor of 3: 7 for 560 and 20 for 1600.
    EXPECT_LE(painter.brushRadius(), std::max(3, side / 80));
    std::vector<uint8_t> paper(size_t(side) * side * 4, 255);
    painter.addPaper(paper.data(), side, side);
    painter.paint();
    const uint8_t* r = painter.getResult();
    auto at = [&](int x, int y) { return int(r[(size_t(y) * side + size_t(x)) * 4]); };
    // The sample points, all scaled by k: (100, 100) lies on light grey 225 and must become paper
    // white. (280, 250) lies between the eyes and the line, (280, 300) lies on the line, and (280,
    // 480) lies inside the band of 110 spanning y 400..560.
    EXPECT_GE(at(int(100 * k), int(100 * k)), 250) << "white paper left white";
    EXPECT_GE(at(int(280 * k), int(250 * k)), 250) << "between the features";
    for (const cv::Point& e : eyes) EXPECT_LT(at(e.x, e.y), 110) << "an eye stays drawn";
    EXPECT_LT(at(int(280 * k), int(300 * k)), 140) << "a thin line stays drawn";
    const int wash = at(int(280 * k), int(480 * k));
    EXPECT_LT(wash, 235) << "a darker tone is washed";
    EXPECT_GT(wash, 60) << "as a diluted wash, not solid ink";
  }
}
