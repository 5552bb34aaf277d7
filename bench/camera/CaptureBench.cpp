// The camera's live chain and its shutter on the synthetic camera, stepped one frame at
// a time, on software GL:
//   Preview/<look>    frames per second from a sensor frame (852 x 640) through the look
//                     to the preview view's 640 x 852 display, for the plain look, one
//                     single-pass look and a three-stage composite. Each frame includes
//                     drawing the synthetic scene, which a real sensor does for free.
//   Shutter/Plain     shutter to delivered image for the back camera's 8-megapixel
//                     still without a look (capture, JPEG, decode), the plain path.
//   Shutter/Offline   shutter to delivered image for a look computed offline (the oil
//                     look on the 640 x 852 redraw), as the capture view runs it.
// Targets (each row prints its target and whether it was met): every preview, the
// composite's too, 30 frames per second or more (every frame of a 30 fps source); shutter
// to image under 200 ms without a look. The offline look's row has no target.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/engine/gpu/BaseImageFilter.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintShaders.h"
#include "app/engine/gpu/GlintStillCamera.h"
#include "app/engine/gpu/GlintView.h"
#include "app/engine/gpu/MultiFilterConnect.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/engine/offline/CPUImageFilter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/CaptureDevice.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point started) {
  return std::chrono::duration<double>(Clock::now() - started).count();
}

// A row's target beside its figure, and 1 when it was met.
void report(benchmark::State& state, const char* target, double value, bool met) {
  state.counters[target] = value;
  state.counters["met"] = met ? 1 : 0;
}

constexpr int kBackWidth = 852, kBackHeight = 640;

// The one camera of the run, started on the synthetic back camera with an 8 MP still.
GlintStillCamera& camera() {
  static std::shared_ptr<GlintStillCamera> shared = [] {
    kit::SyntheticCameraOptions options;
    options.manualStep = true;
    options.backStill = {3264, 2448};
    kit::CaptureDevices::useSynthetic(options);
    auto made = std::make_shared<GlintStillCamera>(1);
    made->startCameraCapture();
    kit::RunLoop::main().runUntil([&] { return made->running(); });
    return made;
  }();
  return *shared;
}

// The capture view's chain: camera -> look -> preview (320 x 426 points at scale 2).
struct Chain {
  std::shared_ptr<GlintFilter> look;
  std::shared_ptr<GlintView> view;
  uint64_t presented = 0;

  explicit Chain(std::shared_ptr<GlintFilter> made) : look(std::move(made)) {
    view = std::make_shared<GlintView>(kit::Rect{0, 0, 320, 426}, 2.0);
    view->setDisplayHandler([this](const kit::Image&) { ++presented; });
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    camera().removeAllTargets();
    camera().addTarget(look);
    look->addTarget(view);
    look->setWidthAndHeight(kBackWidth, kBackHeight);
  }
  ~Chain() {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    camera().removeAllTargets();
    look->removeAllTargets();
  }
  bool nextFrame() {
    const uint64_t before = presented;
    // The last frame is handled to its end first, else the new one would be dropped as
    // late (the preview can show a frame before the camera has let go of it).
    if (!kit::RunLoop::main().runUntil([] { return !camera().isFrameInFlight(); }, 5)) return false;
    kit::CaptureDevices::manualStepper().step();
    return kit::RunLoop::main().runUntil([&] { return presented > before; }, 5);
  }
};

void runPreview(benchmark::State& state, std::shared_ptr<GlintFilter> look) {
  if (!look) {
    state.SkipWithError("look cannot be made");
    return;
  }
  camera().setPause(false);
  Chain chain(std::move(look));
  if (!chain.nextFrame()) {
    state.SkipWithError("no frame reached the preview");
    return;
  }
  const Clock::time_point started = Clock::now();
  for (auto _ : state) {
    if (!chain.nextFrame()) {
      state.SkipWithError("a frame was lost");
      break;
    }
  }
  const double elapsed = secondsSince(started);
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  const double rate = elapsed > 0 ? double(state.iterations()) / elapsed : 0;
  report(state, "target_frames/s", 30, rate >= 30);
}

// Three stages: a turned single-pass look, then two straight passes (the shape of the
// edge and cartoon composites, whose stages are of this size and cost class).
std::shared_ptr<GlintFilter> composite() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  auto connect = std::make_shared<MultiFilterConnect>(1.0f);
  connect->addFilter(FilterFactory::createGPUFilter(81));
  connect->addFilter(std::make_shared<BaseImageFilter>(kGlintPassthroughFragmentShaderString, false));
  connect->addFilter(std::make_shared<BaseImageFilter>(kGlintPassthroughFragmentShaderString, false));
  connect->setOutputForInputForIndex(-1, 2, 1);
  return connect;
}

void shutterPlain(benchmark::State& state) {
  camera().setPause(false);
  Chain chain(FilterFactory::createGPUFilter(0));
  chain.nextFrame();
  const Clock::time_point started = Clock::now();
  for (auto _ : state) {
    bool done = false;
    double pixels = 0;
    camera().capturePhotoProcessedUpToFilterExtend(
        chain.look, 1, 1,
        [&](const kit::Image& image, const kit::Image&, const std::string&, const std::vector<uint8_t>&) {
          pixels = double(image.pixelWidth()) * image.pixelHeight();
          done = true;
        });
    kit::RunLoop::main().runUntil([&] { return done; }, 30);
    if (pixels != 3264.0 * 2448.0) {
      state.SkipWithError("the still is not 8 megapixels");
      break;
    }
  }
  const double meanMs = state.iterations() ? secondsSince(started) * 1000 / double(state.iterations()) : 0;
  report(state, "target_ms", 200, meanMs < 200);
}

void shutterOffline(benchmark::State& state) {
  camera().setPause(false);
  Chain chain(FilterFactory::createGPUFilter(0));
  chain.nextFrame();
  for (auto _ : state) {
    bool done = false;
    kit::Image result;
    std::shared_ptr<CPUImageFilter> operation;
    camera().capturePhotoProcessedUpToFilterExtend(
        chain.look, 1, 0,
        [&](const kit::Image&, const kit::Image& filtered, const std::string&, const std::vector<uint8_t>&) {
          operation = FilterFactory::createCPUFilter(8);
          operation->setDelegate(operation);
          operation->setBlock([&](const kit::Image& image) {
            result = image;
            done = true;
          });
          operation->setInputImages({filtered});
        });
    kit::RunLoop::main().runUntil([&] { return done; }, 60);
    if (operation) operation->setDelegate({});
    if (result.isEmpty()) {
      state.SkipWithError("the offline look gave nothing");
      break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  kit::RunLoop::main().adoptCurrentThread();
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("Preview/Plain", [](benchmark::State& s) {
    runPreview(s, FilterFactory::createGPUFilter(0));
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Preview/SinglePass/Crayon", [](benchmark::State& s) {
    runPreview(s, FilterFactory::createGPUFilter(2));
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Preview/Composite/ThreeStage", [](benchmark::State& s) {
    runPreview(s, composite());
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Shutter/Plain/Back8MP", shutterPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Shutter/Offline/Oil", shutterOffline)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  {
    camera().stopCameraCapture();
    camera().waitForCaptureQueue();
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    camera().removeAllTargets();
  }
  return 0;
}
