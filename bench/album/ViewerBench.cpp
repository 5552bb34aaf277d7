// Figures for the photo viewer on libraries of 1,000, 10,000 and 50,000 small photos (the
// row's argument) whose newest 50 are 12-megapixel photographs:
// - Open: a new album data (index read, albums listed), the viewer page built on the
//   newest photo, until that page shows its full-screen image, and one frame drawn. The
//   first open of a library is cold (no preview of its photos made yet): first_ms.
// - PageChange: paging back through the 50 large photos, one page per iteration: the
//   main thread's work (the new current page and neighbour, the full-screen loads asked
//   for) and one frame drawn; the wait for the new neighbour's full-screen image is not
//   timed. Resident memory is reported before the pages, half way and after them, and
//   the peak.
// Targets (each row prints its target and whether it was met): open under 150 ms,
// whatever the library size; a page change under 16 ms (one frame at 60 Hz) once the
// neighbour is loaded; memory flat while paging (under 32 MB more after the pages than
// before them).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "app/album/QVAlbumData.h"
#include "app/album/QVPhotoRootController.h"
#include "app/base/QVSettingManager.h"
#include "app/frame/QVSkinFactory.h"
#include "app/base/ResourceLoaderQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Permission.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/media/PhotoLibraryStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

namespace fs = std::filesystem;
constexpr int kLargePhotos = 50;

// A 12-megapixel photograph: OpenCV's sample fruit photo enlarged when it is installed,
// else a drawn gradient.
std::vector<uint8_t> largeJPEG() {
  kit::Image photo = kit::decodeImageFile("/usr/share/doc/opencv-doc/examples/data/fruits.jpg");
  if (photo.isEmpty()) {
    std::vector<uint8_t> rgba(512 * 384 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t((i * 13) ^ (i >> 9));
    photo = kit::Image::fromRGBA(rgba, 512, 384);
  }
  return kit::encodeJPEG(photo.resized(4000, 3000), 0.9);
}

// The temporary program home, made once, and one library a size, made when first used;
// all removed at exit. The library of `smallPhotos` becomes the program's photos.
void useLibrary(int smallPhotos) {
  static const std::string dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "qvbench-viewer-XXXXXX").string();
    std::string made = ::mkdtemp(tmpl.data());
    ::setenv("QV_HOME", (made + "/home").c_str(), 1);
    kit::Permission::setStatus(kit::Permission::Kind::PhotoLibrary, kit::AuthorizationStatus::Authorized);
    return made;
  }();
  static bool cleaned = [] { return std::atexit([] { fs::remove_all(dir); }) == 0; }();
  (void)cleaned;
  ::setenv("QV_PHOTOS", (dir + "/photos" + std::to_string(smallPhotos)).c_str(), 1);
  kit::Paths::reload();
  // Adopted and indexed once; each store stays open as in the running program, whose
  // album data lives from start to end.
  static std::map<int, std::shared_ptr<kit::PhotoStore>> stores;
  if (stores.count(smallPhotos)) return;
  std::string album = kit::joinPath(kit::Paths::photos(), kit::kSavedPhotosFolder);
  kit::makeDirectories(album);
  std::vector<uint8_t> rgba(64 * 48 * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 7);
  auto small = kit::encodeJPEG(kit::Image::fromRGBA(rgba, 64, 48), 0.8);
  char name[32];
  for (int i = 0; i < smallPhotos; ++i) {
    std::snprintf(name, sizeof name, "P%05d.jpg", i);
    kit::writeFileAtomic(kit::joinPath(album, name), small, 0644);
  }
  static const auto large = largeJPEG();
  for (int i = 0; i < kLargePhotos; ++i) {
    std::snprintf(name, sizeof name, "Z%02d.jpg", i);
    kit::writeFileAtomic(kit::joinPath(album, name), large, 0644);
  }
  auto store = stores[smallPhotos] = kit::PhotoLibrary::defaultStore();
  store->rescan();
  // A library last changed a moment ago is listed again on every look (its folder's
  // time may not have moved yet); the figures are for one left alone a while.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  store->rescan();

  static bool screen = [] {
    kit::Screen::main().configure({320, 568}, 2);
    QVSkinFactory::initDefaultFactory();
    return true;
  }();
  (void)screen;
}

struct Root : QVRootControllerDelegate, QVAlbumRootDelegate {
  bool ready = false;
  void albumDataReady() override { ready = true; }
  void ablumLibraryChanged() override {}
  void albumFailure() override { ready = true; }
  void qvBackToCamera() override {}
  kit::NavigationController* getRootNavigation() override { return nullptr; }
  void startCameraDevice() override {}
  void stopCameraDevice() override {}
  void updateScrollState(bool) override {}
  void backToCameraAction() override {}
  void forceUpdateScrollState(bool) override {}
  bool isAlbumFailure() override { return false; }
  QVPhotoRootController* getPhotoScrollController() override { return nullptr; }
  void qvDidBackGroud() override {}
  void qvWillForeGround() override {}
  void locationStatusChangedTo(bool) override {}
  kit::View* getRootView() override { return nullptr; }
  void setScrollEnabled(bool) override {}
  bool scrollEnabled() override { return true; }
  void loadDelayedView() override {}
};

struct Viewer {
  std::shared_ptr<Root> root = std::make_shared<Root>();
  std::shared_ptr<QVAlbumData> album = std::make_shared<QVAlbumData>();
  std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  std::shared_ptr<QVPhotoRootController> viewer;

  // Opens the viewer on the newest photo and waits until it shows its full-screen image.
  void open() {
    window->makeKeyAndVisible();
    album->initwithRootDelegate(root);
    album->initAlbums();
    kit::RunLoop::main().runUntil([&] { return root->ready; }, 60);
    int newest = album->numberOfPhotos() - 1;
    viewer = std::make_shared<QVPhotoRootController>(album, newest);
    viewer->setQvRootController(root);
    window->addSubview(viewer->view());
    viewer->viewWillAppear(false);
    viewer->albumDataReady();
    waitForBigPhoto(newest);
    benchmark::DoNotOptimize(kit::screenshot(2));
  }
  void waitForBigPhoto(int index) {
    kit::RunLoop::main().runUntil(
        [&] {
          auto page = viewer->pageAt(index);
          return !page || page->bBigPhoto();
        },
        60);
  }
};

// Lets the resource queue finish and runs what it handed to the main loop, so nothing
// is left waiting when a viewer and its album data go.
void settle() {
  auto done = std::make_shared<std::atomic<bool>>(false);
  ResourceLoaderQueue::AddTask([done] { *done = true; });
  kit::RunLoop::main().runUntil([done] { return done->load(); }, 60);
  kit::RunLoop::main().runUntilIdle();
}

double residentMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * double(::sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

double peakMB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Wall time of the timed parts of the iterations (the library's own timer is not
// readable from inside the loop).
struct Stopwatch {
  using Clock = std::chrono::steady_clock;
  Clock::time_point started;
  double total = 0, first = 0;
  int laps = 0;
  void start() { started = Clock::now(); }
  void stop() {
    const double lap = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    if (laps++ == 0) first = lap;
    total += lap;
  }
  double mean() const { return laps ? total / laps : 0; }
};

// A row's target beside its figure, and 1 when it was met.
void report(benchmark::State& state, const std::string& target, double value, bool met) {
  state.counters[target] = value;
  state.counters["met_" + target.substr(std::string("target_").size())] = met ? 1 : 0;
}

void Open(benchmark::State& state) {
  const int smallPhotos = int(state.range(0));
  useLibrary(smallPhotos);
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    Viewer v;
    v.open();
    watch.stop();
    state.PauseTiming();
    settle();
    v.window.reset();
    v.viewer.reset();
    settle();
    state.ResumeTiming();
  }
  state.counters["photos"] = smallPhotos + kLargePhotos;
  state.counters["first_ms"] = watch.first;
  state.counters["peak_MB"] = peakMB();
  report(state, "target_ms", 150, watch.mean() < 150);
}
BENCHMARK(Open)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void PageChange(benchmark::State& state) {
  useLibrary(int(state.range(0)));
  Viewer v;
  v.open();
  kit::ScrollView& pager = *v.viewer->scrollView();
  int index = v.viewer->currentIndex();
  v.waitForBigPhoto(index - 1);
  double before = residentMB(), half = 0;
  int pages = 0;
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    if (++pages == kLargePhotos / 2) half = residentMB();
    --index;
    pager.setContentOffset({pager.bounds().width() * index, 0});
    for (int i : {index, index - 1, index + 1}) v.viewer->loadBigPhoto(i);
    benchmark::DoNotOptimize(kit::screenshot(2));
    watch.stop();
    state.PauseTiming();
    v.waitForBigPhoto(index - 1);
    state.ResumeTiming();
  }
  // The image caches (drawing surfaces, derived images) fill up to their budgets in the
  // first pages; after that the figure stays put.
  state.counters["rss_before_MB"] = before;
  state.counters["rss_half_MB"] = half;
  state.counters["rss_after_MB"] = residentMB();
  state.counters["peak_MB"] = peakMB();
  state.counters["pages_loaded"] = v.viewer->loadedPageCount();
  const double grown = state.counters["rss_after_MB"] - before;
  report(state, "target_ms", 16, watch.mean() < 16);
  report(state, "target_grown_MB", 32, grown < 32);
  settle();
}
BENCHMARK(PageChange)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kLargePhotos - 2)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  kit::RunLoop::main().adoptCurrentThread();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ResourceLoaderQueue::Destroy();
  return 0;
}
