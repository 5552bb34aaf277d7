// Keyed archives in the platform's keyed-archiver format: a binary property list
//   { "$archiver": "NSKeyedArchiver", "$version": 100000,
//     "$objects": [ "$null", ... ], "$top": { key: UID, ... } }
// where every object lives once in "$objects" and refers to others by UID.
//
// Kinds written and read:
//   String            a plain string in "$objects"
//   Bool, Int, Real   a plain number in "$objects" (inline when a field of an object)
//   Data              plain data
//   Date              NSDate: { "NS.time": seconds since 2001, "$class": UID }
//   Array             NSMutableArray (NSArray read too): { "NS.objects": [UID...] }
//   Dictionary        NSMutableDictionary (NSDictionary read too):
//                     { "NS.keys": [UID...], "NS.objects": [UID...] }
//   Object            a kit::Archivable: its encoded fields plus "$class"; the class
//                     entry holds "$classname" and "$classes" (the class chain)
//   Null              the "$null" entry (UID 0)
//
// Reading accepts only classes registered with kit::ArchiveRegistry (besides the
// collections, strings, data, dates and numbers above); anything else reads as null
// with an error line. Reference loops, bad UIDs, wrong kinds and truncated files read as
// null (or, when the archive itself is unusable, as an empty optional), each with an
// error line; the reader never crashes and bounds depth and expanded size.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace kit {

class KeyedArchiver {
 public:
  // Archives the top-level entries (each becomes a "$top" key holding a UID).
  static Data archive(const Value::Dictionary& top);
  // Archives one value under the single top key "root".
  static Data archiveRootObject(const Value& root);
  // archive() written atomically to `path`; false (with an error line) on failure.
  static bool archiveToFile(const Value::Dictionary& top, const std::string& path,
                            unsigned mode = 0600);
};

class KeyedUnarchiver {
 public:
  // Bounds on what a reader accepts.
  static constexpr int kMaxDepth = 100;
  static constexpr size_t kMaxValues = 1'000'000;

  // The decoded "$top" entries; empty when the bytes are not a keyed archive.
  static std::optional<Value::Dictionary> unarchive(const Data& bytes);
  // The "root" entry of archiveRootObject; null when missing or unreadable.
  static Value unarchiveRootObject(const Data& bytes);
  // unarchive() of a file; empty (no error line) when the file does not exist.
  static std::optional<Value::Dictionary> unarchiveFile(const std::string& path);
};

}  // namespace kit
