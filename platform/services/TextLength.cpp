/*
 * Counts UTF-16 units from UTF-8 lead bytes: a whole four-byte sequence (F0 9F 98 80) counts two,
 * any other whole sequence or stray byte one.
 */
#include "platform/services/TextLength.h"

namespace kit {

size_t utf16Length(std::string_view utf8) {
  size_t units = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    auto c = static_cast<unsigned char>(utf8[i]);
    size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
    bool whole = i + extra < utf8.size();
    for (size_t k = 1; whole && k <= extra; ++k)
      whole = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
    if (!whole) extra = 0;
    units += extra == 3 ? 2 : 1;
    i += extra + 1;
  }
  return units;
}

}  // namespace kit
