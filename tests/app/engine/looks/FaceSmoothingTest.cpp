/*
 * Checks the face-smoothing filters and the portrait looks that use them, mostly on a synthetic
 * picture with grainy skin, a hard edge and a blue top band. Helper functions build that picture,
 * measure luma mean and spread over rectangles, and read every active uniform back from a stage's
 * GL program, so the tests can compare shader inputs with the published tables. FacePair
 * reproduces the face editor's two-pass flow: it blurs the still once, then blends the blurred
 * copy with the still and can re-render after the strength changes. The test fixture resets the
 * global scaleFact after each test because one test sets it to 2 before calling the factory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/engine/face/SmoothFace.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintRotationFilter.h"
#include "app/engine/gpu/ImageProvider.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/engine/looks/LookRender.h"
#include "app/engine/looks/PortraitLooks.h"
#include "app/engine/looks/SketchLooks.h"
#include "tests/support/TestEnv.h"

namespace {

constexpr int kW = 640, kH = 852;  // upright output of an 852 x 640 sensor frame

kit::Image picture(int width, int height, const std::function<kit::RGBA8(int, int)>& colour) {
  // The buffer is row-major with 4 bytes per pixel, and the size is computed in size_t so the
  // multiply does not happen in int.
  std::vector<uint8_t> px(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const kit::RGBA8 c = colour(x, y);
      // Byte offset of pixel (x, y): for x=2, y=1 and width 300 it is (300 + 2) * 4 = 1208.
      uint8_t* p = &px[(size_t(y) * width + x) * 4];
      // Alpha is always written as 255, whatever alpha the colour callback returns.
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    }
  return kit::Image::fromRGBA(std::move(px), width, height);
}

// Skin with grain of +-16 levels on the left, a dark flat half on the right (a hard
// vertical edge in the middle), and a blue band over the top 60 rows (not skin, and it
// shows whether the picture was turned or flipped).
kit::Image skinFixture(int width, int height) {
  // Captures width so the dark half begins at width / 2, for example x >= 150 when the width is
  // 300.
  return picture(width, height, [width](int x, int y) {
    if (y < 60) return kit::RGBA8{60, 90, 200, 255};
    if (x >= width / 2) return kit::RGBA8{40, 40, 40, 255};
    // The unsigned product wraps mod 2^32, and shifting right by 27 keeps its top 5 bits (0..31).
    // Subtracting 16 gives -16..15, so red stays within 174..205 and blue within 114..145, never
    // wrapping a uint8_t.
    const int n = int((unsigned(x * 7919 + y * 104729) * 2654435761u) >> 27) - 16;
    return kit::RGBA8{uint8_t(190 + n), uint8_t(150 + n), uint8_t(130 + n), 255};
  });
}

// Weighted luma, in 0..255 for 8-bit channels; plain skin {190,150,130} gives about 159.7 and the
// dark half gives 40.
double luma(kit::RGBA8 c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// Mean and spread of the luma over a rectangle.
std::pair<double, double> lumaStats(const kit::Image& image, int x0, int y0, int x1, int y1) {
  double sum = 0, sq = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const double v = luma(image.pixelAt(x, y));
      sum += v, sq += v * v, ++n;
    }
  const double mean = sum / n;
  // Variance is computed as E[v^2] - mean^2, clamped at 0 because floating-point rounding can push
  // it slightly negative on a flat area. Callers must pass a non-empty rectangle (x0 < x1, y0 <
  // y1).
  return {mean, std::sqrt(std::max(0.0, sq / n - mean * mean))};
}
double deviation(const kit::Image& image, int x0, int y0, int x1, int y1) {
  return lumaStats(image, x0, y0, x1, y1).second;
}

// The smoothing contract on the fixture: the skin is flatter, the edge three pixels
// either side keeps its sides, and the blue band stays on top.
void expectSmoothedFixture(const kit::Image& before, const kit::Image& out) {
  const int w = before.pixelWidth(), h = before.pixelHeight();
  ASSERT_EQ(out.pixelWidth(), w);
  ASSERT_EQ(out.pixelHeight(), h);
  // The skin rectangle stays clear of the band (y >= 120), the edge (40 px short of w/2) and the
  // bottom rows; for 300x400 it is x 37..110 and y 120..360.
  const int x0 = w / 8, x1 = w / 2 - 40, y0 = 120, y1 = h - 40;
  EXPECT_LT(deviation(out, x0, y0, x1, y1), deviation(before, x0, y0, x1, y1) * 0.5) << "skin grain flattened";
  // Samples three pixels left and two right of the edge at mid-height. Unsmoothed, this is roughly
  // 160 against 40, so a gap above 100 means smoothing has not bled across the edge.
  const double left = luma(out.pixelAt(w / 2 - 3, h / 2)), right = luma(out.pixelAt(w / 2 + 2, h / 2));
  EXPECT_GT(left - right, 100) << "edge kept: " << left << " vs " << right;
  const kit::RGBA8 band = out.pixelAt(w / 4, 20);
  // Unprocessed, the band has b=200 and r=60, a margin of 140; the check allows some blending but
  // requires blue to still dominate.
  EXPECT_GT(band.b, band.r + 80) << "the blue band is still on top";
}

// Every active uniform of a stage's program with its values (arrays element by element).
std::map<std::string, std::vector<float>> uniformsOf(const GlintFilter& stage) {
  // Glint's processing context is made current first because every glGet call below needs a
  // current context.
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  std::map<std::string, std::vector<float>> values;
  const GLuint program = stage.filterProgram()->program();
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[256];
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, GLuint(i), sizeof name, nullptr, &size, &type, name);
    std::string base = name;
    // GL reports an array uniform as "name[0]"; stripping that suffix keys the map by the plain
    // name.
    if (base.size() > 3 && base.substr(base.size() - 3) == "[0]") base.resize(base.size() - 3);
    // Float vectors and mat4 are read as that many floats; every other type counts as one
    // component.
    const int components = type == GL_FLOAT_VEC2 ? 2 : type == GL_FLOAT_VEC3 ? 3 : type == GL_FLOAT_VEC4 ? 4
                           : type == GL_FLOAT_MAT4                           ? 16
                                                                             : 1;
    // Integers, samplers and booleans are read with glGetUniformiv and stored as one float each.
    const bool integer = type == GL_INT || type == GL_SAMPLER_2D || type == GL_BOOL;
    for (GLint e = 0; e < size; ++e) {
      // Each array element is looked up by its own name and appended under the base key, so a
      // 33-entry array becomes 33 floats in order.
      const std::string element = size > 1 ? base + "[" + std::to_string(e) + "]" : base;
      const GLint location = glGetUniformLocation(program, element.c_str());
      std::vector<float>& out = values[base];
      if (integer) {
        GLint v = 0;
        glGetUniformiv(program, location, &v);
        out.push_back(float(v));
      } else {
        // Sixteen floats fit the largest type handled here, mat4.
        GLfloat v[16] = {};
        glGetUniformfv(program, location, v);
        out.insert(out.end(), v, v + components);
      }
    }
  }
  return values;
}

// What the face editor does: the still through the blur composite, then the blurred copy
// through the blend stage holding the still.
struct FacePair {
  // Output of the first pass, the three-stage blur composite at 0.5.
  kit::Image blurred;
  // Kept so a test can change the strength and render again.
  std::shared_ptr<smoothFaceFinal1> blend;
  // Holds the blurred copy as input, so render() can push it through the blend stage again.
  std::shared_ptr<ImageProvider> provider;

  // The size is set on each filter before its provider opens an image, and the output is read
  // right after openImage. The first provider is detached before the blend stage, which takes the
  // still as its second image, is wired to the blurred copy.
  FacePair(const kit::Image& still, float strength) {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    auto gauss = std::make_shared<smoothFaceGauss>(0.5f);
    gauss->setWidthAndHeight(still.pixelWidth(), still.pixelHeight());
    auto first = std::make_shared<ImageProvider>();
    first->addTarget(gauss);
    first->openImage(still);
    blurred = gauss->imageFromCurrentlyProcessedOutput();
    first->removeAllTargets();
    blend = std::make_shared<smoothFaceFinal1>(strength, still);
    blend->setWidthAndHeight(still.pixelWidth(), still.pixelHeight());
    provider = std::make_shared<ImageProvider>();
    provider->addTarget(blend);
    provider->openImage(blurred);
  }
  kit::Image render() {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    // changeFilter pushes the blurred copy through the blend stage again, so each render reflects
    // the current strength.
    provider->changeFilter();
    return blend->imageFromCurrentlyProcessedOutput();
  }
  ~FacePair() { provider->removeAllTargets(); }
};

class FaceSmoothingTest : public kit_test::KitTest {
 protected:
  void TearDown() override {
    // The portrait test sets the global scaleFact to 2 and expects the factory to reset it;
    // resetting here keeps other tests from seeing a leftover value.
    scaleFact = 1.0f;
    KitTest::TearDown();
  }
};

}  // namespace

TEST_F(FaceSmoothingTest, TablesAreTheGaussianAndTheSkinCurveAndReachTheShaders) {
  // gauss: exp(-k^2 / (2 * 7.5^2)) normalised over -16..16, six decimals.
  double total = 0;
  // Normalising sum over the 33 taps, -16..16; the divisor is a double because 7.5 is a double.
  for (int k = -16; k <= 16; ++k) total += std::exp(-k * k / (2 * 7.5 * 7.5));
  for (int k = -16; k <= 16; ++k)
    EXPECT_NEAR(kSmoothFaceGauss[size_t(k + 16)], std::round(std::exp(-k * k / (2 * 7.5 * 7.5)) / total * 1e6) / 1e6,
                5e-8)
        << k;
  // Spot checks: the centre tap (index 16) and the outermost tap (index 0).
  EXPECT_FLOAT_EQ(kSmoothFaceGauss[16], 0.054707f);
  EXPECT_FLOAT_EQ(kSmoothFaceGauss[0], 0.005621f);
  // curve: every entry some level n / 255 at four decimals, rising by 0..2 levels a step.
  int previous = 0;
  for (int i = 0; i < 256; ++i) {
    // Recovers the level n from each entry; for i=128, n is 159, and 159/255 rounded to four
    // decimals is 0.6235.
    const int n = int(std::lround(kSmoothFaceCurve[size_t(i)] * 255));
    EXPECT_FLOAT_EQ(kSmoothFaceCurve[size_t(i)], float(std::round(n / 255.0 * 1e4) / 1e4)) << i;
    EXPECT_GE(n - previous, 0) << i;
    EXPECT_LE(n - previous, 2) << i;
    previous = n;
  }
  for (auto [i, n] : {std::pair{0, 0}, {5, 6}, {31, 36}, {64, 83}, {100, 130}, {128, 159}, {135, 165}, {200, 218},
                      {250, 252}, {255, 255}})
    EXPECT_FLOAT_EQ(kSmoothFaceCurve[size_t(i)], float(std::round(n / 255.0 * 1e4) / 1e4)) << i;

  // Read back from the programs that receive them.
  const std::vector<float> gauss(kSmoothFaceGauss.begin(), kSmoothFaceGauss.end());
  const std::vector<float> curve(kSmoothFaceCurve.begin(), kSmoothFaceCurve.end());
  EXPECT_EQ(uniformsOf(smoothFaceBlurX())["gauss"], gauss);
  EXPECT_EQ(uniformsOf(smoothFaceFinal())["gauss"], gauss);
  auto forMark = uniformsOf(smoothFaceFinalForMark());
  EXPECT_EQ(forMark["gauss"], gauss);
  EXPECT_EQ(forMark["curve"], curve);
  EXPECT_EQ(forMark["height"], std::vector<float>{852}) << "a vertical pass samples by the height only";
  // A 4x4 filled image only supplies the blend stage's required second input.
  auto blend = uniformsOf(smoothFaceFinal1(0, kit::Image::filled(4, 4, kit::RGBA8{1, 2, 3, 255})));
  EXPECT_EQ(blend["curve"], curve);
  EXPECT_EQ(blend["strength"], std::vector<float>{0}) << "a strength of 0 is loaded as 0";
  EXPECT_EQ(uniformsOf(smoothFaceFinal2(0.5f))["strength"], std::vector<float>{0.5f});
}

TEST_F(FaceSmoothingTest, FaceEditorPairSmoothsSkinKeepsEdgesAndOrientation) {
  const int w = 300, h = 400;
  const kit::Image still = skinFixture(w, h);
  auto composite = std::make_shared<smoothFaceGauss>(0.5f);
  // The editor's blur composite is three unlinked stages, with the strength of 0.5 stored on the
  // last one.
  ASSERT_EQ(composite->stages().size(), 3u);
  EXPECT_TRUE(typeid(*composite->stages()[0]) == typeid(smoothFaceBlurX));
  EXPECT_TRUE(typeid(*composite->stages()[1]) == typeid(smoothFaceFinal));
  EXPECT_FLOAT_EQ(std::static_pointer_cast<smoothFaceFinal2>(composite->stages()[2])->strength(), 0.5f);
  EXPECT_TRUE(composite->links().empty());

  FacePair pair(still, 1.0f);
  // The blend stage is complete only once it has its still image.
  ASSERT_TRUE(pair.blend->isComplete());
  SCOPED_TRACE("blurred copy");
  expectSmoothedFixture(still, pair.blurred);
  {
    SCOPED_TRACE("blend at strength 1");
    const kit::Image out = pair.render();
    expectSmoothedFixture(still, out);
    // The rectangle 40..110 by 120..360 is the left skin of the 300x400 fixture, below the band;
    // the mean must rise by more than 10 levels.
    EXPECT_GT(lumaStats(out, 40, 120, 110, 360).first, lumaStats(still, 40, 120, 110, 360).first + 10)
        << "the skin curve brightens";
  }
  // Strength 0 on the same object gives the still back on the next render.
  pair.blend->setStrength(0);
  kit::Image same = pair.render();
  ASSERT_EQ(same.pixelWidth(), w);
  int worst = 0;
  // Compares a sparse grid (every 7th row, every 5th column) and allows at most one level of
  // rounding difference per channel.
  for (int y = 0; y < h; y += 7)
    for (int x = 0; x < w; x += 5) {
      const kit::RGBA8 a = same.pixelAt(x, y), b = still.pixelAt(x, y);
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
  EXPECT_LE(worst, 1);
  pair.blend->setStrength(0.6f);
  // An intermediate strength must still reduce the grain, but the limit (0.7) is looser than the
  // 0.5 required at full strength.
  EXPECT_LT(deviation(pair.render(), 40, 120, 110, 360), deviation(still, 40, 120, 110, 360) * 0.7);
}

TEST_F(FaceSmoothingTest, BlendWithoutItsImageIsIncomplete) {
  // A default-constructed image as the second input leaves the stage incomplete.
  smoothFaceFinal1 blend(0.5f, kit::Image{});
  EXPECT_FALSE(blend.isComplete());
}

TEST_F(FaceSmoothingTest, PortraitLooksTurnSmoothAndDifferOnlyInFlag) {
  const kit::Image upright = skinFixture(kW, kH);
  // The upright 640x852 fixture is turned into its 852x640 sensor frame; renderSensorFrame must
  // return the upright size with the band on top.
  const kit::Image frame = look_render::sensorFrameFromUpright(upright);
  std::vector<kit::Image> outputs;
  for (int id = 85; id <= 89; ++id) {
    SCOPED_TRACE("id " + std::to_string(id));
    // Set before each factory call so every id shows that creating the look resets scaleFact to 1.
    scaleFact = 2.0f;
    auto look = FilterFactory::createGPUFilter(id);
    ASSERT_NE(look, nullptr);
    EXPECT_FLOAT_EQ(scaleFact, 1.0f);
    outputs.push_back(look_render::renderSensorFrame(look, frame));
    expectSmoothedFixture(upright, outputs.back());
  }
  // Five different grades.
  for (size_t a = 0; a < outputs.size(); ++a)
    for (size_t b = a + 1; b < outputs.size(); ++b) {
      // (80, 400) lies in the left skin of the 640x852 fixture; each pair of grades must differ by
      // more than 3 levels summed over RGB.
      const kit::RGBA8 p = outputs[a].pixelAt(80, 400), q = outputs[b].pixelAt(80, 400);
      EXPECT_GT(std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b), 3) << a << " vs " << b;
    }

  // The graph, and flags 0 and 4 differing in nothing but stage 2's `flag`.
  auto natural = std::make_shared<PortraitBeauty>(0), soft = std::make_shared<PortraitBeauty>(4);
  // Given the sensor frame size, 852x640; stages 1 and 2 must report the turned size.
  for (auto& look : {natural, soft}) look->setWidthAndHeight(852, 640);
  ASSERT_EQ(natural->stages().size(), 3u);
  EXPECT_TRUE(typeid(*natural->stages()[0]) == typeid(Lens));
  EXPECT_EQ(std::static_pointer_cast<Lens>(natural->stages()[0])->rotateFlag(), 1);
  EXPECT_TRUE(typeid(*natural->stages()[1]) == typeid(PortraitBeautyHorizontal));
  EXPECT_TRUE(typeid(*natural->stages()[2]) == typeid(PortraitBeautyVertical));
  ASSERT_EQ(natural->links().size(), 2u);
  EXPECT_EQ(natural->links()[0].getOutput(), 0);
  EXPECT_EQ(natural->links()[0].getInput(), 1);
  EXPECT_EQ(natural->links()[0].getIndex(), 0);
  EXPECT_EQ(natural->links()[1].getOutput(), 0);
  EXPECT_EQ(natural->links()[1].getInput(), 2);
  EXPECT_EQ(natural->links()[1].getIndex(), 2);
  // All uniforms of each stage are compared between flags 0 and 4; on stage 2, flag is removed
  // first so any other difference still fails.
  for (size_t i = 0; i < 3; ++i) {
    auto a = uniformsOf(*natural->stages()[i]), b = uniformsOf(*soft->stages()[i]);
    if (i == 1) {
      EXPECT_EQ(a["width"], std::vector<float>{640}) << "the upright stages get the turned size";
    }
    if (i == 2) {
      EXPECT_EQ(a["flag"], std::vector<float>{0});
      EXPECT_EQ(b["flag"], std::vector<float>{4});
      EXPECT_EQ(a["height"], std::vector<float>{852}) << "the upright stages get the turned size";
      a.erase("flag"), b.erase("flag");
    }
    EXPECT_EQ(a, b) << "stage " << i;
  }
}

TEST_F(FaceSmoothingTest, MarkForSaveTurnsDrawsAndWashesTheMarker) {
  // Id 95 builds a four-stage, unlinked chain: rotation mode 1, a Mark with rotateFlag 0, then the
  // smoothing blur and the marker's final pass.
  auto look = std::static_pointer_cast<MarkForSave>(FilterFactory::createGPUFilter(95));
  ASSERT_NE(look, nullptr);
  const auto& stages = look->stages();
  ASSERT_EQ(stages.size(), 4u);
  ASSERT_TRUE(typeid(*stages[0]) == typeid(GlintRotationFilter));
  EXPECT_EQ(std::static_pointer_cast<GlintRotationFilter>(stages[0])->rotationMode(), 1);
  ASSERT_TRUE(typeid(*stages[1]) == typeid(Mark));
  EXPECT_EQ(std::static_pointer_cast<Mark>(stages[1])->rotateFlag(), 0);
  EXPECT_TRUE(typeid(*stages[2]) == typeid(smoothFaceBlurX));
  EXPECT_TRUE(typeid(*stages[3]) == typeid(smoothFaceFinalForMark));
  EXPECT_TRUE(look->links().empty());
  EXPECT_FLOAT_EQ(look->compositeScale(), 1.0f);

  // Upright out; the marker's streaks and grain washed smoother than the plain marker,
  // its outline at the edge still dark.
  const kit::Image upright = skinFixture(kW, kH);
  const kit::Image frame = look_render::sensorFrameFromUpright(upright);
  const kit::Image out = look_render::renderSensorFrame(look, frame);
  // The plain marker look (id 2) on the same frame is the baseline for the grain and brightness
  // comparisons.
  const kit::Image marker = look_render::renderSensorFrame(FilterFactory::createGPUFilter(2), frame);
  ASSERT_EQ(out.pixelWidth(), kW);
  ASSERT_EQ(out.pixelHeight(), kH);
  const kit::RGBA8 band = out.pixelAt(kW / 4, 20);
  EXPECT_GT(band.b, band.r + 60) << "upright: the blue band on top";
  // The rectangle 80..280 by 120..800 is left skin in the 640x852 output; its spread must fall
  // below 0.6 of the plain marker's.
  EXPECT_LT(deviation(out, 80, 120, 280, 800), deviation(marker, 80, 120, 280, 800) * 0.6);
  // The pixel just right of the edge, in the dark half, must stay below luma 90.
  EXPECT_LT(luma(out.pixelAt(kW / 2 + 1, kH / 2)), 90) << "outline kept";
  EXPECT_GT(lumaStats(out, 80, 120, 280, 800).first, lumaStats(marker, 80, 120, 280, 800).first + 5)
      << "lifted by the curve";
}
