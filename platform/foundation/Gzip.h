// gzip compression and decompression on zlib (the gzip wrapper, window bits 31).
#pragma once

#include <cstddef>
#include <optional>

#include "platform/foundation/Value.h"

namespace kit {

struct Gzip {
  // Compresses `input` into one gzip member (deflate, default level unless given, memory
  // level 8, default strategy). Empty input gives a valid, empty gzip member.
  static std::optional<Data> compress(const Data& input, int level = -1);
  static std::optional<Data> compress(const void* bytes, size_t size, int level = -1);

  // Decompresses gzip data (several concatenated members are joined). Gives nothing for
  // input that is not gzip, is truncated, or would expand beyond `maxOutput` bytes.
  static std::optional<Data> decompress(const Data& input, size_t maxOutput = 256u << 20);

  // True when the bytes start with the gzip magic number.
  static bool looksLikeGzip(const Data& input);
};

}  // namespace kit
