// Figures for the photo library: listing an album of 1,000, 10,000 and 50,000 photos (as
// a new process does: index read, folders compared, groups and photos listed; and again
// on a running library), and reading the 60 thumbnails of the newest photos of 10,000:
// made the first time, then from memory, then from the cache folder after a restart.
// Targets (each listing row prints its target and whether it was met): a new process
// lists 10,000 under 0.5 s; a running library lists 50,000 under 300 ms, and both grow
// no faster than the photos (the time per photo at 50,000 within twice that at 1,000);
// thumbnails made once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/foundation/Files.h"
#include "platform/foundation/Permission.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/media/PhotoLibraryStore.h"

namespace {

namespace fs = std::filesystem;
constexpr int kThumbnailPhotos = 10000;
constexpr int kThumbnails = 60;

// A temporary library of `photos` small JPEGs, already indexed once. The whole temporary
// folder (photos and program home) goes when the program ends: the folder's name is held
// by the object that removes it, so the removal cannot read a name already destroyed.
class TemporaryLibrary {
 public:
  explicit TemporaryLibrary(int photos) {
    std::string tmpl = (fs::temp_directory_path() / "qvbench-photos-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    static bool home = [&] {
      ::setenv("QV_HOME", (dir_ + "/home").c_str(), 1);
      kit::Paths::reload();
      kit::Permission::setStatus(kit::Permission::Kind::PhotoLibrary,
                                 kit::AuthorizationStatus::Authorized);
      return true;
    }();
    (void)home;
    photos_ = dir_ + "/photos";
    std::string album = kit::joinPath(photos_, kit::kSavedPhotosFolder);
    kit::makeDirectories(album);
    std::vector<uint8_t> rgba(64 * 48 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 7);
    auto jpeg = kit::encodeJPEG(kit::Image::fromRGBA(rgba, 64, 48), 0.8);
    char name[32];
    for (int i = 0; i < photos; ++i) {
      std::snprintf(name, sizeof name, "P%05d.jpg", i);
      kit::writeFileAtomic(kit::joinPath(album, name), jpeg, 0644);
    }
    kit::PhotoStore::atFolder(photos_)->rescan();  // adopts them and writes the index
  }
  ~TemporaryLibrary() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const std::string& photos() const { return photos_; }

 private:
  std::string dir_, photos_;
};

// One library per size, made when first asked for and removed at exit.
const std::string& libraryRoot(int photos = kThumbnailPhotos) {
  static std::map<int, std::unique_ptr<TemporaryLibrary>> libraries;
  auto& library = libraries[photos];
  if (!library) library = std::make_unique<TemporaryLibrary>(photos);
  return library->photos();
}

// Waits for the library's thread (thumbnail cache files are written there).
void settle() {
  std::promise<void> done;
  kit::runOnPhotoLibraryThread([&] { done.set_value(); });
  done.get_future().wait();
}

size_t listAlbum(kit::PhotoLibrary& library) {
  size_t photos = 0;
  library.enumerateGroupsWithTypes(
      kit::kPhotoGroupSavedPhotos,
      [&](const std::shared_ptr<kit::PhotoGroup>& group, bool*) {
        if (group) photos += group->assets().size();
      },
      nullptr);
  return photos;
}

void readThumbnails(kit::PhotoLibrary& library, benchmark::State& state) {
  library.enumerateGroupsWithTypes(
      kit::kPhotoGroupSavedPhotos,
      [&](const std::shared_ptr<kit::PhotoGroup>& group, bool*) {
        if (!group) return;
        auto assets = group->assets();
        for (size_t i = assets.size() - kThumbnails; i < assets.size(); ++i)
          benchmark::DoNotOptimize(assets[i]->thumbnail());
      },
      nullptr);
}

// A row's target beside its figure, and 1 when it was met.
void report(benchmark::State& state, const std::string& name, double target, bool met) {
  state.counters["target_" + name] = target;
  state.counters["met_" + name] = met ? 1 : 0;
}

// Mean milliseconds per listing of the timed loop, kept per size for the growth check.
std::map<int, double>& perPhotoMs(const std::string& row) {
  static std::map<std::string, std::map<int, double>> figures;
  return figures[row];
}

// The growth from the smallest size measured so far to this one, per photo (1: linear).
double growth(const std::string& row, int photos, double ms) {
  auto& figures = perPhotoMs(row);
  figures[photos] = ms / photos;
  return figures.begin()->second > 0 ? figures[photos] / figures.begin()->second : 1;
}

template <class Body>
double meanMs(benchmark::State& state, Body body) {
  using Clock = std::chrono::steady_clock;
  double total = 0;
  int laps = 0;
  for (auto _ : state) {
    auto started = Clock::now();
    body();
    total += std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    ++laps;
  }
  return laps ? total / laps : 0;
}

void BM_ListAlbum_NewProcess(benchmark::State& state) {
  const int count = int(state.range(0));
  const auto& root = libraryRoot(count);
  size_t photos = 0;
  double ms = meanMs(state, [&] {
    auto library = kit::PhotoLibrary::create(kit::PhotoStore::atFolder(root));
    photos = listAlbum(*library);
  });
  state.counters["photos"] = double(photos);
  const double grown = growth("new", count, ms);
  state.counters["growth_per_photo"] = grown;
  if (count == kThumbnailPhotos) report(state, "ms", 500, ms < 500);
  report(state, "growth", 2, grown <= 2);
}
BENCHMARK(BM_ListAlbum_NewProcess)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The library as the running program keeps it: its folders left alone a while (a folder
// changed within the last two seconds is listed again on every look).
void BM_ListAlbum_Running(benchmark::State& state) {
  const int count = int(state.range(0));
  auto library = kit::PhotoLibrary::create(kit::PhotoStore::atFolder(libraryRoot(count)));
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  listAlbum(*library);
  size_t photos = 0;
  double ms = meanMs(state, [&] { photos = listAlbum(*library); });
  state.counters["photos"] = double(photos);
  const double grown = growth("running", count, ms);
  state.counters["growth_per_photo"] = grown;
  if (count == 50000) report(state, "ms", 300, ms < 300);
  report(state, "growth", 2, grown <= 2);
}
BENCHMARK(BM_ListAlbum_Running)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Each pass reads the thumbnails through a new store (a restart), with or without the
// cache folder of the passes before.
void thumbnailsAfterRestart(benchmark::State& state, bool keepCacheFolder) {
  int made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    settle();
    std::error_code ec;
    if (!keepCacheFolder) fs::remove_all(kit::joinPath(libraryRoot(), ".thumbnails"), ec);
    auto store = kit::PhotoStore::atFolder(libraryRoot());
    auto library = kit::PhotoLibrary::create(store);
    state.ResumeTiming();
    readThumbnails(*library, state);
    made = store->derivedImagesMade();
  }
  state.counters["made"] = made;
}

void BM_60Thumbnails_FirstTime(benchmark::State& state) { thumbnailsAfterRestart(state, false); }
BENCHMARK(BM_60Thumbnails_FirstTime)->Unit(benchmark::kMillisecond);

void BM_60Thumbnails_FromMemory(benchmark::State& state) {
  auto store = kit::PhotoStore::atFolder(libraryRoot());
  auto library = kit::PhotoLibrary::create(store);
  readThumbnails(*library, state);
  int before = store->derivedImagesMade();
  for (auto _ : state) readThumbnails(*library, state);
  state.counters["made"] = store->derivedImagesMade() - before;
}
BENCHMARK(BM_60Thumbnails_FromMemory)->Unit(benchmark::kMillisecond);

void BM_60Thumbnails_FromCacheFolder(benchmark::State& state) {
  {
    auto library = kit::PhotoLibrary::create(kit::PhotoStore::atFolder(libraryRoot()));
    readThumbnails(*library, state);
  }
  thumbnailsAfterRestart(state, true);
}
BENCHMARK(BM_60Thumbnails_FromCacheFolder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
