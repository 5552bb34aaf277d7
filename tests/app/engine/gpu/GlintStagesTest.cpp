/*
 * Checks the stages around GlintFilter: GlintPicture uploading an image, ImageProvider driving its
 * targets only once it has an image, GlintRotationFilter's announced sizes and pixel placement per
 * mode, the sepia and colour-matrix values, and GlintView showing frames. Sources feed stages
 * through addTarget, and results are read from textures, output images or the view's displayed
 * image and compared with the input or with worked values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/engine/gpu/GlintColorMatrixFilter.h"
#include "app/engine/gpu/GlintPicture.h"
#include "app/engine/gpu/GlintRotationFilter.h"
#include "app/engine/gpu/GlintSepiaFilter.h"
#include "app/engine/gpu/GlintShaders.h"
#include "app/engine/gpu/GlintView.h"
#include "app/engine/gpu/ImageProvider.h"
#include "platform/ui/Renderer.h"
#include "tests/app/engine/gpu/GpuTestSupport.h"
#include "tests/support/TestEnv.h"

namespace {

using gpu_test::pattern;
using gpu_test::str;

class GlintStagesTest : public kit_test::KitTest {};

TEST_F(GlintStagesTest, PictureUploadsTheStoredBitmapAndRoundsUpWhenSmooth) {
  kit::Image image = pattern(3, 5);
  GlintPicture plain(image);
  EXPECT_EQ(plain.pixelSizeOfImage(), (kit::Size{3, 5}));
  EXPECT_EQ(gpu_test::readTexture(plain.getOutputTexture(), 3, 5).toBytes(kit::PixelLayout::RGBA),
            image.toBytes(kit::PixelLayout::RGBA));

  // With smooth set, the size rounds up from 3 x 5 to 4 x 8.
  GlintPicture smooth(image, true);
  EXPECT_EQ(smooth.pixelSizeOfImage(), (kit::Size{4, 8}));

  // The orientation tag is not applied, and the bitmap is not stretched to the turned size.
  GlintPicture turned(image.withOrientation(kit::ImageOrientation::Right));
  EXPECT_EQ(turned.pixelSizeOfImage(), (kit::Size{3, 5}));
  EXPECT_EQ(gpu_test::readTexture(turned.getOutputTexture(), 3, 5).toBytes(kit::PixelLayout::RGBA),
            image.toBytes(kit::PixelLayout::RGBA));
}

TEST_F(GlintStagesTest, ProviderRunsItsChainsOnlyAfterAnImageWasOpened) {
  auto provider = std::make_shared<ImageProvider>();
  auto target = std::make_shared<gpu_test::RecordingTarget>();
  provider->addTarget(target);
  // Before any image is opened, changeFilter pushes no frames.
  provider->changeFilter();
  EXPECT_EQ(target->frames, 0);

  provider->openImage(pattern(6, 4));
  EXPECT_EQ(provider->imageWidth(), 6);
  EXPECT_EQ(provider->imageHeight(), 4);
  provider->changeFilter();
  // Two frames in all reach the target after openImage and one changeFilter, with the provider's
  // own output texture and the image size.
  EXPECT_EQ(target->frames, 2);
  EXPECT_EQ(target->texture, provider->getOutputTexture());
  EXPECT_EQ(target->sizes.back(), (kit::Size{6, 4}));
}

TEST_F(GlintStagesTest, RotationModesAnnounceTheirSizes) {
  struct Case {
    int mode;
    kit::Size announced;
  };
  // Input 640 x 852: modes 0 and 1 announce the swapped 852 x 640; modes 2, 3, 4 and the unknown
  // mode 7 keep 640 x 852.
  for (Case c : {Case{0, {852, 640}}, Case{1, {852, 640}}, Case{2, {640, 852}}, Case{3, {640, 852}},
                 Case{4, {640, 852}}, Case{7, {640, 852}}}) {
    SCOPED_TRACE(c.mode);
    auto rotation = std::make_shared<GlintRotationFilter>(c.mode);
    auto target = std::make_shared<gpu_test::RecordingTarget>();
    rotation->addTarget(target);
    rotation->setInputSize({640, 852});
    rotation->newFrameReadyAtTime(0);
    EXPECT_EQ(target->frames, 1);  // also an unknown mode announces a frame
    ASSERT_FALSE(target->sizes.empty());
    EXPECT_EQ(target->sizes.back(), c.announced);
  }
}

TEST_F(GlintStagesTest, RotationModesPlaceEveryPixel) {
  // Output pixel centre (u, v) in 0..1, image rows top first; each mode's sample point.
  using Sample = std::function<std::pair<double, double>(double u, double v)>;
  // Example for mode 0 with N = 4: output (0, 0) has u = v = 0.125, giving (0.875, 0.125), so
  // input pixel (3, 0).
  const std::vector<std::pair<int, Sample>> modes = {
      {0, [](double u, double v) { return std::pair{1 - v, u}; }},
      {1, [](double u, double v) { return std::pair{v, 1 - u}; }},
      {2, [](double u, double v) { return std::pair{1 - u, v}; }},
      {3, [](double u, double v) { return std::pair{u, 1 - v}; }},
      {4, [](double u, double v) { return std::pair{v, u}; }},
  };
  const int N = 4;
  kit::Image input = pattern(N, N);
  for (auto& [mode, sample] : modes) {
    SCOPED_TRACE(mode);
    // A new provider for each mode, so every rotation runs on a fresh chain.
    auto provider = std::make_shared<ImageProvider>();
    auto rotation = std::make_shared<GlintRotationFilter>(mode);
    provider->addTarget(rotation);
    provider->openImage(input);
    kit::Image out = rotation->imageFromCurrentlyProcessedOutput();
    // The input is square, so every mode keeps width N, turned or not.
    ASSERT_EQ(out.pixelWidth(), N);
    for (int y = 0; y < N; ++y) {
      for (int x = 0; x < N; ++x) {
        auto [s, t] = sample((x + 0.5) / N, (y + 0.5) / N);
        kit::RGBA8 expected = input.pixelAt(int(std::floor(s * N)), int(std::floor(t * N)));
        EXPECT_EQ(str(out.pixelAt(x, y)), str(expected)) << x << "," << y;
      }
    }
  }
}

TEST_F(GlintStagesTest, SepiaAndColourMatrixValues) {
  struct Case {
    const char* name;
    kit::RGBA8 in, out;
  };
  // Luma of (100, 150, 200) is 140.75: red 1.2x, green 1x, blue 0.8x.
  for (Case c : {Case{"white", {255, 255, 255, 255}, {255, 255, 204, 255}},
                 Case{"black", {0, 0, 0, 255}, {0, 0, 0, 255}},
                 Case{"colour", {100, 150, 200, 255}, {169, 141, 113, 255}}}) {
    SCOPED_TRACE(c.name);
    auto sepia = std::make_shared<GlintSepiaFilter>();
    sepia->setInputSize({2, 2});
    kit::RGBA8 p = sepia->imageByFilteringImage(kit::Image::filled(2, 2, c.in)).pixelAt(1, 1);
    // A tolerance of 1 absorbs rounding on the GPU.
    EXPECT_NEAR(p.r, c.out.r, 1) << str(p);
    EXPECT_NEAR(p.g, c.out.g, 1) << str(p);
    EXPECT_NEAR(p.b, c.out.b, 1) << str(p);
    EXPECT_EQ(p.a, 255);
  }
  // Intensity 0 leaves the colour; the identity matrix too.
  auto matrix = std::make_shared<GlintColorMatrixFilter>();
  matrix->setInputSize({1, 1});
  const kit::RGBA8 colour{100, 150, 200, 255};
  // A default colour-matrix filter returns the colour unchanged.
  EXPECT_EQ(str(matrix->imageByFilteringImage(kit::Image::filled(1, 1, colour)).pixelAt(0, 0)), str(colour));
  auto sepia = std::make_shared<GlintSepiaFilter>();
  sepia->setIntensity(0);
  sepia->setInputSize({1, 1});
  EXPECT_EQ(str(sepia->imageByFilteringImage(kit::Image::filled(1, 1, colour)).pixelAt(0, 0)), str(colour));
  EXPECT_FLOAT_EQ(sepia->intensity(), 0.0f);
}

TEST_F(GlintStagesTest, PreviewViewShowsItsInputUprightAndKeepsOneInput) {
  kit::Image first = pattern(6, 4), second = pattern(6, 4, 200);
  // A 3 x 2 point rect at scale 2 gives a 6 x 4 pixel area, which is the largest output the view
  // asks for.
  auto view = std::make_shared<GlintView>(kit::Rect{0, 0, 3, 2}, 2.0);
  EXPECT_EQ(view->maximumOutputSize(), (kit::Size{6, 4}));
  std::vector<kit::Image> shown;
  view->setDisplayHandler([&](const kit::Image& frame) { shown.push_back(frame); });

  auto a = std::make_shared<ImageProvider>();
  auto b = std::make_shared<ImageProvider>();
  a->addTarget(view);
  // Both providers feed the one view.
  b->addTarget(view);
  a->openImage(first);
  b->openImage(second);
  a->changeFilter();
  // openImage on a, openImage on b and changeFilter on a each show one frame, giving first,
  // second, first in that order.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].toBytes(kit::PixelLayout::RGBA), first.toBytes(kit::PixelLayout::RGBA));
  EXPECT_EQ(shown[1].toBytes(kit::PixelLayout::RGBA), second.toBytes(kit::PixelLayout::RGBA));
  EXPECT_EQ(shown[2].toBytes(kit::PixelLayout::RGBA), first.toBytes(kit::PixelLayout::RGBA));
  EXPECT_EQ(shown[0].size(), (kit::Size{3, 2}));  // point size of the view
  EXPECT_EQ(view->sizeInPixels(), (kit::Size{6, 4}));
  // The view layer shows the latest frame as the view's content.
  kit::Image rendered = kit::renderViewToImage(*view, 2.0);
  ASSERT_EQ(rendered.pixelWidth(), 6);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{5, 0}, std::pair{2, 3}}) {
    EXPECT_EQ(str(rendered.pixelAt(x, y)), str(first.pixelAt(x, y))) << x << "," << y;
  }

  // clearVideo shows opaque black.
  view->clearVideo();
  EXPECT_EQ(str(view->displayedImage().pixelAt(2, 2)), str({0, 0, 0, 255}));

  // Without a handler, frames read one by one and frames nobody read before the next
  // came: the frame shown is always the one presented last.
  view->setDisplayHandler(nullptr);
  auto bytes = [](const kit::Image& image) { return image.toBytes(kit::PixelLayout::RGBA); };
  b->changeFilter();
  EXPECT_EQ(bytes(view->displayedImage()), bytes(second));
  a->changeFilter();
  b->changeFilter();
  EXPECT_EQ(bytes(view->displayedImage()), bytes(second));
  b->changeFilter();
  a->changeFilter();
  a->changeFilter();
  EXPECT_EQ(bytes(view->displayedImage()), bytes(first));
}

TEST_F(GlintStagesTest, AZeroSizedViewDrawsNowhere) {
  auto view = std::make_shared<GlintView>(kit::Rect{0, 0, 0, 10});
  int frames = 0;
  view->setDisplayHandler([&](const kit::Image&) { ++frames; });
  auto provider = std::make_shared<ImageProvider>();
  provider->addTarget(view);
  provider->openImage(pattern(2, 2));
  // Neither the opened image nor clearVideo reaches the handler while the view has zero width.
  view->clearVideo();
  EXPECT_EQ(frames, 0);
  EXPECT_TRUE(view->displayedImage().isEmpty());

  // Given an area later, it draws at the new size.
  view->setFrame({0, 0, 1, 1});
  provider->changeFilter();
  EXPECT_EQ(frames, 1);
  // The displayed image keeps the 2-pixel width of the input after the view is given its 1 x 1
  // area.
  EXPECT_EQ(view->displayedImage().pixelWidth(), 2);
}

}  // namespace
