// Text as a reader sees it: by the Unicode tables of Pango and GLib, the characters a
// reader takes for one (extended grapheme clusters: a flag, an emoji with its skin tone
// or its joined family, a keycap, a letter with its marks); by ICU's, the composed normal
// form (NFC), in which a letter typed with a separate accent is the accented letter; and,
// by Unicode's emoji data, where an emoji and the sequence it heads begin and end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The user-perceived characters of UTF-8 text, in order, as views into it. Text that is
// not valid UTF-8 is taken byte by byte.
std::vector<std::string_view> graphemeClusters(std::string_view utf8);

// The text in normalization form C. A byte that starts no valid UTF-8 sequence becomes
// U+FFFD first. The time taken grows in step with the text's length.
std::string composedText(std::string_view utf8);

// The length in bytes of the emoji that starts at byte `at` of UTF-8 text, with what
// makes one emoji of several code points: a second regional indicator (a flag), U+FE0F,
// a keycap, a skin tone, tags and their cancel tag, and further emoji joined by U+200D.
// 0 when no emoji starts there. A character that is an emoji only on request (a digit,
// '#', '©') is one only with U+FE0F or as a keycap.
size_t emojiLength(std::string_view utf8, size_t at);

}  // namespace kit
