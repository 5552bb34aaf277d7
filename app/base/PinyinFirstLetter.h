// First letter of the pinyin reading of a Chinese character, for grouping name lists by
// letter.
#pragma once

#include <cstdint>

// For U+4E00..U+9FA5 the lower-case first letter of the character's Mandarin reading
// (never i, u or v); for any other code its low byte as a char, so ASCII letters and
// digits come back unchanged and everything else gives a value outside a..z.
char pinyinFirstLetter(uint16_t code);
