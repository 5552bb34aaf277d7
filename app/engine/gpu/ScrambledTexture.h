// The storage form of the texture images under the bundle's Filter folder: a PNG whose
// bytes are scrambled with a keystream, behind a small header. Header-only so that every
// reader of filter textures (GPU stages and CPU looks) and the generator that writes
// them share one definition.
//
// Layout: "QVTX", version byte 1, three zero bytes, then the PNG bytes each XORed with
// the next byte of a xorshift32 stream seeded from the payload length.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"

namespace scrambled_texture {

inline constexpr uint8_t kMagic[4] = {'Q', 'V', 'T', 'X'};
inline constexpr uint8_t kVersion = 1;
inline constexpr size_t kHeaderSize = 8;

// XORs `bytes` in place with the keystream for a payload of bytes.size() (its own inverse).
inline void applyKeystream(std::vector<uint8_t>& bytes) {
  uint32_t state = 0x9E3779B9u ^ static_cast<uint32_t>(bytes.size());
  if (state == 0) state = 1;
  for (auto& b : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    b ^= static_cast<uint8_t>(state >> 24);
  }
}

// The stored form of an image (empty on failure).
inline std::vector<uint8_t> encode(const kit::Image& image, std::string* error = nullptr) {
  std::vector<uint8_t> png = kit::encodePNG(image, error);
  if (png.empty()) return {};
  applyKeystream(png);
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  out.insert(out.end(), {kVersion, 0, 0, 0});
  out.insert(out.end(), png.begin(), png.end());
  return out;
}

// The image held by stored bytes; the empty image when they are not in this form.
inline kit::Image decode(const std::vector<uint8_t>& stored, std::string* error = nullptr) {
  if (stored.size() <= kHeaderSize || !std::equal(kMagic, kMagic + 4, stored.begin()) ||
      stored[4] != kVersion) {
    if (error) *error = "not a scrambled texture";
    return {};
  }
  std::vector<uint8_t> png(stored.begin() + kHeaderSize, stored.end());
  applyKeystream(png);
  return kit::decodeImage(png, 1.0, error);
}

inline kit::Image decodeFile(const std::string& path, std::string* error = nullptr) {
  auto bytes = kit::readFile(path);
  if (!bytes) {
    if (error) *error = "cannot read " + path;
    return {};
  }
  return decode(*bytes, error);
}

}  // namespace scrambled_texture
