// PNG files made byte by byte for tests of the decoders: chunks with their CRC, and
// large pictures in small files.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace kit_test {

// A PNG chunk with its CRC.
inline void appendPngChunk(std::vector<uint8_t>* png, const char* type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : body) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFFu;
  for (int shift = 24; shift >= 0; shift -= 8) png->push_back(uint8_t(data.size() >> shift));
  png->insert(png->end(), body.begin(), body.end());
  for (int shift = 24; shift >= 0; shift -= 8) png->push_back(uint8_t(crc >> shift));
}

// A real PNG of `width` x `height` RGBA pixels, every row the same (left half red,
// right half blue): the rows after the first are stored as "same as above", so even a
// huge image is a small file.
inline std::vector<uint8_t> pngOfStripes(uint32_t width, uint32_t height) {
  std::vector<uint8_t> header;
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(uint8_t(v >> shift));
  header.insert(header.end(), {8, 6, 0, 0, 0});
  std::vector<uint8_t> first(1 + size_t(width) * 4, 0), up(1 + size_t(width) * 4, 0);
  for (uint32_t x = 0; x < width; ++x) {
    uint8_t* p = &first[1 + size_t(x) * 4];
    bool left = x < width / 2;
    p[0] = left ? 220 : 10, p[1] = 20, p[2] = left ? 10 : 220, p[3] = 255;
  }
  up[0] = 2;  // the Up filter: every byte as in the row above
  z_stream z{};
  deflateInit(&z, 1);
  std::vector<uint8_t> idat, buffer(1 << 16);
  for (uint32_t y = 0; y < height; ++y) {
    std::vector<uint8_t>& row = y == 0 ? first : up;
    z.next_in = row.data();
    z.avail_in = uInt(row.size());
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = buffer.data();
      z.avail_out = uInt(buffer.size());
      deflate(&z, flush);
      idat.insert(idat.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
    } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
  }
  deflateEnd(&z);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  appendPngChunk(&png, "IHDR", header);
  appendPngChunk(&png, "IDAT", idat);
  appendPngChunk(&png, "IEND", {});
  return png;
}

}  // namespace kit_test
