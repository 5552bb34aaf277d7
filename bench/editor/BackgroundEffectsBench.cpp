// Figures for the filter tool and the paint-selection editor:
// - StrokeStep: one stroke step of the selection engine at 0.5, 2, 8 and 12 megapixels
//   (612 x 816 .. 3000 x 4000), plus the selection handed to the display after each step
//   (step_ms and handoff_ms apart). Target: under 30 ms (the row prints met).
// - BackgroundEffect: done on a 12-megapixel photo with a painted subject: the effect
//   (grey or blurred), the feathered selection and the compose, at full size.
// - LookSwitch: a live look picked in the filter tool until the preview shows it
//   (the whole photo rendered on the GPU, then the preview's frame), at both sizes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/filters/QVFilterManager.h"
#include "app/editor/PaintSelection.h"
#include "app/editor/SelectionSnapshots.h"
#include "app/editor/screens/FilterEditViewController.h"
#include "app/editor/screens/PaintSelecotrEditViewController.h"
#include "app/editor/screens/QVPaintModelFilter.h"
#include "app/engine/gpu/GlintView.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Queue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

namespace fs = std::filesystem;

void setUp() {
  static bool done = [] {
    std::string tmpl = (fs::temp_directory_path() / "qvbench-effects-XXXXXX").string();
    static std::string dir = ::mkdtemp(tmpl.data());
    std::atexit([] { fs::remove_all(dir); });
    ::setenv("QV_HOME", (dir + "/home").c_str(), 1);
    ::setenv("QV_PHOTOS", (dir + "/photos").c_str(), 1);
    kit::Paths::reload();
    kit::Screen::main().configure({320, 568}, 2);
    QVSkinFactory::initDefaultFactory();
    return true;
  }();
  (void)done;
}

double peakMB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// The opencv-doc garden portrait (a gradient without it), scaled to width x height.
kit::Image photoOfSize(int width, int height) {
  kit::Image source = kit::decodeImageFile("/usr/share/doc/opencv-doc/opencv4/html/230501201_1.jpg");
  if (source.isEmpty()) return kit::Image::filled(width, height, kit::RGBA8{120, 160, 90, 255});
  return source.resized(width, height, kit::ResizeFilter::Bilinear);
}

paintselect::_Image paintImage(const kit::Image& photo) {
  paintselect::_Image image = paintselect::create_image(photo.pixelWidth(), photo.pixelHeight(), 4);
  photo.copyBytes(kit::PixelLayout::RGBA, image.data.data());
  return image;
}

// Strokes along the face's middle, in photo pixels scaled from the 584 x 824 original.
void StrokeStep(benchmark::State& state) {
  setUp();
  const int w = int(state.range(0)), h = int(state.range(1));
  paintselect::_Image photo = paintImage(photoOfSize(w, h));
  PaintSelection engine(photo);
  engine.initialize();
  const double fx = w / 584.0, fy = h / 824.0;
  // The editor's radii at 1x on the screen, in photo pixels.
  const double zoomOneScale = std::min(640.0 / w, 1028.0 / h);
  const double brush = 10 * 2 / zoomOneScale / 2, region = 68 * 2 / zoomOneScale / 2;
  int k = 0;
  engine.touchBegin(int(340 * fx), int(200 * fy));
  using Clock = std::chrono::steady_clock;
  SelectionSnapshots snapshots;
  SelectionSnapshots::Snapshot shown = snapshots.takeAll(photo);
  // The first steps of a stroke also make the display's copies; the figures are for the
  // steps after them.
  for (int i = 0; i < 3; ++i) {
    engine.touchMove(int(340 * fx), int((200 + 5 * i) * fy), brush, region);
    shown = snapshots.take(photo, engine.lastChanged());
  }
  double stepMs = 0, handoffMs = 0;
  auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  for (auto _ : state) {
    const double t = (k++ % 40) / 40.0;
    const auto started = Clock::now();
    engine.touchMove(int(340 * fx), int((200 + 500 * t) * fy), brush, region);
    const auto stepped = Clock::now();
    // What the queue hands to the display, which holds it until the next one comes.
    shown = snapshots.take(photo, engine.lastChanged());
    benchmark::DoNotOptimize(shown->data.data());
    stepMs += ms(started, stepped);
    handoffMs += ms(stepped, Clock::now());
  }
  const double n = std::max<double>(1, double(state.iterations()));
  state.counters["step_ms"] = stepMs / n;
  state.counters["handoff_ms"] = handoffMs / n;
  state.counters["target_ms"] = 30;
  state.counters["met"] = (stepMs + handoffMs) / n < 30 ? 1 : 0;
  state.counters["peak_MB"] = peakMB();
}
BENCHMARK(StrokeStep)
    ->Args({612, 816})
    ->Args({1224, 1632})
    ->Args({2448, 3264})
    ->Args({3000, 4000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BackgroundEffect(benchmark::State& state) {
  setUp();
  const int filterID = int(state.range(0));
  const int w = 3000, h = 4000;
  paintselect::_Image photo = paintImage(photoOfSize(w, h));
  {
    PaintSelection engine(photo);
    engine.initialize();
    const double fx = w / 584.0, fy = h / 824.0;
    engine.touchBegin(int(340 * fx), int(200 * fy));
    for (int y = 200; y <= 700; y += 25) engine.touchMove(int(340 * fx), int(y * fy), 20, 130);
    engine.smoothBorder(11);
  }
  std::vector<uint8_t> selectResult = photo.data;
  for (auto _ : state) {
    kit::Image result =
        PaintSelecotrEditViewController::composeBackgroundEffect(filterID, photo, selectResult, /*feather=*/true);
    benchmark::DoNotOptimize(result.rgba());
  }
  state.counters["peak_MB"] = peakMB();
}
BENCHMARK(BackgroundEffect)
    ->Arg(QVPaintModelFilter::kGrayBackground)
    ->Arg(QVPaintModelFilter::kBlurBackground)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

class NullHub : public PhotoEditDelegate {
 public:
  void updateImage(const kit::Image&) override {}
  void saveEditWithImage(kit::ViewController*, const kit::Image&) override {}
  void popAnimationWithControl(bool, kit::ViewController*) override {}
};

void LookSwitch(benchmark::State& state) {
  setUp();
  const kit::Image photo = photoOfSize(int(state.range(0)), int(state.range(1)));
  auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  auto navigation = std::make_shared<kit::NavigationController>(std::make_shared<kit::ViewController>());
  navigation->setNavigationBarHidden(true);
  window->setRootViewController(navigation);
  auto hub = std::make_shared<NullHub>();
  auto editor = std::make_shared<FilterEditViewController>(photo, hub);
  navigation->pushViewController(editor, false);
  kit::RunLoop::main().runUntilIdle();
  std::vector<int> looks;
  for (int i = 1; i < 48 && looks.size() < 4; ++i)
    if (!FilterFactory::isCPUFilter(QVFilterManager::defaultManager().finalOfFilterAtIndexAndUseForFront(i, false)))
      looks.push_back(i);
  int k = 0;
  for (auto _ : state) {
    const int before = editor->gpuRenders();
    editor->switchFilterWithIndex(looks[k++ % looks.size()]);
    kit::RunLoop::main().runUntil([&] { return editor->gpuRenders() > before; }, 30);
    benchmark::DoNotOptimize(editor->imageView()->displayedImage().rgba());
  }
  navigation->popToRootViewControllerAnimated(false);
  kit::RunLoop::main().runUntilIdle();
  window->setRootViewController(nullptr);
  state.counters["peak_MB"] = peakMB();
}
BENCHMARK(LookSwitch)->Args({640, 852})->Args({3000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The filters' background renders must end before the image library's globals go.
  kit::finishBackgroundWork();
  return 0;
}
