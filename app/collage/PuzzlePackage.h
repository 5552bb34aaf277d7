// A collage resource package as it comes from the backend: a zip archive holding the
// manifest "Menifest.xml" and the material files it names, all at the top level. The
// whole archive is checked in memory before anything reaches the disk, and one bad
// entry refuses the package:
//   - names are bare and plain (no path separators, drive prefix, control characters,
//     ".", ".." or duplicates) and are not the names of the download's own files;
//   - no directory or symlink entries; every entry extracts with its CRC and length
//     verified; entry count and unpacked bytes stay under the caller's limits;
//   - a manifest, when there is one, is a dictionary with a text "hashcode", and every
//     text name in its "files" list is a name this package may place.
// A package without a manifest unpacks; applying it then finds nothing to apply.
// This unit depends on the platform's foundation only (the fuzz target builds it alone).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

class PuzzlePackage {
 public:
  static constexpr const char* kManifestName = "Menifest.xml";
  // The download's resume data and archive, kept in the same folder as the entries.
  static constexpr const char* kResumeName = "PUZZLESTUFFTEMP";
  static constexpr const char* kArchiveName = "temp.zip";

  struct Limits {
    size_t maxEntries = 256;
    uint64_t maxBytes = uint64_t(64) << 20;  // all entries together, unpacked
  };

  struct Contents {
    std::vector<std::pair<std::string, kit::Data>> files;  // every entry, manifest included
    kit::Value manifest;  // null when the package has none
  };

  // True for a name an entry or a "files" item may carry.
  static bool isPlaceableName(const std::string& name);
  // The archive's checked contents; nothing (and the reason in `error`) when any check fails.
  static std::optional<Contents> read(const kit::Data& archive, const Limits& limits, std::string* error);
  // The manifest checks alone.
  static bool isAcceptableManifest(const kit::Value& manifest, std::string* error);
  // Writes every file into `folder` (created when missing); false when one cannot be written.
  static bool writeInto(const Contents& contents, const std::string& folder);
};
