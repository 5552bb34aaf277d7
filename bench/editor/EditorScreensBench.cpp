// Figures for the photo editor's hub and face editor:
// - OpenHub: a photo of 0.5, 2, 8 or 12 megapixels handed to a new hub, its view built
//   and pushed, and the first frame drawn (the hub's face detection runs on its queue
//   and may finish after; it is waited for outside the timing).
// - FaceSliderMove: a face slider moved on a photo of 0.5, 2 or 8 megapixels (0.5 is
//   about the size the viewer hands over): a partial render through the face engine, its
//   copy at the picture's size on screen shown, one frame drawn.
// - SaveEdited: the edited 12-megapixel photo written into "Camera Roll" through the
//   photo library, until the write reports back.
// Targets (the rows print target_ms and met): open under 300 ms; a slider move under
// 50 ms; peak memory under 400 MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/editor/screens/PhotoEditDelegate.h"
#include "app/editor/screens/PhotoEditViewController.h"
#include "app/engine/face/QVFaceHandle.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Permission.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

namespace fs = std::filesystem;

void setUp() {
  static bool done = [] {
    std::string tmpl = (fs::temp_directory_path() / "qvbench-editor-XXXXXX").string();
    static std::string dir = ::mkdtemp(tmpl.data());
    std::atexit([] { fs::remove_all(dir); });
    ::setenv("QV_HOME", (dir + "/home").c_str(), 1);
    ::setenv("QV_PHOTOS", (dir + "/photos").c_str(), 1);
    kit::Paths::reload();
    kit::Permission::setStatus(kit::Permission::Kind::PhotoLibrary, kit::AuthorizationStatus::Authorized);
    kit::Screen::main().configure({320, 568}, 2);
    QVSkinFactory::initDefaultFactory();
    return true;
  }();
  (void)done;
}

// The opencv-doc portrait (a flat tone without it), scaled to width x height.
kit::Image portrait(int width, int height) {
  kit::Image source = kit::decodeImageFile("/usr/share/doc/opencv-doc/opencv4/html/face_swapped.jpg");
  if (source.isEmpty()) return kit::Image::filled(width, height, kit::RGBA8{190, 140, 120, 255});
  const int h = std::min(source.pixelHeight(), source.pixelWidth() * 4 / 3), w = h * 3 / 4;
  return source.cropped({(source.pixelWidth() - w) / 2, 0, w, h}).resized(width, height, kit::ResizeFilter::Bilinear);
}

double peakMB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Wall time of the timed parts of the iterations.
struct Stopwatch {
  using Clock = std::chrono::steady_clock;
  Clock::time_point started;
  double total = 0;
  int laps = 0;
  void start() { started = Clock::now(); }
  void stop() {
    total += std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    ++laps;
  }
  double mean() const { return laps ? total / laps : 0; }
};

// The row's target beside its figure, and 1 when the mean time was under it.
void report(benchmark::State& state, double targetMs, double meanMs) {
  state.counters["target_ms"] = targetMs;
  state.counters["met"] = meanMs < targetMs ? 1 : 0;
}

void OpenHub(benchmark::State& state) {
  setUp();
  const kit::Image photo = portrait(int(state.range(0)), int(state.range(1)));
  auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  auto navigation = std::make_shared<kit::NavigationController>(std::make_shared<kit::ViewController>());
  navigation->setNavigationBarHidden(true);
  window->setRootViewController(navigation);
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    auto hub = std::make_shared<PhotoEditViewController>(photo);
    navigation->pushViewController(hub, false);
    benchmark::DoNotOptimize(kit::screenshot(2));
    watch.stop();
    state.PauseTiming();
    hub->faceDetectQueue().waitUntilAllOperationsAreFinished();
    navigation->popToRootViewControllerAnimated(false);
    kit::RunLoop::main().runUntilIdle();
    hub.reset();
    state.ResumeTiming();
  }
  window->setRootViewController(nullptr);
  report(state, 300, watch.mean());
  state.counters["peak_MB"] = peakMB();
}
BENCHMARK(OpenHub)
    ->Args({612, 816})
    ->Args({1224, 1632})
    ->Args({2448, 3264})
    ->Args({3000, 4000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

void FaceSliderMove(benchmark::State& state) {
  setUp();
  const kit::Image photo = portrait(int(state.range(0)), int(state.range(1)));
  QVFaceHandle handle(photo);
  handle.detectHumanFace();
  handle.processImage(0.4, 0.5, 0.5, 0.25, 0.35, 0.75, false);
  auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  auto picture = std::make_shared<kit::ImageView>(kit::Rect(0, 0, 320, 514));
  picture->setContentMode(kit::ContentMode::ScaleAspectFit);
  window->addSubview(picture);
  double eye = 0;
  Stopwatch watch;
  Stopwatch rendering;
  for (auto _ : state) {
    watch.start();
    rendering.start();
    eye = eye > 0.45 ? 0 : eye + 0.05;
    handle.processImage(0.4, 0.5, 0.5, eye, 0.35, 0.75, true);
    rendering.stop();
    // As the face editor shows it: at its size on screen.
    picture->setImage(editor_geometry::screenCopy(handle.handledImage(), picture->bounds().size));
    benchmark::DoNotOptimize(kit::screenshot(2));
    watch.stop();
  }
  state.counters["render_ms"] = rendering.mean();
  report(state, 50, watch.mean());
  state.counters["face"] = handle.faceFound() ? 1 : 0;
  state.counters["peak_MB"] = peakMB();
}
BENCHMARK(FaceSliderMove)
    ->Args({612, 816})
    ->Args({1224, 1632})
    ->Args({2448, 3264})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void SaveEdited(benchmark::State& state) {
  setUp();
  const kit::Image photo = portrait(3000, 4000);
  auto library = kit::PhotoLibrary::create();
  for (auto _ : state) {
    bool written = false;
    library->writeImageToSavedPhotosAlbum(photo, photo.orientation(),
                                          [&](const std::string&, const std::optional<kit::PhotoError>&) {
                                            written = true;
                                          });
    kit::RunLoop::main().runUntil([&] { return written; }, 60);
  }
  state.counters["peak_MB"] = peakMB();
}
BENCHMARK(SaveEdited)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
