// Figures for the photo editor's hub and face editor:
// - OpenHub: a 12-megapixel photo handed to a new hub, its view built and pushed, and
//   the first frame drawn (the hub's face detection runs on its queue and may finish
//   after; it is waited for outside the timing).
// - FaceSliderMove: a face slider moved on the preview-size photo (640 x 852, the size
//   the viewer hands over): a partial render through the face engine and the picture
//   shown again, one frame drawn.
// - SaveEdited: the edited 12-megapixel photo written into "Camera Roll" through the
//   photo library, until the write reports back.
// Targets: open under 0.5 s; a slider re-render under 50 ms; peak memory under 400 MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

void OpenHub(benchmark::State& state) {
  setUp();
  const kit::Image photo = portrait(3000, 4000);
  auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  auto navigation = std::make_shared<kit::NavigationController>(std::make_shared<kit::ViewController>());
  navigation->setNavigationBarHidden(true);
  window->setRootViewController(navigation);
  for (auto _ : state) {
    auto hub = std::make_shared<PhotoEditViewController>(photo);
    navigation->pushViewController(hub, false);
    benchmark::DoNotOptimize(kit::screenshot(2));
    state.PauseTiming();
    hub->faceDetectQueue().waitUntilAllOperationsAreFinished();
    navigation->popToRootViewControllerAnimated(false);
    kit::RunLoop::main().runUntilIdle();
    hub.reset();
    state.ResumeTiming();
  }
  window->setRootViewController(nullptr);
  state.counters["peak_MB"] = peakMB();
}
BENCHMARK(OpenHub)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void FaceSliderMove(benchmark::State& state) {
  setUp();
  const kit::Image photo = portrait(640, 852);
  QVFaceHandle handle(photo);
  handle.detectHumanFace();
  handle.processImage(0.4, 0.5, 0.5, 0.25, 0.35, 0.75, false);
  auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  auto picture = std::make_shared<kit::ImageView>(kit::Rect(0, 0, 320, 514));
  picture->setContentMode(kit::ContentMode::ScaleAspectFit);
  window->addSubview(picture);
  double eye = 0;
  for (auto _ : state) {
    eye = eye > 0.45 ? 0 : eye + 0.05;
    handle.processImage(0.4, 0.5, 0.5, eye, 0.35, 0.75, true);
    picture->setImage(handle.handledImage());
    benchmark::DoNotOptimize(kit::screenshot(2));
  }
  state.counters["face"] = handle.faceFound() ? 1 : 0;
  state.counters["peak_MB"] = peakMB();
}
BENCHMARK(FaceSliderMove)->Unit(benchmark::kMillisecond)->UseRealTime();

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
