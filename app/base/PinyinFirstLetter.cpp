#include "app/base/PinyinFirstLetter.h"

// Generated at build time from the Unicode Han database (tools/pinyin).
extern const char kPinyinFirstLetterTable[20903];

char pinyinFirstLetter(uint16_t code) {
  constexpr unsigned kFirst = 0x4E00, kCount = 20902;
  const unsigned index = unsigned(code) - kFirst;  // wraps for codes below the range
  if (index < kCount) return kPinyinFirstLetterTable[index];
  return char(code & 0xFF);
}
