/*
 * Encodes bytes through the platform's Base64 and decodes with its own loop. The loop first keeps
 * only alphabet and "=" characters, then turns each group of four into three bytes.
 */
#include "app/harlune/YomiBase64.h"

#include <string_view>

#include "platform/foundation/Crypto.h"

namespace {
// 0..63 for alphabet characters, 64 for "=", -1 for anything else.
int sextet(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return 64;
  return -1;
}
}  // namespace

std::string base64_encode(const uint8_t* bytes, size_t length) {
  // Null or zero-length input encodes as an empty string.
  if (!bytes || length == 0) return {};
  return kit::Crypto::base64Encode(std::string_view(reinterpret_cast<const char*>(bytes), length));
}

std::optional<kit::Data> base64_decode(const char* text, size_t length) {
  if (!text) return std::nullopt;
  std::string counted;
  counted.reserve(length);
  for (size_t i = 0; i < length; ++i)
    if (sextet((unsigned char)text[i]) >= 0) counted.push_back(text[i]);
  // "QUJD\nRA==" keeps eight characters and passes; "QUJDRA=" keeps seven and fails.
  if (counted.empty() || counted.size() % 4 != 0) return std::nullopt;

  kit::Data out;
  out.reserve(counted.size() / 4 * 3);
  for (size_t g = 0; g < counted.size(); g += 4) {
    uint32_t bits = 0;
    for (size_t k = 0; k < 4; ++k) {
      int v = sextet((unsigned char)counted[g + k]);
      // "=" counts as six zero bits, so each group still fills 24 bits.
      bits = (bits << 6) | uint32_t(v == 64 ? 0 : v);
    }
    out.push_back(uint8_t(bits >> 16));
    out.push_back(uint8_t(bits >> 8));
    out.push_back(uint8_t(bits));
  }
  // Only the last group's padding trims the output: "RA==" gives three bytes cut to one, "QUI="
  // three cut to two. An "=" in an earlier group is read as zero bits.
  size_t last = counted.size() - 4;
  if (counted[last + 2] == '=')
    out.resize(out.size() - 2);
  else if (counted[last + 3] == '=')
    out.resize(out.size() - 1);
  return out;
}
