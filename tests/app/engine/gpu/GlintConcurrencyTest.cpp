#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintSepiaFilter.h"
#include "app/engine/gpu/GlintView.h"
#include "app/engine/gpu/ImageProvider.h"
#include "platform/gl/GLTexture.h"
#include "tests/app/engine/gpu/GpuTestSupport.h"
#include "tests/support/TestEnv.h"

namespace {

using gpu_test::pattern;

constexpr GLfloat kStraightCoordinates[8] = {0, 0, 1, 0, 0, 1, 1, 1};
constexpr int kW = 16, kH = 12;

std::vector<uint8_t> rgba(const kit::Image& image) { return image.toBytes(kit::PixelLayout::RGBA); }

// The sepia look of an image at its own size, on a chain of its own.
kit::Image sepiaLook(const kit::Image& image) {
  auto provider = std::make_shared<ImageProvider>();
  auto sepia = std::make_shared<GlintSepiaFilter>();
  sepia->setTextureCoordinate(kStraightCoordinates);
  provider->addTarget(sepia);
  provider->openImage(image);
  return sepia->imageFromCurrentlyProcessedOutput();
}

// One camera-like frame: a texture made for this frame only, pushed through the live
// filter, then deleted as a capture source returns its frame.
void pushCameraFrame(GlintFilter& live, const kit::Image& frame) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  kit::glSetLinearClampSampling();
  std::vector<uint8_t> bgra = frame.toBytes(kit::PixelLayout::BGRAPremultiplied);
  kit::glLoadBoundTexture(kW, kH, bgra.data(), kit::GLPixelOrder::BGRA);
  for (size_t i = 0; i < live.targets().size(); ++i) live.targets()[i]->setInputSize({kW, kH});
  live.setInputSize({kW, kH});
  live.setInputTextureAtIndex(texture, 0);
  live.newFrameReadyAtTime(0);
  // Slot 0 keeps naming the frame's texture after the source has let it go.
  glDeleteTextures(1, &texture);
  // The freed name is taken again at once by unrelated content, as it would be.
  GLuint reuse = 0;
  glGenTextures(1, &reuse);
  glBindTexture(GL_TEXTURE_2D, reuse);
  kit::glLoadBoundTexture(1, 1, nullptr, kit::GLPixelOrder::RGBA);
  glDeleteTextures(1, &reuse);
}

class GlintConcurrencyTest : public kit_test::KitTest {};

TEST_F(GlintConcurrencyTest, StillOnASecondThreadWhileTheMainThreadRendersFrames) {
  const kit::Image frameA = pattern(kW, kH, 30), frameB = pattern(kW, kH, 220), still = pattern(kW, kH, 120);
  const std::vector<uint8_t> lookA = rgba(sepiaLook(frameA)), lookB = rgba(sepiaLook(frameB)),
                             lookStill = rgba(sepiaLook(still));
  ASSERT_NE(lookA, lookB);

  // The live chain: camera-like frames -> sepia -> preview.
  auto live = std::make_shared<GlintSepiaFilter>();
  live->setTextureCoordinate(kStraightCoordinates);
  auto view = std::make_shared<GlintView>(kit::Rect{0, 0, kW, kH}, 1.0);
  live->addTarget(view);
  pushCameraFrame(*live, frameA);

  std::atomic<bool> stillDone{false};
  int stillFailures = 0, stillRuns = 0;
  std::thread completion([&] {
    for (int k = 0; k < 40; ++k, ++stillRuns) {
      // The still path: the live filter's answer is the look of the latest frame.
      std::vector<uint8_t> fromLive = rgba(live->imageByFilteringImage(still));
      if (fromLive != lookA && fromLive != lookB) ++stillFailures;
      // The offline path: a chain of its own at the still's size.
      if (rgba(sepiaLook(still)) != lookStill) ++stillFailures;
    }
    stillDone = true;
  });

  int frames = 0, frameFailures = 0;
  // View layer rows are upright: the same bytes as the look read back from the filter.
  while (!stillDone || frames < 40) {
    bool useA = frames % 2 == 0;
    pushCameraFrame(*live, useA ? frameA : frameB);
    if (rgba(view->displayedImage()) != (useA ? lookA : lookB)) ++frameFailures;
    ++frames;
  }
  completion.join();
  EXPECT_EQ(stillRuns, 40);
  EXPECT_EQ(stillFailures, 0);
  EXPECT_EQ(frameFailures, 0) << "of " << frames << " frames";
}

}  // namespace
