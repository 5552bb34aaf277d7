/*
 * Checks catalogue colour looks end to end, the way the camera runs them: an upright synthetic
 * scene is turned into the sensor frame, drawn through a look and read back upright. Uniforms are
 * read straight from each look's GL program to confirm the values loaded from the catalogue and
 * from the frame. Further tests check identity and grey matrices, an identity curve, corner
 * darkening, a shared wrapping film counter, and that every look changes the picture and differs
 * from the others. Differences are measured as the mean absolute difference of R, G and B.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/looks/ColourLooks.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/engine/looks/LookRender.h"
#include "tests/support/TestEnv.h"

namespace {

// An upright picture with smooth colour ramps and a few flat patches.
kit::Image scene(int width, int height) {
  // Pixels are stored row by row, four bytes each, in RGBA order.
  std::vector<uint8_t> px(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &px[(size_t(y) * width + x) * 4];
      // Red ramps from 0 to 255 across the columns and green ramps down the rows. The max(1, ...)
      // keeps a one-pixel-wide or one-pixel-high picture from dividing by zero. For example, at
      // width 48, x 47 gives 255, x 24 gives 127 and x 0 gives 0.
      p[0] = uint8_t(255 * x / std::max(1, width - 1));
      p[1] = uint8_t(255 * y / std::max(1, height - 1));
      // Blue alternates between 200 and 60 in 8 x 8 squares, which gives flat patches with hard
      // borders.
      p[2] = uint8_t((x / 8 + y / 8) % 2 ? 200 : 60);
      p[3] = 255;
    }
  return kit::Image::fromRGBA(std::move(px), width, height);
}

// Column x of every row holds level x in all three colour channels. Paired with the identity
// matrix, the test below expects this curve to give the picture back.
kit::Image identityCurve() {
  std::vector<uint8_t> px(256 * 4 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 256; ++x) {
      uint8_t* p = &px[(size_t(y) * 256 + x) * 4];
      p[0] = p[1] = p[2] = uint8_t(x);
      p[3] = 255;
    }
  return kit::Image::fromRGBA(std::move(px), 256, 4);
}

// A look as the camera runs it: an upright picture in, turned into the sensor frame.
kit::Image runUpright(const std::shared_ptr<GlintFilter>& look, const kit::Image& upright) {
  // The result comes back at the upright size. For example, a 640 x 852 picture becomes an
  // 852-wide sensor frame and is rendered back as 640 x 852.
  return look_render::renderSensorFrame(look, look_render::sensorFrameFromUpright(upright));
}

// Alpha is ignored. b is read at a's size, so b must be at least as large as a.
double meanAbsDifference(const kit::Image& a, const kit::Image& b) {
  double sum = 0;
  for (int y = 0; y < a.pixelHeight(); ++y)
    for (int x = 0; x < a.pixelWidth(); ++x) {
      const kit::RGBA8 p = a.pixelAt(x, y), q = b.pixelAt(x, y);
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
  // Example: a single pixel that differs by 30 in red only gives 30 / (3 * 1) = 10.
  return sum / (3.0 * a.pixelWidth() * a.pixelHeight());
}

std::vector<GLfloat> uniformFloats(const GlintFilter& look, const char* name, int count) {
  // The returned object is held until the function returns, so it spans every GL query below.
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  // The -99 prefill makes a value the query never wrote show up in a failed comparison.
  std::vector<GLfloat> values(size_t(count), -99);
  const GLuint program = look.filterProgram()->program();
  // glGetUniformfv writes every element of the uniform, 16 for a 4 x 4 matrix, so count must be at
  // least that size.
  glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
  return values;
}

GLint uniformInt(const GlintFilter& look, const char* name) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  GLint value = -99;
  const GLuint program = look.filterProgram()->program();
  glGetUniformiv(program, glGetUniformLocation(program, name), &value);
  return value;
}

class ColourLooksTest : public kit_test::KitTest {};

}  // namespace

TEST_F(ColourLooksTest, UniformsHoldWhatTheCatalogueAndTheFrameLoaded) {
  // The upright scene is 640 wide, but the sensor frame is 852 wide, so the size uniforms are
  // expected to read 852 and 640.
  const kit::Image frame = look_render::sensorFrameFromUpright(scene(640, 852));
  ASSERT_EQ(frame.pixelWidth(), 852);
  std::shared_ptr<GlintFilter> loft = FilterFactory::createGPUFilter(56);  // S.75
  std::shared_ptr<GlintFilter> lake = FilterFactory::createGPUFilter(21);  // dark corner
  ASSERT_TRUE(loft && lake);
  for (const auto& look : {loft, lake}) {
    // A stale 1 x 1 size is set first; rendering must replace it with the frame's own size.
    look->setWidthAndHeight(1, 1);
    kit::Image out = look_render::renderSensorFrame(look, frame);
    ASSERT_EQ(out.pixelWidth(), 640);
    ASSERT_EQ(out.pixelHeight(), 852);
    EXPECT_EQ(uniformInt(*look, "width"), 852);
    EXPECT_EQ(uniformInt(*look, "height"), 640);
  }
  // These floats are compared exactly, so the uniform must hold the catalogue values bit for bit.
  const std::vector<GLfloat> s75 = {0.825f, 0.075f, 0.075f, 0, 0.147f, 0.897f, 0.147f, 0,
                                    0.029f, 0.029f, 0.779f, 0, 0,      0,      0,      1};
  EXPECT_EQ(uniformFloats(*loft, "colorMat", 16), s75);
  EXPECT_FLOAT_EQ(uniformFloats(*lake, "gradStart", 1)[0], 0.35f);
  EXPECT_FLOAT_EQ(uniformFloats(*lake, "gradEnd", 1)[0], 1.721429f);
  // A fresh look starts from the sensor's frame size; the two-pass look from no extra saturation.
  auto twoPass = FilterFactory::createGPUFilter(69);
  ASSERT_TRUE(twoPass);
  EXPECT_EQ(uniformInt(*twoPass, "width"), 852);
  EXPECT_EQ(uniformInt(*twoPass, "height"), 640);
  EXPECT_EQ(uniformFloats(*twoPass, "satChange", 1)[0], 0.0f);
}

TEST_F(ColourLooksTest, CurveAndMatrixProperties) {
  const kit::Image picture = scene(48, 64);
  auto look = std::make_shared<Curve2D>();
  look->setInputTextureformImage(identityCurve());
  look->setMatrix(CatalogueMatrices::I.data());
  // Identity curve and matrix: the picture comes back (upright, same size).
  kit::Image same = runUpright(look, picture);
  ASSERT_EQ(same.pixelWidth(), 48);
  ASSERT_EQ(same.pixelHeight(), 64);
  // Every fifth pixel in each direction is sampled, with one level of rounding allowed per
  // channel.
  for (int y = 0; y < 64; y += 5)
    for (int x = 0; x < 48; x += 5) {
      const kit::RGBA8 p = same.pixelAt(x, y), q = picture.pixelAt(x, y);
      ASSERT_NEAR(p.r, q.r, 1) << x << "," << y;
      ASSERT_NEAR(p.g, q.g, 1) << x << "," << y;
      ASSERT_NEAR(p.b, q.b, 1) << x << "," << y;
    }
  // The grey matrix, set on the same look between frames, gives the luma in every channel.
  look->setMatrix(CatalogueMatrices::S0.data());
  kit::Image grey = runUpright(look, picture);
  for (int y = 0; y < 64; y += 5)
    for (int x = 0; x < 48; x += 5) {
      const kit::RGBA8 p = grey.pixelAt(x, y), q = picture.pixelAt(x, y);
      // The grey output must have equal channels, each within 1.5 of the Rec. 601 luma of the
      // input pixel.
      const double luma = 0.299 * q.r + 0.587 * q.g + 0.114 * q.b;
      ASSERT_EQ(p.r, p.g);
      ASSERT_EQ(p.g, p.b);
      ASSERT_NEAR(p.r, luma, 1.5);
    }
  // A catalogue curve moves the levels and keeps their order along a grey ramp.
  auto kafei = FilterFactory::createGPUFilter(16);
  ASSERT_TRUE(kafei);
  // In column 0, red is 0 and green rises with y, so green read every fourth row must never fall
  // after the curve is applied.
  kit::Image ramp = runUpright(kafei, scene(64, 64));
  int previous = -1;
  for (int y = 0; y < 64; y += 4) {
    const int g = ramp.pixelAt(0, y).g;
    EXPECT_GE(g, previous);
    previous = g;
  }
  // Besides keeping the order of levels, the curve must move the picture by more than 8 levels on
  // average.
  EXPECT_GT(meanAbsDifference(ramp, scene(64, 64)), 8);
}

TEST_F(ColourLooksTest, DarkCornersAreDarkerThanTheCentre) {
  // The picture is flat, so any difference between pixels comes from the corner darkening alone.
  const kit::Image flat = kit::Image::filled(60, 80, kit::RGBA8{180, 180, 180, 255});
  auto look = std::make_shared<CurveDarkCorner>();
  look->setInputTextureformImage(identityCurve());
  look->setParamGradientStartGradientEnd(CatalogueMatrices::I.data(), FilterFactory::kGradientStart,
                                         FilterFactory::kGradientEnd);
  kit::Image out = runUpright(look, flat);
  ASSERT_EQ(out.pixelWidth(), 60);
  const int centre = out.pixelAt(30, 40).r;
  // The centre must keep its level within 1, and each of the four corners must be more than 40
  // levels below it.
  EXPECT_NEAR(centre, 180, 1);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{59, 0}, std::pair{0, 79}, std::pair{59, 79}})
    EXPECT_LT(out.pixelAt(x, y).r, centre - 40) << x << "," << y;
  // Falls off outwards: the middle of an edge lies between centre and corner.
  EXPECT_LT(out.pixelAt(0, 40).r, centre);
  EXPECT_GT(out.pixelAt(0, 40).r, out.pixelAt(0, 0).r);
}

TEST_F(ColourLooksTest, EveryMixedColourTypeIsItsOwnLook) {
  const kit::Image picture = scene(90, 120);
  std::vector<kit::Image> outs;
  // Each id from 97 to 103 must differ from the input, and from every other id's output, by more
  // than 6 on average.
  for (int id = 97; id <= 103; ++id) {
    auto look = FilterFactory::createGPUFilter(id);
    ASSERT_TRUE(look) << id;
    outs.push_back(runUpright(look, picture));
    ASSERT_FALSE(outs.back().isEmpty()) << id;
    EXPECT_GT(meanAbsDifference(outs.back(), picture), 6) << id;
  }
  for (size_t i = 0; i < outs.size(); ++i)
    for (size_t k = i + 1; k < outs.size(); ++k)
      EXPECT_GT(meanAbsDifference(outs[i], outs[k]), 6) << "types " << i << " and " << k;
}

TEST_F(ColourLooksTest, RichRaisesSaturationAndNeonSparesSkin) {
  // Muted street colours (brick, stone, foliage, sky), a skin tone and a neutral grey.
  const kit::RGBA8 muted[] = {{150, 95, 75, 255}, {120, 110, 95, 255}, {85, 110, 70, 255}, {140, 160, 185, 255}};
  const kit::RGBA8 skin{224, 172, 140, 255}, grey{128, 128, 128, 255};
  // Chroma here is the largest channel minus the smallest.
  auto chroma = [](kit::RGBA8 c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); };
  // A flat 24 x 32 picture read at its centre gives the look's response to one colour.
  auto through = [](int id, kit::RGBA8 c) {
    return runUpright(FilterFactory::createGPUFilter(id), kit::Image::filled(24, 32, c)).pixelAt(12, 16);
  };
  for (const kit::RGBA8& c : muted) {
    const kit::RGBA8 out = through(11, c);
    // Chroma must rise by more than 15%. For example, the brick colour (150, 95, 75) has chroma
    // 75, so its output chroma must exceed 86.25.
    EXPECT_GT(chroma(out), chroma(c) * 1.15) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
  // Neon: a face keeps a skin hue (red over green over blue), a grey takes the duotone.
  const kit::RGBA8 face = through(102, skin), backdrop = through(102, grey);
  EXPECT_GT(face.r, face.g);
  EXPECT_GT(face.g, face.b);
  EXPECT_GT(chroma(backdrop), 60);
}

TEST_F(ColourLooksTest, TheFilmCounterIsSharedAndWraps) {
  // The counter is shared static state, so it is reset first to keep this test independent of
  // earlier runs.
  ShareFilm_1::resetFrameCounter();
  auto a = FilterFactory::createGPUFilter(23);
  auto b = FilterFactory::createGPUFilter(23);
  ASSERT_TRUE(a && b);
  const kit::Image frame = look_render::sensorFrameFromUpright(scene(30, 40));
  look_render::renderSensorFrame(a, frame);
  look_render::renderSensorFrame(b, frame);
  // One frame on each of the two looks advances the single shared counter twice, by 0.01 each
  // time, to 0.02. The second look's uniform shows the same value.
  EXPECT_NEAR(ShareFilm_1::frameCounter(), 0.02f, 1e-5);
  EXPECT_NEAR(uniformFloats(*b, "frameCounter", 1)[0], 0.02f, 1e-5);
  // i runs from 2 to 99, which adds 98 frames for 100 in total, putting the counter at 1.0.
  for (int i = 2; i < 100; ++i) a->onDrawFrameGLSL();
  EXPECT_NEAR(ShareFilm_1::frameCounter(), 1.0f, 1e-4);
  b->onDrawFrameGLSL();  // the 101st frame
  EXPECT_EQ(ShareFilm_1::frameCounter(), 0.0f);
  // Random offsets are fresh each frame and lie in [0, 1).
  const auto first = uniformFloats(*b, "randomCoord1", 2);
  b->onDrawFrameGLSL();
  const auto second = uniformFloats(*b, "randomCoord1", 2);
  EXPECT_NE(first, second);
  for (float v : second) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
  }
}

TEST_F(ColourLooksTest, CatalogueLooksChangeThePictureAndDifferFromEachOther) {
  // Every look of this family moves a picture clearly, and no two are near-copies.
  const kit::Image frame = look_render::sensorFrameFromUpright(scene(96, 128));
  // Ids reported as pending are skipped, along with the four classes excluded by name below.
  const std::vector<int> pending = FilterFactory::pendingGPUIds();
  std::vector<std::pair<int, kit::Image>> outs;
  for (int id = 0; id <= FilterFactory::kMaxFilterId; ++id) {
    const std::string cls = FilterFactory::gpuEntry(id).className;
    if (cls == "GlintSepiaFilter" || cls == "ZelGrayFilter" || cls == "ShareFilm_1" || cls == "Lens") continue;
    if (std::count(pending.begin(), pending.end(), id)) continue;
    kit::Image out = look_render::renderSensorFrame(FilterFactory::createGPUFilter(id), frame);
    ASSERT_FALSE(out.isEmpty()) << id;
    outs.emplace_back(id, out);
  }
  // The reference goes through the same render path with an identity curve and matrix, so only the
  // look itself makes the difference.
  const kit::Image source = look_render::renderSensorFrame(
      [] {
        auto identity = std::make_shared<Curve2D>();
        identity->setInputTextureformImage(identityCurve());
        identity->setMatrix(CatalogueMatrices::I.data());
        return identity;
      }(),
      frame);
  for (size_t i = 0; i < outs.size(); ++i) {
    // Each look must move the picture by more than 4 levels on average, and every pair of looks
    // must differ by more than 1.5.
    EXPECT_GT(meanAbsDifference(outs[i].second, source), 4) << outs[i].first;
    for (size_t k = i + 1; k < outs.size(); ++k)
      EXPECT_GT(meanAbsDifference(outs[i].second, outs[k].second), 1.5)
          << "ids " << outs[i].first << " and " << outs[k].first;
  }
}
