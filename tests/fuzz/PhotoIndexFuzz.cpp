// libFuzzer target for the photo library's index file: any bytes in its place load
// (or are set aside) without a crash, the library lists, and the index is written back.
#include <cstddef>
#include <cstdint>

#include "platform/foundation/Log.h"
#include "platform/media/PhotoLibraryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (kit::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  auto files = std::make_shared<kit::MemoryPhotoFiles>();
  files->writeIndex(kit::Data(data, data + size));
  files->putFile("Camera Roll", "IMG_0001.jpg", kit::Data{0xFF, 0xD8, 0xFF}, 1);
  files->putFile("Trip", "a.png", kit::Data{0x89, 'P', 'N', 'G'}, 2);
  kit::PhotoStore store(files);
  for (const auto& group : store.groups()) {
    store.countOf(group.id);
    for (const auto& asset : store.assetsOf(group.id)) {
      store.assetForURL("qvphoto://asset?id=" + asset.record->id + "&ext=jpg");
      store.removePhoto(asset.record->id);
    }
  }
  store.rescan();
  return 0;
}
