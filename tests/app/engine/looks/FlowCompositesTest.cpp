/*
 * Tests the GPU look composites (Magic, PrintFilter, CartoonEditFilter, OilPaintFilter,
 * NewPrintFilter) and several of their single stages. Helpers build synthetic pictures: a busy
 * scene, a vertical step edge and grey or gradient fields. Whole pictures are turned into sensor
 * frames with look_render and rendered with renderSensorFrame; the test then inspects the
 * composite's stages() list for input sizes, uniforms read back from the GPU, texture filter modes
 * and intermediate outputs. Single stages run through runStage, which feeds one stage from an
 * ImageProvider. Reference results come from OpenCV (Sobel, eigen, cvtColor), computed on the same
 * 8-bit values the GPU sees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/ImageProvider.h"
#include "app/engine/looks/CartoonComposites.h"
#include "app/engine/looks/FlowStages.h"
#include "app/engine/looks/LookRender.h"
#include "tests/app/engine/gpu/GpuTestSupport.h"
#include "tests/support/TestEnv.h"

namespace {

using Stages = std::vector<std::shared_ptr<GlintFilter>>;

// Grey plane (0..1 floats) to an opaque grey RGBA image.
kit::Image greyImage(const cv::Mat& grey) {
  // Four bytes per pixel; the product is taken in size_t so that it cannot overflow int for large
  // planes.
  std::vector<uint8_t> px(size_t(grey.cols) * size_t(grey.rows) * 4);
  for (int y = 0; y < grey.rows; ++y)
    for (int x = 0; x < grey.cols; ++x) {
      // Row-major RGBA: pixel (x, y) starts at byte (y * cols + x) * 4. In a 48-wide plane, (2, 1)
      // starts at byte 200.
      uint8_t* p = &px[(size_t(y) * size_t(grey.cols) + size_t(x)) * 4];
      // saturate_cast rounds and clamps instead of wrapping, so values outside 0..1 become 0 or
      // 255; 0.2 becomes 51.
      p[0] = p[1] = p[2] = cv::saturate_cast<uint8_t>(grey.at<float>(y, x) * 255.0f);
      p[3] = 255;
    }
  return kit::Image::fromRGBA(std::move(px), grey.cols, grey.rows);
}

// A busy upright scene: colour ramps, a dark disc and stripes, so every stage has edges.
kit::Image scene(int width, int height) {
  std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
      // The disc is centred at (width / 2, 0.4 * height) with radius 0.2 * width. For 640 x 852
      // that is centre (320, 340.8) and radius 128.
      const double dx = x - width * 0.5, dy = y - height * 0.4;
      const bool disc = dx * dx + dy * dy < (width * 0.2) * (width * 0.2);
      // Bands 40 rows tall alternate, but only below 70% of the height (y > 596.4 at 852 rows).
      const bool stripe = (y / 40) % 2 == 0 && y > height * 0.7;
      // Outside the disc, red ramps from 60 to 239 across x in integer arithmetic; at x = 320 of
      // 640 it is 60 + 90 = 150.
      p[0] = uint8_t(disc ? 40 : 60 + 180 * x / width);
      // The disc takes precedence over the stripes, and the stripes over the vertical green ramp.
      p[1] = uint8_t(disc ? 30 : stripe ? 200 : 90 + 100 * y / height);
      p[2] = uint8_t(disc ? 90 : 120);
      p[3] = 255;
    }
  return kit::Image::fromRGBA(std::move(px), width, height);
}

// The renders expect to get the upright 640 x 852 size back from this sensor-orientation frame.
kit::Image sensorFrame() { return look_render::sensorFrameFromUpright(scene(640, 852)); }

// Runs an image through one stage at the image's size and reads the stage back.
kit::Image runStage(const std::shared_ptr<GlintFilter>& stage, const kit::Image& image) {
  // The returned context object stays alive until the stage has been read back at the end of the
  // function.
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  auto provider = std::make_shared<ImageProvider>();
  provider->addTarget(stage);
  // The readback on the next line relies on opening the image having already run the attached
  // stage.
  provider->openImage(image);
  kit::Image out = stage->imageFromCurrentlyProcessedOutput();
  // Detaching lets the same stage object be fed again by a fresh provider, as the Lab test does
  // once per colour.
  provider->removeAllTargets();
  return out;
}

using gpu_test::uniformFloats;
using gpu_test::uniformInt;

// Binds the texture, reads one parameter, then unbinds to 0 so that no 2D texture is left bound in
// the shared context.
GLint textureFilter(GLuint texture, GLenum which) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  GLint value = 0;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexParameteriv(GL_TEXTURE_2D, which, &value);
  glBindTexture(GL_TEXTURE_2D, 0);
  return value;
}

// The match is on exact dynamic type, so a subclass of T does not count, and a null stage gives
// false.
template <class T>
bool is(const std::shared_ptr<GlintFilter>& stage) {
  return stage && typeid(*stage) == typeid(T);
}

// The 0.01 tolerance admits fractional sizes such as 640 / 2.4 = 266.67.
void expectSize(kit::Size got, double width, double height) {
  EXPECT_NEAR(got.width, width, 0.01);
  EXPECT_NEAR(got.height, height, 0.01);
}

class FlowCompositesTest : public kit_test::KitTest {};

}  // namespace

// Every composite is rendered from the same frame. Each result must come back upright at 640 x 852
// and hold both dark and light pixels.
TEST_F(FlowCompositesTest, EveryCompositeTurnsTheFrameAndDrawsSomething) {
  const kit::Image frame = sensorFrame();
  const struct {
    const char* name;
    std::shared_ptr<GlintFilter> look;
  } looks[] = {{"Magic 0 q1", std::make_shared<Magic>(0, 1)},     {"Magic 1 q0", std::make_shared<Magic>(1, 0)},
               {"PrintFilter", std::make_shared<PrintFilter>()},   {"CartoonEdit 0", std::make_shared<CartoonEditFilter>(0)},
               {"CartoonEdit 1", std::make_shared<CartoonEditFilter>(1)}, {"OilPaint 0", std::make_shared<OilPaintFilter>(0)},
               {"OilPaint 1", std::make_shared<OilPaintFilter>(1)}, {"OilPaint 2", std::make_shared<OilPaintFilter>(2)},
               {"NewPrint 0", std::make_shared<NewPrintFilter>(0)}, {"NewPrint 1", std::make_shared<NewPrintFilter>(1)},
               {"NewPrint 2", std::make_shared<NewPrintFilter>(2)}};
  for (const auto& [name, look] : looks) {
    SCOPED_TRACE(name);
    const kit::Image out = look_render::renderSensorFrame(look, frame);
    ASSERT_EQ(out.pixelWidth(), 640);
    ASSERT_EQ(out.pixelHeight(), 852);
    // Neither blank nor flat: the drawing has paper and ink (or colour) in it.
    int dark = 0, light = 0;
    // Every 4th pixel is sampled in each direction, 160 * 213 = 34080 samples. 200 of them is
    // about 0.6% of the picture.
    for (int y = 0; y < 852; y += 4)
      for (int x = 0; x < 640; x += 4) {
        const kit::RGBA8 p = out.pixelAt(x, y);
        // Integer mean of the three channels; it is compared against a dark band below 100 and a
        // light band above 150.
        const int v = (p.r + p.g + p.b) / 3;
        dark += v < 100;
        light += v > 150;
      }
    EXPECT_GT(dark, 200);
    EXPECT_GT(light, 200);
  }
}

// Each stage's input size must match the composite's scale. A render runs first, because the sizes
// are only checked after a frame has passed through.
TEST_F(FlowCompositesTest, StageSizesFollowTheScales) {
  const kit::Image frame = sensorFrame();
  {
    SCOPED_TRACE("Magic quality 0: stage 0 at 1/2.4, the tensor at half that, lines back at the full size, "
                 "colour at a third");
    auto magic = std::make_shared<Magic>(0, 0);
    EXPECT_FLOAT_EQ(magic->compositeScale(), 2.4f);
    ASSERT_EQ(look_render::renderSensorFrame(magic, frame).pixelWidth(), 640);
    const Stages& s = magic->stages();
    expectSize(s[0]->inputTextureSize(), 640 / 2.4, 852 / 2.4);  // 355 x 266.67, stored turned
    expectSize(s[1]->inputTextureSize(), 640 / 2.4, 852 / 2.4);
    // The tensor stage uses twice the composite divisor, 640 / 4.8 = 133.33 by 177.5.
    expectSize(s[2]->inputTextureSize(), 640 / 4.8, 852 / 4.8);
    expectSize(s[3]->inputTextureSize(), 640, 852);
    expectSize(s[5]->inputTextureSize(), 640 / 3.0, 852 / 3.0);
    expectSize(s[6]->inputTextureSize(), 640 / 3.0, 852 / 3.0);
    expectSize(s[7]->inputTextureSize(), 640, 852);
  }
  {
    SCOPED_TRACE("EdgeBinarizationP at s = 2");
    auto edges = std::make_shared<EdgeBinarizationP>(2.0f);
    // The input texture is the given size multiplied by s: 320 * 2 = 640 and 426 * 2 = 852.
    edges->setInputSize({320, 426});
    expectSize(edges->inputTextureSize(), 640, 852);
  }
  {
    SCOPED_TRACE("EdgeBlurEdit tells half its size");
    auto blur = std::make_shared<EdgeBlurEdit>();
    auto target = std::make_shared<gpu_test::RecordingTarget>();
    blur->addTarget(target);
    blur->setInputSize({640, 852});
    // RecordingTarget records each size it is given and counts frames, so one call must give
    // exactly one frame at half the input size.
    blur->newFrameReadyAtTime(0);
    ASSERT_FALSE(target->sizes.empty());
    expectSize(target->sizes.back(), 320, 426);
    EXPECT_EQ(target->frames, 1);
  }
  {
    SCOPED_TRACE("CartoonEditFilter: half-size flow and colour, full-size lines and output");
    auto cartoon = std::make_shared<CartoonEditFilter>(0);
    ASSERT_EQ(look_render::renderSensorFrame(cartoon, frame).pixelWidth(), 640);
    const Stages& s = cartoon->stages();
    expectSize(s[2]->inputTextureSize(), 320, 426);
    expectSize(s[3]->inputTextureSize(), 640, 852);
    // Stages 5 to 8 all run at half size, between the full-size line stage 3 and the full-size
    // output stage 9.
    for (int i = 5; i <= 8; ++i) expectSize(s[size_t(i)]->inputTextureSize(), 320, 426);
    expectSize(s[9]->inputTextureSize(), 640, 852);
  }
  {
    SCOPED_TRACE("OilPaintFilter quality 0 runs every stage at the full size; quality 1 at 1/1.2");
    auto oil = std::make_shared<OilPaintFilter>(0);
    ASSERT_EQ(look_render::renderSensorFrame(oil, frame).pixelWidth(), 640);
    for (const auto& stage : oil->stages()) expectSize(stage->inputTextureSize(), 640, 852);
    auto oil1 = std::make_shared<OilPaintFilter>(1);
    ASSERT_EQ(look_render::renderSensorFrame(oil1, frame).pixelWidth(), 640);
    // 640 / 1.2 = 533.33 and 852 / 1.2 = 710, while stage 3 returns to the full size.
    expectSize(oil1->stages()[1]->inputTextureSize(), 640 / 1.2, 852 / 1.2);
    expectSize(oil1->stages()[3]->inputTextureSize(), 640, 852);
  }
  {
    SCOPED_TRACE("NewPrintFilter: the flow at half the size");
    auto print = std::make_shared<NewPrintFilter>(1);
    ASSERT_EQ(look_render::renderSensorFrame(print, frame).pixelWidth(), 640);
    expectSize(print->stages()[2]->inputTextureSize(), 320, 426);
    expectSize(print->stages()[3]->inputTextureSize(), 640, 852);
  }
}

// Each constructor argument picks a graph. The test checks the stage count and the exact type of
// the final stage, for example CartoonEdit 0 and 7 share a graph while 1 differs.
TEST_F(FlowCompositesTest, GraphsByTagAndType) {
  const struct {
    std::shared_ptr<MultiFilterConnect> look;
    size_t stages;
    bool (*last)(const std::shared_ptr<GlintFilter>&);
  } cases[] = {
      {std::make_shared<Magic>(0, 1), 8, is<MixEdgeFilter>},
      {std::make_shared<Magic>(5, 1), 8, is<MixEdgeNoStage>},
      {std::make_shared<CartoonEditFilter>(1), 10, is<MixEdgeNoStageEdit>},
      {std::make_shared<CartoonEditFilter>(0), 10, is<MixEdgeFilterEdit>},
      {std::make_shared<CartoonEditFilter>(7), 10, is<MixEdgeFilterEdit>},
      {std::make_shared<PrintFilter>(), 5, is<EdgeBlurP>},
      {std::make_shared<OilPaintFilter>(1), 4, is<MixTextureFilter>},
      {std::make_shared<NewPrintFilter>(0), 7, is<FlowBasedBlur>},
      {std::make_shared<NewPrintFilter>(1), 10, is<MixEdgeFilterEdit>},
      {std::make_shared<NewPrintFilter>(2), 10, is<MixEdgeNoStage>},
      {std::make_shared<NewPrintFilter>(3), 7, is<FlowBasedBlur>},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    // The count is asserted first, so back() is only reached on a list of the expected, non-empty
    // length.
    ASSERT_EQ(cases[i].look->stages().size(), cases[i].stages);
    EXPECT_TRUE(cases[i].last(cases[i].look->stages().back()));
  }
  // The mixers' own scales: 1 in the print, the default 2 and 3 elsewhere.
  auto print1 = std::make_shared<NewPrintFilter>(1);
  // The final mixer is read through FlowStage to get its own size factor.
  EXPECT_FLOAT_EQ(std::static_pointer_cast<FlowStage>(print1->stages().back())->sizeFactor(), 1.0f);
  auto magic1 = std::make_shared<Magic>(1, 1);
  EXPECT_FLOAT_EQ(std::static_pointer_cast<FlowStage>(magic1->stages().back())->sizeFactor(), 3.0f);
}

TEST_F(FlowCompositesTest, UniformsHoldTheLoadedValues) {
  auto magic = std::make_shared<Magic>(0, 1);
  const Stages& m = magic->stages();
  // Magic with second argument 1 works at scale 1.2. The width uniform is divided by 852 and the
  // height by 640, the turned frame's dimensions.
  EXPECT_FLOAT_EQ(uniformFloats(*m[0], "oneInvWidth")[0], 1.2f / 852);
  EXPECT_FLOAT_EQ(uniformFloats(*m[0], "oneInvHeight")[0], 1.2f / 640);
  EXPECT_FLOAT_EQ(uniformFloats(*m[3], "par")[0], -0.003f);
  // Stage 5, the colour stage, uses the scale 3 rather than 1.2.
  EXPECT_FLOAT_EQ(uniformFloats(*m[5], "oneInvWidth")[0], 3.0f / 852);
  // EdgeBlur keeps its own default, three steps with 2 sigma^2 = 4.5, walked in pairs:
  // steps 1 and 2 as one read at their weighted middle, step 3 on its own.
  const float w1 = std::exp(-1 / 4.5f), w2 = std::exp(-4 / 4.5f), w3 = std::exp(-9 / 4.5f);
  EXPECT_FLOAT_EQ(uniformFloats(*m[4], "pairWeights[0]")[0], w1 + w2);
  EXPECT_FLOAT_EQ(uniformFloats(*m[4], "pairDistances[0]")[0], (w1 + 2 * w2) / (w1 + w2));
  EXPECT_FLOAT_EQ(uniformFloats(*m[4], "pairWeights[1]")[0], w3);
  EXPECT_FLOAT_EQ(uniformFloats(*m[4], "pairDistances[1]")[0], 3.0f);

  auto print = std::make_shared<PrintFilter>();
  EXPECT_FLOAT_EQ(uniformFloats(*print->stages()[3], "par")[0], 0.13f);
  // The print stage uses scale 2, and its width 426 is 852 / 2.
  EXPECT_FLOAT_EQ(uniformFloats(*print->stages()[1], "oneInvWidth")[0], 2.0f / 852);
  EXPECT_FLOAT_EQ(uniformFloats(*print->stages()[1], "threshold")[0], 0.0f);
  EXPECT_EQ(uniformInt(*print->stages()[2], "width"), 426);

  auto cartoon = std::make_shared<CartoonEditFilter>(0);
  // Two of the walk's three steps weigh.
  EXPECT_FLOAT_EQ(uniformFloats(*cartoon->stages()[4], "stepWeights[1]")[0], std::exp(-4.0f / 4.4f));
  EXPECT_FLOAT_EQ(uniformFloats(*cartoon->stages()[4], "stepWeights[2]")[0], 0.0f);
  auto bilateral = std::static_pointer_cast<FlowBilateral>(cartoon->stages()[5]);
  EXPECT_FLOAT_EQ(uniformFloats(*bilateral, "inv_2sigma2")[0], 144.5f);
  EXPECT_FLOAT_EQ(uniformFloats(*bilateral, "inv_sigma_root_2pi")[0], 0.02f);
  // The setters only store: the GPU keeps the loaded values.
  bilateral->set_inv_2sigma2(3);
  bilateral->set_inv_sigma_root_2pi(4);
  EXPECT_FLOAT_EQ(bilateral->inv_2sigma2(), 3.0f);
  // After set_inv_2sigma2(3) the getter returns 3, yet the uniform still holds 144.5.
  EXPECT_FLOAT_EQ(uniformFloats(*bilateral, "inv_2sigma2")[0], 144.5f);
  EXPECT_FLOAT_EQ(uniformFloats(*bilateral, "inv_sigma_root_2pi")[0], 0.02f);

  auto newPrint = std::make_shared<NewPrintFilter>(2);
  const Stages& n = newPrint->stages();
  EXPECT_FLOAT_EQ(uniformFloats(*n[4], "par")[0], 0.15f);
  EXPECT_FLOAT_EQ(uniformFloats(*n[5], "par")[0], 0.35f);
  EXPECT_FLOAT_EQ(uniformFloats(*n[5], "par_b")[0], 0.2f);
  auto flowBL = std::static_pointer_cast<FlowBasedBL>(n[3]);
  // The FlowBasedBL stage's stored values are read through its getters, not from GPU uniforms.
  EXPECT_FLOAT_EQ(flowBL->inv_2sigma2(), 127.001953125f);
  EXPECT_FLOAT_EQ(flowBL->inv_sigma_root_2pi(), 0.0008f);
  // The flow blur keeps its radius and width across frames and a size change.
  ASSERT_EQ(look_render::renderSensorFrame(newPrint, sensorFrame()).pixelWidth(), 640);
  // The resize comes after a completed render, so the check covers both a finished frame and a
  // size change.
  newPrint->setWidthAndHeight(640, 480);
  // Index 5 is step 6: exp(-6^2 / 12) = exp(-3) = 0.0498.
  EXPECT_FLOAT_EQ(uniformFloats(*n[6], "stepWeights[5]")[0], std::exp(-36.0f / 12.0f));
  EXPECT_EQ(uniformInt(*n[6], "width"), 640);

  // Watercolour sizes are floats of the working size and ignore the forwarded size.
  auto oil = std::make_shared<OilPaintFilter>(1);
  // Building OilPaintFilter(1) leaves the global watercolour scale at 1.2.
  EXPECT_FLOAT_EQ(scaleForOilPaint, 1.2f);
  oil->setWidthAndHeight(852, 640);
  // The sizes are unrounded floats: 852 / 1.2 = 710 and 640 / 1.2 = 533.33.
  EXPECT_FLOAT_EQ(uniformFloats(*oil->stages()[1], "width")[0], 852 / 1.2f);
  EXPECT_FLOAT_EQ(uniformFloats(*oil->stages()[2], "height")[0], 640 / 1.2f);
  EXPECT_NE(oil->stages()[3]->getInputTexture(1), 0u);  // the paper
}

// The tensor outputs (stage 2) of four composites must use GL_NEAREST for both min and mag, while
// Magic's stage 1 stays GL_LINEAR. Only the Magic composite is rendered; the other three are
// checked as constructed.
TEST_F(FlowCompositesTest, TensorOutputsAreNearestFiltered) {
  auto magic = std::make_shared<Magic>(0, 1);
  auto print = std::make_shared<PrintFilter>();
  auto cartoon = std::make_shared<CartoonEditFilter>(0);
  auto newPrint = std::make_shared<NewPrintFilter>(0);
  ASSERT_EQ(look_render::renderSensorFrame(magic, sensorFrame()).pixelWidth(), 640);
  const GLuint tensors[] = {magic->stages()[2]->getOutputTexture(), print->stages()[2]->getOutputTexture(),
                            cartoon->stages()[2]->getOutputTexture(), newPrint->stages()[2]->getOutputTexture()};
  for (GLuint texture : tensors) {
    EXPECT_EQ(textureFilter(texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureFilter(texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  }
  EXPECT_EQ(textureFilter(magic->stages()[1]->getOutputTexture(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
}

// Two Magic composites with different scales exist at once. The global records only the last one
// built, yet the preview still renders with its own 2.4 in both its stage size and its uniform.
TEST_F(FlowCompositesTest, ALaterCompositeLeavesARunningOneAlone) {
  // A preview composite at 2.4; an offline one made meanwhile at 1.2.
  auto preview = std::make_shared<Magic>(1, 0);
  auto offline = std::make_shared<Magic>(0, 1);
  EXPECT_FLOAT_EQ(scaleFact, 1.2f);  // the global still says who was made last
  ASSERT_EQ(look_render::renderSensorFrame(preview, sensorFrame()).pixelWidth(), 640);
  expectSize(preview->stages()[0]->inputTextureSize(), 640 / 2.4, 852 / 2.4);
  EXPECT_FLOAT_EQ(uniformFloats(*preview->stages()[0], "oneInvWidth")[0], 2.4f / 852);
  expectSize(preview->stages()[3]->inputTextureSize(), 640, 852);
  // And the same for the watercolour scale.
  auto oilPreview = std::make_shared<OilPaintFilter>(2);
  // The OilPaintFilter(0) built afterwards must not change the size the already-built quality-2
  // composite uses.
  auto oilOffline = std::make_shared<OilPaintFilter>(0);
  ASSERT_EQ(look_render::renderSensorFrame(oilPreview, sensorFrame()).pixelWidth(), 640);
  expectSize(oilPreview->stages()[1]->inputTextureSize(), 640 / 2.4, 852 / 2.4);
}

TEST_F(FlowCompositesTest, GradientStageMatchesSobel) {
  // A smooth random field with a hard-edged square: every gradient direction and size.
  const int n = 48;
  cv::Mat grey(n, n, CV_32F);
  // A fixed seed keeps the field, and so the comparison, the same on every run.
  cv::RNG rng(7);
  rng.fill(grey, cv::RNG::UNIFORM, 0.0, 1.0);
  cv::GaussianBlur(grey, grey, cv::Size(), 2.0);
  // Normalising into 0.1..0.9 leaves headroom, so the +0.3 square still forms a step; cv::min then
  // caps anything above 1.
  cv::normalize(grey, grey, 0.1, 0.9, cv::NORM_MINMAX);
  grey(cv::Rect(14, 18, 16, 12)) += 0.3f;
  grey = cv::min(grey, 1.0f);
  const kit::Image image = greyImage(grey);
  // The reference is built from the 8-bit values actually uploaded, so quantisation does not count
  // as error.
  cv::Mat quantised(n, n, CV_32F);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) quantised.at<float>(y, x) = image.pixelAt(x, y).r / 255.0f;
  cv::Mat sx, sy;
  cv::Sobel(quantised, sx, CV_32F, 1, 0, 3);
  cv::Sobel(quantised, sy, CV_32F, 0, 1, 3);

  auto direction = std::make_shared<DirectionFilter>(1.0f);
  // One pixel per step on this square fixture.
  direction->setFloatForUniform(1.0f / n, "oneInvWidth");
  direction->setFloatForUniform(1.0f / n, "oneInvHeight");
  const kit::Image out = runStage(direction, image);
  ASSERT_EQ(out.pixelWidth(), n);
  int worst = 0;
  // The one-pixel border is skipped, since there the 3x3 kernel reaches outside the image and edge
  // handling may differ.
  for (int y = 1; y < n - 1; ++y)
    for (int x = 1; x < n - 1; ++x) {
      const kit::RGBA8 p = out.pixelAt(x, y);
      // Dividing by 4 removes the 1-2-1 smoothing weight. A ramp rising 0.01 per pixel gives Sobel
      // 0.08 and gx 0.02, which encodes to red 130.
      const float gx = sx.at<float>(y, x) / 4, gy = sy.at<float>(y, x) / 4;
      const int wantR = int(std::lround(255 * std::clamp(0.5f + 0.5f * gx, 0.0f, 1.0f)));
      const int wantG = int(std::lround(255 * std::clamp(0.5f + 0.5f * gy, 0.0f, 1.0f)));
      // Blue holds the gradient magnitude, capped at 1.
      const int wantB = int(std::lround(255 * std::min(1.0f, std::hypot(gx, gy))));
      worst = std::max({worst, std::abs(p.r - wantR), std::abs(p.g - wantG), std::abs(p.b - wantB)});
    }
  // Every channel of every interior pixel must be within 2 levels of the reference.
  EXPECT_LE(worst, 2);
}

TEST_F(FlowCompositesTest, TensorFlowIsTheMinorEigenvector) {
  // A gradient field that turns across the fixture (concentric circles around a point
  // outside it), stored in the gradient contract.
  const int n = 40;
  cv::Mat gx(n, n, CV_32F), gy(n, n, CV_32F);
  std::vector<uint8_t> px(size_t(n) * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // The circles' centre (-15, 12) lies outside the 40 x 40 fixture, so r is at least 15, the
      // direction turns smoothly and there is never a division by zero.
      const double dx = x + 15, dy = y - 12, r = std::hypot(dx, dy);
      // The gradient magnitude varies between 0.1 and 0.5 with the radius, so the sizes vary while
      // the direction stays clean.
      const double m = 0.3 + 0.2 * std::sin(r * 0.7);
      uint8_t* p = &px[(size_t(y) * n + size_t(x)) * 4];
      p[0] = uint8_t(std::lround(255 * (0.5 + 0.5 * m * dx / r)));
      p[1] = uint8_t(std::lround(255 * (0.5 + 0.5 * m * dy / r)));
      p[2] = 0;
      p[3] = 255;
      // The reference decodes the stored bytes, so it sees the same quantised gradient as the
      // stage.
      gx.at<float>(y, x) = p[0] / 255.0f * 2 - 1;
      gy.at<float>(y, x) = p[1] / 255.0f * 2 - 1;
    }
  auto tensor = std::make_shared<StructTensorFIlter>(1.0f);
  tensor->setFloatForUniform(1.0f / n, "oneInvWidth");
  tensor->setFloatForUniform(1.0f / n, "oneInvHeight");
  const kit::Image out = runStage(tensor, kit::Image::fromRGBA(std::move(px), n, n));
  ASSERT_EQ(out.pixelWidth(), n);
  double worstDegrees = 0;
  // A margin of 3 keeps the 5 x 5 window off the border with one pixel to spare.
  for (int y = 3; y < n - 3; ++y)
    for (int x = 3; x < n - 3; ++x) {
      // The smoothed tensor, computed here over the same neighbourhood.
      double E = 0, F = 0, G = 0, total = 0;
      for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
          const int ring = std::max(std::abs(i), std::abs(j));
          // Skips the eight knight-move offsets such as (1, 2), leaving a rounded 5 x 5 window.
          if (ring == 2 && i != 0 && j != 0 && std::abs(i) != std::abs(j)) continue;
          // The weights are centre 4, direct neighbours 2, near diagonals 1, ring-2 axis points 1
          // and ring-2 corners 0.5, for a total of 4 + 8 + 4 + 4 + 2 = 22.
          double w = ring == 0 ? 4 : ring == 1 ? (i == 0 || j == 0 ? 2 : 1) : (i == 0 || j == 0 ? 1 : 0.5);
          const double a = gx.at<float>(y + j, x + i), b = gy.at<float>(y + j, x + i);
          E += w * a * a;
          F += w * a * b;
          G += w * b * b;
          total += w;
        }
      // The averaged structure tensor [E F; F G] is symmetric, so cv::eigen applies.
      cv::Matx22d J(E / total, F / total, F / total, G / total);
      cv::Mat values, vectors;
      cv::eigen(J, values, vectors);  // descending: row 1 is the minor eigenvector
      const double tx = vectors.at<double>(1, 0), ty = vectors.at<double>(1, 1);
      const kit::RGBA8 p = out.pixelAt(x, y);
      const double fx = p.r / 255.0 * 2 - 1, fy = p.g / 255.0 * 2 - 1;
      // The absolute value is taken because an eigenvector's sign is arbitrary. The stage's output
      // is normalised by its length, while cv::eigen already returns unit vectors.
      const double cosine = std::fabs(fx * tx + fy * ty) / std::hypot(fx, fy);
      worstDegrees = std::max(worstDegrees, std::acos(std::min(1.0, cosine)) * 180 / M_PI);
      EXPECT_GE(p.g, 127);  // sign convention: y >= 0
      EXPECT_GT(p.b, 200);  // a clean single direction: high anisotropy
    }
  EXPECT_LE(worstDegrees, 2.0);
}

// A sensor frame of an upright 640 x 852 picture in two grey halves: `left` left of
// x = 320, `right` from there on (a vertical edge).
kit::Image stepEdgeFrame(uint8_t left, uint8_t right) {
  // Columns 0..319 get `left` and 320..639 get `right`.
  std::vector<uint8_t> px(size_t(640) * 852 * 4);
  for (int y = 0; y < 852; ++y)
    for (int x = 0; x < 640; ++x) {
      uint8_t* p = &px[(size_t(y) * 640 + size_t(x)) * 4];
      p[0] = p[1] = p[2] = x < 320 ? left : right;
      p[3] = 255;
    }
  return look_render::sensorFrameFromUpright(kit::Image::fromRGBA(std::move(px), 640, 852));
}

TEST_F(FlowCompositesTest, LinesFollowAStepEdgeAndLeaveFlatAreasBlank) {
  // Both halves lighter than the print's shadow hatching.
  const kit::Image frame = stepEdgeFrame(190, 250);
  const struct {
    std::shared_ptr<MultiFilterConnect> look;
    size_t lineStage;
  } cases[] = {{std::make_shared<Magic>(0, 1), 4}, {std::make_shared<NewPrintFilter>(0), 6},
               {std::make_shared<CartoonEditFilter>(0), 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(typeid(*c.look).name());
    ASSERT_EQ(look_render::renderSensorFrame(c.look, frame).pixelWidth(), 640);
    const kit::Image lines = c.look->stages()[c.lineStage]->imageFromCurrentlyProcessedOutput();
    ASSERT_EQ(lines.pixelWidth(), 640);
    // The top and bottom 40 rows are skipped, and every 16th row in between is checked.
    for (int y = 40; y < 812; y += 16) {
      int darkest = 255, farthest = 255;
      // The band x = 300..339 straddles the edge at 320 and must hold some dark ink below 150.
      for (int x = 300; x < 340; ++x) darkest = std::min(darkest, int(lines.pixelAt(x, y).r));
      // These columns lie at least 40 pixels from the edge and must stay nearly white, above 245.
      for (int x : {20, 150, 280, 360, 480, 620}) farthest = std::min(farthest, int(lines.pixelAt(x, y).r));
      EXPECT_LT(darkest, 150) << "row " << y;
      EXPECT_GT(farthest, 245) << "row " << y;
    }
  }
}

TEST_F(FlowCompositesTest, ThePrintsPencilFollowsAClearEdgeAndLeansDiagonalOnFlatAreas) {
  auto print = std::make_shared<NewPrintFilter>(0);
  ASSERT_EQ(look_render::renderSensorFrame(print, stepEdgeFrame(40, 250)).pixelWidth(), 640);
  // The pencil stage's axis (ba, doubled angle): along the vertical edge (-1, 0), encoded
  // (0, 0.5); the diagonal (0, 1), encoded (0.5, 1).
  const kit::Image pencil = print->stages()[5]->imageFromCurrentlyProcessedOutput();
  ASSERT_EQ(pencil.pixelWidth(), 640);
  // Rows 100 to 750, every 50, are sampled well inside the picture.
  for (int y = 100; y < 800; y += 50) {
    const kit::RGBA8 edge = pencil.pixelAt(320, y);
    EXPECT_LE(int(edge.b), 3) << "row " << y;
    EXPECT_NEAR(int(edge.a), 128, 3) << "row " << y;
    // x = 60 and x = 580 lie deep inside the dark and light halves, away from the edge.
    for (int x : {60, 580}) {
      const kit::RGBA8 flat = pencil.pixelAt(x, y);
      EXPECT_NEAR(int(flat.b), 128, 3) << "row " << y << " x " << x;
      EXPECT_GE(int(flat.a), 252) << "row " << y << " x " << x;
    }
  }
}

// Both grey stages get a turned 852 x 640 input and a still image. Only GrayFilter (built with
// 1.2) must pass one frame on, at 640 x 852; GrayFilterP must pass none.
TEST_F(FlowCompositesTest, OnlyTheCartoonGreyStagePushesAStillOnward) {
  auto gray = std::make_shared<GrayFilter>(1.2f);
  auto grayP = std::make_shared<GrayFilterP>();
  for (const auto& stage : {std::static_pointer_cast<GlintFilter>(gray), std::static_pointer_cast<GlintFilter>(grayP)}) {
    auto target = std::make_shared<gpu_test::RecordingTarget>();
    stage->addTarget(target);
    stage->setInputSize({852, 640});
    stage->newImageReady();
    // The stages are told apart by pointer: the cast shares the same object.
    EXPECT_EQ(target->frames, stage == gray ? 1 : 0);
    if (stage == gray) {
      ASSERT_FALSE(target->sizes.empty());
      expectSize(target->sizes.back(), 640, 852);
    }
  }
}

TEST_F(FlowCompositesTest, LabStagesMatchOpenCVAndComeBack) {
  const kit::RGBA8 colours[] = {{255, 0, 0, 255}, {20, 140, 60, 255}, {30, 40, 200, 255},
                                {128, 128, 128, 255}, {250, 240, 200, 255}, {5, 5, 5, 255}};
  auto toLab = std::make_shared<ConvertToLAB>();
  auto fromLab = std::make_shared<ConvertFromLAB>();
  for (const kit::RGBA8& c : colours) {
    SCOPED_TRACE(gpu_test::str(c));
    // The colour is uniform, so any pixel of the turned output, such as (2, 3), will serve.
    const kit::Image flat = kit::Image::filled(8, 6, c);
    const kit::Image lab = runStage(toLab, flat);
    ASSERT_EQ(lab.pixelWidth(), 6);  // turned
    cv::Mat3f rgb(1, 1, cv::Vec3f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f)), want;
    // OpenCV's float Lab gives L in 0..100 and signed a*, b*. The stage stores L scaled to 0..255
    // and a*, b* offset by 128; grey 128 gives L 53.6, so red is about 136.7 and green and blue
    // about 128.
    cv::cvtColor(rgb, want, cv::COLOR_RGB2Lab);
    const cv::Vec3f w = want(0, 0);
    const kit::RGBA8 p = lab.pixelAt(2, 3);
    EXPECT_NEAR(p.r, w[0] / 100 * 255, 1.5);
    EXPECT_NEAR(p.g, w[1] + 128, 1.5);
    EXPECT_NEAR(p.b, w[2] + 128, 1.5);
    // The inverse turns the picture back, so (3, 2) is read in the restored 8 x 6 frame.
    const kit::RGBA8 back = runStage(fromLab, lab).pixelAt(3, 2);
    EXPECT_NEAR(back.r, c.r, 6);  // a* and b* in 8 bits: dark channels of strong colours move most
    EXPECT_NEAR(back.g, c.g, 6);
    EXPECT_NEAR(back.b, c.b, 6);
  }
  // Both bilateral variants must rotate and must load the same sigma uniforms, with width 852.
  for (const auto& bilateral : {std::static_pointer_cast<FlowBilateral>(std::make_shared<BilateralFilter>()),
                                std::static_pointer_cast<FlowBilateral>(std::make_shared<BilateralFilter2>())}) {
    EXPECT_EQ(bilateral->rotateFlag(), 1);
    EXPECT_FLOAT_EQ(uniformFloats(*bilateral, "inv_2sigma2")[0], 127.001953125f);
    EXPECT_FLOAT_EQ(uniformFloats(*bilateral, "inv_sigma_root_2pi")[0], 0.0008f);
    EXPECT_EQ(uniformInt(*bilateral, "width"), 852);
  }
}
