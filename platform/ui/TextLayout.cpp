/*
 * Measures and draws text with Pango through one shared context. makeLayout builds a layout from a
 * font and the line-break settings, and extentOf reads the logical size of its first lines.
 * measureText, unknownGlyphCount and drawText each build a fresh layout, which is released when it
 * goes out of scope. drawText clips lines past the limit and aligns text that was laid out without
 * a width itself.
 */
#include "platform/ui/TextLayout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kit {

namespace {

// One Pango context for measuring and drawing: unhinted metrics, so a text measures the
// same whatever the scale it is drawn at. Main thread.
PangoContext* sharedContext() {
  // Built once, on the first call. The context keeps its own copy of the font options, so the
  // options object is destroyed right away.
  static PangoContext* ctx = [] {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* c = pango_font_map_create_context(map);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(c, opts);
    cairo_font_options_destroy(opts);
    return c;
  }();
  return ctx;
}

struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

LayoutPtr makeLayout(const std::string& text, const Font& font, double width, int lines,
                     LineBreakMode mode, TextAlignment alignment) {
  LayoutPtr layout(pango_layout_new(sharedContext()));
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, font.families().c_str());
  // Pango sizes are in 1/PANGO_SCALE units, so 17 points become 17 * PANGO_SCALE. An absolute size
  // is not scaled by resolution.
  pango_font_description_set_absolute_size(desc, font.pointSize() * PANGO_SCALE);
  if (font.isBold()) pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
  if (font.isItalic()) pango_font_description_set_style(desc, PANGO_STYLE_OBLIQUE);
  pango_layout_set_font_description(layout.get(), desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout.get(), text.c_str(), int(text.size()));

  bool truncates = mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail ||
                   mode == LineBreakMode::TruncateMiddle;
  // For example, numberOfLines 0 with WordWrap wraps, while numberOfLines 1, any truncation mode,
  // or Clip does not.
  bool wraps = lines != 1 && !truncates && mode != LineBreakMode::Clip;
  // Pango wraps whenever a width is set without an ellipsis, so a line that must not
  // wrap gets no width (drawText aligns it by hand).
  if (width > 0 && (wraps || truncates)) {
    pango_layout_set_width(layout.get(), int(width * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), mode == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR
                                                                             : PANGO_WRAP_WORD_CHAR);
    if (truncates) {
      pango_layout_set_ellipsize(layout.get(), mode == LineBreakMode::TruncateHead ? PANGO_ELLIPSIZE_START
                                               : mode == LineBreakMode::TruncateMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                       : PANGO_ELLIPSIZE_END);
      // A negative height limits the ellipsized text to that many lines; G_MAXINT sets no
      // practical limit when lines is 0.
      pango_layout_set_height(layout.get(), lines > 0 ? -lines : G_MAXINT);
    }
    // Pango alignment needs a width to align within, so it is set only here; drawText shifts
    // unwrapped text by hand.
    PangoAlignment a = PANGO_ALIGN_LEFT;
    if (alignment == TextAlignment::Center) a = PANGO_ALIGN_CENTER;
    if (alignment == TextAlignment::Right) a = PANGO_ALIGN_RIGHT;
    pango_layout_set_alignment(layout.get(), a);
  }
  return layout;
}

// Logical extent of the first `lines` lines (all when 0), in points.
Rect extentOf(PangoLayout* layout, int lines) {
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  // The extreme starting values let the first line set all four bounds.
  double x0 = 1e18, x1 = -1e18, y0 = 1e18, y1 = -1e18;
  int n = 0;
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    x0 = std::min(x0, double(logical.x));
    x1 = std::max(x1, double(logical.x + logical.width));
    y0 = std::min(y0, double(logical.y));
    y1 = std::max(y1, double(logical.y + logical.height));
    ++n;
  } while ((lines == 0 || n < lines) && pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  if (n == 0) return {};
  return {x0 / PANGO_SCALE, y0 / PANGO_SCALE, (x1 - x0) / PANGO_SCALE, (y1 - y0) / PANGO_SCALE};
}

}  // namespace

PangoContext* textMeasuringContext() { return sharedContext(); }

Size measureText(const std::string& text, const Font& font, double maxWidth, int numberOfLines,
                 LineBreakMode mode) {
  LayoutPtr layout = makeLayout(text, font, maxWidth, numberOfLines, mode, TextAlignment::Left);
  Rect e = extentOf(layout.get(), numberOfLines);
  // Subtracting 1e-6 before ceil keeps float noise from adding a point: 40.0000001 stays 40. Empty
  // text measures 0 wide but keeps one line's height.
  double w = text.empty() ? 0 : std::ceil(e.width() - 1e-6);
  if (maxWidth > 0) w = std::min(w, std::ceil(maxWidth));
  return {w, std::ceil(e.height() - 1e-6)};
}

int unknownGlyphCount(const std::string& text, const Font& font) {
  // No width and no line limit, so the whole text is shaped; the count is of glyphs the fonts
  // lack.
  LayoutPtr layout = makeLayout(text, font, 0, 0, LineBreakMode::WordWrap, TextAlignment::Left);
  return pango_layout_get_unknown_glyphs_count(layout.get());
}

void drawText(cairo_t* cr, const std::string& text, const Rect& rect, const TextStyle& style,
              const Color& color) {
  if (text.empty() || !color.isVisible()) return;
  LayoutPtr layout = makeLayout(text, style.font, rect.width(), style.numberOfLines,
                                style.lineBreakMode, style.alignment);
  cairo_save(cr);
  // The clip runs from rect.y() down to the bottom of the allowed lines. It reaches 1e4 points
  // past each side, so only the vertical cut matters.
  if (style.numberOfLines > 0 && pango_layout_get_line_count(layout.get()) > style.numberOfLines) {
    // Lines past the limit are cut off.
    Rect e = extentOf(layout.get(), style.numberOfLines);
    cairo_rectangle(cr, rect.x() - 1e4, rect.y(), rect.width() + 2e4, e.maxY());
    cairo_clip(cr);
  }
  double x = rect.x();
  // A width below zero means makeLayout set none. The free space then shifts the text: with a
  // 200-point rect and 120-point text, centring adds 40 and right alignment adds 80.
  if (pango_layout_get_width(layout.get()) < 0 && style.alignment != TextAlignment::Left) {
    double free = rect.width() - extentOf(layout.get(), 0).width();
    x += style.alignment == TextAlignment::Center ? free / 2 : free;
  }
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  // The layout's top-left sits at the chosen origin. Save and restore keep the clip and colour
  // from affecting later drawing.
  cairo_move_to(cr, x, rect.y());
  pango_cairo_show_layout(cr, layout.get());
  cairo_restore(cr);
}

}  // namespace kit
