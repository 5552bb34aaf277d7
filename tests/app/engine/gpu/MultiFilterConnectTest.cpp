#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/engine/gpu/BaseImageFilter.h"
#include "app/engine/gpu/GPUCanvas.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintShaders.h"
#include "app/engine/gpu/ImageProvider.h"
#include "app/engine/gpu/MultiFilterConnect.h"
#include "app/engine/gpu/ScrambledTexture.h"
#include "platform/foundation/Files.h"
#include "tests/app/engine/gpu/GpuTestSupport.h"
#include "tests/support/TestEnv.h"

namespace {

using gpu_test::pattern;
using gpu_test::RecordingTarget;
using gpu_test::str;

// One stage's view of a pass: who drew, at which size, with which slot textures.
struct Pass {
  std::string stage;
  kit::Size size;
  GLuint slots[3];
};

// A pass-through stage that writes what it sees into a shared log.
class RecordingStage : public BaseImageFilter {
 public:
  RecordingStage(std::string name, std::vector<Pass>* passes, bool rotate = false)
      : BaseImageFilter(kGlintPassthroughFragmentShaderString, rotate), name_(std::move(name)), passes_(passes) {}

  void onDrawFrameGLSL() override {
    passes_->push_back({name_, inputTextureSize(), {getInputTexture(0), getInputTexture(1), getInputTexture(2)}});
  }
  void setInputSize(kit::Size size) override {
    givenSizes.push_back(size);
    BaseImageFilter::setInputSize(size);
  }
  void setWidthAndHeight(int width, int height) override { widthAndHeight = {double(width), double(height)}; }

  std::vector<kit::Size> givenSizes;
  kit::Size widthAndHeight;

 private:
  std::string name_;
  std::vector<Pass>* passes_;
};

// The composite under test: three recording stages A, B, C and the given links.
class RecordingComposite : public MultiFilterConnect {
 public:
  RecordingComposite(float scale, const std::vector<InputOutputPair>& links, std::vector<Pass>* passes)
      : MultiFilterConnect(scale) {
    for (const char* name : {"A", "B", "C"}) {
      stages.push_back(std::make_shared<RecordingStage>(name, passes));
      addFilter(stages.back());
    }
    for (const InputOutputPair& link : links) setOutputForInputForIndex(link.getOutput(), link.getInput(), link.getIndex());
  }
  std::vector<std::shared_ptr<RecordingStage>> stages;
};

GLuint makeTexture() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  return texture;
}

class MultiFilterConnectTest : public kit_test::KitTest {
 protected:
  void TearDown() override {
    scaleFact = 1.0f;
    KitTest::TearDown();
  }
};

TEST_F(MultiFilterConnectTest, DistributesLinksThenStageZeroThenRendersDownTheChain) {
  std::vector<Pass> passes;
  // C slot 1 <- composite input; C slot 2 <- A's output; A slot 1 <- B's output (then
  // overridden by the composite's own empty slot 1).
  auto composite = std::make_shared<RecordingComposite>(
      1.0f, std::vector<InputOutputPair>{{-1, 2, 1}, {0, 2, 2}, {1, 0, 1}}, &passes);
  auto outside = std::make_shared<RecordingTarget>();
  composite->addTarget(outside);
  EXPECT_TRUE(composite->targets().empty()) << "outside targets hang on the last stage";
  EXPECT_EQ(outside->texture, composite->stages[2]->getOutputTexture());

  const GLuint frame = makeTexture();
  composite->setInputTextureAtIndex(frame, 0);
  composite->setInputSize({8, 6});
  for (int n = 0; n < 2; ++n) composite->newFrameReadyAtTime(n);

  ASSERT_EQ(passes.size(), 6u);
  for (int n = 0; n < 2; ++n) {
    const Pass* p = &passes[size_t(3 * n)];
    EXPECT_EQ(p[0].stage + p[1].stage + p[2].stage, "ABC");
    EXPECT_EQ(p[0].slots[0], frame);
    EXPECT_EQ(p[0].slots[1], 0u) << "the composite's empty slot 1 wins over the link into stage 0";
    EXPECT_EQ(p[2].slots[0], composite->stages[1]->getOutputTexture());
    EXPECT_EQ(p[2].slots[1], frame) << "link -1 feeds the composite's own input";
    EXPECT_EQ(p[2].slots[2], composite->stages[0]->getOutputTexture());
    EXPECT_EQ(p[2].size, (kit::Size{8, 6}));
  }
  EXPECT_EQ(outside->frames, 2);
  EXPECT_EQ(outside->sizes.back(), (kit::Size{8, 6}));

  // The composite's own list is empty: removing targets there does not reach the chain.
  composite->removeAllTargets();
  EXPECT_EQ(composite->stages[2]->targets().size(), 1u);
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  glDeleteTextures(1, &frame);
}

TEST_F(MultiFilterConnectTest, ScaleIsTakenAtCreationAndKeptByEachComposite) {
  std::vector<Pass> passes;
  auto halved = std::make_shared<RecordingComposite>(2.0f, std::vector<InputOutputPair>{}, &passes);
  EXPECT_FLOAT_EQ(scaleFact, 2.0f);
  // A composite made later (an offline one, say) sets the global value again...
  auto full = std::make_shared<RecordingComposite>(1.0f, std::vector<InputOutputPair>{}, &passes);
  EXPECT_FLOAT_EQ(scaleFact, 1.0f);
  // ...without changing the sizes of the one already running.
  const GLuint frame = makeTexture();
  for (auto& composite : {halved, full}) {
    composite->setInputTextureAtIndex(frame, 0);
    composite->setInputSize({852, 640});
    composite->newFrameReadyAtTime(0);
  }
  EXPECT_EQ(halved->stages[0]->givenSizes.back(), (kit::Size{426, 320}));
  EXPECT_EQ(full->stages[0]->givenSizes.back(), (kit::Size{852, 640}));
  EXPECT_FLOAT_EQ(halved->compositeScale(), 2.0f);
  // A class that passes no scale keeps the one in force.
  EXPECT_FLOAT_EQ(MultiFilterConnect().compositeScale(), 1.0f);
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  glDeleteTextures(1, &frame);
}

TEST_F(MultiFilterConnectTest, VertexAndCoordinatesReachStageZeroSizeUniformsEveryStage) {
  std::vector<Pass> passes;
  RecordingComposite composite(1.0f, {}, &passes);
  const GLfloat half[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  composite.setVertex(half);
  composite.setTextureCoordinate(BaseImageFilter::kDefaultTextureCoordinates.data());
  composite.setWidthAndHeight(852, 640);
  EXPECT_EQ(composite.stages[0]->vertices()[0], -0.5f);
  EXPECT_EQ(composite.stages[0]->textureCoordinates(), BaseImageFilter::kDefaultTextureCoordinates);
  for (int i : {1, 2}) {
    EXPECT_EQ(composite.stages[size_t(i)]->vertices(), GlintFilter::kFullQuadVertices);
    EXPECT_EQ(composite.stages[size_t(i)]->textureCoordinates(), BaseImageFilter::kStraightTextureCoordinates);
  }
  for (auto& stage : composite.stages) EXPECT_EQ(stage->widthAndHeight, (kit::Size{852, 640}));
  // A composite without stages ignores frames.
  MultiFilterConnect empty;
  empty.newFrameReadyAtTime(0);
  EXPECT_TRUE(empty.imageFromCurrentlyProcessedOutput().isEmpty());
}

TEST_F(MultiFilterConnectTest, RoutingProbeOnRealTextures) {
  // A paints solid blue, B passes A on, C shows its slot 1: with the link (-1, 2, 1) the
  // composite's output is its own input picture, whatever A and B drew.
  const char* blue = R"(
    varying highp vec2 textureCoordinate;
    uniform sampler2D inputImageTexture;
    void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); })";
  const char* showSlot1 = R"(
    varying highp vec2 textureCoordinate;
    uniform sampler2D inputImageTexture;
    uniform sampler2D inputImageTexture2;
    void main() { gl_FragColor = texture2D(inputImageTexture2, textureCoordinate); })";
  auto composite = std::make_shared<MultiFilterConnect>(1.0f);
  auto a = std::make_shared<BaseImageFilter>(blue, false);
  auto b = std::make_shared<BaseImageFilter>(kGlintPassthroughFragmentShaderString, false);
  auto c = std::make_shared<BaseImageFilter>(showSlot1, false);
  for (auto& stage : {a, b, c}) composite->addFilter(stage);
  composite->setOutputForInputForIndex(-1, 2, 1);

  auto provider = std::make_shared<ImageProvider>();
  provider->addTarget(composite);
  const kit::Image input = pattern(5, 3);
  provider->openImage(input);
  kit::Image out = composite->imageFromCurrentlyProcessedOutput();
  ASSERT_EQ(out.pixelWidth(), 5);
  EXPECT_EQ(out.toBytes(kit::PixelLayout::RGBA), input.toBytes(kit::PixelLayout::RGBA));
  EXPECT_EQ(str(b->imageFromCurrentlyProcessedOutput().pixelAt(2, 1)), str({0, 0, 255, 255}));

  // The still path of a composite whose first stage holds a live frame answers the last
  // stage's current look without drawing the still.
  kit::Image still = composite->imageByFilteringImage(pattern(5, 3, 250));
  EXPECT_EQ(still.toBytes(kit::PixelLayout::RGBA), input.toBytes(kit::PixelLayout::RGBA));
}

class GPUCanvasTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    previous_ = std::getenv("QV_RESOURCES") ? std::getenv("QV_RESOURCES") : "";
    setenv("QV_RESOURCES", dirs().path().c_str(), 1);
    kit::Paths::reload();
    kit::makeDirectories(dirs().file("Filter"));
  }
  void TearDown() override {
    setenv("QV_RESOURCES", previous_.c_str(), 1);
    kit::Paths::reload();
    KitTest::TearDown();
  }
  void writeTexture(const std::string& name, const kit::Image& image) {
    std::vector<uint8_t> bytes = scrambled_texture::encode(image);
    ASSERT_TRUE(kit::writeFileAtomic(dirs().file("Filter/" + name), kit::Data(bytes.begin(), bytes.end())));
  }
  // A filter drawing a flat grey frame with the canvas over it.
  kit::Image renderGrey(const std::shared_ptr<GPUCanvas>& canvas, int width, int height) {
    auto filter = std::make_shared<BaseImageFilter>(kGlintPassthroughFragmentShaderString, false);
    filter->setOriginRenderer(canvas);
    filter->setInputSize({double(width), double(height)});
    return filter->imageByFilteringImage(kit::Image::filled(width, height, {100, 100, 100, 255}));
  }

 private:
  std::string previous_;
};

TEST_F(GPUCanvasTest, NothingSelectedDrawsAndLoadsNothing) {
  writeTexture("mask3.png", kit::Image::filled(4, 4, {0, 0, 0, 255}));
  auto canvas = std::make_shared<GPUCanvas>();
  kit::Image out = renderGrey(canvas, 6, 4);
  EXPECT_EQ(str(out.pixelAt(3, 2)), str({100, 100, 100, 255}));
  for (int n = 0; n < GPUCanvas::kCount; ++n) {
    EXPECT_EQ(canvas->frameTexture(n), 0u);
    EXPECT_EQ(canvas->maskTexture(n), 0u);
  }
  EXPECT_EQ(canvas->getCurVertex(), GlintFilter::kFullQuadVertices);
}

TEST_F(GPUCanvasTest, MasksBlendUnderFramesAndMissingImagesAreRetried) {
  // Mask 3 multiplies by its colour; mask 2 screens; frame 1 is an opaque red border
  // with a clear middle, stretched to the canvas size.
  writeTexture("mask3.png", kit::Image::filled(4, 4, {128, 255, 64, 255}));
  writeTexture("mask2.png", kit::Image::filled(4, 4, {255, 0, 0, 255}));
  std::vector<uint8_t> border(16 * 16 * 4, 0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (x < 2 || y < 2 || x > 13 || y > 13) {
        uint8_t* p = &border[size_t(y * 16 + x) * 4];
        p[0] = 255;
        p[3] = 255;
      }
    }
  }
  writeTexture("frame_01.png", kit::Image::fromRGBA(border, 16, 16));

  auto canvas = std::make_shared<GPUCanvas>();
  canvas->setInputSize({16, 16});
  canvas->setMaskIdx(3);
  kit::Image multiplied = renderGrey(canvas, 16, 16);
  kit::RGBA8 m = multiplied.pixelAt(8, 8);
  EXPECT_NEAR(m.r, 50, 1);
  EXPECT_EQ(m.g, 100);
  EXPECT_NEAR(m.b, 25, 1);

  canvas->setMaskIdx(2);
  EXPECT_EQ(str(renderGrey(canvas, 16, 16).pixelAt(8, 8)), str({255, 100, 100, 255}));

  canvas->setMaskIdx(0);
  canvas->setFrameIdx(1);
  kit::Image framed = renderGrey(canvas, 16, 16);
  EXPECT_EQ(str(framed.pixelAt(8, 8)), str({100, 100, 100, 255}));
  EXPECT_EQ(str(framed.pixelAt(0, 0)), str({255, 0, 0, 255}));
  EXPECT_EQ(str(framed.pixelAt(15, 8)), str({255, 0, 0, 255}));

  // A new size drops the masks and keeps the frames.
  const GLuint frameTexture = canvas->frameTexture(0);
  ASSERT_NE(canvas->maskTexture(2), 0u);
  canvas->setInputSize({8, 8});
  EXPECT_EQ(canvas->maskTexture(2), 0u);
  EXPECT_EQ(canvas->frameTexture(0), frameTexture);

  // A missing image is logged, draws nothing, and is looked for again next pass.
  canvas->setFrameIdx(0);
  canvas->setMaskIdx(5);
  EXPECT_EQ(str(renderGrey(canvas, 8, 8).pixelAt(4, 4)), str({100, 100, 100, 255}));
  EXPECT_TRUE(logContains("mask5.png"));
  writeTexture("mask5.png", kit::Image::filled(2, 2, {0, 0, 255, 255}));
  EXPECT_EQ(str(renderGrey(canvas, 8, 8).pixelAt(4, 4)), str({100, 100, 255, 255}));
}

}  // namespace
