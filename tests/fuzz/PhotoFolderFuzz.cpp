// libFuzzer target for the photo library's folder scan: files and album folders with
// any names (bytes, not always UTF-8) are laid out in a library on disk, which is then
// listed, its index saved, and read again by a second store that must find the same
// albums and photos under the same ids (names are kept in the index without loss).
//
// Input: entries split at '/'; an entry "a|b" is the file b in the album folder a, a
// bare entry is a file in the saved-photos album. A file name whose last byte is odd
// gets ".jpg" appended, so that most of them are taken in as photos.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/media/PhotoLibraryStore.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for the run, removed at exit (the name is never freed: the exit
// handler runs after static objects are gone).
const std::string& libraryRoot() {
  static const std::string* root = [] {
    auto* path = new std::string((fs::temp_directory_path() / "qv-photo-folder-fuzz-XXXXXX").string());
    if (!::mkdtemp(path->data())) abort();
    std::atexit([] { std::error_code ec; fs::remove_all(libraryRoot(), ec); });
    return path;
  }();
  return *root;
}

// Albums by shown name and id, and each album's photo ids, in listing order.
std::vector<std::string> listing(kit::PhotoStore& store) {
  std::vector<std::string> out;
  for (const auto& group : store.groups()) {
    out.push_back(group.name + "\n" + group.id);
    for (const auto& asset : store.assetsOf(group.id)) {
      out.push_back(asset.record->id);
      if (!store.readBytes(asset)) abort();  // every listed photo can be read
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (kit::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  const std::string& root = libraryRoot();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root, ec)) fs::remove_all(entry.path(), ec);

  std::string input(reinterpret_cast<const char*>(data), size);
  size_t files = 0;
  for (size_t pos = 0; pos <= input.size() && files < 16; ++files) {
    size_t end = std::min(input.find('/', pos), input.size());
    std::string entry = input.substr(pos, end - pos);
    pos = end + 1;
    size_t bar = entry.find('|');
    std::string folder = bar == std::string::npos ? kit::kSavedPhotosFolder : entry.substr(0, bar);
    std::string name = bar == std::string::npos ? entry : entry.substr(bar + 1);
    if (!name.empty() && (static_cast<unsigned char>(name.back()) & 1)) name += ".jpg";
    if (!kit::isBareName(folder) || !kit::isBareName(name)) continue;
    fs::path dir = fs::path(root) / folder;
    fs::create_directories(dir, ec);
    kit::writeFileAtomic((dir / name).string(), kit::Data{0xFF, 0xD8, 0xFF});
  }

  auto first = kit::PhotoStore::atFolder(root);
  auto before = listing(*first);
  first->rescan();
  if (listing(*first) != before) abort();  // nothing changed on disk meanwhile
  first.reset();
  auto second = kit::PhotoStore::atFolder(root);
  if (listing(*second) != before) abort();
  return 0;
}
