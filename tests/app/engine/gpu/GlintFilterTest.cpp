#include <gtest/gtest.h>

#include "app/engine/gpu/GlintFilter.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintPicture.h"
#include "app/engine/gpu/GlintRotationFilter.h"
#include "app/engine/gpu/GlintShaders.h"
#include "app/engine/gpu/ImageProvider.h"
#include "platform/foundation/Log.h"
#include "platform/gl/GLTexture.h"
#include "tests/app/engine/gpu/GpuTestSupport.h"
#include "tests/support/TestEnv.h"

namespace {

using gpu_test::pattern;
using gpu_test::str;

constexpr GLfloat kStraightCoordinates[8] = {0, 0, 1, 0, 0, 1, 1, 1};

// Shows slot 1, to look at what a filter put there.
const char* const kShowSlot1Shader = R"(
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
void main() { gl_FragColor = texture2D(inputImageTexture2, textureCoordinate); }
)";

class GlintFilterTest : public kit_test::KitTest {};

TEST_F(GlintFilterTest, DefaultCoordinatesTurnALandscapeFrameUpright) {
  // Output point (x, y) samples the input at (y, 1 - x): with the sides swapped, output
  // pixel (column i, row j) is input pixel (column j, row H - 1 - i).
  const int W = 5, H = 3;
  kit::Image input = pattern(W, H);
  auto filter = std::make_shared<GlintFilter>(kGlintPassthroughFragmentShaderString);
  filter->setInputSize({double(H), double(W)});
  kit::Image out = filter->imageByFilteringImage(input);
  ASSERT_EQ(out.pixelWidth(), H);
  ASSERT_EQ(out.pixelHeight(), W);
  for (int j = 0; j < W; ++j) {
    for (int i = 0; i < H; ++i) {
      EXPECT_EQ(str(out.pixelAt(i, j)), str(input.pixelAt(j, H - 1 - i))) << "output " << i << "," << j;
    }
  }
  // Detaching the picture leaves the filter without a size until the next frame.
  EXPECT_EQ(filter->inputTextureSize(), (kit::Size{0, 0}));
  EXPECT_EQ(filter->getInputTexture(0), 0u);
}

TEST_F(GlintFilterTest, StillsThroughOneFilterLookAsThroughAFreshOne) {
  // The still path keeps its source texture between calls: a second still of the same
  // size, a translucent one and one of another size each come out as from a new filter.
  const kit::Image stills[] = {pattern(5, 3), kit::Image::filled(5, 3, {200, 100, 50, 128}), pattern(4, 7),
                               pattern(5, 3)};
  auto reused = std::make_shared<GlintFilter>(kGlintPassthroughFragmentShaderString);
  for (const kit::Image& still : stills) {
    const kit::Size size{double(still.pixelWidth()), double(still.pixelHeight())};
    reused->setInputSize(size);
    kit::Image again = reused->imageByFilteringImage(still);
    auto fresh = std::make_shared<GlintFilter>(kGlintPassthroughFragmentShaderString);
    fresh->setInputSize(size);
    kit::Image expected = fresh->imageByFilteringImage(still);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(again.toBytes(kit::PixelLayout::RGBA), expected.toBytes(kit::PixelLayout::RGBA));
  }
}

TEST_F(GlintFilterTest, FilteringWithoutASizeReportsNoImage) {
  auto filter = std::make_shared<GlintFilter>(kGlintPassthroughFragmentShaderString);
  EXPECT_TRUE(filter->imageByFilteringImage(pattern(4, 4)).isEmpty());
  EXPECT_TRUE(filter->imageFromCurrentlyProcessedOutput().isEmpty());
  EXPECT_TRUE(filter->imageByFilteringImage(kit::Image()).isEmpty());
}

TEST_F(GlintFilterTest, TargetsKeepTheOutputTextureNameAcrossSizeChanges) {
  auto provider = std::make_shared<ImageProvider>();
  auto first = std::make_shared<GlintFilter>(kGlintPassthroughFragmentShaderString);
  auto second = std::make_shared<GlintFilter>(kGlintPassthroughFragmentShaderString);
  for (auto& f : {first, second}) f->setTextureCoordinate(kStraightCoordinates);
  provider->addTarget(first);
  first->addTarget(second);
  const GLuint name = first->getOutputTexture();
  ASSERT_EQ(second->getInputTexture(0), name);

  for (kit::Image input : {pattern(4, 4), pattern(6, 2, 10), pattern(3, 7, 200)}) {
    provider->openImage(input);
    EXPECT_EQ(first->getOutputTexture(), name);
    kit::Image out = second->imageFromCurrentlyProcessedOutput();
    ASSERT_EQ(out.pixelWidth(), input.pixelWidth());
    ASSERT_EQ(out.pixelHeight(), input.pixelHeight());
    EXPECT_EQ(out.toBytes(kit::PixelLayout::RGBA), input.toBytes(kit::PixelLayout::RGBA));
  }
}

TEST_F(GlintFilterTest, AttachingAndDetachingFollowTheSlots) {
  auto picture = std::make_shared<GlintPicture>(pattern(2, 2));
  auto filter = std::make_shared<GlintFilter>(kGlintPassthroughFragmentShaderString);
  auto target = std::make_shared<gpu_test::RecordingTarget>();

  EXPECT_EQ(filter->nextAvailableTextureIndex(), 0);
  picture->addTarget(filter);
  EXPECT_EQ(filter->getInputTexture(0), picture->getOutputTexture());
  EXPECT_EQ(filter->nextAvailableTextureIndex(), 1);

  // A second source lands at index 1, which the filter ignores.
  auto other = std::make_shared<GlintPicture>(pattern(2, 2));
  other->addTarget(filter);
  EXPECT_EQ(other->targetTextureIndices(), std::vector<int>{1});
  EXPECT_EQ(filter->getInputTexture(0), picture->getOutputTexture());

  // Removing a stage that is not attached changes nothing.
  filter->removeTarget(target);
  EXPECT_EQ(target->sizes.size(), 0u);

  target->ignoreUpdates = true;
  filter->addTarget(target);
  filter->addTarget(target);  // already attached
  EXPECT_EQ(filter->targets().size(), 1u);
  EXPECT_EQ(filter->targetToIgnoreForUpdates(), target);
  filter->setInputSize({2, 2});
  filter->newFrameReadyAtTime(1.0);
  EXPECT_EQ(target->frames, 0);  // attached, but not pushed to

  filter->removeTarget(target);
  EXPECT_EQ(filter->targetToIgnoreForUpdates(), nullptr);
  EXPECT_EQ(target->texture, 0u);
  ASSERT_FALSE(target->sizes.empty());
  EXPECT_EQ(target->sizes.back(), (kit::Size{0, 0}));

  other->removeTarget(filter);  // index 1: slot 0 keeps the first picture
  EXPECT_EQ(filter->getInputTexture(0), picture->getOutputTexture());
}

TEST_F(GlintFilterTest, ForcedSizeWinsOverPushedSizes) {
  auto filter = std::make_shared<GlintFilter>(kGlintPassthroughFragmentShaderString);
  filter->forceProcessingAtSize({4, 6});
  filter->setInputSize({100, 100});
  EXPECT_EQ(filter->inputTextureSize(), (kit::Size{4, 6}));
  filter->forceProcessingAtSize({0, 0});
  filter->setInputSize({8, 8});
  EXPECT_EQ(filter->inputTextureSize(), (kit::Size{8, 8}));

  // A stage that turns pushed sizes keeps a forced size as given.
  auto turning = std::make_shared<GlintRotationFilter>(0);
  turning->forceProcessingAtSize({4, 6});
  EXPECT_EQ(turning->inputTextureSize(), (kit::Size{4, 6}));
}

TEST_F(GlintFilterTest, OwnsOnlyTheTexturesItLoadedItself) {
  GLuint external = 0, loaded = 0, replacedInSlot2 = 0;
  {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    glGenTextures(1, &external);
    glBindTexture(GL_TEXTURE_2D, external);
    kit::glLoadBoundTexture(1, 1, nullptr, kit::GLPixelOrder::RGBA);
  }
  {
    auto filter = std::make_shared<GlintFilter>(kShowSlot1Shader);
    filter->setInputTextureAtIndex(external, 0);
    filter->setInputTextureformImage(pattern(2, 2));
    loaded = filter->getInputTexture(1);
    ASSERT_NE(loaded, 0u);
  }
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  EXPECT_TRUE(glIsTexture(external)) << "an external slot-0 texture is left alone";
  EXPECT_FALSE(glIsTexture(loaded)) << "a loaded texture goes with its filter";

  {
    // A later external texture in slot 2 replaces the loaded one's ownership rule: the
    // first hand-over deletes what the filter owned, and nothing external is deleted.
    auto filter = std::make_shared<GlintFilter>(kShowSlot1Shader);
    filter->setInputTextureformImage(pattern(2, 2));
    replacedInSlot2 = filter->getInputTexture(1);
    filter->setInputTexture2AtIndex(external, 2);
    EXPECT_EQ(filter->getInputTexture(2), external);
  }
  EXPECT_TRUE(glIsTexture(replacedInSlot2)) << "slot 1 kept its texture; ownership passed";
  EXPECT_TRUE(glIsTexture(external));
  glDeleteTextures(1, &external);
  glDeleteTextures(1, &replacedInSlot2);
}

TEST_F(GlintFilterTest, TextureImageFromTheFilterFolderAndAMissingOne) {
  auto filter = std::make_shared<GlintFilter>(kShowSlot1Shader);
  filter->setInputTextureImage("no_such_texture.png");
  EXPECT_EQ(filter->getInputTexture(1), 0u);
  EXPECT_TRUE(logContains("E>: "));
  EXPECT_TRUE(logContains("no_such_texture.png"));
  EXPECT_TRUE(GlintOutput::decodeImageByName("no_such_texture.png").isEmpty());

  // An in-memory image in slot 1 is what the shader samples, bytes as stored.
  kit::Image lookup = pattern(3, 2);
  filter->setInputTextureformImage(lookup);
  filter->setTextureCoordinate(kStraightCoordinates);
  filter->setInputSize({3, 2});
  kit::Image out = filter->imageByFilteringImage(pattern(3, 2, 0));
  EXPECT_EQ(out.toBytes(kit::PixelLayout::RGBA), lookup.toBytes(kit::PixelLayout::RGBA));
}

// Red values of a one-pixel-high row feed the horizontal pass; a one-pixel-wide column
// the vertical pass, which smooths in place from the top.
struct BlurCase {
  const char* name;
  int width, height;
  std::vector<std::pair<std::pair<int, int>, uint8_t>> red;  // (x, y) -> red
  std::vector<uint8_t> expectedRed;                        // grid pixels, row by row
};

TEST_F(GlintFilterTest, BlurredThirdSizeCopyHasExactValues) {
  const std::vector<BlurCase> cases = {
      // Columns 0, 3, 6 of row 0 are read; clamped neighbours repeat the edge.
      {"horizontal", 9, 3, {{{0, 0}, 10}, {{3, 0}, 21}, {{6, 0}, 255}, {{1, 0}, 99}}, {61, 110, 159}},
      // Rows 0, 3, 6: (3*100+50+200)/5 = 110; then (2*110+50+2*200)/5 = 134;
      // then (110+134+3*200)/5 = 168.8 -> 168.
      {"vertical", 3, 9, {{{0, 0}, 100}, {{0, 3}, 50}, {{0, 6}, 200}, {{0, 1}, 7}}, {110, 134, 168}},
      {"one grid pixel", 5, 5, {{{0, 0}, 40}}, {40}},
  };
  for (const BlurCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> px(size_t(c.width) * c.height * 4, 0);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    for (auto& [xy, red] : c.red) px[(size_t(xy.second) * c.width + xy.first) * 4] = red;
    kit::Image input = kit::Image::fromRGBA(px, c.width, c.height);

    auto picture = std::make_shared<GlintPicture>(input);
    auto filter = std::make_shared<GlintFilter>(kShowSlot1Shader);
    picture->addTarget(filter);
    filter->setInputSize({double(c.width), double(c.height)});
    filter->blurSrcImgToTexture2();
    const int W = c.width / 3, H = c.height / 3;
    kit::Image blurred = gpu_test::readTexture(filter->getInputTexture(1), W, H);
    ASSERT_EQ(size_t(W * H), c.expectedRed.size());
    for (int k = 0; k < W * H; ++k) {
      kit::RGBA8 p = blurred.pixelAt(k % W, k / W);
      EXPECT_EQ(int(p.r), int(c.expectedRed[size_t(k)])) << "grid pixel " << k;
      EXPECT_EQ(int(p.g), 0);
      EXPECT_EQ(int(p.a), 255);
    }
  }
}

TEST_F(GlintFilterTest, BlurOfAnInputUnderThreePixelsIsAnEmptyTexture) {
  for (kit::Size size : {kit::Size{2, 9}, kit::Size{9, 2}, kit::Size{0, 0}}) {
    auto picture = std::make_shared<GlintPicture>(pattern(9, 9));
    auto filter = std::make_shared<GlintFilter>(kShowSlot1Shader);
    picture->addTarget(filter);
    filter->setInputSize(size);
    filter->blurSrcImgToTexture2();
    ASSERT_NE(filter->getInputTexture(1), 0u);
    EXPECT_FALSE(gpu_test::textureIsRenderable(filter->getInputTexture(1)))
        << size.width << " x " << size.height;
  }
}

TEST_F(GlintFilterTest, UniformSettersReachTheShader) {
  const char* shader = R"(
    varying highp vec2 textureCoordinate;
    uniform sampler2D inputImageTexture;
    uniform int width;
    uniform int height;
    uniform mediump float gain;
    uniform mediump vec2 pair;
    void main() {
      gl_FragColor = vec4(float(width) / 255.0, float(height) / 255.0, gain * pair.x + pair.y, 1.0);
    })";
  auto filter = std::make_shared<GlintFilter>(shader);
  filter->setWidthAndHeight(51, 102);
  filter->setFloatForUniform(0.5f, "gain");
  GLfloat pair[2] = {0.4f, 0.2f};
  filter->setFloatVec2ForUniform(pair, "pair");
  filter->setInputSize({1, 1});
  kit::RGBA8 p = filter->imageByFilteringImage(pattern(1, 1)).pixelAt(0, 0);
  EXPECT_EQ(str(p), str({51, 102, 102, 255}));
}

TEST_F(GlintFilterTest, AShaderThatDoesNotLinkEndsInTheAssertionAfterItsLogs) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto build = [] {
    kit::setLogSink(nullptr);  // log lines to standard error, where the check reads them
    GlintFilter filter("void main() { this is not glsl");
  };
  EXPECT_DEATH(build(),
               "E>: .*Shader compile log.*Failed to compile fragment shader.*Program link log.*"
               "Fragment shader compile log.*Vertex shader compile log.*Filter shader link failed");
}

}  // namespace
