// libFuzzer target for collage resource packages: the zip reader, the entry checks and
// the manifest checks, as a downloaded package goes through them. Whatever the bytes,
// reading ends without a crash, a leak or unbounded work, and what passes keeps its
// promises: placeable names, bytes within the bound, and a manifest that is there only
// when the package holds one, then a dictionary with a text tag (a package without a
// manifest unpacks, to find nothing to apply).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/collage/PuzzlePackage.h"
#include "platform/foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (kit::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  PuzzlePackage::Limits limits;
  limits.maxEntries = 64;
  limits.maxBytes = 1 << 20;
  auto contents = PuzzlePackage::read(kit::Data(data, data + size), limits, nullptr);
  if (!contents) return 0;
  size_t total = 0;
  bool hasManifest = false;
  for (const auto& [name, bytes] : contents->files) {
    if (!PuzzlePackage::isPlaceableName(name)) std::abort();
    hasManifest = hasManifest || name == PuzzlePackage::kManifestName;
    total += bytes.size();
  }
  if (total > limits.maxBytes) std::abort();
  const kit::Value& manifest = contents->manifest;
  if (hasManifest ? !PuzzlePackage::isAcceptableManifest(manifest, nullptr) : !manifest.isNull()) std::abort();
  return 0;
}
