// libFuzzer target for collage resource packages: the zip reader, the entry checks and
// the manifest checks, as a downloaded package goes through them. Whatever the bytes,
// reading ends without a crash, a leak or unbounded work, and what passes keeps its
// promises: placeable names, none twice, no more entries and bytes than the limits, and
// a manifest that is there only when the package holds one, then a dictionary with a text
// tag (a package without a manifest unpacks, to find nothing to apply). The entry limit
// is low, so that small seeds stand at it and one past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "app/collage/PuzzlePackage.h"
#include "platform/foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (kit::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  PuzzlePackage::Limits limits;
  limits.maxEntries = 8;
  limits.maxBytes = 1 << 20;
  auto contents = PuzzlePackage::read(kit::Data(data, data + size), limits, nullptr);
  if (!contents) return 0;
  if (contents->files.size() > limits.maxEntries) std::abort();
  size_t total = 0;
  bool hasManifest = false;
  std::set<std::string> names;
  for (const auto& [name, bytes] : contents->files) {
    if (!PuzzlePackage::isPlaceableName(name)) std::abort();
    if (!names.insert(name).second) std::abort();
    hasManifest = hasManifest || name == PuzzlePackage::kManifestName;
    total += bytes.size();
  }
  if (total > limits.maxBytes) std::abort();
  const kit::Value& manifest = contents->manifest;
  if (hasManifest ? !PuzzlePackage::isAcceptableManifest(manifest, nullptr) : !manifest.isNull()) std::abort();
  return 0;
}
