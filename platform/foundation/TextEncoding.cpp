/*
 * Checks and repairs UTF-8 and turns other byte encodings into it. One strict decoder, sequenceAt,
 * drives validation, the U+FFFD repair and the choices in nameAsText and textFromBytes. Names that
 * are not UTF-8 are escaped behind a leading NUL and unescaped by nameFromText, and GB 18030 input
 * goes through iconv.
 */
#include "platform/foundation/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <optional>

namespace kit {

namespace {

// Length of the valid UTF-8 sequence at s[i]; 0 when none starts there.
size_t sequenceAt(std::string_view s, size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  size_t extra;
  uint32_t cp;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07;
  } else {
    return 0;
  }
  // All continuation bytes must fit before the end. For example, a three-byte lead with only one
  // byte after it returns 0.
  if (i + extra >= s.size()) return 0;  // cut short
  for (size_t k = 1; k <= extra; ++k) {
    auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // kMin is indexed by the continuation count. Example: C0 80 decodes to 0, below 0x80, so it is
  // rejected as overlong.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return extra + 1;
}

// The byte that opens an escaped name (no file name holds it).
constexpr char kEscapedNameMark = '\0';

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool isValidUtf8(std::string_view s) {
  for (size_t i = 0, n; i < s.size(); i += n)
    if ((n = sequenceAt(s, i)) == 0) return false;
  return true;
}

std::string displayableUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    if (size_t n = sequenceAt(bytes, i)) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD
      // Only the bad byte is replaced and the scan resumes at the next one, so each stray byte
      // gives its own U+FFFD.
      ++i;
    }
  }
  return out;
}

std::string nameAsText(std::string_view name) {
  if (isValidUtf8(name)) return std::string(name);
  static const char kHex[] = "0123456789ABCDEF";
  std::string out(1, kEscapedNameMark);
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    // Printable ASCII other than '%' stays as it is. Space, control bytes, '%' and every byte from
    // 0x80 up become %XX. Example: the bytes 'a', 0xFF, ' ' give NUL then a%FF%20.
    if (c > 0x20 && c < 0x7F && c != '%') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> nameFromText(std::string_view text) {
  // Text without the leading NUL, including empty text, was never escaped and comes back
  // unchanged.
  if (text.empty() || text[0] != kEscapedNameMark) return std::string(text);
  std::string out;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Only upper-case hex is accepted, the form nameAsText writes. A '%' without two hex digits
    // after it fails the whole name.
    int hi = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
    int lo = hi >= 0 ? hexValue(text[i + 2]) : -1;
    if (lo < 0) return std::nullopt;
    out += char(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::string gb18030ToUtf8(std::string_view bytes) {
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  // When no converter can be opened, the bytes come back unconverted.
  if (cd == iconv_t(-1)) return std::string(bytes);
  // iconv needs a mutable char*, so the input is copied first.
  std::string text(bytes);
  // The buffer starts at twice the input plus 16 bytes. E2BIG doubles it and keeps what is already
  // written.
  std::string out(text.size() * 2 + 16, '\0');
  char* in = text.data();
  size_t inLeft = text.size();
  char* outp = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    // A successful return means all input was consumed.
    if (iconv(cd, &in, &inLeft, &outp, &outLeft) != size_t(-1)) break;
    if (errno == E2BIG) {
      size_t used = size_t(outp - out.data());
      out.resize(out.size() * 2);
      outp = out.data() + used;
      outLeft = out.size() - used;
    } else {
      // An invalid byte: skip it and go on.
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  // Trims the buffer to the bytes iconv actually wrote.
  out.resize(size_t(outp - out.data()));
  return out;
}

std::string textFromBytes(const Data& bytes) {
  std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Valid UTF-8 is taken first, so ASCII and UTF-8 input never reach the GB 18030 decoder.
  if (isValidUtf8(view)) return std::string(view);
  return gb18030ToUtf8(view);
}

}  // namespace kit
