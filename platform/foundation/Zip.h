// Zip archives on minizip. The reader lists entries exactly as stored (raw name bytes,
// announced sizes and CRC, directory and symlink bits) and extracts one entry at a time
// into memory. Archives come from outside, so extraction trusts neither the announced
// sizes nor the compressed stream: output is bounded by the caller, never preallocated
// from the header, and the CRC and length of what came out are checked against the
// central directory. The writer (any name bytes, stored or deflated, and raw entries with
// a chosen CRC) builds archives for tools and tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace kit {

struct ZipEntry {
  std::string name;  // the name bytes as stored, NUL bytes included
  uint64_t compressedSize = 0;
  uint64_t uncompressedSize = 0;  // as announced by the central directory
  uint32_t crc = 0;               // as announced by the central directory
  int method = 0;                 // 0 stored, 8 deflated
  bool encrypted = false;
  bool isDirectory = false;  // name ends in '/', or a DOS or Unix directory attribute
  bool isSymlink = false;    // a Unix symbolic-link mode in the external attributes
};

class ZipReader {
 public:
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Opens an archive file, or an archive held in memory. Nothing (and a message in
  // `error`) when it is not a readable zip archive.
  static std::unique_ptr<ZipReader> open(const std::string& path, std::string* error = nullptr);
  static std::unique_ptr<ZipReader> openMemory(Data bytes, std::string* error = nullptr);

  // Every entry in central-directory order; nothing when the directory cannot be walked
  // or holds more than `maxEntries` entries.
  std::optional<std::vector<ZipEntry>> entries(size_t maxEntries, std::string* error = nullptr);

  // The bytes of the entry at `index` (of entries()). Nothing for an encrypted entry, a
  // method other than stored or deflated, a broken stream, more than `maxBytes` of
  // output, or output whose length or CRC differs from the announced ones.
  std::optional<Data> extract(size_t index, uint64_t maxBytes, std::string* error = nullptr);

  struct Impl;

 private:
  explicit ZipReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

class ZipWriter {
 public:
  ZipWriter();
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  struct Options {
    bool deflate = true;
    // Unix mode for the external attributes (0: a plain 0644 file). S_IFDIR or S_IFLNK
    // here mark directory and symlink entries.
    uint32_t unixMode = 0;
  };
  // Adds an entry with `name` as its exact name bytes.
  bool add(const std::string& name, const Data& bytes, Options options);
  bool add(const std::string& name, const Data& bytes) { return add(name, bytes, Options{}); }
  // Adds a stored entry whose central directory announces `crc` and `announcedSize`
  // instead of the true values (archives that lie, for tests).
  bool addStoredWithHeader(const std::string& name, const Data& bytes, uint32_t crc,
                           uint64_t announcedSize);
  // Closes the archive and answers its bytes (empty when writing failed).
  Data finish();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace kit
