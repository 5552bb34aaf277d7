#include "platform/ui/UnicodeText.h"

#include <pango/pango.h>

#include <memory>

#include "platform/foundation/TextEncoding.h"

namespace kit {

namespace {

// GLib's and Pango's walks end at a NUL whatever length they are given, so text is
// handed to them a NUL-free piece at a time; `onNul` gets each NUL's offset between.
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
  std::string composed;
  composed.reserve(valid.size());
  forEachNulFreePiece(
      valid,
      [&](size_t, std::string_view piece) {
        std::unique_ptr<gchar, decltype(&g_free)> normal(
            g_utf8_normalize(piece.data(), gssize(piece.size()), G_NORMALIZE_NFC), &g_free);
        composed += normal ? std::string(normal.get()) : std::string(piece);
      },
      [&](size_t) { composed += '\0'; });
  return composed;
}

}  // namespace kit
