/*
 * Reads and writes the eight-value frame record as big-endian bytes. getNinePatch reads the first
 * 77 bytes of a file: the 41 bytes before the tag plus the 36-byte block. It checks the PNG
 * signature and the tag, decodes the values with get32 and rejects insets that leave no middle.
 * encode lays out the same block.
 */
#include "app/collage/NinePatch.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/foundation/Log.h"

namespace ninepatch {

void swapBytes(void* value, int width) {
  auto* b = static_cast<uint8_t*>(value);
  switch (width) {
    case 2: std::swap(b[0], b[1]); break;
    case 3: std::swap(b[0], b[2]); break;
    case 4:
      std::swap(b[0], b[3]);
      std::swap(b[1], b[2]);
      break;
    case 8:
      // Swaps bytes 0 and 7, 1 and 6, 2 and 5, and 3 and 4, which reverses all eight bytes.
      for (int i = 0; i < 4; i++) std::swap(b[i], b[7 - i]);
      break;
    default: break;
  }
}

// Copies the four bytes into a native value, then reverses them on little-endian hosts so the
// first byte is the most significant; bytes 00 00 01 00 give 256 on any host.
uint32_t get32(const uint8_t* bytes) {
  uint32_t v;
  std::memcpy(&v, bytes, 4);
  if constexpr (std::endian::native == std::endian::little) swapBytes(&v, 4);
  return v;
}

std::vector<uint8_t> encode(const NinePatch& p) {
  std::vector<uint8_t> out;
  // Each value is written most significant byte first (shifts 24, 16, 8, 0), so the nine values
  // give the 36 bytes of kBlockBytes.
  for (uint32_t v : {kTag, p.u0, p.u1, p.u2, p.u3, p.u4, p.u5, p.u6, p.u7})
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
  return out;
}

}  // namespace ninepatch

std::optional<NinePatch> NinePatchCodec::getNinePatch(const std::string& path) {
  constexpr size_t kNeeded = ninepatch::kTagOffset + ninepatch::kBlockBytes;
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  uint8_t head[kNeeded];
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    KIT_LOGE("frame file cannot be opened: %s", path.c_str());
    return std::nullopt;
  }
  size_t got = std::fread(head, 1, kNeeded, f);
  std::fclose(f);
  if (got < kNeeded || std::memcmp(head, kSignature, 8) != 0) {
    KIT_LOGE("frame file is not a PNG of at least %zu bytes: %s", kNeeded, path.c_str());
    return std::nullopt;
  }
  const uint8_t* block = head + ninepatch::kTagOffset;
  if (ninepatch::get32(block) != ninepatch::kTag) {
    KIT_LOGE("frame file has no inset chunk: %s", path.c_str());
    return std::nullopt;
  }
  NinePatch p;
  uint32_t* fields[] = {&p.u0, &p.u1, &p.u2, &p.u3, &p.u4, &p.u5, &p.u6, &p.u7};
  for (int i = 0; i < 8; i++) *fields[i] = ninepatch::get32(block + 4 + 4 * i);
  // IHDR's width and height stand at bytes 16 and 20.
  const uint64_t width = ninepatch::get32(head + 16), height = ninepatch::get32(head + 20);
  // The sums are taken in 64 bits so two large insets cannot wrap around. A picture 100 pixels
  // wide with left 40 and right 60 is rejected, since 100 is not less than 100.
  if (uint64_t(p.u1) + p.u3 >= width || uint64_t(p.u0) + p.u2 >= height) {
    KIT_LOGE("frame insets leave no middle in %llux%llu: %s", (unsigned long long)width,
             (unsigned long long)height, path.c_str());
    return std::nullopt;
  }
  return p;
}
