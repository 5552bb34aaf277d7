/*
 * Checks the GlintFilter stage on the GPU by building filters from fragment shaders, feeding them
 * images, pictures or raw textures, and reading each result back as a kit::Image to compare pixel
 * by pixel or byte by byte. The cases cover the default texture coordinates that turn a frame,
 * reuse of the still path, how sources and targets attach and detach, forced sizes, which slot
 * textures a filter deletes, the third-size blur into slot 1, uniform setters, and a shader that
 * fails to build.
 */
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

// Texture coordinates for the four quad corners in the order (0,0), (1,0), (0,1), (1,1), so each
// output point samples the same input point; tests set them to cancel the turn the default
// coordinates make.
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
  // The size is pushed with the sides swapped (3 x 5), because the default coordinates make the
  // output H wide and W tall.
  filter->setInputSize({double(H), double(W)});
  kit::Image out = filter->imageByFilteringImage(input);
  ASSERT_EQ(out.pixelWidth(), H);
  ASSERT_EQ(out.pixelHeight(), W);
  for (int j = 0; j < W; ++j) {
    for (int i = 0; i < H; ++i) {
      // Example: output (0, 0) must equal input (0, 2), the bottom-left input pixel, and output
      // (2, 4) must equal input (4, 0).
      EXPECT_EQ(str(out.pixelAt(i, j)), str(input.pixelAt(j, H - 1 - i))) << "output " << i << "," << j;
    }
  }
  // Detaching the picture leaves the filter without a size until the next frame.
  EXPECT_EQ(filter->inputTextureSize(), (kit::Size{0, 0}));
  // Slot 0 is emptied too once the still pass ends.
  EXPECT_EQ(filter->getInputTexture(0), 0u);
}

TEST_F(GlintFilterTest, StillsThroughOneFilterLookAsThroughAFreshOne) {
  // The still path keeps its source texture between calls: a second still of the same
  // size, a translucent one and one of another size each come out as from a new filter.
  const kit::Image stills[] = {pattern(5, 3), kit::Image::filled(5, 3, {200, 100, 50, 128}), pattern(4, 7),
                               pattern(5, 3)};
  // One filter runs every still in turn; the last still repeats the first size after a different
  // one, so a source texture kept at a stale size or with stale bytes would show.
  auto reused = std::make_shared<GlintFilter>(kGlintPassthroughFragmentShaderString);
  for (const kit::Image& still : stills) {
    const kit::Size size{double(still.pixelWidth()), double(still.pixelHeight())};
    reused->setInputSize(size);
    kit::Image again = reused->imageByFilteringImage(still);
    auto fresh = std::make_shared<GlintFilter>(kGlintPassthroughFragmentShaderString);
    fresh->setInputSize(size);
    kit::Image expected = fresh->imageByFilteringImage(still);
    ASSERT_FALSE(expected.isEmpty());
    // Byte equality with a new filter's output, including the alpha of the translucent still.
    EXPECT_EQ(again.toBytes(kit::PixelLayout::RGBA), expected.toBytes(kit::PixelLayout::RGBA));
  }
}

TEST_F(GlintFilterTest, FilteringWithoutASizeReportsNoImage) {
  // No setInputSize call precedes these, so the filter has no size.
  auto filter = std::make_shared<GlintFilter>(kGlintPassthroughFragmentShaderString);
  EXPECT_TRUE(filter->imageByFilteringImage(pattern(4, 4)).isEmpty());
  EXPECT_TRUE(filter->imageFromCurrentlyProcessedOutput().isEmpty());
  // An empty input image also gives an empty result.
  EXPECT_TRUE(filter->imageByFilteringImage(kit::Image()).isEmpty());
}

TEST_F(GlintFilterTest, TargetsKeepTheOutputTextureNameAcrossSizeChanges) {
  auto provider = std::make_shared<ImageProvider>();
  auto first = std::make_shared<GlintFilter>(kGlintPassthroughFragmentShaderString);
  auto second = std::make_shared<GlintFilter>(kGlintPassthroughFragmentShaderString);
  // Straight coordinates on both stages, so each image passes through unturned and can be compared
  // with the input bytes.
  for (auto& f : {first, second}) f->setTextureCoordinate(kStraightCoordinates);
  provider->addTarget(first);
  first->addTarget(second);
  // The output texture name is taken once, before any image is opened, and must be what second
  // holds in slot 0.
  const GLuint name = first->getOutputTexture();
  ASSERT_EQ(second->getInputTexture(0), name);

  // Three sizes in turn (4 x 4, 6 x 2, 3 x 7) with different blue values; each size change must
  // keep the same texture name, since second stays linked to the name it was given.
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

  // A fresh filter offers slot 0; once the picture is attached, the next free index is 1.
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
  // Nothing was pushed to the target, so it recorded no size.
  EXPECT_EQ(target->sizes.size(), 0u);

  // With ignoreUpdates set, the filter names this target as the one to skip, and a new frame does
  // not reach it.
  target->ignoreUpdates = true;
  filter->addTarget(target);
  filter->addTarget(target);  // already attached
  EXPECT_EQ(filter->targets().size(), 1u);
  EXPECT_EQ(filter->targetToIgnoreForUpdates(), target);
  filter->setInputSize({2, 2});
  filter->newFrameReadyAtTime(1.0);
  EXPECT_EQ(target->frames, 0);  // attached, but not pushed to

  // Removing an attached target clears it: its texture goes to 0, it is last told size 0 x 0, and
  // the skip slot empties.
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
  // A forced 4 x 6 wins over the 100 x 100 pushed next; forcing 0 x 0 lifts it, so the 8 x 8 push
  // is taken.
  filter->forceProcessingAtSize({4, 6});
  filter->setInputSize({100, 100});
  EXPECT_EQ(filter->inputTextureSize(), (kit::Size{4, 6}));
  filter->forceProcessingAtSize({0, 0});
  filter->setInputSize({8, 8});
  EXPECT_EQ(filter->inputTextureSize(), (kit::Size{8, 8}));

  // A stage that turns pushed sizes keeps a forced size as given.
  auto turning = std::make_shared<GlintRotationFilter>(0);
  // Rotation mode 0 swaps pushed sizes (640 x 852 is announced as 852 x 640 in GlintStagesTest),
  // but the forced 4 x 6 is kept unswapped.
  turning->forceProcessingAtSize({4, 6});
  EXPECT_EQ(turning->inputTextureSize(), (kit::Size{4, 6}));
}

TEST_F(GlintFilterTest, OwnsOnlyTheTexturesItLoadedItself) {
  GLuint external = 0, loaded = 0;
  {
    // The external texture is made with the image-processing context held for this scope only and
    // given 1 x 1 storage with no pixel data.
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    glGenTextures(1, &external);
    glBindTexture(GL_TEXTURE_2D, external);
    kit::glLoadBoundTexture(1, 1, nullptr, kit::GLPixelOrder::RGBA);
  }
  {
    auto filter = std::make_shared<GlintFilter>(kShowSlot1Shader);
    // Slot 0 gets the outside texture and slot 1 a texture the filter uploads from an image;
    // leaving the scope destroys the filter.
    filter->setInputTextureAtIndex(external, 0);
    filter->setInputTextureformImage(pattern(2, 2));
    loaded = filter->getInputTexture(1);
    ASSERT_NE(loaded, 0u);
  }
  // The context is held from here to the end of the test for the glIsTexture checks.
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  EXPECT_TRUE(glIsTexture(external)) << "an external slot-0 texture is left alone";
  EXPECT_FALSE(glIsTexture(loaded)) << "a loaded texture goes with its filter";

  {
    // A link into slot 2 leaves the image owned in slot 1: it goes with the filter, once.
    auto filter = std::make_shared<GlintFilter>(kShowSlot1Shader);
    filter->setInputTextureformImage(pattern(2, 2));
    loaded = filter->getInputTexture(1);
    // Linking the outside texture into slot 2 leaves slot 1's uploaded texture alive.
    filter->setInputTexture2AtIndex(external, 2);
    EXPECT_EQ(filter->getInputTexture(2), external);
    EXPECT_TRUE(glIsTexture(loaded));
  }
  EXPECT_FALSE(glIsTexture(loaded)) << "slot 1 still owned its image";
  EXPECT_TRUE(glIsTexture(external));

  {
    // An outside texture handed to slot 1 takes the place of the owned image, which goes.
    auto filter = std::make_shared<GlintFilter>(kShowSlot1Shader);
    filter->setInputTextureformImage(pattern(2, 2));
    loaded = filter->getInputTexture(1);
    // Linking the outside texture into slot 1 deletes the uploaded one at once.
    filter->setInputTexture2AtIndex(external, 1);
    EXPECT_FALSE(glIsTexture(loaded));
  }
  EXPECT_TRUE(glIsTexture(external)) << "a linked texture is never deleted by the receiver";
  // No filter deleted the outside texture, so the test does.
  glDeleteTextures(1, &external);
}

TEST_F(GlintFilterTest, TextureImageFromTheFilterFolderAndAMissingOne) {
  auto filter = std::make_shared<GlintFilter>(kShowSlot1Shader);
  // A name not found logs an error line naming the file and leaves slot 1 at 0.
  filter->setInputTextureImage("no_such_texture.png");
  EXPECT_EQ(filter->getInputTexture(1), 0u);
  EXPECT_TRUE(logContains("E>: "));
  EXPECT_TRUE(logContains("no_such_texture.png"));
  EXPECT_TRUE(GlintOutput::decodeImageByName("no_such_texture.png").isEmpty());

  // An in-memory image in slot 1 is what the shader samples, bytes as stored.
  kit::Image lookup = pattern(3, 2);
  filter->setInputTextureformImage(lookup);
  // Straight coordinates and a 3 x 2 size; slot 0 gets a pattern with blue 0, which the shader
  // never samples, so the output must equal the lookup bytes.
  filter->setTextureCoordinate(kStraightCoordinates);
  filter->setInputSize({3, 2});
  kit::Image out = filter->imageByFilteringImage(pattern(3, 2, 0));
  EXPECT_EQ(out.toBytes(kit::PixelLayout::RGBA), lookup.toBytes(kit::PixelLayout::RGBA));
}

TEST_F(GlintFilterTest, BlurredThirdSizeCopyOfSlot0LandsInSlot1) {
  // A 6 x 3 frame whose row 0 reads 30 at column 0 and 90 at column 3: the grid is
  // 2 x 1, each grid pixel the mean of five clamped taps: (3*30 + 2*90)/5 = 54 and
  // (2*30 + 3*90)/5 = 66.
  std::vector<uint8_t> px(6 * 3 * 4, 0);
  // Alpha 255 for every pixel; red, green and blue start at 0.
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  px[0] = 30;
  // Byte offset 12 is the red of pixel (3, 0).
  px[3 * 4] = 90;
  auto picture = std::make_shared<GlintPicture>(kit::Image::fromRGBA(px, 6, 3));
  auto filter = std::make_shared<GlintFilter>(kShowSlot1Shader);
  picture->addTarget(filter);
  filter->setInputSize({6, 3});
  // The blur reads the picture in slot 0 and writes a 2 x 1 texture, a third of 6 x 3, into slot
  // 1.
  filter->blurSrcImgToTexture2();
  const GLuint first = filter->getInputTexture(1);
  kit::Image blurred = gpu_test::readTexture(first, 2, 1);
  EXPECT_EQ(int(blurred.pixelAt(0, 0).r), 54);
  EXPECT_EQ(int(blurred.pixelAt(1, 0).r), 66);
  // A second blur must not make a new slot-1 texture.
  filter->blurSrcImgToTexture2();
  EXPECT_EQ(filter->getInputTexture(1), first) << "the filter's own slot-1 texture is reused";
}

TEST_F(GlintFilterTest, BlurOfAnInputUnderThreePixelsIsAnEmptyTexture) {
  // Each size has a side below 3, and 0 x 0 has none; the picture itself is 9 x 9, but the pushed
  // size decides the blur size.
  for (kit::Size size : {kit::Size{2, 9}, kit::Size{9, 2}, kit::Size{0, 0}}) {
    auto picture = std::make_shared<GlintPicture>(pattern(9, 9));
    auto filter = std::make_shared<GlintFilter>(kShowSlot1Shader);
    picture->addTarget(filter);
    filter->setInputSize(size);
    filter->blurSrcImgToTexture2();
    // Slot 1 gets a texture name but no storage, so a framebuffer with it attached is not
    // complete.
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
  // 51 / 255 and 102 / 255 read back as 51 and 102; 0.5 * 0.4 + 0.2 = 0.4, and 0.4 * 255 = 102.
  EXPECT_EQ(str(p), str({51, 102, 102, 255}));
}

TEST_F(GlintFilterTest, AShaderThatDoesNotLinkEndsInTheAssertionAfterItsLogs) {
  // The threadsafe style runs the death test in a freshly started copy of the test binary.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto build = [] {
    kit::setLogSink(nullptr);  // log lines to standard error, where the check reads them
    // Building a filter from source that does not compile must abort; the pattern below needs its
    // log lines in this order, ending with the link failure.
    GlintFilter filter("void main() { this is not glsl");
  };
  EXPECT_DEATH(build(),
               "E>: .*Shader compile log.*Failed to compile fragment shader.*Program link log.*"
               "Fragment shader compile log.*Vertex shader compile log.*Filter shader link failed");
}

}  // namespace
