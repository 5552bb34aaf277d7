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
//   Shutter/ToSavedJPEG/FirstShot, .../Steady
//                     shutter to the JPEG written into the saved-photos album (8 MP back
//                     camera, no look, as the camera page saves it): the first shot of the
//                     process (its first row), taken once the camera has readied its still
//                     path after its first frame, and later ones.
//   Preview/OnScreen/Plain25fps
//                     a camera delivering 25 frames a second on its own clock for 5 s: the
//                     frames the preview presents against the frames the sensor gave, and
//                     the longest gap between two presented frames.
//   Idle/CameraPage/Headless10s
//                     the program itself (headless, a file camera on a photograph, the
//                     plain look), its CPU time over 10 s after start-up and its resident
//                     memory at the end.
// Targets (each row prints its target and whether it was met): every preview, the
// composite's too, 30 frames per second or more (every frame of a 30 fps source); shutter
// to image under 200 ms without a look; shutter to saved JPEG under 200 ms, the first shot
// no slower than 1.25 times a steady one; on screen every source frame with no gap over
// two frame times; idle under 0.3 of a core and 150 MB. The offline look's row has no
// target.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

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
#include "platform/media/PhotoLibrary.h"

extern char** environ;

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

// One shot to the saved-photos album: the still without a look, written as the camera
// page writes a back camera's JPEG (EXIF orientation 6). Milliseconds, or -1 on failure.
kit::PhotoLibrary& savedPhotos() {
  static std::shared_ptr<kit::PhotoLibrary> library = kit::PhotoLibrary::create();
  return *library;
}

// Lists the library's albums once, as the program does when it starts, so that a shot
// does not pay for opening the library.
void openSavedPhotos() {
  auto listed = std::make_shared<std::atomic<bool>>(false);
  savedPhotos().enumerateGroupsWithTypes(
      ~0u, [listed](const std::shared_ptr<kit::PhotoGroup>& group, bool*) { if (!group) *listed = true; },
      [listed](const kit::PhotoError&) { *listed = true; });
  kit::RunLoop::main().runUntil([&] { return bool(*listed); }, 30);
}

double shotToSavedJPEG(const std::shared_ptr<GlintFilter>& look) {
  kit::PhotoLibrary& library = savedPhotos();
  const Clock::time_point started = Clock::now();
  bool done = false, saved = false;
  camera().capturePhotoProcessedUpToFilterExtend(
      look, 1, 1,
      [&](const kit::Image& image, const kit::Image&, const std::string&, const std::vector<uint8_t>& jpeg) {
        if (image.isEmpty() || jpeg.empty()) {
          done = true;
          return;
        }
        library.writeImageDataToSavedPhotosAlbum(
            jpeg, kit::ImageOrientation::Right,
            [&](const std::string& url, const std::optional<kit::PhotoError>& error) {
              saved = !error && !url.empty();
              done = true;
            });
      });
  kit::RunLoop::main().runUntil([&] { return done; }, 60);
  return saved ? secondsSince(started) * 1000 : -1;
}

double firstShotMs = 0;

void shutterFirstShot(benchmark::State& state) {
  camera().setPause(false);
  Chain chain(FilterFactory::createGPUFilter(0));
  chain.nextFrame();
  openSavedPhotos();
  // The camera readies its still path in the background once it shows frames; a user
  // sees the preview before pressing the shutter.
  if (!kit::RunLoop::main().runUntil([] { return camera().isStillWarm(); }, 30)) {
    state.SkipWithError("the camera did not ready its still path");
    return;
  }
  for (auto _ : state) {
    // Only the process's first shot is a first shot.
    if (firstShotMs != 0) {
      state.SkipWithError("not the first shot of the process: run this row first");
      return;
    }
    firstShotMs = shotToSavedJPEG(chain.look);
    if (firstShotMs < 0) {
      state.SkipWithError("the shot was not saved");
      return;
    }
  }
  state.counters["ms"] = firstShotMs;
  report(state, "target_ms", 200, firstShotMs < 200);
}

void shutterSteady(benchmark::State& state) {
  camera().setPause(false);
  Chain chain(FilterFactory::createGPUFilter(0));
  chain.nextFrame();
  if (firstShotMs == 0) firstShotMs = shotToSavedJPEG(chain.look);  // the first goes uncounted
  double total = 0;
  for (auto _ : state) {
    const double ms = shotToSavedJPEG(chain.look);
    if (ms < 0) {
      state.SkipWithError("the shot was not saved");
      return;
    }
    total += ms;
  }
  const double mean = state.iterations() ? total / double(state.iterations()) : 0;
  state.counters["ms"] = mean;
  state.counters["first_shot/steady"] = mean > 0 ? firstShotMs / mean : 0;
  report(state, "target_ms", 200, mean < 200 && firstShotMs <= 1.25 * mean);
}

// A sensor at 25 frames a second on its own clock: a thread steps the manual camera.
void onScreenAgainstSource(benchmark::State& state) {
  constexpr double kSourceFps = 25, kSeconds = 5;
  camera().setPause(false);
  Chain chain(FilterFactory::createGPUFilter(0));
  chain.nextFrame();
  std::vector<Clock::time_point> shown;
  chain.view->setDisplayHandler([&](const kit::Image&) { shown.push_back(Clock::now()); });
  uint64_t sourceFrames = 0;
  for (auto _ : state) {
    shown.clear();
    const uint64_t handledBefore = camera().captureSession().handledFrameCount();
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> stepped{0};
    std::thread sensor([&] {
      const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / kSourceFps));
      auto next = Clock::now();
      while (!stop) {
        kit::CaptureDevices::manualStepper().step();
        ++stepped;
        next += period;
        std::this_thread::sleep_until(next);
      }
    });
    const Clock::time_point started = Clock::now();
    kit::RunLoop::main().runUntil([&] { return secondsSince(started) >= kSeconds; }, kSeconds + 1);
    stop = true;
    sensor.join();
    kit::RunLoop::main().runUntil([] { return !camera().isFrameInFlight(); }, 5);
    sourceFrames = stepped;
    state.counters["frames_handled"] = double(camera().captureSession().handledFrameCount() - handledBefore);
  }
  chain.view->setDisplayHandler(nullptr);
  double longestGapMs = 0;
  for (size_t i = 1; i < shown.size(); ++i)
    longestGapMs = std::max(longestGapMs, std::chrono::duration<double, std::milli>(shown[i] - shown[i - 1]).count());
  const double ratio = sourceFrames ? double(shown.size()) / double(sourceFrames) : 0;
  state.counters["source_frames"] = double(sourceFrames);
  state.counters["frames_on_screen"] = double(shown.size());
  state.counters["on_screen/source"] = ratio;
  state.counters["longest_gap_ms"] = longestGapMs;
  state.counters["target_gap_ms"] = 2000 / kSourceFps;
  // A frame still on its way when the sensor stops may be missing.
  report(state, "target_on_screen/source", 1, shown.size() + 1 >= sourceFrames && longestGapMs <= 2000 / kSourceFps);
}

// user + system CPU seconds of a process so far (from /proc), -1 when it is gone.
double processCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) stime = std::stod(field);
  }
  return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// A field of /proc/PID/status in kB ("VmRSS"), -1 when missing.
double processStatusKB(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1));
  return -1;
}

pid_t spawnProgram(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void idleCameraPage(benchmark::State& state) {
  constexpr double kStartUp = 3, kMeasured = 10;
  const char* photo = "/usr/share/doc/opencv-doc/examples/data/fruits.jpg";
  if (!std::filesystem::exists(photo)) {
    state.SkipWithError("opencv-doc's fruits.jpg is missing");
    return;
  }
  const std::string root = std::filesystem::temp_directory_path() / ("qv-idle-bench-" + std::to_string(getpid()));
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("QV_", 0) != 0 && v.rfind("HOME=", 0) != 0 && v.rfind("DISPLAY=", 0) != 0) env.push_back(v);
  }
  env.push_back("HOME=" + root);
  env.push_back("QV_HOME=" + root + "/home");
  env.push_back("QV_PHOTOS=" + root + "/photos");
  env.push_back("QV_PASTEBOARDS=" + root + "/pasteboards");
  env.push_back("QV_DEVICE_CONFIG=" + root + "/device.plist");
  env.push_back(std::string("QV_CAMERA=file:") + photo);
  env.push_back(std::string("QV_RESOURCES=") + QV_RESOURCES_DIR);
  double cores = 0, rssMB = 0;
  for (auto _ : state) {
    // A first start shows the welcome pages; the measured start is the camera page's.
    pid_t first = spawnProgram({QV_PROGRAM, "--headless", "--quit-after", "1"}, env);
    if (first > 0) waitpid(first, nullptr, 0);
    const std::string quitAfter = std::to_string(kStartUp + kMeasured + 2);
    pid_t pid = spawnProgram({QV_PROGRAM, "--headless", "--quit-after", quitAfter}, env);
    if (pid <= 0) {
      state.SkipWithError("the program cannot be started");
      break;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(kStartUp));
    const double cpuBefore = processCpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(kMeasured));
    const double cpuAfter = processCpuSeconds(pid);
    rssMB = processStatusKB(pid, "VmRSS") / 1024;
    waitpid(pid, nullptr, 0);
    if (cpuBefore < 0 || cpuAfter < 0 || rssMB <= 0) {
      state.SkipWithError("the program ended early");
      break;
    }
    cores = (cpuAfter - cpuBefore) / kMeasured;
  }
  std::filesystem::remove_all(root);
  state.counters["cores"] = cores;
  state.counters["target_cores"] = 0.3;
  state.counters["rss_MB"] = rssMB;
  report(state, "target_rss_MB", 150, cores < 0.3 && rssMB < 150);
}

}  // namespace

int main(int argc, char** argv) {
  kit::RunLoop::main().adoptCurrentThread();
  benchmark::Initialize(&argc, argv);
  // The shots write into an album of their own.
  const std::string photos = std::filesystem::temp_directory_path() / ("qv-capture-bench-" + std::to_string(getpid()));
  ::setenv("QV_PHOTOS", photos.c_str(), 1);
  // First: the process's first shot.
  benchmark::RegisterBenchmark("Shutter/ToSavedJPEG/FirstShot", shutterFirstShot)
      ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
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
  benchmark::RegisterBenchmark("Shutter/ToSavedJPEG/Steady", shutterSteady)
      ->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Preview/OnScreen/Plain25fps", onScreenAgainstSource)
      ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Idle/CameraPage/Headless10s", idleCameraPage)
      ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(photos);
  {
    camera().stopCameraCapture();
    camera().waitForCaptureQueue();
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    camera().removeAllTargets();
  }
  return 0;
}
