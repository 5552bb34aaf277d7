// Passes per second of the basic GPU stages at the preview size (640 x 852 out of a
// landscape 852 x 640 camera frame), with and without reading the result back, the
// upload of one 852 x 640 BGRA camera frame, and the sepia look's still path. Each pass
// ends in glFinish so the figure is the work done, not the work queued.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <cstring>

#include "app/engine/gpu/BaseImageFilter.h"
#include "app/engine/gpu/GlintFilter.h"
#include "app/engine/gpu/MultiFilterConnect.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintSepiaFilter.h"
#include "app/engine/gpu/GlintShaders.h"
#include "platform/gl/GLTexture.h"
#include "platform/media/CaptureBackends.h"

namespace {

constexpr int kFrameWidth = 852, kFrameHeight = 640;

std::vector<uint8_t> cameraFrameBytes() {
  std::vector<uint8_t> bgra(size_t(kFrameWidth) * kFrameHeight * 4);
  for (size_t i = 0; i < bgra.size(); ++i) bgra[i] = uint8_t((i * 7) ^ (i >> 9));
  for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 255;
  return bgra;
}

// A camera-like frame texture, owned by the caller.
GLuint makeFrameTexture() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  kit::glSetLinearClampSampling();
  std::vector<uint8_t> bytes = cameraFrameBytes();
  kit::glLoadBoundTexture(kFrameWidth, kFrameHeight, bytes.data(), kit::GLPixelOrder::BGRA);
  return texture;
}

void runPasses(benchmark::State& state, const std::shared_ptr<GlintFilter>& filter, bool readBack) {
  GLuint frame = makeFrameTexture();
  filter->setInputTextureAtIndex(frame, 0);
  // The default coordinates turn the landscape frame upright: output 640 x 852.
  filter->setInputSize({kFrameHeight, kFrameWidth});
  size_t bytes = 0;
  for (auto _ : state) {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    filter->newFrameReadyAtTime(0);
    if (readBack) {
      kit::Image image = filter->imageFromCurrentlyProcessedOutput();
      bytes += size_t(image.pixelWidth()) * image.pixelHeight() * 4;
      benchmark::DoNotOptimize(image.rgba());
    } else {
      glFinish();
    }
  }
  state.counters["passes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  if (readBack) state.SetBytesProcessed(int64_t(bytes));
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  filter->setInputTextureAtIndex(0, 0);
  glDeleteTextures(1, &frame);
}

void BM_PassThrough(benchmark::State& state) {
  runPasses(state, std::make_shared<GlintFilter>(kGlintPassthroughFragmentShaderString), state.range(0) != 0);
}
BENCHMARK(BM_PassThrough)->ArgName("readback")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sepia(benchmark::State& state) {
  runPasses(state, std::make_shared<GlintSepiaFilter>(), state.range(0) != 0);
}
BENCHMARK(BM_Sepia)->ArgName("readback")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The still path: one sepia look of a still of the camera frame's layout through
// imageByFilteringImage (upload, pass, read-back), to set beside BM_Sepia/readback:1.
void BM_SepiaStill(benchmark::State& state) {
  std::vector<uint8_t> rgba = cameraFrameBytes();  // opaque, so the bytes serve as RGBA
  kit::Image still = kit::Image::fromRGBA(std::move(rgba), kFrameWidth, kFrameHeight);
  auto filter = std::make_shared<GlintSepiaFilter>();
  filter->setInputSize({kFrameHeight, kFrameWidth});
  for (auto _ : state) {
    kit::Image image = filter->imageByFilteringImage(still);
    benchmark::DoNotOptimize(image.rgba());
  }
  state.counters["stills/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SepiaStill)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UploadBGRAFrame(benchmark::State& state) {
  std::vector<uint8_t> bytes = cameraFrameBytes();
  GLuint texture = 0;
  {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    glGenTextures(1, &texture);
  }
  for (auto _ : state) {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    kit::glLoadBoundTexture(kFrameWidth, kFrameHeight, bytes.data(), kit::GLPixelOrder::BGRA);
    glFinish();
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  glDeleteTextures(1, &texture);
}
BENCHMARK(BM_UploadBGRAFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// What one top-level entry costs by itself: taking the guard (context made current and
// released again), with no GL work.
void BM_GuardEntry(benchmark::State& state) {
  for (auto _ : state) {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GuardEntry)->Unit(benchmark::kMicrosecond);

// The live path at the camera's size: a synthetic sensor frame uploaded into the source
// texture, one turned pass-through (range 1) or a three-stage composite (range 3), and
// the 640 x 852 result read back. Frames are drawn beforehand and cycled.
void BM_CameraFrameChain(benchmark::State& state) {
  std::vector<std::vector<uint8_t>> frames;
  for (long n = 0; n < 4; ++n) {
    std::vector<uint8_t> upright =
        kit::drawSyntheticScene(kFrameHeight, kFrameWidth, n * 7, kit::CaptureDevicePosition::Back, false);
    frames.push_back(kit::sensorFrameFromUpright(upright.data(), kFrameHeight, kFrameWidth, size_t(kFrameHeight) * 4,
                                                 4, kFrameWidth, kFrameHeight));
  }
  std::shared_ptr<GlintFilter> look;
  if (state.range(0) == 1) {
    look = std::make_shared<BaseImageFilter>(kGlintPassthroughFragmentShaderString);
  } else {
    auto composite = std::make_shared<MultiFilterConnect>(1.0f);
    composite->addFilter(std::make_shared<BaseImageFilter>(kGlintPassthroughFragmentShaderString));
    composite->addFilter(std::make_shared<BaseImageFilter>(kGlintPassthroughFragmentShaderString, false));
    composite->addFilter(std::make_shared<GlintSepiaFilter>());
    composite->setOutputForInputForIndex(-1, 2, 1);
    look = composite;
  }
  GLuint texture = 0;
  {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    glGenTextures(1, &texture);
  }
  look->setInputTextureAtIndex(texture, 0);
  size_t n = 0;
  for (auto _ : state) {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, texture);
    kit::glSetLinearClampSampling();
    kit::glLoadBoundTexture(kFrameWidth, kFrameHeight, frames[n++ % frames.size()].data(), kit::GLPixelOrder::BGRA);
    look->setInputSize({kFrameWidth, kFrameHeight});
    look->newFrameReadyAtTime(double(n));
    kit::Image image = look->imageFromCurrentlyProcessedOutput();
    benchmark::DoNotOptimize(image.rgba());
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  look->setInputTextureAtIndex(0, 0);
  glDeleteTextures(1, &texture);
}
BENCHMARK(BM_CameraFrameChain)->ArgName("stages")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The limit of any frame path: one plain copy of an 852 x 640 BGRA frame.
void BM_FrameMemcpy(benchmark::State& state) {
  std::vector<uint8_t> source = cameraFrameBytes(), target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

// A webcam's 1280 x 720 BGR picture made into a sensor frame: centre 3:4 crop, quarter
// turn, scale to 852 x 640, BGRA.
void BM_WebcamConversion(benchmark::State& state) {
  const int width = 1280, height = 720;
  std::vector<uint8_t> bgr(size_t(width) * height * 3);
  for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = uint8_t((i * 13) ^ (i >> 11));
  for (auto _ : state) {
    std::vector<uint8_t> frame =
        kit::sensorFrameFromUpright(bgr.data(), width, height, size_t(width) * 3, 3, kFrameWidth, kFrameHeight);
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WebcamConversion)->Unit(benchmark::kMillisecond)->UseRealTime();

// Drawing one synthetic scene at the back camera's size (what the synthetic device costs).
void BM_SyntheticScene(benchmark::State& state) {
  long n = 0;
  for (auto _ : state) {
    std::vector<uint8_t> scene =
        kit::drawSyntheticScene(kFrameHeight, kFrameWidth, n++, kit::CaptureDevicePosition::Back, false);
    benchmark::DoNotOptimize(scene.data());
  }
}
BENCHMARK(BM_SyntheticScene)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
