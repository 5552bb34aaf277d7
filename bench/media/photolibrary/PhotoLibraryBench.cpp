// Figures for the photo library: listing an album of 10,000 photos (as a new process
// does: index read, folders compared, groups and photos listed; and again on a running
// library), and reading the 60 thumbnails of the newest photos: made the first time,
// then from memory, then from the cache folder after a restart.
// Target: listing under 0.5 s; thumbnails made once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include "platform/foundation/Files.h"
#include "platform/foundation/Permission.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/media/PhotoLibraryStore.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPhotos = 10000;
constexpr int kThumbnails = 60;

// A temporary library of kPhotos small JPEGs, already indexed once. The whole temporary
// folder (photos and program home) goes when the program ends: the folder's name is held
// by the object that removes it, so the removal cannot read a name already destroyed.
class TemporaryLibrary {
 public:
  TemporaryLibrary() {
    std::string tmpl = (fs::temp_directory_path() / "qvbench-photos-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    ::setenv("QV_HOME", (dir_ + "/home").c_str(), 1);
    kit::Paths::reload();
    kit::Permission::setStatus(kit::Permission::Kind::PhotoLibrary,
                               kit::AuthorizationStatus::Authorized);
    photos_ = dir_ + "/photos";
    std::string album = kit::joinPath(photos_, kit::kSavedPhotosFolder);
    kit::makeDirectories(album);
    std::vector<uint8_t> rgba(64 * 48 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 7);
    auto jpeg = kit::encodeJPEG(kit::Image::fromRGBA(rgba, 64, 48), 0.8);
    char name[32];
    for (int i = 0; i < kPhotos; ++i) {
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

const std::string& libraryRoot() {
  static const TemporaryLibrary library;
  return library.photos();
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

void BM_ListAlbumOf10000_NewProcess(benchmark::State& state) {
  const auto& root = libraryRoot();
  size_t photos = 0;
  for (auto _ : state) {
    auto library = kit::PhotoLibrary::create(kit::PhotoStore::atFolder(root));
    photos = listAlbum(*library);
  }
  state.counters["photos"] = double(photos);
}
BENCHMARK(BM_ListAlbumOf10000_NewProcess)->Unit(benchmark::kMillisecond);

void BM_ListAlbumOf10000_Running(benchmark::State& state) {
  auto library = kit::PhotoLibrary::create(kit::PhotoStore::atFolder(libraryRoot()));
  listAlbum(*library);
  size_t photos = 0;
  for (auto _ : state) photos = listAlbum(*library);
  state.counters["photos"] = double(photos);
}
BENCHMARK(BM_ListAlbumOf10000_Running)->Unit(benchmark::kMillisecond);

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
