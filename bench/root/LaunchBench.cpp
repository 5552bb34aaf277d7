// Figures for the program's start and its shot, in-process and headless on the real
// clock with the synthetic camera (the program's own delegate and application object,
// a fresh program home and library):
// - LaunchToFirstFrame: from the launch until the first camera frame has reached the
//   screen (the screen drawn once after it).
// - ShutterToLibrary: from the shutter press on the settled camera page until the photo
//   is written into "Camera Roll" (no look).
// Targets: first frame under 1 s; a shot saved under 300 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/base/Statistics.h"
#include "app/camera/FilterCameraViewController.h"
#include "app/frame/QVButton.h"
#include "app/root/QVRootScrollViewController.h"
#include "bench/root/BenchProgram.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

using bench_program::Home;

struct Program : bench_program::Program {
  // Shot records so far: one is added when a photo starts its way into the library.
  static int shots() {
    int n = 0;
    for (auto& line : Statistics::instance().pendingLines()) n += line.rfind("[3,", 0) == 0;
    return n;
  }
  static FilterCameraViewController& camera() {
    return *QVRootScrollViewController::defaultQVRootScrollView()->cameraController();
  }
};

void LaunchToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    Home home;
    Program program;
    bool framed = false;
    auto observation = kit::NotificationCenter::defaultCenter().observe(
        "receiveVideoFrame", [&](const kit::Notification&) { framed = true; });
    auto start = Clock::now();
    program.start();
    bool ok = kit::RunLoop::main().runUntil([&] { return framed; }, 10);
    kit::screenshot(2);  // the frame on the screen
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ok) state.SkipWithError("no camera frame within 10 s");
    state.SetIterationTime(seconds);
    program.stop();
  }
}
BENCHMARK(LaunchToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void ShutterToLibrary(benchmark::State& state) {
  Home home;
  Program program;
  program.start();
  // Settled: frames flowing, the rest of the start loaded.
  kit::RunLoop::main().runUntil([] { return false; }, 1.5);
  for (auto _ : state) {
    FilterCameraViewController& camera = Program::camera();
    int before = Program::shots();
    auto start = Clock::now();
    camera.btnPhotoPressed(*camera.toolbar()->btnPhoto());
    bool ok = kit::RunLoop::main().runUntil(
        [&] { return Program::shots() > before && camera.queuedPhotos() == 0; }, 10);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!ok) state.SkipWithError("the shot was not saved within 10 s");
    // Let the flight and the resume finish before the next shot.
    kit::RunLoop::main().runUntil([] { return false; }, 0.8);
  }
  program.stop();
}
BENCHMARK(ShutterToLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
