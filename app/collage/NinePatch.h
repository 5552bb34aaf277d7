// The eight numbers a collage frame file carries in its private "npTc" chunk: how wide
// the four borders are (the stretch caps) and how far the drawn shadow reaches on each
// side. The chunk is found at a fixed place, not by walking the file: its tag stands at
// byte 41 (the first chunk after IHDR) and the values follow it, big-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct NinePatch {
  uint8_t reserved[4] = {0, 0, 0, 0};
  std::vector<uint32_t> xDivs, yDivs;  // not used by frame files; kept empty
  uint32_t u0 = 0, u1 = 0, u2 = 0, u3 = 0;  // inset top, left, bottom, right
  uint32_t u4 = 0, u5 = 0, u6 = 0, u7 = 0;  // shadow inset left, right, top, bottom
  std::vector<uint32_t> colors;             // not used by frame files; kept empty
};

namespace ninepatch {

inline constexpr uint32_t kTag = 0x6E705463;  // "npTc"
inline constexpr size_t kTagOffset = 41;
inline constexpr size_t kBlockBytes = 4 + 8 * 4;  // tag and eight values

// Reverses the bytes of a value of width 2, 3, 4 or 8 in place (4 and 8: each 4-byte half
// reversed, then the halves exchanged); other widths are left alone.
void swapBytes(void* value, int width);
// Four bytes read as a big-endian unsigned value.
uint32_t get32(const uint8_t* bytes);
// The 36-byte block (tag and the eight values in file order) for a record.
std::vector<uint8_t> encode(const NinePatch& patch);

}  // namespace ninepatch

class NinePatchCodec {
 public:
  // The record of a frame file; nothing, with one error line, when the file cannot be
  // read, is not a PNG, is too short, lacks the tag at byte 41, or has insets that leave
  // no stretchable middle inside the picture's size.
  static std::optional<NinePatch> getNinePatch(const std::string& path);
};
