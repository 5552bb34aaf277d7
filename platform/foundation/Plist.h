// Property lists (XML and binary) to and from kit::Value, on libplist.
//
// Kinds map one to one: <true/>/<false/> <-> Bool, <integer> <-> Int, <real> <-> Real,
// <date> <-> Date, <data> <-> Data, <string>, <array>, <dict>. A keyed-archive UID reads
// as the one-key dictionary {"CF$UID": n}, the form XML property lists give it, and is
// written back as a UID only when the writer is asked to (the keyed archiver does).
//
// Input from outside is checked before and while it is parsed: size and nesting depth
// are bounded, and a binary list whose object references loop or fan out beyond the
// node budget is refused. A refused or broken input gives an empty optional and one
// error line, never a crash.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace kit {

struct Plist {
  enum class Format { Xml, Binary };

  // Bounds on what the readers accept.
  static constexpr size_t kMaxBytes = 64u << 20;    // 64 MiB
  static constexpr int kMaxDepth = 200;             // nested arrays/dictionaries
  static constexpr size_t kMaxNodes = 2'000'000;    // values after expanding references

  // The key of the one-key dictionary that stands for a keyed-archive UID.
  static constexpr const char* kUidKey = "CF$UID";

  // Reads an XML or binary property list (told apart by the first bytes).
  static std::optional<Value> read(const Data& bytes);
  static std::optional<Value> read(const std::string& text);
  static std::optional<Value> readFile(const std::string& path);

  // Writes a property list. Null values inside dictionaries are left out; a null
  // elsewhere, an archived object or a tree deeper than kMaxDepth cannot be written and
  // gives an empty optional with an error line. With `uidDictionaries`, one-key
  // dictionaries {"CF$UID": int} are written as UIDs.
  static std::optional<Data> write(const Value& value, Format format,
                                   bool uidDictionaries = false);
  static std::optional<Data> writeBinary(const Value& value) {
    return write(value, Format::Binary);
  }
  static std::optional<std::string> writeXml(const Value& value);

  // Atomic file write (see writeFileAtomic); false when the value cannot be written.
  static bool writeFile(const std::string& path, const Value& value,
                        Format format = Format::Xml, unsigned mode = 0600);

  // True when `v` is a {"CF$UID": n} dictionary; `uid` receives n.
  static bool isUid(const Value& v, uint64_t* uid = nullptr);
  static Value makeUid(uint64_t uid);
};

}  // namespace kit
