// Text as a reader sees it, by the Unicode tables of Pango and GLib: the characters a
// reader takes for one (extended grapheme clusters: a flag, an emoji with its skin tone
// or its joined family, a keycap, a letter with its marks) and the composed normal form
// (NFC), in which a letter typed with a separate accent is the accented letter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The user-perceived characters of UTF-8 text, in order, as views into it. Text that is
// not valid UTF-8 is taken byte by byte.
std::vector<std::string_view> graphemeClusters(std::string_view utf8);

// The text in normalization form C. A byte that starts no valid UTF-8 sequence becomes
// U+FFFD first.
std::string composedText(std::string_view utf8);

}  // namespace kit
