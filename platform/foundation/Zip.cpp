/*
 * Implements the zip reader and writer on minizip. Both sides work on an in-memory MemoryStream
 * that minizip reaches through a table of I/O callbacks. The reader holds the whole archive in
 * memory, and entries() walks the central directory once, remembering each entry's position.
 * extract() then jumps to a remembered position and inflates into a bounded buffer, checking
 * length and CRC afterwards. The writer appends entries with minizip's zip calls; the first
 * failure sticks, and finish() closes the archive and hands back the stream bytes.
 */
#include "platform/foundation/Zip.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/foundation/Files.h"

namespace kit {

namespace {

// Largest archive file open() reads; callers bound their own downloads far below this.
constexpr size_t kMaxArchiveFileBytes = size_t(2) << 30;
// Output is appended in 64 KiB pieces, so memory grows with what actually comes out, not with the
// size a header announces.
constexpr size_t kReadChunk = 64 * 1024;

// Callers may pass a null error pointer to ignore messages.
void setError(std::string* error, const std::string& message) {
  if (error) *error = message;
}

// A growable byte buffer that minizip reads and writes through its I/O callbacks.
struct MemoryStream {
  Data bytes;
  // The one cursor shared by reads, writes, tell and seek; a seek can place it at most at
  // bytes.size().
  uint64_t position = 0;
  bool failed = false;
};

// The name minizip passes is ignored. Returning the opaque pointer, which memoryFunctions sets to
// the stream, makes that pointer the stream argument of every other callback.
voidpf ZCALLBACK memOpen(voidpf opaque, const void*, int) { return opaque; }

// Copies at most what remains after the cursor and returns 0 at or past the end. For example, with
// 10 bytes and the cursor at 8, a 64-byte request gets 2.
uLong ZCALLBACK memRead(voidpf, voidpf stream, void* buf, uLong size) {
  auto* s = static_cast<MemoryStream*>(stream);
  if (s->position >= s->bytes.size()) return 0;
  uLong n = uLong(std::min<uint64_t>(size, s->bytes.size() - s->position));
  std::memcpy(buf, s->bytes.data() + s->position, n);
  s->position += n;
  return n;
}

// Writes at the cursor and grows the buffer only when the write runs past its end. A write after a
// backward seek overwrites bytes already there.
uLong ZCALLBACK memWrite(voidpf, voidpf stream, const void* buf, uLong size) {
  auto* s = static_cast<MemoryStream*>(stream);
  if (s->position + size > s->bytes.size()) s->bytes.resize(size_t(s->position + size));
  std::memcpy(s->bytes.data() + s->position, buf, size);
  s->position += size;
  return size;
}

ZPOS64_T ZCALLBACK memTell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->position; }

// Resolves the origin to a base and refuses, with -1, any target past the end or any sum that
// would overflow 64 bits. With 100 bytes, SEEK_END plus 0 gives position 100, while SEEK_CUR from
// 90 plus 20 fails.
long ZCALLBACK memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<MemoryStream*>(stream);
  uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = s->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = s->bytes.size(); break;
    default: return -1;
  }
  if (offset > UINT64_MAX - base || base + offset > s->bytes.size()) return -1;
  s->position = base + offset;
  return 0;
}

int ZCALLBACK memClose(voidpf, voidpf) { return 0; }
int ZCALLBACK memError(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->failed ? 1 : 0; }

// The stream must outlive the minizip handle opened with it. Both Impl structs keep the stream
// beside the handle and close the handle before the stream is destroyed.
zlib_filefunc64_def memoryFunctions(MemoryStream* stream) {
  zlib_filefunc64_def f{};
  f.zopen64_file = memOpen;
  f.zread_file = memRead;
  f.zwrite_file = memWrite;
  f.ztell64_file = memTell;
  f.zseek64_file = memSeek;
  f.zclose_file = memClose;
  f.zerror_file = memError;
  f.opaque = stream;
  return f;
}

constexpr uint32_t kDosDirectory = 0x10;

// The upper 16 bits of the external attributes hold a Unix mode, and only its file-type bits are
// compared. For example, 0x41ED0000 shifted down gives 0x41ED, and masking with S_IFMT gives
// 0x4000, a directory.
bool unixModeIs(uLong externalAttributes, uint32_t type) {
  return ((externalAttributes >> 16) & S_IFMT) == type;
}

}  // namespace

// positions and listed are parallel vectors set together by a successful entries(); index i in one
// matches index i in the other. The destructor closes the handle before the stream member goes
// away.
struct ZipReader::Impl {
  MemoryStream stream;
  unzFile file = nullptr;
  std::vector<unz64_file_pos> positions;
  std::vector<ZipEntry> listed;
  ~Impl() {
    if (file) unzClose(file);
  }
};

ZipReader::ZipReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ZipReader::~ZipReader() = default;

// The file is read whole, up to kMaxArchiveFileBytes (2 << 30, 2 GiB), and is then parsed from
// memory exactly as openMemory does.
std::unique_ptr<ZipReader> ZipReader::open(const std::string& path, std::string* error) {
  auto bytes = readFile(path, kMaxArchiveFileBytes);
  if (!bytes) {
    setError(error, "cannot read " + path);
    return nullptr;
  }
  return openMemory(std::move(*bytes), error);
}

// The bytes move into the heap-held Impl before the callback table takes the stream's address, so
// that address stays valid when impl later moves into the reader.
std::unique_ptr<ZipReader> ZipReader::openMemory(Data bytes, std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->stream.bytes = std::move(bytes);
  zlib_filefunc64_def functions = memoryFunctions(&impl->stream);
  impl->file = unzOpen2_64("memory", &functions);
  if (!impl->file) {
    setError(error, "not a zip archive");
    return nullptr;
  }
  return std::unique_ptr<ZipReader>(new ZipReader(std::move(impl)));
}

// The directory's announced count is checked first, and entries are counted again during the walk,
// so a count that understates still stops at maxEntries. Stored positions change only on full
// success.
std::optional<std::vector<ZipEntry>> ZipReader::entries(size_t maxEntries, std::string* error) {
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(impl_->file, &global) != UNZ_OK) {
    setError(error, "unreadable central directory");
    return std::nullopt;
  }
  if (global.number_entry > maxEntries) {
    setError(error, "too many entries: " + std::to_string(global.number_entry));
    return std::nullopt;
  }
  std::vector<ZipEntry> out;
  std::vector<unz64_file_pos> positions;
  // A zip name length field is 16 bits, so 65536 bytes hold any name. The name is cut to its
  // stored length, which keeps embedded NUL bytes.
  std::vector<char> name(65536);
  int rc = unzGoToFirstFile(impl_->file);
  while (rc == UNZ_OK) {
    if (out.size() >= maxEntries) {
      setError(error, "too many entries");
      return std::nullopt;
    }
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(impl_->file, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
      setError(error, "unreadable entry header");
      return std::nullopt;
    }
    unz64_file_pos pos{};
    if (unzGetFilePos64(impl_->file, &pos) != UNZ_OK) {
      setError(error, "unreadable entry position");
      return std::nullopt;
    }
    ZipEntry e;
    e.name.assign(name.data(), std::min<size_t>(info.size_filename, name.size()));
    e.compressedSize = info.compressed_size;
    e.uncompressedSize = info.uncompressed_size;
    e.crc = uint32_t(info.crc);
    e.method = int(info.compression_method);
    // Bit 0 of the general-purpose flag marks encryption. Any one of the three directory signals
    // is enough to set isDirectory.
    e.encrypted = (info.flag & 1) != 0;
    e.isDirectory = (!e.name.empty() && e.name.back() == '/') || (info.external_fa & kDosDirectory) != 0 ||
                    unixModeIs(info.external_fa, S_IFDIR);
    e.isSymlink = unixModeIs(info.external_fa, S_IFLNK);
    out.push_back(std::move(e));
    positions.push_back(pos);
    rc = unzGoToNextFile(impl_->file);
  }
  // A walk that ends with anything other than end-of-list means the directory broke partway
  // through.
  if (rc != UNZ_END_OF_LIST_OF_FILE) {
    setError(error, "broken central directory");
    return std::nullopt;
  }
  impl_->positions = std::move(positions);
  // A copy is kept so extract() can check against the same sizes and CRC the caller saw.
  impl_->listed = out;
  return out;
}

// The index refers to the last successful entries() call; without one, every index is out of
// range.
std::optional<Data> ZipReader::extract(size_t index, uint64_t maxBytes, std::string* error) {
  if (index >= impl_->listed.size()) {
    setError(error, "no such entry");
    return std::nullopt;
  }
  const ZipEntry& entry = impl_->listed[index];
  if (entry.encrypted || (entry.method != 0 && entry.method != Z_DEFLATED)) {
    setError(error, "unsupported entry (encrypted or unknown method)");
    return std::nullopt;
  }
  // This announced-size check only fails early; the real bound is enforced on each chunk below,
  // since the header may understate the size.
  if (entry.uncompressedSize > maxBytes) {
    setError(error, "entry larger than allowed");
    return std::nullopt;
  }
  unz64_file_pos pos = impl_->positions[index];
  if (unzGoToFilePos64(impl_->file, &pos) != UNZ_OK || unzOpenCurrentFile(impl_->file) != UNZ_OK) {
    setError(error, "cannot open entry");
    return std::nullopt;
  }
  Data out;
  std::vector<uint8_t> chunk(kReadChunk);
  bool ok = true;
  for (;;) {
    // A return of 0 means end of stream and a negative return means a decoding error. For example,
    // with maxBytes 100000 and 65536 bytes out, a further 65536 makes 131072 and stops the read.
    int n = unzReadCurrentFile(impl_->file, chunk.data(), unsigned(chunk.size()));
    if (n < 0) {
      setError(error, "broken entry stream");
      ok = false;
      break;
    }
    if (n == 0) break;
    if (out.size() + size_t(n) > maxBytes) {
      setError(error, "entry larger than allowed");
      ok = false;
      break;
    }
    out.insert(out.end(), chunk.begin(), chunk.begin() + n);
  }
  // The entry is closed on every path once it was opened. Its result only matters when reading
  // succeeded.
  int closed = unzCloseCurrentFile(impl_->file);
  if (!ok) return std::nullopt;
  // A CRC over all the output, together with the length, catches streams that decode to other
  // bytes than the directory announces.
  uint32_t crc = uint32_t(crc32(0L, out.data(), uInt(out.size())));
  if (closed != UNZ_OK || out.size() != entry.uncompressedSize || crc != entry.crc) {
    setError(error, "CRC or length mismatch");
    return std::nullopt;
  }
  return out;
}

// failed latches: after any failing step, both add calls refuse and finish() gives empty bytes.
struct ZipWriter::Impl {
  MemoryStream stream;
  zipFile file = nullptr;
  bool failed = false;
};

// The archive is created inside the Impl's stream; if minizip cannot open it, the writer starts in
// the failed state.
ZipWriter::ZipWriter() : impl_(std::make_unique<Impl>()) {
  zlib_filefunc64_def functions = memoryFunctions(&impl_->stream);
  impl_->file = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &functions);
  impl_->failed = impl_->file == nullptr;
}

// This closes only an archive that finish() did not close, since finish() sets file to null.
ZipWriter::~ZipWriter() {
  if (impl_->file) zipClose(impl_->file, nullptr);
}

namespace {
// Uses a fixed timestamp rather than the clock. Mode 0 becomes a regular 0644 file, and the mode
// goes in the upper 16 bits. A directory also gets the DOS bit, matching the checks in entries().
zip_fileinfo fileInfo(uint32_t unixMode) {
  zip_fileinfo info{};
  info.tmz_date = {0, 0, 12, 1, 0, 2013};
  info.external_fa = uLong(unixMode ? unixMode : (S_IFREG | 0644)) << 16;
  if ((unixMode & S_IFMT) == S_IFDIR) info.external_fa |= kDosDirectory;
  return info;
}
// Made by Unix (3), so the upper half of the external attributes is a Unix mode.
constexpr uLong kMadeByUnix = (3 << 8) | 20;
}  // namespace

// Opens, writes and closes one entry, either raw deflate (negative window bits) at default level
// or stored. A failure in any of the three steps marks the whole writer failed.
bool ZipWriter::add(const std::string& name, const Data& bytes, Options options) {
  if (impl_->failed) return false;
  zip_fileinfo info = fileInfo(options.unixMode);
  int method = options.deflate ? Z_DEFLATED : 0;
  if (zipOpenNewFileInZip4_64(impl_->file, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                              Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                              nullptr, 0, kMadeByUnix, 0, 0) != ZIP_OK ||
      zipWriteInFileInZip(impl_->file, bytes.data(), unsigned(bytes.size())) != ZIP_OK ||
      zipCloseFileInZip(impl_->file) != ZIP_OK) {
    impl_->failed = true;
  }
  return !impl_->failed;
}

// The entry is opened in raw mode with method 0, so minizip computes no CRC of its own.
// zipCloseFileInZipRaw64 then writes the given size and CRC into the headers unchanged.
bool ZipWriter::addStoredWithHeader(const std::string& name, const Data& bytes, uint32_t crc,
                                    uint64_t announcedSize) {
  if (impl_->failed) return false;
  zip_fileinfo info = fileInfo(0);
  if (zipOpenNewFileInZip4_64(impl_->file, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1,
                              -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix, 0,
                              0) != ZIP_OK ||
      zipWriteInFileInZip(impl_->file, bytes.data(), unsigned(bytes.size())) != ZIP_OK ||
      zipCloseFileInZipRaw64(impl_->file, announcedSize, crc) != ZIP_OK) {
    impl_->failed = true;
  }
  return !impl_->failed;
}

// Closes the archive once and nulls the handle, so later calls return empty. The stream's bytes
// are returned as a copy.
Data ZipWriter::finish() {
  if (!impl_->file) return {};
  bool closed = zipClose(impl_->file, nullptr) == ZIP_OK;
  impl_->file = nullptr;
  if (impl_->failed || !closed) return {};
  return impl_->stream.bytes;
}

}  // namespace kit
