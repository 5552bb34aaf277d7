/*
 * Wraps zlib for gzip data: compression is a single deflate call into a buffer sized by
 * deflateBound, and decompression inflates through a fixed stack chunk. It keeps a running output
 * cap and resets the stream after each member so that concatenated members decode as one. Each
 * failure answers nothing, and zlib state is ended on every path.
 */
#include "platform/foundation/Gzip.h"

#include <zlib.h>

#include "platform/foundation/Log.h"

namespace kit {

namespace {
constexpr int kGzipWindowBits = 31;  // 15-bit window plus the gzip wrapper
constexpr int kMemLevel = 8;
constexpr size_t kChunk = 64 * 1024;
}  // namespace

std::optional<Data> Gzip::compress(const Data& input, int level) {
  return compress(input.data(), input.size(), level);
}

std::optional<Data> Gzip::compress(const void* bytes, size_t size, int level) {
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, kGzipWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    KIT_LOGE("gzip: deflateInit2 failed");
    return std::nullopt;
  }
  // deflateBound is the most the whole input can need, so Z_FINISH must end the stream in this one
  // call; any other result counts as failure.
  Data out(deflateBound(&zs, uLong(size)));
  zs.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
  zs.avail_in = uInt(size);
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  // One pass: the output buffer is the bound for the whole input.
  int rc = deflate(&zs, Z_FINISH);
  size_t produced = zs.total_out;
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) {
    KIT_LOGE("gzip: deflate failed (%d)", rc);
    return std::nullopt;
  }
  out.resize(produced);
  return out;
}

std::optional<Data> Gzip::decompress(const Data& input, size_t maxOutput) {
  if (!looksLikeGzip(input)) return std::nullopt;
  z_stream zs{};
  if (inflateInit2(&zs, kGzipWindowBits) != Z_OK) return std::nullopt;
  Data out;
  zs.next_in = const_cast<Bytef*>(input.data());
  zs.avail_in = uInt(input.size());
  // 64 KiB on the stack for each call, reused for every inflate round.
  uint8_t chunk[kChunk];
  bool ok = false;
  for (;;) {
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    int rc = inflate(&zs, Z_NO_FLUSH);
    size_t got = sizeof chunk - zs.avail_out;
    // Checked before appending: with maxOutput 100000 and 65536 bytes already out, a further full
    // 65536-byte chunk fails the whole call.
    if (out.size() + got > maxOutput) break;
    out.insert(out.end(), chunk, chunk + got);
    if (rc == Z_STREAM_END) {
      // Another member may follow (concatenated gzip files are one stream).
      if (zs.avail_in == 0) {
        ok = true;
        break;
      }
      // Keeps the unread input, so the next member's header is read in the next round.
      if (inflateReset(&zs) != Z_OK) break;
      continue;
    }
    if (rc != Z_OK) break;  // data error, or no progress possible on truncated input
    // No input left and nothing produced means the stream is truncated, so ok stays false.
    if (zs.avail_in == 0 && got == 0) break;
  }
  inflateEnd(&zs);
  if (!ok) return std::nullopt;
  return out;
}

bool Gzip::looksLikeGzip(const Data& input) {
  return input.size() >= 2 && input[0] == 0x1f && input[1] == 0x8b;
}

}  // namespace kit
