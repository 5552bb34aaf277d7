// Passes per second of every colour look of the catalogue at the preview size (640 x 852
// out of a landscape 852 x 640 camera frame), each pass including the frame's upload and
// the read-back of the result, next to the same figure for a pass-through stage.
// Targets (each row prints its target and whether it was met): a single-pass look 30
// passes per second or more; a composite 15 or more on fewer than 8 cores (run it under
// `taskset -c 0,1` for the 2-core figure) and 30 or more on 8.
// With `--stage_times` each composite row also reports the milliseconds of each of its
// stages (`stageN_ms`, N its place in the chain) and the CPU time of the process over it
// (`stageN_cpu`, steadier on a loaded machine), each stage run again on its own over the
// inputs of the last pass and waited for: where a composite spends its time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sched.h>
#include <string>
#include <time.h>
#include <vector>

#include "app/engine/gpu/BaseImageFilter.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintShaders.h"
#include "app/engine/gpu/ImageProvider.h"
#include "app/engine/gpu/MultiFilterConnect.h"
#include "app/engine/looks/FilterFactory.h"

namespace {

constexpr int kFrameWidth = 852, kFrameHeight = 640;

kit::Image cameraFrame() {
  std::vector<uint8_t> rgba(size_t(kFrameWidth) * kFrameHeight * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t((i * 7) ^ (i >> 9));
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return kit::Image::fromRGBA(std::move(rgba), kFrameWidth, kFrameHeight);
}

// The cores this process may run on (taskset narrows them).
int usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

bool stageTimes = false;

double processCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Milliseconds per pass of each stage of `composite`, over the inputs its last pass left.
void reportStageTimes(benchmark::State& state, MultiFilterConnect& composite) {
  constexpr int kRuns = 10;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  const auto& stages = composite.stages();
  for (size_t i = 0; i < stages.size(); ++i) {
    auto* stage = dynamic_cast<GlintFilter*>(stages[i].get());
    if (!stage) continue;
    glFinish();
    const double cpuStarted = processCpuMs();
    const auto started = std::chrono::steady_clock::now();
    for (int run = 0; run < kRuns; ++run) {
      stage->onDrawFrameGLSL();
      stage->renderToTextureWithVerticesTextureCoordinatesSourceTexture(
          stage->vertices().data(), stage->textureCoordinates().data(), stage->getInputTexture(0));
      glFinish();
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    state.counters["stage" + std::to_string(i) + "_ms"] = ms / kRuns;
    state.counters["stage" + std::to_string(i) + "_cpu"] = (processCpuMs() - cpuStarted) / kRuns;
  }
}

void runLook(benchmark::State& state, const std::shared_ptr<GlintFilter>& look) {
  if (!look) {
    state.SkipWithError("look cannot be made");
    return;
  }
  const kit::Image frame = cameraFrame();
  auto provider = std::make_shared<ImageProvider>();
  look->setWidthAndHeight(kFrameWidth, kFrameHeight);
  provider->addTarget(look);
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    provider->openImage(frame);  // upload and one pass
    kit::Image out = look->imageFromCurrentlyProcessedOutput();
    // Upright (a quarter turn of the frame) in the frame's shape; composites that work at
    // a reduced scale (the quick comic look: half the preview size) give a smaller page.
    const long across = long(out.pixelWidth()) * kFrameWidth, down = long(out.pixelHeight()) * kFrameHeight;
    if (out.isEmpty() || std::labs(across - down) > kFrameWidth) {
      state.SkipWithError("no output");
      break;
    }
    benchmark::DoNotOptimize(out.rgba());
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  state.counters["passes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  const auto composite = std::dynamic_pointer_cast<MultiFilterConnect>(look);
  if (composite && stageTimes && !state.error_occurred()) reportStageTimes(state, *composite);
  const double target = composite && usableCores() < 8 ? 15 : 30;
  const double rate = elapsed > 0 ? double(state.iterations()) / elapsed : 0;
  state.counters["target_passes/s"] = target;
  state.counters["met"] = rate >= target ? 1 : 0;
  provider->removeAllTargets();
}

void registerAll() {
  // Pass-through with the same quarter turn as the looks.
  benchmark::RegisterBenchmark("PassThrough", [](benchmark::State& s) {
    runLook(s, std::make_shared<BaseImageFilter>(kGlintPassthroughFragmentShaderString));
  })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  const std::vector<int> pending = FilterFactory::pendingGPUIds();
  for (int id = 0; id <= FilterFactory::kMaxFilterId; ++id) {
    const GPUCatalogueEntry row = FilterFactory::gpuEntry(id);
    const std::string cls = row.className;
    if (cls == "GlintSepiaFilter" || std::count(pending.begin(), pending.end(), id)) continue;
    std::string name = "Look/" + std::to_string(id) + "/" + cls;
    if (row.texture) name += std::string("/") + row.texture;
    benchmark::RegisterBenchmark(name.c_str(), [id](benchmark::State& s) {
      runLook(s, FilterFactory::createGPUFilter(id));
    })->Unit(benchmark::kMillisecond)->UseRealTime();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) stageTimes = stageTimes || std::string(argv[i]) == "--stage_times";
  registerAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
