// Measuring and drawing plain text with Pango (the text is never read as markup).
// Sizes are in points; measuring gives the same answer at every drawing scale.
#pragma once

#include <string>

#include "platform/foundation/Color.h"
#include "platform/ui/Font.h"
#include "platform/foundation/Geometry.h"

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;

namespace kit {

// The platform's codes.
enum class TextAlignment : int { Left = 0, Center = 1, Right = 2 };
enum class LineBreakMode : int {
  WordWrap = 0, CharacterWrap = 1, Clip = 2, TruncateHead = 3, TruncateTail = 4,
  TruncateMiddle = 5,
};

struct TextStyle {
  Font font;
  TextAlignment alignment = TextAlignment::Left;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
  int numberOfLines = 0;  // 0: as many as the text needs
};

// The size the text takes: lines broken at newlines and, when maxWidth > 0, wrapped (or
// truncated) to that width.
Size measureText(const std::string& text, const Font& font, double maxWidth = 0,
                 int numberOfLines = 0, LineBreakMode mode = LineBreakMode::WordWrap);

// Draws the text in `rect` (top aligned; the caller centres vertically if it wants),
// wrapped to the rect's width.
void drawText(cairo_t* cr, const std::string& text, const Rect& rect, const TextStyle& style,
              const Color& color);

// How many glyphs of the text none of the installed fonts has (they would show as boxes).
int unknownGlyphCount(const std::string& text, const Font& font);

// The Pango context these functions measure with (unhinted metrics), for views that
// build layouts of their own (styled runs) and must measure and draw like the rest.
// Main thread.
PangoContext* textMeasuringContext();

}  // namespace kit
