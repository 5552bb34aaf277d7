/*
 * Splices one chunk into an already encoded PNG without decoding it: it checks that IHDR follows
 * the signature, builds the chunk as big-endian length, type, data and CRC, and copies header,
 * chunk and the rest of the file into a new vector.
 */
#include "platform/media/PngChunk.h"

#include <zlib.h>

#include <cstring>

namespace kit {

std::vector<uint8_t> insertPNGChunkAfterHeader(const std::vector<uint8_t>& png, const char (&type)[5],
                                               const std::vector<uint8_t>& data) {
  // Signature (8), then IHDR: length 13, type, 13 bytes of data, CRC: 33 bytes in all.
  constexpr size_t kAfterHeader = 33;
  static const uint8_t kIhdr[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // PNG limits a chunk's length field to 2^31 - 1, so larger data is refused.
  if (png.size() < kAfterHeader || std::memcmp(png.data() + 8, kIhdr, 8) != 0 ||
      data.size() > 0x7fffffffu)
    return {};
  std::vector<uint8_t> chunk;
  const uint32_t length = uint32_t(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(uint8_t(length >> shift));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  // The CRC covers the type and the data.
  uLong crc = crc32(0L, chunk.data() + 4, uInt(chunk.size() - 4));
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(uint8_t(crc >> shift));
  // With 5 data bytes the chunk is 4 + 4 + 5 + 4 = 17 bytes placed at offset 33, so the output is
  // 17 bytes longer.
  std::vector<uint8_t> out(png.begin(), png.begin() + kAfterHeader);
  out.insert(out.end(), chunk.begin(), chunk.end());
  out.insert(out.end(), png.begin() + kAfterHeader, png.end());
  return out;
}

}  // namespace kit
