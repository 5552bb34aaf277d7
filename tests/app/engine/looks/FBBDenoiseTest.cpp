/*
 * Tests the FBB denoiser at the 640 x 852 size where each step is one pixel. It checks the stage
 * list and texture links FBBSmoothBigNoise builds for each flag, the uniforms setParam loads for
 * both rounds, and the strength bands and levels. It compares single GPU stages against CPU
 * references at sample points, and checks that whole denoising brings a noisy photo closer to its
 * clean version. Helpers convert between cv::Mat and kit::Image, build a seeded scene, add seeded
 * Gaussian noise, push one image through a stage via an ImageProvider, and read uniforms from a
 * stage's GL program.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <typeinfo>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/ImageProvider.h"
#include "app/engine/looks/FBBDenoise.h"
#include "app/engine/looks/FBBSmoothBigNoise.h"
#include "app/engine/looks/FlowStages.h"
#include "app/engine/looks/SketchLooks.h"
#include "tests/support/TestEnv.h"

namespace {

// The denoiser's steps are fixed fractions of a 640 x 852 picture; at that size each is
// one pixel, so the CPU references can work in whole pixels.
constexpr int kW = 640, kH = 852;

// The Mat's bytes and row step are wrapped as an upright RGBA image at scale 1.0, so the Mat must
// be 8-bit with four channels.
kit::Image imageOf(const cv::Mat& rgba) {
  return kit::Image::fromBytes(rgba.data, rgba.cols, rgba.rows, rgba.step, kit::PixelLayout::RGBA, 1.0,
                               kit::ImageOrientation::Up);
}

cv::Mat matOf(const kit::Image& image) {
  // copyBytes writes each row at the Mat's own step, so padded rows are handled.
  cv::Mat m(image.pixelHeight(), image.pixelWidth(), CV_8UC4);
  image.copyBytes(kit::PixelLayout::RGBA, m.data, m.step);
  return m;
}

// Smooth colour texture with hard-edged shapes: flat areas and edges both.
cv::Mat scene(uint64_t seed = 3) {
  cv::Mat noise(kH, kW, CV_8UC3);
  // The fill is seeded, so the same seed always gives the same picture. scene(5) is therefore a
  // different but matching picture.
  cv::RNG(seed).fill(noise, cv::RNG::UNIFORM, 0, 256);
  // A blur with sigma 6 turns the noise into smooth texture. Stretching it to 40..220 leaves
  // headroom, so added noise clips less.
  cv::GaussianBlur(noise, noise, cv::Size(0, 0), 6.0);
  cv::normalize(noise, noise, 40, 220, cv::NORM_MINMAX);
  // The filled rectangle and circle add hard edges next to the flat texture.
  cv::rectangle(noise, cv::Rect(100, 200, 220, 300), cv::Scalar(30, 40, 200), cv::FILLED);
  cv::circle(noise, cv::Point(450, 600), 120, cv::Scalar(230, 220, 60), cv::FILLED);
  cv::Mat rgba;
  cv::cvtColor(noise, rgba, cv::COLOR_RGB2RGBA);
  return rgba;
}

cv::Mat noisy(const cv::Mat& clean, double sigma, uint64_t seed = 9) {
  // Working in 16-bit signed lets the noisy values go below 0 or above 255 before the conversion
  // back to 8 bits saturates them.
  cv::Mat n(clean.size(), CV_16SC4), out;
  cv::RNG(seed).fill(n, cv::RNG::NORMAL, 0, sigma);
  clean.convertTo(out, CV_16SC4);
  out += n;
  out.convertTo(out, CV_8UC4);
  cv::Mat channels[4];
  cv::split(out, channels);
  // The noise was also added to alpha, so alpha is reset to opaque.
  channels[3].setTo(255);
  cv::merge(channels, 4, out);
  return out;
}

double rms(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat a3, b3;
  cv::cvtColor(a, a3, cv::COLOR_RGBA2RGB);
  cv::cvtColor(b, b3, cv::COLOR_RGBA2RGB);
  // This is a root-mean-square over the colour channels only: the L2 norm divided by the square
  // root of the sample count.
  return cv::norm(a3, b3, cv::NORM_L2) / std::sqrt(double(a3.total() * 3));
}

// Runs an image through one stage (other slots as set beforehand) and reads it back.
cv::Mat runStage(const std::shared_ptr<GlintFilter>& stage, const cv::Mat& input) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  auto provider = std::make_shared<ImageProvider>();
  // The stage is attached as the provider's only target for this run and detached before
  // returning.
  provider->addTarget(stage);
  provider->openImage(imageOf(input));
  kit::Image out = stage->imageFromCurrentlyProcessedOutput();
  provider->removeAllTargets();
  return matOf(out);
}

// A texture holding an opaque image, kept alive by its provider.
std::shared_ptr<ImageProvider> textureOf(const cv::Mat& rgba) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  auto provider = std::make_shared<ImageProvider>();
  provider->openImage(imageOf(rgba));
  return provider;
}

GLfloat uniformFloat(const GlintFilter& stage, const char* name) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  GLfloat value = -99;
  const GLuint program = stage.filterProgram()->program();
  const GLint location = glGetUniformLocation(program, name);
  // A name the program lacks gives location -1, so the query is skipped and -99 is returned.
  if (location >= 0) glGetUniformfv(program, location, &value);
  return value;
}

GLint uniformInt(const GlintFilter& stage, const char* name) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  GLint value = -99;
  const GLuint program = stage.filterProgram()->program();
  const GLint location = glGetUniformLocation(program, name);
  if (location >= 0) glGetUniformiv(program, location, &value);
  return value;
}

// The dynamic type must match exactly; a subclass of T does not count.
template <class T>
bool is(const std::shared_ptr<GlintFilter>& stage) {
  return stage && typeid(*stage) == typeid(T);
}

cv::Vec4f at(const cv::Mat& m, int x, int y) {
  // Coordinates outside the picture take the nearest edge pixel, and bytes are scaled to the range
  // 0 to 1.
  const cv::Vec4b p = m.at<cv::Vec4b>(std::clamp(y, 0, m.rows - 1), std::clamp(x, 0, m.cols - 1));
  return cv::Vec4f(p[0], p[1], p[2], p[3]) / 255.0f;
}

// Largest difference of the colour bytes at a grid of sample points.
template <class Reference>
int worstAtSamples(const cv::Mat& got, Reference reference) {
  int worst = 0;
  // The grid starts at row 3 and column 5 and steps by 37 and 29. The reference gives colours in
  // 0..1, which are rounded to bytes before comparing.
  for (int y = 3; y < kH; y += 37)
    for (int x = 5; x < kW; x += 29) {
      const cv::Vec3f want = reference(x, y);
      const cv::Vec4b p = got.at<cv::Vec4b>(y, x);
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(p[c]) - int(std::lround(want[c] * 255))));
    }
  return worst;
}

class FBBDenoiseTest : public kit_test::KitTest {};

}  // namespace

TEST_F(FBBDenoiseTest, GraphByFlag) {
  // Each case gives a flag, the expected stage count, and which stage's output feeds the
  // sharpening stage's slot 1. Bit 2 adds a second round of six stages, bits 2 and 4 together add
  // two surface stages, and bit 8 adds sharpening. For example, flag 14 gives 7 + 6 + 2 + 1 = 16.
  const struct {
    int flag;
    size_t stages;
    int sharpenFlowFrom;  // -1: no sharpening stage
  } cases[] = {{0, 7, -1}, {8, 8, 5}, {4, 7, -1}, {2, 13, -1}, {6, 15, -1}, {10, 14, 11}, {14, 16, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE("flag " + std::to_string(c.flag));
    FBBSmoothBigNoise graph(0, c.flag);
    const auto& stages = graph.stages();
    ASSERT_EQ(stages.size(), c.stages);
    EXPECT_TRUE(is<Lens>(stages[0]));
    EXPECT_TRUE(stages[1] == graph.bilateralH() && stages[2] == graph.bilateralV());
    EXPECT_TRUE(is<GrayFilterP>(stages[3]) && stages[4] == graph.sobelStage() && is<FBBSST>(stages[5]));
    EXPECT_TRUE(stages[6] == graph.fbbStage());
    if (c.flag & 2) {
      EXPECT_TRUE(stages[7] == graph.bilateralH2() && stages[8] == graph.bilateralV2() && is<GrayFilterP>(stages[9]));
      EXPECT_TRUE(stages[10] == graph.sobelStage2() && is<FBBSST>(stages[11]) && stages[12] == graph.fbbStage2());
    }
    if ((c.flag & 6) == 6) {
      EXPECT_TRUE(is<FBBSurfaceOneDim>(stages[13]) && is<FBBSurfaceOneDim>(stages[14]));
    }
    std::vector<std::vector<int>> links;
    // Each link is recorded as {output stage, input stage, input slot}.
    for (const auto& l : graph.links()) links.push_back({l.getOutput(), l.getInput(), l.getIndex()});
    // Base wiring: stage 0 feeds stage 3. The FBB stage 6 takes stage 3 in slot 0, the tensor
    // stage 5 in slot 1 and the vertical bilateral stage 2 in slot 2.
    std::vector<std::vector<int>> want = {{0, 3, 0}, {3, 6, 0}, {5, 6, 1}, {2, 6, 2}};
    // The second round repeats the same pattern six stages on, and its grey stage 9 is fed from
    // round one's FBB output, stage 6.
    if (c.flag & 2) want.insert(want.end(), {{6, 9, 0}, {9, 12, 0}, {11, 12, 1}, {8, 12, 2}});
    if (c.sharpenFlowFrom >= 0) {
      EXPECT_TRUE(is<FBBSharpeness>(stages.back()));
      // The last stage, sharpening, takes the chosen tensor stage, 5 or 11, in slot 1.
      want.push_back({c.sharpenFlowFrom, int(c.stages) - 1, 1});
    }
    EXPECT_EQ(links, want);
    // Every stage is straight: the denoiser keeps the photo as it lies.
    for (const auto& s : stages) EXPECT_EQ(std::dynamic_pointer_cast<BaseImageFilter>(s)->rotateFlag(), 0);
  }
}

TEST_F(FBBDenoiseTest, SetParamLoadsBothRounds) {
  FBBSmoothBigNoise graph(0, 14);
  // The graph's own defaults: 70, 20, 50, 20, 5, 1, 1.
  EXPECT_FLOAT_EQ(uniformFloat(*graph.sobelStage(), "threshold"), 70.0f / 255);
  EXPECT_FLOAT_EQ(uniformFloat(*graph.bilateralH(), "dist_exp"), 0.5f / 400);
  EXPECT_FLOAT_EQ(uniformFloat(*graph.fbbStage(), "input_sigma"), 50.0f / 255);
  // From these arguments, round one gets radius 7, step 2 and sigma 40 in both exponents (0.5 /
  // 1600). Round two gets radius 3, step 1 and sigma 30 (0.5 / 900). The second Sobel threshold
  // becomes 90 / 255.
  graph.setParam(90, 40, 50, 30, 7, 2, 1);
  for (const auto& stage : {graph.bilateralH(), graph.bilateralV()}) {
    EXPECT_EQ(uniformInt(*stage, "radius"), 7);
    EXPECT_EQ(uniformInt(*stage, "step"), 2);
    EXPECT_FLOAT_EQ(uniformFloat(*stage, "dist_exp"), float(0.5 / 1600.0));
    EXPECT_FLOAT_EQ(uniformFloat(*stage, "clr_exp"), float(0.5 / std::pow(40.0 / 255.0, 2)));
  }
  for (const auto& stage : {graph.bilateralH2(), graph.bilateralV2()}) {
    EXPECT_EQ(uniformInt(*stage, "radius"), 3);
    EXPECT_EQ(uniformInt(*stage, "step"), 1);
    EXPECT_FLOAT_EQ(uniformFloat(*stage, "dist_exp"), float(0.5 / 900.0));
  }
  EXPECT_EQ(uniformInt(*graph.bilateralV(), "isVertical"), 1);
  EXPECT_EQ(uniformInt(*graph.bilateralH(), "isVertical"), 0);
  EXPECT_FLOAT_EQ(uniformFloat(*graph.sobelStage2(), "threshold"), 90.0f / 255);
  EXPECT_FLOAT_EQ(uniformFloat(*graph.fbbStage2(), "input_sigma"), 50.0f / 255);
  EXPECT_FLOAT_EQ(uniformFloat(*graph.fbbStage2(), "input_alpha"), 0.0f);
  // Also set when the second round is not part of the graph.
  FBBSmoothBigNoise single(0, 8);
  single.setParam(40, 30, 30, 20, 3, 1, 1);
  EXPECT_EQ(uniformInt(*single.bilateralH2(), "radius"), 3);
  EXPECT_FLOAT_EQ(uniformFloat(*single.sobelStage2(), "threshold"), 40.0f / 255);
}

TEST_F(FBBDenoiseTest, StrengthBandsAndLevels) {
  // Strengths of -1 and 0.005 give no settings. A strength of 3.0, beyond the last band shown,
  // still gives flag 14 with param 100.
  const struct {
    float strength;
    bool none;
    FBBDenoiseSettings want;
  } cases[] = {{-1, true, {}},
               {0.005f, true, {}},
               {0.05f, false, {8, 30, 20, 20, 20, 3, 1, 1}},
               {0.25f, false, {8, 40, 30, 30, 30, 4, 1, 1}},
               {0.3f, false, {8, 50, 40, 30, 30, 4, 1, 1}},
               {0.45f, false, {10, 60, 40, 40, 30, 5, 1, 1}},
               {0.55f, false, {14, 60, 30, 40, 30, 4, 2, 1}},
               {0.85f, false, {14, 90, 40, 50, 40, 5, 2, 1}},
               {3.0f, false, {14, 100, 40, 50, 40, 5, 2, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strength);
    const auto got = FBBDenoiseSettingsForStrength(c.strength);
    ASSERT_EQ(got.has_value(), !c.none);
    if (c.none) continue;
    EXPECT_EQ(got->flag, c.want.flag);
    EXPECT_EQ(std::vector<float>({got->param, got->sigmaFlat, got->sigmaEdge, got->sigmaFlat2}),
              std::vector<float>({c.want.param, c.want.sigmaFlat, c.want.sigmaEdge, c.want.sigmaFlat2}));
    EXPECT_EQ(std::vector<int>({got->radius, got->bStep1, got->bStep2}),
              std::vector<int>({c.want.radius, c.want.bStep1, c.want.bStep2}));
  }
  // Only levels 1 to 3 map to a strength. Any other level gives -1, which the cases above show
  // yields no settings.
  EXPECT_EQ(FBBDenoiseStrengthForLevel(1), 0.25f);
  EXPECT_EQ(FBBDenoiseStrengthForLevel(2), 0.55f);
  EXPECT_EQ(FBBDenoiseStrengthForLevel(3), 0.85f);
  EXPECT_EQ(FBBDenoiseStrengthForLevel(0), -1.0f);
  EXPECT_EQ(FBBDenoiseStrengthForLevel(4), -1.0f);
  // Level 0 is the photo itself.
  const kit::Image photo = imageOf(scene());
  // Level 0 must return the photo byte for byte, an infinity-norm difference of 0.
  const kit::Image same = FBBDenoiseWrapper(photo, 0);
  EXPECT_EQ(same.pixelWidth(), kW);
  EXPECT_EQ(cv::norm(matOf(same), matOf(photo), cv::NORM_INF), 0);
}

TEST_F(FBBDenoiseTest, OneDimensionalPassesAgreeWithReferences) {
  const cv::Mat input = noisy(scene(), 20);
  {
    SCOPED_TRACE("bilateral, horizontal, step 2, radius 3, sigma 30");
    auto stage = std::make_shared<FBBBilateralOneDim>(0);
    // The reference reads these arguments as sigma 30, step 2 and radius 3. It uses taps at x ± 2,
    // 4 and 6, a distance weight of exp(-d² · 0.5/900), a colour weight of exp(-|diff|² ·
    // 0.5/(30/255)²) and a centre weight of 1.
    stage->setInputSigma(30, 2, 3);
    const cv::Mat got = runStage(stage, input);
    const double dist = 0.5 / 900.0, clr = 0.5 / std::pow(30.0 / 255.0, 2);
    EXPECT_LE(worstAtSamples(got,
                             [&](int x, int y) {
                               const cv::Vec4f c = at(input, x, y);
                               cv::Vec3f sum(c[0], c[1], c[2]);
                               float den = 1;
                               for (int i = -3; i <= 3; ++i) {
                                 if (i == 0) continue;
                                 const float d = 2.0f * i;
                                 const cv::Vec4f s = at(input, x + 2 * i, y);
                                 const cv::Vec3f diff(s[0] - c[0], s[1] - c[1], s[2] - c[2]);
                                 // Example: tap i = 1 lies 2 pixels away, so its distance factor
                                 // is exp(-4 · 0.5/900), about 0.998. Its colour factor then
                                 // decides most of the weight.
                                 const float w = float(std::exp(-d * d * dist) * std::exp(-clr * diff.dot(diff)));
                                 den += w;
                                 sum += cv::Vec3f(s[0], s[1], s[2]) * w;
                               }
                               return sum / den;
                             }),
              2);
  }
  {
    SCOPED_TRACE("surface, vertical, threshold 10/255, radius 5");
    // Argument 1 makes the pass vertical. The reference takes the threshold t as 10/255 and the
    // radius as 5.
    auto stage = std::make_shared<FBBSurfaceOneDim>(1);
    const cv::Mat got = runStage(stage, input);
    const float t = 10.0f / 255;
    EXPECT_LE(worstAtSamples(got,
                             [&](int x, int y) {
                               const cv::Vec4f c = at(input, x, y);
                               cv::Vec3f sum = cv::Vec3f(c[0], c[1], c[2]) * t;
                               float den = t;
                               for (int i = -5; i <= 5; ++i) {
                                 if (i == 0) continue;
                                 const cv::Vec4f s = at(input, x, y + i);
                                 const cv::Vec3f diff(s[0] - c[0], s[1] - c[1], s[2] - c[2]);
                                 // A tap counts only when its mean squared colour difference is
                                 // below t, and it is weighted by t - e. The centre gets weight t,
                                 // so a flat area averages all eleven taps equally.
                                 const float e = diff.dot(diff) / 3;
                                 if (e >= t) continue;
                                 den += t - e;
                                 sum += cv::Vec3f(s[0], s[1], s[2]) * (t - e);
                               }
                               return sum / den;
                             }),
              2);
  }
  {
    SCOPED_TRACE("sharpening");
    const cv::Mat got = runStage(std::make_shared<FBBSharpeness>(), input);
    EXPECT_LE(worstAtSamples(got,
                             [&](int x, int y) {
                               const cv::Vec4f c = at(input, x, y);
                               const cv::Vec4f n[4] = {at(input, x, y - 1), at(input, x, y + 1), at(input, x - 1, y),
                                                       at(input, x + 1, y)};
                               // If any channel differs from any of the four neighbours by more
                               // than 15/255, the pixel becomes 5 · centre minus the neighbours,
                               // clamped to 0..1. Otherwise it passes through unchanged.
                               bool differs = false;
                               for (const auto& s : n)
                                 for (int k = 0; k < 3; ++k) differs |= std::fabs(c[k] - s[k]) > 15.0f / 255;
                               cv::Vec4f out = c;
                               if (differs) out = 5 * c - n[0] - n[1] - n[2] - n[3];
                               return cv::Vec3f(std::clamp(out[0], 0.f, 1.f), std::clamp(out[1], 0.f, 1.f),
                                                std::clamp(out[2], 0.f, 1.f));
                             }),
              2);
  }
}

TEST_F(FBBDenoiseTest, TensorAndFlowWalkAgreeWithReferences) {
  // Gradients (stored +0.5) that vary over the picture in all directions.
  cv::Mat gradients(kH, kW, CV_8UC4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      gradients.at<cv::Vec4b>(y, x) = cv::Vec4b(uint8_t(128 + 100 * std::sin(x * 0.05 + y * 0.013)),
                                                uint8_t(128 + 100 * std::cos(x * 0.021 - y * 0.04)), 0, 255);
  {
    SCOPED_TRACE("structure tensor");
    const cv::Mat got = runStage(std::make_shared<FBBSST>(), gradients);
    int worst = 0;
    for (int y = 7; y < kH - 2; y += 31)
      for (int x = 5; x < kW - 2; x += 23) {
        // E, F and G sum gx², gx · gy and gy² over the four diagonal taps two pixels away. Each
        // gradient is read back from its +0.5 byte form.
        double E = 0, F = 0, G = 0;
        for (const cv::Point d : {cv::Point(-2, -2), cv::Point(-2, 2), cv::Point(2, -2), cv::Point(2, 2)}) {
          const cv::Vec4f s = at(gradients, x + d.x, y + d.y);
          const double gx = s[0] - 0.5, gy = s[1] - 0.5;
          E += gx * gx, F += gx * gy, G += gy * gy;
        }
        // Only the direction of the result is compared, and dividing all three sums by 2.25 leaves
        // it unchanged.
        E /= 2.25, F /= 2.25, G /= 2.25;
        const double gap = std::sqrt((E - G) * (E - G) + 4 * F * F);
        // Where the two eigenvalues nearly meet the direction is a rounding matter.
        if (gap < 0.05 * (E + G)) continue;
        // The larger eigenvalue is lambda / 2. (lambda/2 - E, -F) is perpendicular to its
        // eigenvector, so it points along the direction of least change.
        const double lambda = E + G + gap;
        double vx = lambda / 2 - E, vy = -F;
        const double len = std::hypot(vx, vy);
        // A vector shorter than 0.00001 is treated as zero, which is stored as byte 128 in red and
        // green. Blue is expected to be 0 everywhere.
        if (len < 0.00001) vx = vy = 0;
        else vx /= len, vy /= len;
        const cv::Vec4b p = got.at<cv::Vec4b>(y, x);
        worst = std::max({worst, std::abs(p[0] - int(std::lround((vx + 1) / 2 * 255))),
                          std::abs(p[1] - int(std::lround((vy + 1) / 2 * 255))), int(p[2])});
      }
    EXPECT_LE(worst, 2);
  }
  const cv::Mat picture = noisy(scene(), 25);
  const cv::Mat bilateral = scene(5);
  // Flow bytes of 128 decode to zero. The top half's red 255 decodes to a unit step along x.
  cv::Mat flow(kH, kW, CV_8UC4, cv::Scalar(128, 128, 0, 255));
  flow(cv::Rect(0, 0, kW, kH / 2)).setTo(cv::Scalar(255, 128, 0, 255));  // along x in the top half
  auto flowTexture = textureOf(flow), bilateralTexture = textureOf(bilateral);
  auto fbb = std::make_shared<FBB>();
  fbb->setInputSigma(0.2f, 0);
  fbb->setInputTexture2AtIndex(flowTexture->getOutputTexture(), 1);
  fbb->setInputTexture2AtIndex(bilateralTexture->getOutputTexture(), 2);
  // An opaque slot 0: every tap is alike, so the walk is a plain average of 11 taps.
  const cv::Mat got = runStage(fbb, picture);
  {
    SCOPED_TRACE("a flow under 0.02 gives the bilateral result exactly");
    // The bottom region starts two rows below the halfway line, away from the change in flow.
    const cv::Rect bottom(0, kH / 2 + 2, kW, kH / 2 - 2);
    EXPECT_EQ(cv::norm(got(bottom), bilateral(bottom), cv::NORM_INF), 0);
  }
  {
    SCOPED_TRACE("the walk along the flow");
    int worst = 0;
    for (int y = 3; y < kH / 2 - 2; y += 37)
      for (int x = 5; x < kW; x += 29) {
        cv::Vec4f sum(0, 0, 0, 0);
        // The reference is the mean of the eleven horizontal taps from x - 5 to x + 5, with
        // coordinates clamped at the picture's edge.
        for (int i = -5; i <= 5; ++i) sum += at(picture, x + i, y);
        sum /= 11.0f;
        const cv::Vec4b p = got.at<cv::Vec4b>(y, x);
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(p[c]) - int(std::lround(sum[c] * 255))));
      }
    EXPECT_LE(worst, 2);
  }
}

TEST_F(FBBDenoiseTest, DenoisingANoisyPhotoBringsItCloserToTheCleanOne) {
  const cv::Mat clean = scene();
  // Noise with sigma 18 is added. Each level must bring the RMS error against the clean picture
  // below 75% of the noisy input's error.
  const cv::Mat input = noisy(clean, 18);
  for (const int level : {1, 2, 3}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const kit::Image out = FBBDenoiseWrapper(imageOf(input), level);
    ASSERT_EQ(out.pixelWidth(), kW);
    ASSERT_EQ(out.pixelHeight(), kH);
    EXPECT_LT(rms(matOf(out), clean), rms(input, clean) * 0.75);
  }
}
