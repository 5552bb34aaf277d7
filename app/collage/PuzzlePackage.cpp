/*
 * Validates a downloaded collage package entirely in memory and then writes its files to disk.
 * read rejects an entry on its kind, name, repeat or size before extracting it, then parses and
 * checks the manifest. Only after read returns contents should writeInto place them in a folder.
 */
#include "app/collage/PuzzlePackage.h"

#include <set>

#include "platform/foundation/Files.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/Zip.h"

namespace {

// Stores the reason only when the caller passed a place for it, and returns false so checks can
// return its result directly.
bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

bool PuzzlePackage::isPlaceableName(const std::string& name) {
  // An entry carrying one of the download's own file names would overwrite that file in the shared
  // folder.
  if (!kit::isBareName(name) || name == kResumeName || name == kArchiveName) return false;
  // Reading bytes as unsigned keeps UTF-8 bytes (0x80 and up) positive, so they pass this test.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == '\\') return false;
  // "C:name" would name a file on another drive where drives exist.
  const bool drivePrefix = name.size() >= 2 && name[1] == ':' &&
                           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return !drivePrefix;
}

bool PuzzlePackage::isAcceptableManifest(const kit::Value& manifest, std::string* error) {
  if (!manifest.isDictionary()) return fail(error, "manifest is not a dictionary");
  if (!manifest["hashcode"].isString()) return fail(error, "manifest has no text hashcode");
  // A missing "files" list, and any non-text item in it, are accepted.
  if (const auto* files = manifest["files"].array()) {
    for (const auto& item : *files)
      if (item.isString() && !isPlaceableName(*item.string()))
        return fail(error, "manifest names a file outside the package: " + *item.string());
  }
  return true;
}

std::optional<PuzzlePackage::Contents> PuzzlePackage::read(const kit::Data& archive, const Limits& limits,
                                                           std::string* error) {
  auto reader = kit::ZipReader::openMemory(archive, error);
  if (!reader) return std::nullopt;
  auto entries = reader->entries(limits.maxEntries, error);
  if (!entries) return std::nullopt;
  Contents contents;
  std::set<std::string> seen;
  // The remaining byte budget. With 64 MiB allowed and 40 MiB already extracted, the next entry's
  // cap is 24 MiB.
  uint64_t left = limits.maxBytes;
  for (size_t i = 0; i < entries->size(); i++) {
    const kit::ZipEntry& e = (*entries)[i];
    if (e.isDirectory || e.isSymlink) {
      fail(error, "directory or link entry");
      return std::nullopt;
    }
    if (!isPlaceableName(e.name)) {
      fail(error, "entry name refused");
      return std::nullopt;
    }
    // writeInto writes files in order, so a repeated name would let a later entry replace an
    // earlier one.
    if (!seen.insert(e.name).second) {
      fail(error, "duplicate entry " + e.name);
      return std::nullopt;
    }
    auto bytes = reader->extract(i, left, error);
    if (!bytes) return std::nullopt;
    left -= bytes->size();
    contents.files.emplace_back(e.name, std::move(*bytes));
  }
  bool hasManifest = false;
  for (const auto& [name, bytes] : contents.files)
    if (name == kManifestName) {
      auto manifest = kit::Plist::read(bytes);
      if (!manifest) {
        fail(error, "manifest is not a property list");
        return std::nullopt;
      }
      contents.manifest = std::move(*manifest);
      hasManifest = true;
    }
  // With no manifest, contents.manifest stays null and the package is still returned.
  if (hasManifest && !isAcceptableManifest(contents.manifest, error)) return std::nullopt;
  return contents;
}

bool PuzzlePackage::writeInto(const Contents& contents, const std::string& folder) {
  if (!kit::makeDirectories(folder)) return false;
  // Stops at the first failed write. Files written before it stay in the folder.
  for (const auto& [name, bytes] : contents.files)
    if (!kit::writeFileAtomic(kit::joinPath(folder, name), bytes)) return false;
  return true;
}
