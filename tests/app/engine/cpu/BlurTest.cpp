#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "tests/app/engine/cpu/CpuTestSupport.h"
#include "app/engine/cpu/AxialTransferProcessor.h"
#include "app/engine/cpu/PainterRandom.h"
#include "app/engine/cpu/RecursiveBlur.h"
#include "app/engine/cpu/SoftBlurs.h"
#include "app/engine/cpu/ThirdSizeBlur.h"

namespace {

using cpu_test::randomPixels;

}  // namespace

TEST(RecursiveBlurTest, SmoothsAStepAndMarksPixelsOpaque) {
  const int w = 40, h = 9;
  std::vector<uint8_t> px(w * h * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = w / 2; x < w; ++x) std::memset(&px[(y * w + x) * 4], 200, 3);
  recursive_blur_8bit(px.data(), w, h, 4, 3.0f);
  const int row = 4;
  auto at = [&](int x) { return px[(row * w + x) * 4 + 1]; };
  EXPECT_GT(at(w / 2 - 1), 0);    // light spills left of the step
  EXPECT_LT(at(w / 2), 200);      // and the step is softened
  for (int x = 1; x < w; ++x) EXPECT_LE(at(x - 1), at(x) + 1) << x;  // still rising
  for (int i = 0; i < w * h; ++i) ASSERT_EQ(px[i * 4 + 3], 255);
}

TEST(RecursiveBlurTest, NoFeedbackOrDegenerateSizesLeaveTheBuffer) {
  std::vector<uint8_t> px = randomPixels(8, 8, 1);
  const std::vector<uint8_t> before = px;
  for (float sigma : {0.0f, -2.0f, 0.1f}) {  // 0.1: the feedback weight rounds to 0
    recursive_blur_8bit(px.data(), 8, 8, 4, sigma);
    EXPECT_EQ(px, before) << sigma;
  }
  recursive_blur_8bit(px.data(), 0, 8, 4, 5);
  EXPECT_EQ(px, before);
  std::vector<uint8_t> one = {9};
  inplace_blur_8bit(one.data(), 1, 1, 5);  // a single sample is never rewritten
  EXPECT_EQ(one[0], 9);
}

TEST(RecursiveBlurTest, SampleZeroOfARowIsKeptAndRowZeroIsSteppedDownTheColumns) {
  // Uniform 100: a step with its own state gives 99. A row never rewrites its first
  // sample; the columns step row 0 forward and row 1 on the way back.
  const struct {
    int w, h;
    std::vector<uint8_t> in, out;
  } cases[] = {
      {2, 1, {100, 100}, {100, 99}},
      {1, 2, {100, 100}, {99, 99}},
      {1, 2, {255, 255}, {254, 254}},
      {1, 2, {0, 255}, {0, 159}},  // 255 (65535 - A) / 65536 with A = 24592 (sigma 2)
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> px = c.in;
    inplace_blur_8bit(px.data(), c.w, c.h, 2.0f);
    EXPECT_EQ(px, c.out) << c.w << "x" << c.h;
  }
  // The 4-byte member: the same on bytes 0..2, byte 3 set to 255.
  std::vector<uint8_t> px = {100, 0, 255, 7, 100, 0, 255, 7};
  recursive_blur_8bit(px.data(), 1, 2, 4, 2.0f);
  EXPECT_EQ(px, (std::vector<uint8_t>{99, 0, 254, 255, 99, 0, 254, 255}));
}

TEST(TiltShiftTest, MatchesTheClosedFormForEveryShape) {
  const int w = 37, h = 23;
  std::vector<uint8_t> src = randomPixels(w, h, 7);
  AxialTransferProcessor proc;
  proc.attach(src.data(), w, h);
  const uint8_t* blurred = proc.blurred();
  std::vector<uint8_t> out(src.size());

  auto check = [&](const char* shape, int inner, int outer, auto distance) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = (static_cast<size_t>(y) * w + x) * 4;
        const float d = distance(static_cast<float>(x), static_cast<float>(y));
        for (int c = 0; c < 3; ++c) {
          int expected;
          if (d < inner)
            expected = src[i + c];
          else if (d >= outer)
            expected = blurred[i + c];
          else {
            float t = (d - inner) / static_cast<float>(outer - inner);
            expected = static_cast<int>(src[i + c] * (1 - t) + blurred[i + c] * t);
          }
          ASSERT_EQ(out[i + c], expected) << shape << " at " << x << "," << y << " inner " << inner << " outer " << outer;
        }
        ASSERT_EQ(out[i + 3], 255);
      }
  };
  const struct {
    int inner, outer;
  } radii[] = {{3, 12}, {8, 8}, {10, 4}};  // a ramp, and inner >= outer: a hard switch at inner
  for (const auto& r : radii) {
    proc.blurRound(src.data(), out.data(), w, h, 15.5f, 9.0f, r.inner, r.outer);
    check("round", r.inner, r.outer, [](float x, float y) { return std::sqrt((y - 9) * (y - 9) + (x - 15.5f) * (x - 15.5f)); });
    const float th = 0.6f;
    proc.blurParallel(src.data(), out.data(), w, h, 10, 12, th, r.inner, r.outer);
    check("parallel", r.inner, r.outer,
          [&](float x, float y) { return std::fabs((y - 12) * std::cos(-th) + (x - 10) * std::sin(-th)); });
    proc.blurEllipse(src.data(), out.data(), w, h, 2.0f, 18, 11, th, r.inner, r.outer);
    check("ellipse", r.inner, r.outer, [&](float x, float y) {
      float u = (x - 18) * std::cos(-th) - (y - 11) * std::sin(-th);
      float v = ((y - 11) * std::cos(-th) + (x - 18) * std::sin(-th)) / 2.0f;
      return std::sqrt(u * u + v * v);
    });
  }
  // The blurred copy really is blurred: a random picture loses contrast.
  double varSrc = 0, varBlur = 0;
  for (size_t i = 0; i < src.size(); i += 4) {
    varSrc += (src[i] - 128.0) * (src[i] - 128.0);
    varBlur += (blurred[i] - 128.0) * (blurred[i] - 128.0);
  }
  EXPECT_LT(varBlur, varSrc / 4);
}

TEST(RoundBlurTest, HalvesTheSizeAndAveragesOpaquePixels) {
  const struct {
    int w, h, halfW, halfH;
  } sizes[] = {{8, 6, 4, 3}, {7, 5, 3, 2}, {2, 2, 1, 1}};
  for (const auto& s : sizes) {
    std::vector<uint8_t> px = randomPixels(s.w, s.h, 3);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    std::unique_ptr<uint8_t[]> half(scaleSrcImg(px.data(), s.w, s.h, 2));
    // Pixel (x, y) of the half-size copy is source pixel (2x, 2y).
    for (int y = 0; y < s.halfH; ++y)
      for (int x = 0; x < s.halfW; ++x)
        ASSERT_EQ(0, std::memcmp(&half[(y * s.halfW + x) * 4], &px[(2 * y * s.w + 2 * x) * 4], 4));
  }

  // Opaque picture: each pixel is the mean of the disc of radius 4 (dx^2 + dy^2 < 16).
  const int w = 12, h = 10;
  std::vector<uint8_t> px = randomPixels(w, h, 4);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  std::unique_ptr<uint8_t[]> out(roundBlur(px.data(), w, h, 4));
  for (int y : {0, 5}) {
    const int x = 6;
    int sum = 0, n = 0;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        if (dx * dx + dy * dy < 16 && y + dy >= 0 && y + dy < h) {
          sum += px[((y + dy) * w + x + dx) * 4 + 1];
          ++n;
        }
    EXPECT_EQ(out[(y * w + x) * 4 + 1], sum / n) << y;
    EXPECT_EQ(out[(y * w + x) * 4 + 3], 255);
  }
}

TEST(RoundBlurTest, TransparentPixelsAreFilledOrKeptAndMadeOpaque) {
  // 5 x 1: one opaque pixel at 0; pixel 1 borders it, pixels 2..4 do not.
  std::vector<uint8_t> px = {100, 50, 20, 255, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
  std::unique_ptr<uint8_t[]> out(roundBlur(px.data(), 5, 1, 4));
  // Pixels 0 and 1 (filled from pixel 0) average to pixel 0's colour.
  EXPECT_EQ(out[0], 100);
  EXPECT_EQ(out[4], 100);
  EXPECT_EQ(out[5], 50);
  // Untouched transparent pixels keep their bytes and become opaque.
  EXPECT_EQ(out[12], 7);
  EXPECT_EQ(out[14], 9);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i * 4 + 3], 255);
}

TEST(SoftBlursTest, OldPhotoLookupReadsTheMiddleRow) {
  ImagePtr lookup = makeImage(256, 256, 4);
  std::memset(lookup->data, 0, lookup->stride * 256);
  for (int x = 0; x < 256; ++x) {
    uint8_t* p = lookup->data + 128 * lookup->stride + x * 4;
    p[0] = static_cast<uint8_t>(x), p[1] = 1, p[2] = 2;
  }
  ImagePtr img = makeImage(2, 1, 4);
  const uint8_t black[4] = {0, 0, 0, 9}, white[4] = {255, 255, 255, 9};
  std::memcpy(img->data, black, 4);
  std::memcpy(img->data + 4, white, 4);
  ASSERT_TRUE(thoseYearLookup(img.get(), lookup.get()));
  EXPECT_EQ(img->data[0], 2);                      // v <= 0.01: pixel 32770
  EXPECT_EQ(img->data[4], static_cast<int>(0.99f * 255));  // capped at 0.99
  EXPECT_EQ(img->data[5], 1);
  EXPECT_EQ(img->data[7], 9);

  ImagePtr tooSmall = makeImage(256, 100, 4);
  EXPECT_FALSE(thoseYearLookup(img.get(), tooSmall.get()));
}

TEST(SoftBlursTest, GrainIsRepeatableUnderASeed) {
  auto run = [](uint32_t seed) {
    ImagePtr img = makeImage(16, 16, 4);
    cv::Mat m = matOf(*img);
    cv::RNG(2).fill(m, cv::RNG::UNIFORM, 0, 256);
    PainterRandom::shared().seed(seed);
    addGrain(img.get());
    return std::vector<uint8_t>(img->data, img->data + img->stride * img->height);
  };
  EXPECT_EQ(run(11), run(11));
  EXPECT_NE(run(11), run(12));
}

// Red values of a one-pixel-high row feed the row pass; a one-pixel-wide column the
// column pass, which smooths in place from the top.
TEST(ThirdSizeBlurTest, ExactValuesOfBothPasses) {
  struct Case {
    const char* name;
    int width, height;
    std::vector<std::pair<std::pair<int, int>, uint8_t>> red;  // (x, y) -> red
    std::vector<uint8_t> expectedRed;                        // grid pixels, row by row
  };
  const std::vector<Case> cases = {
      // Columns 0, 3, 6 of row 0 are read; clamped neighbours repeat the edge.
      {"horizontal", 9, 3, {{{0, 0}, 10}, {{3, 0}, 21}, {{6, 0}, 255}, {{1, 0}, 99}}, {61, 110, 159}},
      // Rows 0, 3, 6: (3*100+50+200)/5 = 110; then (2*110+50+2*200)/5 = 134;
      // then (110+134+3*200)/5 = 168.8 -> 168.
      {"vertical", 3, 9, {{{0, 0}, 100}, {{0, 3}, 50}, {{0, 6}, 200}, {{0, 1}, 7}}, {110, 134, 168}},
      {"one grid pixel", 5, 5, {{{0, 0}, 40}}, {40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> px(size_t(c.width) * c.height * 4, 0);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    for (auto& [xy, red] : c.red) px[(size_t(xy.second) * c.width + xy.first) * 4] = red;
    ThirdSizeBlur blurred = thirdSizeBlur(px.data(), c.width, c.height);
    ASSERT_EQ(blurred.width, c.width / 3);
    ASSERT_EQ(blurred.height, c.height / 3);
    ASSERT_EQ(size_t(blurred.width * blurred.height), c.expectedRed.size());
    for (size_t k = 0; k < c.expectedRed.size(); ++k) {
      EXPECT_EQ(int(blurred.rgba[k * 4]), int(c.expectedRed[k])) << "grid pixel " << k;
      EXPECT_EQ(int(blurred.rgba[k * 4 + 1]), 0);
      EXPECT_EQ(int(blurred.rgba[k * 4 + 3]), 255);
    }
  }
}

TEST(ThirdSizeBlurTest, SourcesUnderThreePixelsGiveAnEmptyGrid) {
  std::vector<uint8_t> px(9 * 9 * 4, 9);
  for (auto [w, h] : {std::pair{2, 9}, std::pair{9, 2}, std::pair{0, 0}, std::pair{-3, 6}}) {
    ThirdSizeBlur blurred = thirdSizeBlur(px.data(), w, h);
    EXPECT_EQ(blurred.width * blurred.height, 0) << w << " x " << h;
    EXPECT_TRUE(blurred.rgba.empty());
  }
}
