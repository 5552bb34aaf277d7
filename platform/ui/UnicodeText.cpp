#include "platform/ui/UnicodeText.h"

#include <pango/pango.h>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "platform/foundation/TextEncoding.h"

namespace kit {

// Unicode's emoji properties by code point range (generated from emoji-data.txt by
// tools/emoji): first, last, flags.
extern const unsigned kEmojiPropertyRanges[][3];
extern const unsigned kEmojiPropertyRangeCount;

namespace {

// Pango's walk ends at a NUL whatever length it is given, so text is handed to it a
// NUL-free piece at a time; `onNul` gets each NUL's offset between.
template <class Piece, class Nul>
void forEachNulFreePiece(std::string_view text, Piece onPiece, Nul onNul) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t nul = text.find('\0', start);
    size_t end = nul == std::string_view::npos ? text.size() : nul;
    if (end > start) onPiece(start, text.substr(start, end - start));
    if (nul == std::string_view::npos) break;
    onNul(nul);
    start = nul + 1;
  }
}

enum EmojiProperty : unsigned {
  kEmoji = 1,
  kEmojiPresentation = 2,
  kEmojiModifier = 4,
  kEmojiModifierBase = 8,
  kExtendedPictographic = 16,
};

unsigned emojiProperties(uint32_t cp) {
  const auto* first = kEmojiPropertyRanges;
  const auto* last = first + kEmojiPropertyRangeCount;
  const auto* after =
      std::upper_bound(first, last, cp, [](uint32_t c, const unsigned(&range)[3]) { return c < range[0]; });
  return after != first && cp <= after[-1][1] ? after[-1][2] : 0;
}

// The most marks in a row that are composed together (see composedText).
constexpr size_t kMaxMarksInARun = 30;

constexpr uint32_t kNoCodePoint = 0xFFFFFFFF;
constexpr uint32_t kZeroWidthJoiner = 0x200D, kEmojiSelector = 0xFE0F, kKeycapMark = 0x20E3, kCancelTag = 0xE007F;

bool isRegionalIndicator(uint32_t cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }
bool isTag(uint32_t cp) { return cp >= 0xE0020 && cp <= 0xE007E; }
bool isKeycapBase(uint32_t cp) { return cp == '#' || cp == '*' || (cp >= '0' && cp <= '9'); }

// The code point at byte `at` and the offset of the next one; kNoCodePoint at the end or
// where no valid UTF-8 sequence starts.
struct CodePoint {
  uint32_t value;
  size_t next;
};
CodePoint codePointAt(std::string_view text, size_t at) {
  if (at >= text.size()) return {kNoCodePoint, at};
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, at + 1};
  const gunichar cp = g_utf8_get_char_validated(text.data() + at, gssize(text.size() - at));
  if (cp >= 0x110000) return {kNoCodePoint, at};
  return {cp, at + (lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2)};
}

// The end of one emoji with what belongs to it, starting at `at`; 0 when none starts
// there. After a joiner a pictograph counts without its selector, as keyboards often
// leave it out inside a sequence.
size_t emojiElementEnd(std::string_view text, size_t at, bool joined) {
  const CodePoint base = codePointAt(text, at);
  if (base.value == kNoCodePoint) return 0;
  const CodePoint next = codePointAt(text, base.next);
  if (isRegionalIndicator(base.value) && isRegionalIndicator(next.value)) return next.next;
  const unsigned properties = emojiProperties(base.value);
  if (!(properties & kEmoji)) return joined && (properties & kExtendedPictographic) ? base.next : 0;
  if (isKeycapBase(base.value)) {
    const CodePoint keycap = next.value == kEmojiSelector ? codePointAt(text, next.next) : next;
    if (keycap.value == kKeycapMark) return keycap.next;
  }
  if (next.value == kEmojiSelector) return next.next;
  if ((properties & kEmojiModifierBase) && (emojiProperties(next.value) & kEmojiModifier)) return next.next;
  if (isTag(next.value)) {
    CodePoint tag = next;
    while (isTag(tag.value)) tag = codePointAt(text, tag.next);
    if (tag.value == kCancelTag) return tag.next;
  }
  return (properties & kEmojiPresentation) || (joined && (properties & kExtendedPictographic)) ? base.next : 0;
}

}  // namespace

std::vector<std::string_view> graphemeClusters(std::string_view utf8) {
  std::vector<std::string_view> clusters;
  if (!isValidUtf8(utf8)) {
    for (size_t i = 0; i < utf8.size(); ++i) clusters.push_back(utf8.substr(i, 1));
    return clusters;
  }
  forEachNulFreePiece(
      utf8,
      [&](size_t offset, std::string_view piece) {
        const int characters = int(g_utf8_strlen(piece.data(), gssize(piece.size())));
        std::vector<PangoLogAttr> attrs(size_t(characters) + 1);
        pango_get_log_attrs(piece.data(), int(piece.size()), -1, pango_language_get_default(), attrs.data(),
                            characters + 1);
        // A cursor may stand before character i exactly where a cluster begins.
        const char* at = piece.data();
        size_t start = 0;
        for (int i = 1; i <= characters; ++i) {
          at = g_utf8_next_char(at);
          if (!attrs[size_t(i)].is_cursor_position && i < characters) continue;
          size_t end = size_t(at - piece.data());
          clusters.push_back(utf8.substr(offset + start, end - start));
          start = end;
        }
      },
      [&](size_t nul) { clusters.push_back(utf8.substr(nul, 1)); });
  return clusters;
}

std::string composedText(std::string_view utf8) {
  const std::string valid = isValidUtf8(utf8) ? std::string(utf8) : displayableUtf8(utf8);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return valid;
  std::string composed;
  composed.reserve(valid.size());
  icu::StringByteSink<std::string> sink(&composed);
  auto compose = [&](size_t start, size_t end) {
    UErrorCode pieceStatus = U_ZERO_ERROR;
    nfc->normalizeUTF8(0, icu::StringPiece(valid.data() + start, int32_t(end - start)), sink, nullptr, pieceStatus);
  };
  // A normalizer puts each mark of a run in its place among the marks before it, which
  // takes time that grows with the square of the run: a run longer than the 30 marks of
  // Unicode's stream-safe text is composed 30 marks at a time, as if a grapheme joiner
  // stood between.
  size_t start = 0, marks = 0;
  for (int32_t at = 0; at < int32_t(valid.size());) {
    const int32_t here = at;
    UChar32 cp;
    U8_NEXT(valid.data(), at, int32_t(valid.size()), cp);
    if (nfc->getCombiningClass(cp) == 0) {
      marks = 0;
    } else if (++marks > kMaxMarksInARun) {
      compose(start, size_t(here));
      start = size_t(here);
      marks = 1;
    }
  }
  compose(start, valid.size());
  return composed;
}

size_t emojiLength(std::string_view utf8, size_t at) {
  // Most text is ASCII, where only a keycap can start an emoji.
  if (at < utf8.size() && static_cast<unsigned char>(utf8[at]) < 0x80 && !isKeycapBase(uint32_t(utf8[at]))) return 0;
  size_t end = emojiElementEnd(utf8, at, false);
  if (end == 0) return 0;
  for (;;) {
    const CodePoint joiner = codePointAt(utf8, end);
    const size_t joined = joiner.value == kZeroWidthJoiner ? emojiElementEnd(utf8, joiner.next, true) : 0;
    if (joined == 0) break;
    end = joined;
  }
  return end - at;
}

}  // namespace kit
