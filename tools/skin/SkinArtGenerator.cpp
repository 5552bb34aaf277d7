// Draws the skin's images into the bundle: bars, buttons, tips and toasts, the notice
// dot, the guide pictures (Chinese and English) and the launch images, for the default
// dark skin and, under "pink_" names, the pink skin. Flat shapes and Pango text.
//
//   qv_skin_gen <resources folder> <stamp file>
//
// Every image the widgets name is in the table below. Sizes are in points: a normal
// image is written as "name.png" (1x) and "name@2x.png"; guide pictures are stored once
// at twice their shown size; a few images exist only at 2x.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"

namespace {

// ---------------------------------------------------------------- colours and palettes

struct Rgb {
  double r, g, b, a = 1;
};
constexpr Rgb hex(unsigned v, double a = 1) {
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, a};
}

struct Palette {
  bool pink;
  Rgb barTop0, barTop1, barTopEdge;           // top bar gradient and its bottom edge
  Rgb barBottom0, barBottom1, barBottomEdge;  // bottom bar gradient and its top edge
  Rgb separator;
  Rgb page0, page1, pageDots;                 // full-screen background
  Rgb buttonTop, buttonBottom, buttonEdge;    // label button, normal
  Rgb buttonPressTop, buttonPressBottom;      // pressed
  Rgb buttonOffTop, buttonOffBottom;          // disabled
  Rgb tip, tipEdge;                           // tips and toasts
  Rgb bubble;                                 // the speech bubble
  Rgb accent;                                 // symbols and guide marks
  Rgb panel, panelEdge, panelText, panelMuted;  // guide pictures
  Rgb outline;                                // empty-album drawing
};

const Palette kDark{
    false,
    hex(0x333336), hex(0x1d1d20), hex(0x0a0a0b),
    hex(0x1f1f22), hex(0x101012), hex(0x3a3a3e),
    hex(0x3c3c40),
    hex(0x27272b), hex(0x111113), hex(0xffffff, 0.035),
    hex(0x4a4a4f), hex(0x36363a), hex(0x5c5c62),
    hex(0x202023), hex(0x2a2a2e),
    hex(0x2c2c30, 0.8), hex(0x2c2c30, 0.8),
    hex(0x101012, 0.82), hex(0xffffff, 0.14),
    hex(0x1f8c82, 0.96),
    hex(0x3ccfbf),
    hex(0x1a1a1d, 0.94), hex(0x3ccfbf, 0.7), hex(0xffffff), hex(0xa0a0a6),
    hex(0x6a6a70),
};

const Palette kPink{
    true,
    hex(0xff86ad), hex(0xf0588a), hex(0xd9406f),
    hex(0xfff5f5), hex(0xfbdde6), hex(0xeabfc2),
    hex(0xeabfc2),
    hex(0xfffaf6), hex(0xfff0f0), hex(0xfbdae3, 0.9),
    hex(0xff7aa6), hex(0xf0558a), hex(0xd94474),
    hex(0xd9477a), hex(0xc43566),
    hex(0xfab3c6), hex(0xf3a0b7),
    hex(0xf04d77, 0.92), hex(0xffffff, 0.35),
    hex(0xff699d),
    hex(0xffffff),
    hex(0xfff4f4, 0.97), hex(0xff699d), hex(0x734646), hex(0xb58a8c),
    hex(0xe8a9b6),
};

// ---------------------------------------------------------------- drawing helpers

void setColor(cairo_t* cr, const Rgb& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min(r, std::min(w, h) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void verticalGradient(cairo_t* cr, double y0, double y1, const Rgb& a, const Rgb& b) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, a.r, a.g, a.b, a.a);
  cairo_pattern_add_color_stop_rgba(p, 1, b.r, b.g, b.b, b.a);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

void fillRect(cairo_t* cr, double x, double y, double w, double h, const Rgb& c) {
  setColor(cr, c);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

struct TextSpec {
  double size = 13;
  bool bold = false;
  Rgb color{1, 1, 1};
  PangoAlignment align = PANGO_ALIGN_CENTER;
};

// Text laid out in a box of width w, vertically centred on cy; returns its height.
double text(cairo_t* cr, const std::string& s, double x, double cy, double w, const TextSpec& t) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei, DejaVu Sans");
  pango_font_description_set_absolute_size(font, t.size * PANGO_SCALE);
  pango_font_description_set_weight(font, t.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_width(layout, int(w * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, t.align);
  pango_layout_set_text(layout, s.c_str(), -1);
  int pw, ph;
  pango_layout_get_pixel_size(layout, &pw, &ph);
  cairo_save(cr);
  setColor(cr, t.color);
  cairo_move_to(cr, x, cy - ph / 2.0);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  pango_font_description_free(font);
  g_object_unref(layout);
  return ph;
}

void strokeWith(cairo_t* cr, const Rgb& c, double width) {
  setColor(cr, c);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// ---------------------------------------------------------------- icons

void checkMark(cairo_t* cr, double cx, double cy, double s, const Rgb& c) {
  cairo_move_to(cr, cx - 0.42 * s, cy + 0.02 * s);
  cairo_line_to(cr, cx - 0.12 * s, cy + 0.3 * s);
  cairo_line_to(cr, cx + 0.44 * s, cy - 0.3 * s);
  strokeWith(cr, c, 0.11 * s);
}

void crossMark(cairo_t* cr, double cx, double cy, double s, const Rgb& c) {
  double d = 0.3 * s;
  cairo_move_to(cr, cx - d, cy - d);
  cairo_line_to(cr, cx + d, cy + d);
  cairo_move_to(cr, cx + d, cy - d);
  cairo_line_to(cr, cx - d, cy + d);
  strokeWith(cr, c, 0.11 * s);
}

void exclamationMark(cairo_t* cr, double cx, double cy, double s, const Rgb& c) {
  cairo_move_to(cr, cx, cy - 0.34 * s);
  cairo_line_to(cr, cx, cy + 0.1 * s);
  strokeWith(cr, c, 0.12 * s);
  setColor(cr, c);
  cairo_arc(cr, cx, cy + 0.32 * s, 0.07 * s, 0, 2 * M_PI);
  cairo_fill(cr);
}

void ring(cairo_t* cr, double cx, double cy, double r, const Rgb& c, double width) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  strokeWith(cr, c, width);
}

// A fingertip touching at (cx, cy) with `rings` ripples around it.
void touchMark(cairo_t* cr, double cx, double cy, double s, int rings, const Rgb& c) {
  for (int i = 0; i < rings; ++i) {
    Rgb faded = c;
    faded.a *= 0.75 - 0.25 * i;
    ring(cr, cx, cy, s * (0.42 + 0.2 * i), faded, s * 0.06);
  }
  setColor(cr, c);
  cairo_arc(cr, cx, cy, s * 0.22, 0, 2 * M_PI);
  cairo_fill(cr);
}

void arrow(cairo_t* cr, double x0, double y0, double x1, double y1, double head, const Rgb& c,
           double width) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  double a = std::atan2(y1 - y0, x1 - x0);
  cairo_move_to(cr, x1 - head * std::cos(a - 0.5), y1 - head * std::sin(a - 0.5));
  cairo_line_to(cr, x1, y1);
  cairo_line_to(cr, x1 - head * std::cos(a + 0.5), y1 - head * std::sin(a + 0.5));
  strokeWith(cr, c, width);
}

// A small landscape photo (sky, sun and hills) in a rounded frame.
void photoTile(cairo_t* cr, double x, double y, double w, double h, bool colour, const Palette& p) {
  cairo_save(cr);
  roundedRect(cr, x, y, w, h, std::min(w, h) * 0.08);
  cairo_clip(cr);
  verticalGradient(cr, y, y + h, colour ? hex(0x7cc4f0) : hex(0xb8b8b8),
                   colour ? hex(0xd9effa) : hex(0xe2e2e2));
  cairo_paint(cr);
  setColor(cr, colour ? hex(0xffcf4a) : hex(0xd0d0d0));
  cairo_arc(cr, x + w * 0.72, y + h * 0.3, std::min(w, h) * 0.11, 0, 2 * M_PI);
  cairo_fill(cr);
  setColor(cr, colour ? hex(0x5cb85c) : hex(0x8c8c8c));
  cairo_move_to(cr, x, y + h);
  cairo_line_to(cr, x, y + h * 0.72);
  cairo_curve_to(cr, x + w * 0.25, y + h * 0.48, x + w * 0.45, y + h * 0.62, x + w * 0.6, y + h * 0.7);
  cairo_curve_to(cr, x + w * 0.75, y + h * 0.58, x + w * 0.9, y + h * 0.6, x + w, y + h * 0.66);
  cairo_line_to(cr, x + w, y + h);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_restore(cr);
  roundedRect(cr, x, y, w, h, std::min(w, h) * 0.08);
  strokeWith(cr, p.pink ? hex(0xffffff) : hex(0xffffff, 0.85), std::max(1.0, w * 0.02));
}

// ---------------------------------------------------------------- pieces of the skin

using Draw = std::function<void(cairo_t*, double w, double h, const Palette&)>;

void topBar(cairo_t* cr, double w, double h, const Palette& p) {
  verticalGradient(cr, 0, h, p.barTop0, p.barTop1);
  cairo_paint(cr);
  fillRect(cr, 0, 0, w, 1, hex(0xffffff, p.pink ? 0.35 : 0.08));
  fillRect(cr, 0, h - 1, w, 1, p.barTopEdge);
}

void bottomBar(cairo_t* cr, double w, double h, const Palette& p) {
  verticalGradient(cr, 0, h, p.barBottom0, p.barBottom1);
  cairo_paint(cr);
  fillRect(cr, 0, 0, w, 1, p.barBottomEdge);
}

void pageBackground(cairo_t* cr, double w, double h, const Palette& p) {
  cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h * 0.4, 0, w / 2, h * 0.4, h * 0.75);
  cairo_pattern_add_color_stop_rgba(g, 0, p.page0.r, p.page0.g, p.page0.b, 1);
  cairo_pattern_add_color_stop_rgba(g, 1, p.page1.r, p.page1.g, p.page1.b, 1);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  setColor(cr, p.pageDots);
  double step = p.pink ? 16 : 8;
  for (double y = step / 2; y < h; y += step)
    for (double x = (int(y / step) % 2) * step / 2 + step / 4; x < w; x += step) {
      cairo_arc(cr, x, y, p.pink ? 1.6 : 0.7, 0, 2 * M_PI);
      cairo_fill(cr);
    }
}

Draw labelButton(int state) {
  return [state](cairo_t* cr, double w, double h, const Palette& p) {
    Rgb top = state == 0 ? p.buttonTop : state == 1 ? p.buttonPressTop : p.buttonOffTop;
    Rgb bottom = state == 0 ? p.buttonBottom : state == 1 ? p.buttonPressBottom : p.buttonOffBottom;
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 7);
    verticalGradient(cr, 0, h, top, bottom);
    cairo_fill_preserve(cr);
    strokeWith(cr, state == 2 ? hex(0, 0) : p.buttonEdge, 1);
    if (state == 0) fillRect(cr, 7, 1.5, w - 14, 1, hex(0xffffff, p.pink ? 0.35 : 0.12));
  };
}

void tipBody(cairo_t* cr, double x, double y, double w, double h, double r, const Palette& p) {
  roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
  setColor(cr, p.tip);
  cairo_fill_preserve(cr);
  strokeWith(cr, p.tipEdge, 1);
}

void commonTips(cairo_t* cr, double w, double h, const Palette& p) { tipBody(cr, 0, 0, w, h, 5, p); }
void squareBackground(cairo_t* cr, double w, double h, const Palette& p) { tipBody(cr, 0, 0, w, h, 9, p); }

void largeTip(cairo_t* cr, double w, double h, const Palette& p) {
  tipBody(cr, 0, 0, w, h, 9, p);
}

// A double chevron pointing left: the album lies to the left of the camera.
void slideArrow(cairo_t* cr, double w, double h, const Palette& p) {
  for (int i = 0; i < 2; ++i) {
    double x = w * (0.42 + 0.3 * i);
    cairo_move_to(cr, x, h * 0.22);
    cairo_line_to(cr, x - w * 0.26, h * 0.5);
    cairo_line_to(cr, x, h * 0.78);
    strokeWith(cr, hex(0xffffff, i == 0 ? 1.0 : 0.55), w * 0.12);
  }
}

Draw squareSymbol(int kind) {
  return [kind](cairo_t* cr, double w, double h, const Palette& p) {
    double s = std::min(w, h);
    ring(cr, w / 2, h / 2, s * 0.44, p.accent, s * 0.07);
    if (kind == 0) checkMark(cr, w / 2, h / 2, s * 0.62, p.accent);
    if (kind == 1) crossMark(cr, w / 2, h / 2, s * 0.7, p.accent);
    if (kind == 2) exclamationMark(cr, w / 2, h / 2, s * 0.62, p.accent);
  };
}

// One half of the speech bubble: a rounded end and half of the arrow at the joint.
Draw bubbleHalf(bool left) {
  return [left](cairo_t* cr, double w, double h, const Palette& p) {
    double body = h - 5;
    if (!left) {
      cairo_translate(cr, w, 0);
      cairo_scale(cr, -1, 1);
    }
    setColor(cr, p.bubble);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 7, 7, 7, M_PI, 3 * M_PI / 2);
    cairo_line_to(cr, w, 0);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, w - 7, body);
    cairo_arc(cr, 7, body - 7, 7, M_PI / 2, M_PI);
    cairo_close_path(cr);
    cairo_fill(cr);
  };
}

void noticeDot(cairo_t* cr, double w, double h, const Palette&) {
  setColor(cr, hex(0xffffff));
  cairo_arc(cr, w / 2, h / 2, w / 2, 0, 2 * M_PI);
  cairo_fill(cr);
  setColor(cr, hex(0xff3b30));
  cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
  cairo_fill(cr);
}

void separatorLine(cairo_t* cr, double w, double h, const Palette& p) { fillRect(cr, 0, 0, w, h, p.separator); }

void noPhoto(cairo_t* cr, double w, double h, const Palette& p) {
  double fw = 120, fh = 92, x = (w - fw) / 2, y = (h - fh) / 2 + 6;
  roundedRect(cr, x, y, fw, fh, 10);
  strokeWith(cr, p.outline, 4);
  cairo_move_to(cr, x + 14, y + fh - 16);
  cairo_line_to(cr, x + 46, y + 44);
  cairo_line_to(cr, x + 68, y + 66);
  cairo_line_to(cr, x + 84, y + 52);
  cairo_line_to(cr, x + fw - 14, y + fh - 16);
  strokeWith(cr, p.outline, 4);
  ring(cr, x + fw - 32, y + 28, 10, p.outline, 4);
}

// A guide panel: a rounded card with an illustration above a text.
void guidePanel(cairo_t* cr, double w, double h, const Palette& p) {
  roundedRect(cr, 1.5, 1.5, w - 3, h - 3, 12);
  setColor(cr, p.panel);
  cairo_fill_preserve(cr);
  strokeWith(cr, p.panelEdge, 2);
}

struct GuideText {
  std::string cn, en;
};

enum class Gesture { LongPress, DoubleTap, Drag, PinchDrag, Favorite };

Draw gestureGuide(Gesture g, std::string caption) {
  return [g, caption](cairo_t* cr, double w, double h, const Palette& p) {
    guidePanel(cr, w, h, p);
    bool wide = w > 2.4 * h;  // the filter library's strip-shaped guides
    double artH = wide ? h * 0.6 : h * 0.42;
    double artW = wide ? artH * 2.15 : w * 0.62;
    double artX = wide ? h * 0.2 : (w - artW) / 2, artY = wide ? (h - artH) / 2 : h * 0.12;
    double s = artH * 0.5;
    switch (g) {
      case Gesture::LongPress:
      case Gesture::DoubleTap: {
        photoTile(cr, artX, artY, artW * 0.46, artH, true, p);
        photoTile(cr, artX + artW * 0.54, artY, artW * 0.46, artH, true, p);
        touchMark(cr, artX + artW * 0.25, artY + artH * 0.55, s * 0.9,
                  g == Gesture::DoubleTap ? 3 : 2, p.accent);
        if (g == Gesture::LongPress)
          arrow(cr, artX + artW * 0.36, artY + artH * 0.55, artX + artW * 0.7, artY + artH * 0.55,
                s * 0.3, p.accent, s * 0.1);
        break;
      }
      case Gesture::Drag:
      case Gesture::Favorite: {
        double tile = artH;
        for (int i = 0; i < 2; ++i)
          photoTile(cr, artX + i * tile * 1.15, artY, tile, tile, i == 0 || g == Gesture::Favorite, p);
        touchMark(cr, artX + tile * 0.5, artY + tile * 0.55, s * 0.7, 2, p.accent);
        if (g == Gesture::Drag)
          arrow(cr, artX + tile * 0.5, artY + tile * 0.55, artX + tile * 1.6, artY + tile * 0.55,
                s * 0.3, p.accent, s * 0.09);
        else {  // a heart above the tile: into the favourites
          double hx = artX + tile * 0.5, hy = artY - tile * 0.05, r = tile * 0.14;
          setColor(cr, hex(0xff4f7e));
          cairo_move_to(cr, hx, hy + r * 1.6);
          cairo_curve_to(cr, hx - r * 2.2, hy, hx - r, hy - r * 1.5, hx, hy - r * 0.4);
          cairo_curve_to(cr, hx + r, hy - r * 1.5, hx + r * 2.2, hy, hx, hy + r * 1.6);
          cairo_fill(cr);
        }
        break;
      }
      case Gesture::PinchDrag: {
        photoTile(cr, artX + artW * 0.15, artY, artW * 0.7, artH, true, p);
        touchMark(cr, artX + artW * 0.3, artY + artH * 0.7, s * 0.6, 1, p.accent);
        touchMark(cr, artX + artW * 0.7, artY + artH * 0.3, s * 0.6, 1, p.accent);
        arrow(cr, artX + artW * 0.3, artY + artH * 0.7, artX + artW * 0.12, artY + artH * 0.92,
              s * 0.25, p.accent, s * 0.08);
        arrow(cr, artX + artW * 0.7, artY + artH * 0.3, artX + artW * 0.88, artY + artH * 0.08,
              s * 0.25, p.accent, s * 0.08);
        break;
      }
    }
    TextSpec t{wide ? h * 0.17 : std::min(h * 0.1, w * 0.07), true, p.panelText};
    if (wide) {
      t.align = PANGO_ALIGN_LEFT;
      text(cr, caption, artX + artW + h * 0.15, h / 2, w - artX - artW - h * 0.3, t);
    } else {
      text(cr, caption, w * 0.06, artY + artH + (h - artY - artH) / 2, w * 0.88, t);
    }
  };
}

Draw paintGuide(std::string caption) {
  return [caption](cairo_t* cr, double w, double h, const Palette& p) {
    guidePanel(cr, w, h, p);
    double x = 18, y = 48, pw = w - 36, ph = 172;
    text(cr, caption, 18, 26, w - 36, {15, true, p.panelText});
    photoTile(cr, x, y, pw, ph, false, p);
    // A painted stroke brings the colour back under the brush.
    cairo_push_group(cr);
    photoTile(cr, x, y, pw, ph, true, p);
    cairo_pop_group_to_source(cr);
    cairo_move_to(cr, x + pw * 0.15, y + ph * 0.75);
    cairo_curve_to(cr, x + pw * 0.35, y + ph * 0.35, x + pw * 0.6, y + ph * 0.85, x + pw * 0.85, y + ph * 0.4);
    cairo_set_line_width(cr, 34);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    touchMark(cr, x + pw * 0.85, y + ph * 0.4, 22, 1, p.accent);
    // Before and after; the blur variant lays its own picture over the left card.
    photoTile(cr, 18, 231, 127, 167, false, p);
    photoTile(cr, 153, 231, w - 171, 167, true, p);
  };
}

void paintGuideBlur(cairo_t* cr, double w, double h, const Palette& p) {
  roundedRect(cr, 0, 0, w, h, 10);
  cairo_clip(cr);
  verticalGradient(cr, 0, h, hex(0x9fd3f2), hex(0xe8f5fb));
  cairo_paint(cr);
  for (int i = 6; i >= 1; --i) {  // soft rings stand for the blurred background
    setColor(cr, hex(0x5cb85c, 0.08 * i));
    cairo_arc(cr, w / 2, h * 0.62, 10.0 * i, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  setColor(cr, hex(0xffcf4a));
  cairo_arc(cr, w / 2, h * 0.62, 12, 0, 2 * M_PI);
  cairo_fill(cr);
  roundedRect(cr, 1, 1, w - 2, h - 2, 10);
  strokeWith(cr, p.panelEdge, 2);
}

Draw permissionGuide(std::string title, std::string body) {
  return [title, body](cairo_t* cr, double w, double h, const Palette& p) {
    pageBackground(cr, w, h, p);
    double cx = w / 2, cy = h * 0.3;
    photoTile(cr, cx - 60, cy - 45, 120, 90, false, p);
    // A padlock over the photo.
    roundedRect(cr, cx + 22, cy + 12, 44, 34, 6);
    setColor(cr, p.accent.r > 0.9 && p.pink ? hex(0xf04d77) : p.accent);
    cairo_fill(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx + 44, cy + 12, 12, M_PI, 2 * M_PI);
    strokeWith(cr, p.pink ? hex(0xf04d77) : p.accent, 5);
    text(cr, title, 20, h * 0.52, w - 40, {22, true, p.pink ? hex(0x734646) : hex(0xffffff)});
    text(cr, body, 28, h * 0.65, w - 56, {15, false, p.pink ? hex(0x86634f) : hex(0xb4b4ba)});
  };
}

// The web page's bottom-bar buttons: back, forward and reload, in the three button
// states (0 normal, 1 pressed, 2 disabled), drawn on a transparent square.
enum class WebTool { Back, Forward, Reload };
Draw webToolButton(WebTool tool, int state) {
  return [tool, state](cairo_t* cr, double w, double h, const Palette& p) {
    double cx = w / 2, cy = h / 2, s = std::min(w, h);
    if (state == 1) {
      Rgb glow = p.buttonTop;
      glow.a = 0.55;
      setColor(cr, glow);
      cairo_arc(cr, cx, cy, s * 0.4, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    Rgb c = state == 2 ? p.panelMuted : p.panelText;
    if (state == 2) c.a = 0.45;
    double r = s * 0.2;
    switch (tool) {
      case WebTool::Back: arrow(cr, cx + r, cy, cx - r, cy, s * 0.16, c, s * 0.07); break;
      case WebTool::Forward: arrow(cr, cx - r, cy, cx + r, cy, s * 0.16, c, s * 0.07); break;
      case WebTool::Reload: {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, -M_PI * 0.35, M_PI * 1.45);
        strokeWith(cr, c, s * 0.07);
        double a = -M_PI * 0.35, hx = cx + r * std::cos(a), hy = cy + r * std::sin(a);
        arrow(cr, hx - s * 0.05, hy - s * 0.08, hx, hy, s * 0.12, c, s * 0.07);
        break;
      }
    }
  };
}

void launchImage(cairo_t* cr, double w, double h, const Palette& p) {
  pageBackground(cr, w, h, p);
  double cx = w / 2, cy = h * 0.42;
  roundedRect(cr, cx - 44, cy - 36, 88, 66, 14);
  setColor(cr, p.accent);
  cairo_fill(cr);
  fillRect(cr, cx - 20, cy - 44, 40, 10, p.accent);
  setColor(cr, p.page1);
  cairo_arc(cr, cx, cy - 3, 22, 0, 2 * M_PI);
  cairo_fill(cr);
  ring(cr, cx, cy - 3, 13, p.accent, 6);
  text(cr, "Vistrel", 0, cy + 72, w, {30, true, hex(0xffffff)});
}

// The program's icon: a camera body with its lens on the accent colour, in the rounded
// square a launcher shows. Drawn once, for both skins.
void appIcon(cairo_t* cr, double w, double h, const Palette& p) {
  roundedRect(cr, 0, 0, w, h, w * 0.22);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.27, 0.86, 0.78);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.08, 0.50, 0.47);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  double u = w / 57.0;  // the drawing is laid out on the 57-point icon
  roundedRect(cr, 8 * u, 17 * u, 41 * u, 28 * u, 6 * u);
  setColor(cr, hex(0xffffff));
  cairo_fill(cr);
  roundedRect(cr, 20 * u, 12 * u, 17 * u, 7 * u, 2 * u);
  cairo_fill(cr);
  setColor(cr, p.page1);
  cairo_arc(cr, w / 2, 31 * u, 11 * u, 0, 2 * M_PI);
  cairo_fill(cr);
  ring(cr, w / 2, 31 * u, 7 * u, p.accent, 3.5 * u);
  setColor(cr, hex(0xffffff, 0.9));
  cairo_arc(cr, w / 2 - 3 * u, 28 * u, 1.6 * u, 0, 2 * M_PI);
  cairo_fill(cr);
  setColor(cr, hex(0xff6b6b));
  cairo_arc(cr, 43 * u, 22 * u, 2 * u, 0, 2 * M_PI);
  cairo_fill(cr);
}

// ---------------------------------------------------------------- camera widgets
//
// Line icons in one family: round caps, a stroke of about 1/12 of the icon box. On the
// dark skin the icons are light on the dark bars and turn to the accent colour when
// pressed; on the pink skin they are deep pink on the pale bars. The buttons that sit
// over the live picture carry a translucent rounded chip so they read on any scene.

struct CameraInk {
  Rgb icon, pressed, halo;   // bar icons, their pressed colour, the pressed halo
  Rgb chip, chipPressed;     // the backing of buttons over the picture
  Rgb chipIcon, chipIconPressed;
  Rgb shutter0, shutter1, shutterEdge, shutterPressed0, shutterPressed1;
  Rgb glyphOnShutter;
};

CameraInk cameraInk(const Palette& p) {
  if (!p.pink)
    return {hex(0xe6e6ea), p.accent, hex(0x3ccfbf, 0.16),
            hex(0x000000, 0.42), hex(0x000000, 0.62),
            hex(0xffffff), p.accent,
            hex(0x46d9c9), hex(0x1f9c8f), hex(0x8ff0e5, 0.9), hex(0x1f9c8f), hex(0x136b62),
            hex(0xffffff)};
  return {hex(0xe0467a), hex(0xa8234f), hex(0xf0588a, 0.16),
          hex(0xf0588a, 0.72), hex(0xffffff, 0.92),
          hex(0xffffff), hex(0xe0467a),
          hex(0xff8fb4), hex(0xf0588a), hex(0xffd0df, 0.95), hex(0xd9406f), hex(0xb52d59),
          hex(0xffffff)};
}

// Glyphs drawn in a box of side s centred on (cx, cy).
enum class Glyph {
  Bolt, BoltAuto, BoltOff, BoltOn, Torch, SwitchCamera, Stopwatch, Album, Gear, Filters,
  Dial, Camera, Moon, Cross, Tick, Hand
};

void bolt(cairo_t* cr, double cx, double cy, double s) {
  cairo_move_to(cr, cx + 0.1 * s, cy - 0.46 * s);
  cairo_line_to(cr, cx - 0.24 * s, cy + 0.06 * s);
  cairo_line_to(cr, cx - 0.01 * s, cy + 0.06 * s);
  cairo_line_to(cr, cx - 0.1 * s, cy + 0.46 * s);
  cairo_line_to(cr, cx + 0.24 * s, cy - 0.08 * s);
  cairo_line_to(cr, cx + 0.01 * s, cy - 0.08 * s);
  cairo_close_path(cr);
}

// The outline of a camera body with its viewfinder hump; the lens sits at cy + 0.06 s.
void cameraBody(cairo_t* cr, double cx, double cy, double s, const Rgb& ink, double lw) {
  roundedRect(cr, cx - 0.44 * s, cy - 0.24 * s, 0.88 * s, 0.6 * s, 0.1 * s);
  cairo_move_to(cr, cx - 0.16 * s, cy - 0.24 * s);
  cairo_line_to(cr, cx - 0.1 * s, cy - 0.36 * s);
  cairo_line_to(cr, cx + 0.1 * s, cy - 0.36 * s);
  cairo_line_to(cr, cx + 0.16 * s, cy - 0.24 * s);
  strokeWith(cr, ink, lw);
}

void glyph(cairo_t* cr, Glyph g, double cx, double cy, double s, const Rgb& ink) {
  double lw = std::max(1.0, s * 0.085);
  switch (g) {
    case Glyph::Bolt:
    case Glyph::BoltOn:
      bolt(cr, cx, cy, s);
      setColor(cr, g == Glyph::BoltOn ? hex(0xffd23f) : ink);
      cairo_fill_preserve(cr);
      strokeWith(cr, g == Glyph::BoltOn ? hex(0xffd23f) : ink, lw * 0.5);
      break;
    case Glyph::BoltAuto: {
      bolt(cr, cx - 0.16 * s, cy, s * 0.9);
      setColor(cr, ink);
      cairo_fill(cr);
      text(cr, "A", cx + 0.12 * s, cy + 0.2 * s, 0.4 * s, {0.42 * s, true, ink});
      break;
    }
    case Glyph::BoltOff:
      bolt(cr, cx, cy, s);
      strokeWith(cr, ink, lw * 0.8);
      cairo_move_to(cr, cx - 0.34 * s, cy - 0.4 * s);
      cairo_line_to(cr, cx + 0.34 * s, cy + 0.4 * s);
      strokeWith(cr, ink, lw);
      break;
    case Glyph::Torch: {
      // A hand torch lying on its side with its beam to the right.
      double x0 = cx - 0.46 * s, y = cy;
      roundedRect(cr, x0, y - 0.1 * s, 0.36 * s, 0.2 * s, 0.05 * s);
      setColor(cr, ink);
      cairo_fill(cr);
      cairo_move_to(cr, x0 + 0.36 * s, y - 0.1 * s);
      cairo_line_to(cr, x0 + 0.52 * s, y - 0.2 * s);
      cairo_line_to(cr, x0 + 0.52 * s, y + 0.2 * s);
      cairo_line_to(cr, x0 + 0.36 * s, y + 0.1 * s);
      cairo_close_path(cr);
      cairo_fill(cr);
      for (int i = -1; i <= 1; ++i) {
        cairo_move_to(cr, x0 + 0.64 * s, y + i * 0.16 * s);
        cairo_line_to(cr, x0 + 0.88 * s, y + i * 0.3 * s);
      }
      strokeWith(cr, ink, lw * 0.8);
      break;
    }
    case Glyph::SwitchCamera: {
      cameraBody(cr, cx, cy, s, ink, lw);
      // Two arrows chasing each other round the lens.
      double r = 0.17 * s, ly = cy + 0.06 * s;
      cairo_new_sub_path(cr);
      cairo_arc(cr, cx, ly, r, M_PI * 1.1, M_PI * 1.85);
      strokeWith(cr, ink, lw * 0.8);
      cairo_new_sub_path(cr);
      cairo_arc(cr, cx, ly, r, M_PI * 0.1, M_PI * 0.85);
      strokeWith(cr, ink, lw * 0.8);
      double hs = 0.08 * s;
      double ax = cx + r * std::cos(M_PI * 1.85), ay = ly + r * std::sin(M_PI * 1.85);
      cairo_move_to(cr, ax - hs, ay - hs * 0.2);
      cairo_line_to(cr, ax, ay);
      cairo_line_to(cr, ax + hs * 0.1, ay - hs);
      strokeWith(cr, ink, lw * 0.8);
      double bx = cx + r * std::cos(M_PI * 0.85), by = ly + r * std::sin(M_PI * 0.85);
      cairo_move_to(cr, bx + hs, by + hs * 0.2);
      cairo_line_to(cr, bx, by);
      cairo_line_to(cr, bx - hs * 0.1, by + hs);
      strokeWith(cr, ink, lw * 0.8);
      break;
    }
    case Glyph::Stopwatch: {
      double r = 0.36 * s, wy = cy + 0.06 * s;
      ring(cr, cx, wy, r, ink, lw);
      cairo_move_to(cr, cx, wy - r);
      cairo_line_to(cr, cx, wy - r - 0.08 * s);
      cairo_move_to(cr, cx - 0.1 * s, wy - r - 0.1 * s);
      cairo_line_to(cr, cx + 0.1 * s, wy - r - 0.1 * s);
      cairo_move_to(cr, cx + r * 0.78, wy - r * 0.78);
      cairo_line_to(cr, cx + r * 0.92, wy - r * 0.92);
      cairo_move_to(cr, cx, wy);
      cairo_line_to(cr, cx, wy - r * 0.6);
      cairo_move_to(cr, cx, wy);
      cairo_line_to(cr, cx + r * 0.42, wy + r * 0.2);
      strokeWith(cr, ink, lw);
      break;
    }
    case Glyph::Album: {
      // Two stacked photos; the front one shows a hill and a sun.
      roundedRect(cr, cx - 0.3 * s, cy - 0.38 * s, 0.7 * s, 0.56 * s, 0.08 * s);
      strokeWith(cr, ink, lw * 0.8);
      double x = cx - 0.42 * s, y = cy - 0.22 * s, w = 0.7 * s, h = 0.58 * s;
      roundedRect(cr, x, y, w, h, 0.08 * s);
      setColor(cr, hex(0, 0));
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_fill_preserve(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      strokeWith(cr, ink, lw);
      cairo_move_to(cr, x + 0.08 * s, y + h - 0.08 * s);
      cairo_line_to(cr, x + 0.26 * s, y + h * 0.45);
      cairo_line_to(cr, x + 0.4 * s, y + h * 0.68);
      cairo_line_to(cr, x + 0.48 * s, y + h * 0.56);
      cairo_line_to(cr, x + w - 0.08 * s, y + h - 0.08 * s);
      strokeWith(cr, ink, lw * 0.8);
      setColor(cr, ink);
      cairo_arc(cr, x + w * 0.72, y + h * 0.3, 0.06 * s, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    }
    case Glyph::Gear: {
      int teeth = 8;
      double ro = 0.42 * s, ri = 0.32 * s;
      for (int i = 0; i < teeth * 2; ++i) {
        double a0 = 2 * M_PI * i / (teeth * 2) - M_PI / (teeth * 2);
        double a1 = a0 + 2 * M_PI / (teeth * 2);
        double r = (i % 2 == 0) ? ro : ri;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a0), cy + r * std::sin(a0));
        else cairo_line_to(cr, cx + r * std::cos(a0), cy + r * std::sin(a0));
        cairo_arc(cr, cx, cy, r, a0, a1);
      }
      cairo_close_path(cr);
      strokeWith(cr, ink, lw * 0.9);
      ring(cr, cx, cy, 0.13 * s, ink, lw * 0.9);
      break;
    }
    case Glyph::Filters: {
      // Three overlapping lenses: the filter groups.
      double r = 0.22 * s;
      ring(cr, cx, cy - 0.15 * s, r, ink, lw * 0.9);
      ring(cr, cx - 0.16 * s, cy + 0.12 * s, r, ink, lw * 0.9);
      ring(cr, cx + 0.16 * s, cy + 0.12 * s, r, ink, lw * 0.9);
      break;
    }
    case Glyph::Dial: {
      ring(cr, cx, cy, 0.4 * s, ink, lw);
      for (int i = 0; i < 4; ++i) {
        double a = M_PI / 2 * i - M_PI / 2;
        cairo_move_to(cr, cx + 0.22 * s * std::cos(a), cy + 0.22 * s * std::sin(a));
        cairo_line_to(cr, cx + 0.3 * s * std::cos(a), cy + 0.3 * s * std::sin(a));
      }
      strokeWith(cr, ink, lw * 0.8);
      setColor(cr, ink);
      cairo_arc(cr, cx, cy, 0.08 * s, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    }
    case Glyph::Camera: {
      cameraBody(cr, cx, cy, s, ink, lw);
      ring(cr, cx, cy + 0.06 * s, 0.16 * s, ink, lw);
      break;
    }
    case Glyph::Moon: {
      cairo_new_sub_path(cr);
      cairo_arc(cr, cx - 0.04 * s, cy + 0.02 * s, 0.34 * s, M_PI * 0.3, M_PI * 1.7);
      cairo_arc_negative(cr, cx + 0.1 * s, cy - 0.06 * s, 0.26 * s, M_PI * 1.45, M_PI * 0.62);
      cairo_close_path(cr);
      setColor(cr, ink);
      cairo_fill(cr);
      cairo_arc(cr, cx + 0.3 * s, cy - 0.3 * s, 0.045 * s, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_arc(cr, cx + 0.38 * s, cy + 0.04 * s, 0.035 * s, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    }
    case Glyph::Cross: crossMark(cr, cx, cy, s * 0.85, ink); break;
    case Glyph::Tick: checkMark(cr, cx, cy, s * 0.8, ink); break;
    case Glyph::Hand: {
      // Steady hands: a level with a bubble in the middle.
      roundedRect(cr, cx - 0.44 * s, cy - 0.12 * s, 0.88 * s, 0.24 * s, 0.12 * s);
      strokeWith(cr, ink, lw * 0.8);
      setColor(cr, ink);
      cairo_arc(cr, cx, cy, 0.07 * s, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    }
  }
}

// A tool-bar button: the glyph alone; pressed, in the pressed colour over a soft halo.
// An `accent` button (the tick that keeps a photo) wears the pressed colour at rest.
Draw barButton(Glyph g, bool pressed, double glyphSize = 26, bool accent = false) {
  return [g, pressed, glyphSize, accent](cairo_t* cr, double w, double h, const Palette& p) {
    CameraInk ink = cameraInk(p);
    if (pressed) {
      setColor(cr, ink.halo);
      cairo_arc(cr, w / 2, h / 2, std::min(w, h) * 0.42, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    glyph(cr, g, w / 2, h / 2, glyphSize, pressed || (accent && !p.pink) ? ink.pressed : ink.icon);
  };
}

// A button over the live picture: a rounded chip of `chipWidth` centred on x = cx with
// the glyph and, when given, a short badge text after it.
Draw chipButton(Glyph g, bool pressed, double cx, double chipWidth, std::string badge = {}) {
  return [=](cairo_t* cr, double w, double h, const Palette& p) {
    CameraInk ink = cameraInk(p);
    double ch = 30, x = cx - chipWidth / 2, y = (h - ch) / 2;
    roundedRect(cr, x, y, chipWidth, ch, ch / 2);
    setColor(cr, pressed ? ink.chipPressed : ink.chip);
    cairo_fill(cr);
    Rgb c = pressed ? ink.chipIconPressed : ink.chipIcon;
    double gs = badge.empty() ? 20 : 18;
    double gx = badge.empty() ? cx : x + 5 + gs / 2;
    glyph(cr, g, gx, h / 2, gs, c);
    if (!badge.empty())
      text(cr, badge, gx + gs / 2 + 1, h / 2, x + chipWidth - 4 - (gx + gs / 2 + 1), {12, true, c});
  };
}

// The shutter: a pill with a camera glyph; the anti-shake forms show a steadiness gauge
// of `level` lit dots out of six (level < 0: the level glyph instead of dots).
Draw shutterButton(bool pressed, int level = -2) {
  return [pressed, level](cairo_t* cr, double w, double h, const Palette& p) {
    CameraInk ink = cameraInk(p);
    roundedRect(cr, 1.5, 1.5, w - 3, h - 3, (h - 3) / 2);
    verticalGradient(cr, 0, h, pressed ? ink.shutterPressed0 : ink.shutter0,
                     pressed ? ink.shutterPressed1 : ink.shutter1);
    cairo_fill_preserve(cr);
    strokeWith(cr, ink.shutterEdge, 1.5);
    if (level == -2) {
      glyph(cr, Glyph::Camera, w / 2, h / 2, 24, ink.glyphOnShutter);
    } else if (level == -1) {
      glyph(cr, Glyph::Hand, w / 2, h / 2, 30, ink.glyphOnShutter);
    } else {
      for (int i = 0; i < 6; ++i) {
        Rgb c = ink.glyphOnShutter;
        if (i >= level) c.a = 0.3;
        setColor(cr, c);
        cairo_arc(cr, w / 2 + (i - 2.5) * 8, h / 2, 2.6, 0, 2 * M_PI);
        cairo_fill(cr);
      }
    }
  };
}

// A mode of the mode bar: the glyph with a caption below; the selected (pressed) form
// sits on a filled disc.
Draw modeButton(Glyph g, bool selected) {
  return [g, selected](cairo_t* cr, double w, double h, const Palette& p) {
    CameraInk ink = cameraInk(p);
    if (selected) {
      setColor(cr, p.pink ? hex(0xf0588a) : hex(0x1f9c8f));
      cairo_arc(cr, w / 2, h / 2, std::min(w, h) * 0.44, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    glyph(cr, g, w / 2, h / 2, 24, selected ? hex(0xffffff) : ink.icon);
  };
}

void pureBar(cairo_t* cr, double w, double h, const Palette& p) {
  verticalGradient(cr, 0, h, p.barBottom1, p.barBottom0);
  cairo_paint(cr);
}

// The zoom track: a thin rounded groove, the same in both skins; stretched vertically
// between 4-point caps.
void zoomTrack(cairo_t* cr, double w, double h, const Palette&) {
  roundedRect(cr, w / 2 - 2.5, 0.5, 5, h - 1, 2.5);
  setColor(cr, hex(0x000000, 0.45));
  cairo_fill_preserve(cr);
  strokeWith(cr, hex(0xffffff, 0.85), 1);
}

// The focus indicator: a square of corner brackets with small ticks at the middle of each
// side, amber (rose in the pink skin) with a dark halo so it reads over bright and dark
// pictures alike.
Rgb indicatorColour(const Palette& p) { return p.pink ? hex(0xff6fa8) : hex(0xffc83c); }

void focusBox(cairo_t* cr, double w, double h, const Palette& p) {
  const double m = 4, arm = w * 0.22, tick = 5;
  auto bracketPath = [&] {
    const double x0 = m, y0 = m, x1 = w - m, y1 = h - m;
    cairo_move_to(cr, x0, y0 + arm), cairo_line_to(cr, x0, y0), cairo_line_to(cr, x0 + arm, y0);
    cairo_move_to(cr, x1 - arm, y0), cairo_line_to(cr, x1, y0), cairo_line_to(cr, x1, y0 + arm);
    cairo_move_to(cr, x1, y1 - arm), cairo_line_to(cr, x1, y1), cairo_line_to(cr, x1 - arm, y1);
    cairo_move_to(cr, x0 + arm, y1), cairo_line_to(cr, x0, y1), cairo_line_to(cr, x0, y1 - arm);
    cairo_move_to(cr, w / 2, y0), cairo_line_to(cr, w / 2, y0 + tick);
    cairo_move_to(cr, w / 2, y1), cairo_line_to(cr, w / 2, y1 - tick);
    cairo_move_to(cr, x0, h / 2), cairo_line_to(cr, x0 + tick, h / 2);
    cairo_move_to(cr, x1, h / 2), cairo_line_to(cr, x1 - tick, h / 2);
  };
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  bracketPath();
  strokeWith(cr, hex(0x000000, 0.35), 3.5);
  bracketPath();
  strokeWith(cr, indicatorColour(p), 1.5);
}

// The exposure indicator: a sun (disc and eight rays) in a thin ring.
void exposureSun(cairo_t* cr, double w, double h, const Palette& p) {
  const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
  const Rgb colour = indicatorColour(p);
  ring(cr, cx, cy, r - 3, hex(0x000000, 0.3), 3);
  ring(cr, cx, cy, r - 3, colour, 1.2);
  setColor(cr, colour);
  cairo_arc(cr, cx, cy, r * 0.22, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int k = 0; k < 8; ++k) {
    const double a = k * M_PI / 4;
    cairo_move_to(cr, cx + std::cos(a) * r * 0.33, cy + std::sin(a) * r * 0.33);
    cairo_line_to(cr, cx + std::cos(a) * r * 0.5, cy + std::sin(a) * r * 0.5);
  }
  strokeWith(cr, colour, 2);
}

// The zoom knob, drawn at twice the size it is shown.
Draw zoomKnob(bool pressed) {
  return [pressed](cairo_t* cr, double w, double h, const Palette&) {
    double r = std::min(w, h) / 2 - 3;
    setColor(cr, hex(0x000000, 0.3));
    cairo_arc(cr, w / 2, h / 2 + 1.5, r, 0, 2 * M_PI);
    cairo_fill(cr);
    setColor(cr, pressed ? hex(0x3ccfbf) : hex(0xffffff));
    cairo_arc(cr, w / 2, h / 2, r - 1, 0, 2 * M_PI);
    cairo_fill(cr);
    ring(cr, w / 2, h / 2, r * 0.42, pressed ? hex(0xffffff) : hex(0x9a9aa0), 3);
  };
}

// ---------------------------------------------------------------- collage editor

// The collage editor's tool bar icons, drawn like the camera's bar buttons in the three
// button states: 0 normal, 1 pressed (accent colour on a halo), 2 disabled (faded).
enum class CollageIcon { Style, Shuffle, Filter };

Draw collageBarButton(CollageIcon icon, int state) {
  return [=](cairo_t* cr, double w, double h, const Palette& p) {
    CameraInk ink = cameraInk(p);
    const double cx = w / 2, cy = h / 2;
    if (state == 1) {
      setColor(cr, ink.halo);
      cairo_arc(cr, cx, cy, std::min(w, h) * 0.42, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    Rgb c = state == 1 ? ink.pressed : ink.icon;
    if (state == 2) c.a *= 0.3;
    switch (icon) {
      case CollageIcon::Style: {
        // Four small layout cards, each split its own way: the styles to choose from.
        const double s = 11, g = 3, x0 = cx - s - g / 2, y0 = cy - s - g / 2;
        for (int k = 0; k < 4; ++k) {
          const double x = x0 + (k % 2) * (s + g), y = y0 + (k / 2) * (s + g);
          roundedRect(cr, x, y, s, s, 2);
          strokeWith(cr, c, 1.8);
          switch (k) {
            case 0: cairo_move_to(cr, x + s / 2, y); cairo_line_to(cr, x + s / 2, y + s); break;
            case 1: cairo_move_to(cr, x, y + s / 2); cairo_line_to(cr, x + s, y + s / 2); break;
            case 2:
              cairo_move_to(cr, x + s * 0.4, y); cairo_line_to(cr, x + s * 0.4, y + s);
              cairo_move_to(cr, x + s * 0.4, y + s / 2); cairo_line_to(cr, x + s, y + s / 2);
              break;
            default:
              setColor(cr, c);
              roundedRect(cr, x + 2.5, y + 2.5, s - 5, s - 5, 1);
              cairo_fill(cr);
              break;
          }
          strokeWith(cr, c, 1.4);
        }
        break;
      }
      case CollageIcon::Shuffle: {
        // Two paths that cross and leave to the right: a new random layout.
        const double l = cx - 13, r = cx + 11;
        cairo_move_to(cr, l, cy - 8);
        cairo_curve_to(cr, cx - 2, cy - 8, cx + 1, cy + 8, r, cy + 8);
        strokeWith(cr, c, 2.4);
        cairo_move_to(cr, l, cy + 8);
        cairo_curve_to(cr, cx - 2, cy + 8, cx + 1, cy - 8, r, cy - 8);
        strokeWith(cr, c, 2.4);
        for (double y : {cy - 8, cy + 8}) {
          cairo_move_to(cr, r - 5, y - 5);
          cairo_line_to(cr, r + 1, y);
          cairo_line_to(cr, r - 5, y + 5);
          strokeWith(cr, c, 2.4);
        }
        break;
      }
      case CollageIcon::Filter: {
        // A wand with sparkles: a look on every photo.
        cairo_move_to(cr, cx - 11, cy + 12);
        cairo_line_to(cr, cx + 5, cy - 4);
        strokeWith(cr, c, 3);
        auto sparkle = [&](double x, double y, double r) {
          cairo_move_to(cr, x, y - r);
          cairo_line_to(cr, x, y + r);
          cairo_move_to(cr, x - r, y);
          cairo_line_to(cr, x + r, y);
          strokeWith(cr, c, 1.8);
        };
        sparkle(cx + 9, cy - 8, 5);
        sparkle(cx - 3, cy - 11, 3);
        sparkle(cx + 12, cy + 5, 3);
        break;
      }
    }
  };
}

// The editor's round button over the canvas: a photo card with a plus (add photos) or a
// minus on a red badge (delete the chosen photo).
Draw photoCountButton(bool add) {
  return [=](cairo_t* cr, double w, double h, const Palette& p) {
    const double cx = w / 2, cy = h / 2;
    setColor(cr, hex(0x000000, 0.5));
    cairo_arc(cr, cx, cy, 21, 0, 2 * M_PI);
    cairo_fill(cr);
    ring(cr, cx, cy, 21, hex(0xffffff, 0.45), 1.2);
    photoTile(cr, cx - 12, cy - 10, 20, 16, true, p);
    const double bx = cx + 9, by = cy + 8;
    setColor(cr, add ? (p.pink ? hex(0xf0588a) : hex(0x2fb7a9)) : hex(0xe0483e));
    cairo_arc(cr, bx, by, 7.5, 0, 2 * M_PI);
    cairo_fill_preserve(cr);
    strokeWith(cr, hex(0xffffff), 1.4);
    cairo_move_to(cr, bx - 4, by);
    cairo_line_to(cr, bx + 4, by);
    if (add) {
      cairo_move_to(cr, bx, by - 4);
      cairo_line_to(cr, bx, by + 4);
    }
    strokeWith(cr, hex(0xffffff), 2);
  };
}

// ---------------------------------------------------------------- viewer, thumbnails and albums

// The bar icons of the photo viewer, thumbnail page and album list, drawn on a
// transparent 50-point square in the three button states (0 normal, 1 pressed with a
// glow, 2 disabled and faded). Top-bar icons sit on the strong bar colour; bottom-bar
// icons on the pink skin's light bar take the accent pink.
enum class BarIcon { Thumbs, Camera, Edit, Collage, Share, Albums };

Rgb barIconColour(const Palette& p, bool onTop, int state) {
  Rgb c = p.pink ? (onTop ? hex(0xffffff) : hex(0xe24f80)) : hex(0xf0f0f0);
  if (state == 2) c.a = 0.35;
  return c;
}

Draw barIcon(BarIcon icon, bool onTop, int state) {
  return [=](cairo_t* cr, double w, double h, const Palette& p) {
    double cx = w / 2, cy = h / 2;
    if (state == 1) {
      Rgb glow = p.pink && !onTop ? hex(0xf0588a, 0.22) : hex(0xffffff, 0.2);
      setColor(cr, glow);
      cairo_arc(cr, cx, cy, 21, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    Rgb c = barIconColour(p, onTop, state);
    switch (icon) {
      case BarIcon::Thumbs:  // a 3 x 3 grid of small squares
        setColor(cr, c);
        for (int r = 0; r < 3; ++r)
          for (int k = 0; k < 3; ++k) {
            roundedRect(cr, cx - 13 + k * 9.5, cy - 13 + r * 9.5, 7, 7, 1.2);
            cairo_fill(cr);
          }
        break;
      case BarIcon::Camera:
        roundedRect(cr, cx - 15, cy - 9, 30, 21, 4);
        strokeWith(cr, c, 2.4);
        cairo_move_to(cr, cx - 6, cy - 9);
        cairo_line_to(cr, cx - 3.5, cy - 13);
        cairo_line_to(cr, cx + 3.5, cy - 13);
        cairo_line_to(cr, cx + 6, cy - 9);
        strokeWith(cr, c, 2.4);
        ring(cr, cx, cy + 1.5, 5.5, c, 2.4);
        break;
      case BarIcon::Edit:  // a pencil over a line
        cairo_move_to(cr, cx - 10, cy + 9);
        cairo_line_to(cr, cx - 8, cy + 2);
        cairo_line_to(cr, cx + 6, cy - 12);
        cairo_line_to(cr, cx + 11, cy - 7);
        cairo_line_to(cr, cx - 3, cy + 7);
        cairo_close_path(cr);
        strokeWith(cr, c, 2.2);
        cairo_move_to(cr, cx - 12, cy + 13);
        cairo_line_to(cr, cx + 12, cy + 13);
        strokeWith(cr, c, 2.2);
        break;
      case BarIcon::Collage:  // one tall and two small panes
        roundedRect(cr, cx - 14, cy - 12, 28, 24, 3);
        strokeWith(cr, c, 2.2);
        cairo_move_to(cr, cx - 1, cy - 12);
        cairo_line_to(cr, cx - 1, cy + 12);
        cairo_move_to(cr, cx - 1, cy);
        cairo_line_to(cr, cx + 14, cy);
        strokeWith(cr, c, 2.2);
        break;
      case BarIcon::Share:  // an arrow leaving a tray
        cairo_move_to(cr, cx - 11, cy - 2);
        cairo_line_to(cr, cx - 11, cy + 12);
        cairo_line_to(cr, cx + 11, cy + 12);
        cairo_line_to(cr, cx + 11, cy - 2);
        strokeWith(cr, c, 2.4);
        arrow(cr, cx, cy + 5, cx, cy - 14, 7, c, 2.4);
        break;
      case BarIcon::Albums:  // two stacked photo cards
        roundedRect(cr, cx - 9, cy - 14, 22, 18, 2.5);
        strokeWith(cr, c, 2);
        setColor(cr, p.pink ? hex(0xff86ad) : hex(0x2a2a2d));
        roundedRect(cr, cx - 14, cy - 7, 22, 18, 2.5);
        cairo_fill_preserve(cr);
        strokeWith(cr, c, 2.2);
        cairo_move_to(cr, cx - 11, cy + 8);
        cairo_line_to(cr, cx - 5, cy + 1);
        cairo_line_to(cr, cx + 5, cy + 8);
        strokeWith(cr, c, 1.8);
        break;
    }
  };
}

// The delete button of full screen: a bin on a round dark disc; "mine" photos can be
// deleted (white bin), others show a greyed bin with a bar across it.
Draw deleteButton(bool mine, bool pressed) {
  return [=](cairo_t* cr, double w, double h, const Palette& p) {
    double cx = w / 2, cy = h / 2;
    setColor(cr, pressed ? hex(0x000000, 0.75) : hex(0x000000, 0.45));
    cairo_arc(cr, cx, cy, 19, 0, 2 * M_PI);
    cairo_fill(cr);
    ring(cr, cx, cy, 19, hex(0xffffff, 0.35), 1);
    Rgb c = mine ? (pressed ? p.accent : hex(0xffffff)) : hex(0xffffff, 0.4);
    cairo_move_to(cr, cx - 9, cy - 7);
    cairo_line_to(cr, cx + 9, cy - 7);
    cairo_move_to(cr, cx - 3, cy - 10);
    cairo_line_to(cr, cx + 3, cy - 10);
    strokeWith(cr, c, 2);
    cairo_move_to(cr, cx - 7, cy - 4);
    cairo_line_to(cr, cx - 5.5, cy + 10);
    cairo_line_to(cr, cx + 5.5, cy + 10);
    cairo_line_to(cr, cx + 7, cy - 4);
    strokeWith(cr, c, 2);
    cairo_move_to(cr, cx - 2, cy - 1);
    cairo_line_to(cr, cx - 2, cy + 7);
    cairo_move_to(cr, cx + 2, cy - 1);
    cairo_line_to(cr, cx + 2, cy + 7);
    strokeWith(cr, c, 1.4);
    if (!mine) {
      cairo_move_to(cr, cx - 12, cy + 12);
      cairo_line_to(cr, cx + 12, cy - 12);
      strokeWith(cr, hex(0xff5a5a, 0.85), 2.2);
    }
  };
}

// The shadow under a top bar: dark fading to nothing.
void navigatorShadow(cairo_t* cr, double w, double h, const Palette& p) {
  verticalGradient(cr, 0, h, p.pink ? hex(0xd9406f, 0.35) : hex(0x000000, 0.55),
                   p.pink ? hex(0xd9406f, 0) : hex(0x000000, 0));
  cairo_paint(cr);
}

// A thumbnail's frame: a thin light border with a dark inner line, hollow inside.
void thumbsFrame(cairo_t* cr, double w, double h, const Palette& p) {
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  strokeWith(cr, p.pink ? hex(0xffffff) : hex(0xffffff, 0.55), 1);
  cairo_rectangle(cr, 1.5, 1.5, w - 3, h - 3);
  strokeWith(cr, hex(0x000000, 0.25), 1);
}

// The check mark of a selected thumbnail.
void selectedOverlay(cairo_t* cr, double w, double h, const Palette& p) {
  double r = std::min(w, h) / 2 - 1;
  setColor(cr, p.pink ? hex(0xf0588a) : hex(0x1f8c82));
  cairo_arc(cr, w / 2, h / 2, r, 0, 2 * M_PI);
  cairo_fill_preserve(cr);
  strokeWith(cr, hex(0xffffff), 1.5);
  checkMark(cr, w / 2, h / 2, r * 1.1, hex(0xffffff));
}

// The fast-scroll bar's track (stretched between 26-point end caps) and its dot.
void scrollTrack(cairo_t* cr, double w, double h, const Palette& p) {
  roundedRect(cr, 3.5, 2, w - 7, h - 4, (w - 7) / 2);
  setColor(cr, p.pink ? hex(0xf0588a, 0.18) : hex(0xffffff, 0.1));
  cairo_fill_preserve(cr);
  strokeWith(cr, p.pink ? hex(0xf0588a, 0.35) : hex(0xffffff, 0.22), 1);
}

void scrollDot(cairo_t* cr, double w, double h, const Palette& p) {
  setColor(cr, p.pink ? hex(0xf0588a) : p.accent);
  cairo_arc(cr, w / 2, h / 2, std::min(w, h) / 2 - 0.5, 0, 2 * M_PI);
  cairo_fill(cr);
  ring(cr, w / 2, h / 2, std::min(w, h) / 2 - 1.5, hex(0xffffff, 0.8), 1);
}

// An album tile's frame: a white card with a shadow whose middle (20..120) is hollow
// for the cover photo.
void albumFrame(cairo_t* cr, double w, double h, const Palette& p) {
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  roundedRect(cr, 15, 17, w - 28, h - 28, 4);
  cairo_rectangle(cr, 20, 20, 100, 100);
  setColor(cr, hex(0x000000, 0.35));
  cairo_fill(cr);
  roundedRect(cr, 13, 13, w - 26, h - 26, 3);
  cairo_rectangle(cr, 20, 20, 100, 100);
  setColor(cr, p.pink ? hex(0xfffafa) : hex(0xf4f4f4));
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_rectangle(cr, 19.5, 19.5, 101, 101);
  strokeWith(cr, hex(0x000000, 0.15), 1);
}

// The cover of an album without photos.
void emptyAlbumCover(cairo_t* cr, double w, double h, const Palette& p) {
  fillRect(cr, 0, 0, w, h, p.pink ? hex(0xfbe3ea) : hex(0x3a3a3e));
  double fw = w * 0.5, fh = h * 0.38, x = (w - fw) / 2, y = (h - fh) / 2;
  roundedRect(cr, x, y, fw, fh, 4);
  strokeWith(cr, p.outline, 2.5);
  cairo_move_to(cr, x + 6, y + fh - 6);
  cairo_line_to(cr, x + fw * 0.4, y + fh * 0.45);
  cairo_line_to(cr, x + fw * 0.6, y + fh * 0.65);
  cairo_line_to(cr, x + fw - 6, y + fh - 6);
  strokeWith(cr, p.outline, 2.5);
}

// The end of the album list: a thin line with a dot in the middle.
void albumListEnd(cairo_t* cr, double w, double h, const Palette& p) {
  Rgb c = p.pink ? hex(0xe8a9b6) : hex(0xffffff, 0.18);
  fillRect(cr, 20, h / 2 - 0.5, w / 2 - 30, 1, c);
  fillRect(cr, w / 2 + 10, h / 2 - 0.5, w / 2 - 30, 1, c);
  setColor(cr, c);
  cairo_arc(cr, w / 2, h / 2, 3, 0, 2 * M_PI);
  cairo_fill(cr);
}

// A soft band at the foot of the album list that fades in and out again, so it has no
// hard edge on screens taller than the list was laid out for.
void albumListBottom(cairo_t* cr, double w, double h, const Palette& p) {
  Rgb c = p.pink ? hex(0xf6c9d6) : hex(0x000000);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0);
  cairo_pattern_add_color_stop_rgba(g, 0.6, c.r, c.g, c.b, p.pink ? 0.45 : 0.3);
  cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
}

// The album list's title picture.
void albumTitle(cairo_t* cr, double w, double h, const Palette& p) {
  text(cr, "相册", 0, h / 2, w, {17, true, hex(0xffffff)});
}

// ---------------------------------------------------------------- the table

// ---------------------------------------------------------------- share bar

// One share target: a flat badge in the service's colour with its mark, and the
// service's name under it. A service that is not ready is drawn greyed out.
struct ShareService {
  const char* mark;     // one or two characters on the badge
  unsigned colour;
  const char* caption;  // Chinese name
  const char* english;  // name on the English bar
};

Draw shareButton(ShareService s, bool ready, bool english) {
  return [s, ready, english](cairo_t* cr, double w, double h, const Palette&) {
    Rgb c = hex(s.colour);
    if (!ready) {
      double grey = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
      c = {grey * 0.7 + 0.15, grey * 0.7 + 0.15, grey * 0.7 + 0.15, 0.75};
    }
    double side = 42, x = (w - side) / 2, y = 6;
    roundedRect(cr, x, y, side, side, 10);
    setColor(cr, c);
    cairo_fill_preserve(cr);
    strokeWith(cr, hex(0xffffff, ready ? 0.55 : 0.25), 1.5);
    cairo_stroke(cr);
    TextSpec mark{std::string(s.mark).size() > 2 ? 18.0 : 24.0, true, hex(0xffffff, ready ? 1 : 0.7)};
    text(cr, s.mark, x, y + side / 2, side, mark);
    TextSpec caption{english ? 10.5 : 11.0, false, hex(0xffffff, ready ? 0.95 : 0.5)};
    text(cr, english ? s.english : s.caption, 0, h - 11, w, caption);
  };
}

// The strip behind the share row: the top bar's colours (dark enough in both skins for
// the white captions of the pictures), with a light top edge.
void shareStrip(cairo_t* cr, double w, double h, const Palette& p) {
  verticalGradient(cr, 0, h, p.barTop0, p.barTop1);
  cairo_paint(cr);
  fillRect(cr, 0, 0, w, 1, hex(0xffffff, p.pink ? 0.45 : 0.12));
}

// ---- the compose screen

// The compose panel, stretched between fixed corners: a photo well top left (the
// thumbnail sits at 25, 19 inside it), a light writing card to its right and a tool
// strip along the bottom 51 points for the follow flag, "#", "@" and the counter.
void composePanel(cairo_t* cr, double w, double h, const Palette& p) {
  const Rgb card = p.pink ? hex(0xfffafa) : hex(0xf4f4f2);
  const Rgb edge = p.pink ? hex(0xeab0bf) : hex(0x0b0b0c, 0.9);
  const Rgb strip = p.pink ? hex(0xfde6ec) : hex(0xe4e4e2);
  roundedRect(cr, 8, 4, w - 16, h - 8, 9);
  setColor(cr, card);
  cairo_fill_preserve(cr);
  strokeWith(cr, edge, 1.5);
  // The tool strip.
  cairo_save(cr);
  roundedRect(cr, 8, 4, w - 16, h - 8, 9);
  cairo_clip(cr);
  fillRect(cr, 8, h - 51, w - 16, 47, strip);
  cairo_restore(cr);
  fillRect(cr, 9, h - 51, w - 18, 1, p.pink ? hex(0xf0b8c8) : hex(0xc8c8c6));
  // The photo well behind the thumbnail.
  roundedRect(cr, 21, 15, 102, 102, 4);
  setColor(cr, p.pink ? hex(0xfbdde6) : hex(0xdcdcda));
  cairo_fill_preserve(cr);
  strokeWith(cr, p.pink ? hex(0xf0a0b7) : hex(0xb4b4b2), 1);
  // A faint rule where the text starts.
  fillRect(cr, 124, 15, 1, h - 76, p.pink ? hex(0xf6cbd6) : hex(0xdadad8));
}

// The "@" and "#" buttons of the tool strip: the sign on a soft chip.
Draw composeSign(std::string sign, bool pressed) {
  return [sign, pressed](cairo_t* cr, double w, double h, const Palette& p) {
    const Rgb ink = p.pink ? hex(0xe0487c) : hex(0x1f8c82);
    const Rgb chip = pressed ? (p.pink ? hex(0xf7c1d1) : hex(0xbfe6e1)) : hex(0xffffff, p.pink ? 0.9 : 0.75);
    roundedRect(cr, 7, 6, w - 14, h - 12, (h - 12) / 2);
    setColor(cr, chip);
    cairo_fill_preserve(cr);
    strokeWith(cr, Rgb{ink.r, ink.g, ink.b, 0.6}, 1);
    text(cr, sign, 7, h / 2, w - 14, TextSpec{19, true, ink});
  };
}

// The follow-us flag: a ticked or empty box.
Draw followFlag(bool ticked) {
  return [ticked](cairo_t* cr, double w, double h, const Palette& p) {
    const Rgb ink = p.pink ? hex(0xe0487c) : hex(0x1f8c82);
    roundedRect(cr, 6, 6, w - 12, h - 12, 4);
    setColor(cr, ticked ? ink : hex(0xffffff));
    cairo_fill_preserve(cr);
    strokeWith(cr, ticked ? ink : hex(0x8a8a8e), 1.5);
    if (ticked) checkMark(cr, w / 2, h / 2, w * 0.42, hex(0xffffff));
  };
}

// The friend picker's tick box (an empty box at the right of a row) and its tick, drawn
// over the box when the friend is chosen.
Draw friendListBox() {
  return [](cairo_t* cr, double w, double h, const Palette&) {
    roundedRect(cr, 8, 8, w - 16, h - 16, 3);
    setColor(cr, hex(0xffffff));
    cairo_fill_preserve(cr);
    strokeWith(cr, hex(0x9a9a9e), 1.2);
  };
}

Draw friendListFlag() {
  return [](cairo_t* cr, double w, double h, const Palette& p) {
    const Rgb ink = p.pink ? hex(0xe0487c) : hex(0x1f8c82);
    roundedRect(cr, 8, 8, w - 16, h - 16, 3);
    setColor(cr, ink);
    cairo_fill(cr);
    checkMark(cr, w / 2, h / 2, w * 0.36, hex(0xffffff));
  };
}

enum class Storage {
  Normal,      // name.png at 1x and name@2x.png
  Only2x,      // only name@2x.png
  Guide,       // name.png stored at twice the shown size
};

struct Art {
  std::string name;  // without ".png"
  double width, height;  // points
  bool skinned;          // also drawn for the pink skin under "pink_"
  Storage storage;
  Draw draw;
};

// The camera page's buttons, bars and overlays.
void addCameraArt(std::vector<Art>& t) {
  using enum Storage;
  auto both = [&t](const std::string& name, double w, double h, Draw normal, Draw pressed,
                   const char* second = "_highlight") {
    t.push_back({name + "_normal", w, h, true, Normal, std::move(normal)});
    t.push_back({name + second, w, h, true, Normal, std::move(pressed)});
  };
  // Over the picture: flash (the button hangs 5 points off the left edge), switch, timer.
  const struct {
    const char* name;
    Glyph glyph;
  } flash[] = {{"cam_flashauto", Glyph::BoltAuto}, {"cam_flashoff", Glyph::BoltOff},
               {"cam_flashon", Glyph::BoltOn}, {"cam_flashlight", Glyph::Torch}};
  for (auto& f : flash)
    both(f.name, 60, 41, chipButton(f.glyph, false, 30, 40), chipButton(f.glyph, true, 30, 40));
  both("cam_camera", 60, 41, chipButton(Glyph::SwitchCamera, false, 32, 44),
       chipButton(Glyph::SwitchCamera, true, 32, 44));
  const struct {
    const char* name;
    const char* badge;
  } timers[] = {{"cam_timeroff", ""}, {"cam_timer3", "3s"}, {"cam_timer5", "5s"}, {"cam_timer10", "10s"}};
  for (auto& tm : timers) {
    // The type's tip appears 51 points in: the chip ends before it.
    double width = *tm.badge ? 48 : 40;
    double cx = 2 + width / 2;
    both(tm.name, 60, 41, chipButton(Glyph::Stopwatch, false, cx, width, tm.badge),
         chipButton(Glyph::Stopwatch, true, cx, width, tm.badge));
  }
  // The tool bar.
  both("cam_album", 50, 50, barButton(Glyph::Album, false), barButton(Glyph::Album, true));
  both("cam_setting", 50, 50, barButton(Glyph::Gear, false), barButton(Glyph::Gear, true));
  both("cam_photo", 70, 40, shutterButton(false), shutterButton(true));
  t.push_back({"group_normal", 50, 50, true, Normal, barButton(Glyph::Filters, false, 28)});
  t.push_back({"group_pressed", 50, 50, true, Normal, barButton(Glyph::Filters, true, 28)});
  t.push_back({"mode_normal", 50, 50, true, Normal, barButton(Glyph::Dial, false)});
  t.push_back({"mode_pressed", 50, 50, true, Normal, barButton(Glyph::Dial, true)});
  both("cross", 50, 50, barButton(Glyph::Cross, false), barButton(Glyph::Cross, true));
  both("tick", 50, 50, barButton(Glyph::Tick, false, 26, true), barButton(Glyph::Tick, true));
  t.push_back({"cam_antishaking_normal", 70, 40, true, Normal, shutterButton(false, -1)});
  for (int k = 1; k <= 6; ++k)
    t.push_back({"cam_antishaking_" + std::to_string(k), 70, 40, true, Normal, shutterButton(true, k)});
  // The mode bar.
  t.push_back({"pure_default_bar", 320, 54, true, Normal, pureBar});
  const struct {
    const char* name;
    Glyph glyph;
  } modes[] = {{"mode_default", Glyph::Camera}, {"mode_countdown", Glyph::Stopwatch},
               {"mode_night", Glyph::Moon}};
  for (auto& m : modes)
    both(m.name, 50, 50, modeButton(m.glyph, false), modeButton(m.glyph, true), "_pressed");
  // The zoom bar's pieces are the same in both skins.
  t.push_back({"zoom_bar", 12, 40, false, Normal, zoomTrack});
  t.push_back({"zoom_slider_normal", 44, 44, false, Normal, zoomKnob(false)});
  t.push_back({"zoom_slider_pressed", 44, 44, false, Normal, zoomKnob(true)});
  // The preview's focus and exposure indicators, in each skin's colour.
  t.push_back({"focus_box", 81, 81, true, Normal, focusBox});
  t.push_back({"exposure", 70, 70, true, Normal, exposureSun});
}

// ---------------------------------------------------------------- filter picker art
// The camera's filter strip: its band and the group tiles. A group tile fans out the
// sample landscape toned the way the group's looks go (black and white, faded, warm,
// vivid, painterly). The icons of the filters themselves are the looks, rendered by
// tools/lookicons.

struct Tone {
  double sat, warm, bright, fade;  // saturation 0..1.3, warm shift, brightness, fade to grey
};

Tone toneOfFamily(const std::string& family, unsigned seed) {
  double v = double(seed % 1000) / 1000.0;        // 0..1 per filter
  double u = double((seed / 1000) % 1000) / 1000.0;  // a second, independent one
  if (family == "黑白") return {0, 0.15 * (v - 0.5), 0.8 + 0.35 * u, 0.1 * v};
  if (family == "怀旧") return {0.3 + 0.3 * u, 0.3 + 0.4 * v, 0.9 + 0.1 * u, 0.2 + 0.2 * v};
  if (family == "经典") return {0.6 + 0.3 * u, 0.9 * (v - 0.5), 0.9 + 0.1 * u, 0.1 + 0.1 * v};
  if (family == "风景") return {1.1 + 0.35 * u, 0.6 * (v - 0.5), 0.95 + 0.2 * u, 0};
  if (family == "写真") return {0.6 + 0.4 * u, 0.7 * (v - 0.5), 1.0 + 0.15 * v, 0.05 + 0.15 * u};
  if (family == "自拍") return {0.8 + 0.2 * u, 0.1 + 0.3 * v, 1.05 + 0.1 * u, 0.05};
  return {0.7 + 0.6 * u, 0.8 * (v - 0.5), 0.9 + 0.2 * u, 0.1 * v};  // 艺术 and the rest
}

Rgb toned(Rgb c, const Tone& t) {
  double grey = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
  auto mix = [&](double v, double shift) {
    double out = grey + (v - grey) * t.sat + shift;
    out = out * t.bright;
    out = out * (1 - t.fade) + 0.6 * t.fade;
    return std::clamp(out, 0.0, 1.0);
  };
  return {mix(c.r, 0.12 * t.warm), mix(c.g, 0.02 * t.warm), mix(c.b, -0.12 * t.warm), c.a};
}

// The sample picture (sky, sun, hills, lawn) in a tone, filling (x, y, w, h).
void tonedScene(cairo_t* cr, double x, double y, double w, double h, const Tone& t, bool painterly) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  verticalGradient(cr, y, y + h * 0.6, toned(hex(0x6fb4ea), t), toned(hex(0xd6ecf8), t));
  cairo_paint(cr);
  setColor(cr, toned(hex(0xffcf4a), t));
  cairo_arc(cr, x + w * 0.7, y + h * 0.26, w * 0.12, 0, 2 * M_PI);
  cairo_fill(cr);
  setColor(cr, toned(hex(0x3f8f4f), t));
  cairo_move_to(cr, x, y + h);
  cairo_line_to(cr, x, y + h * 0.62);
  cairo_curve_to(cr, x + w * 0.3, y + h * 0.4, x + w * 0.5, y + h * 0.58, x + w * 0.65, y + h * 0.6);
  cairo_curve_to(cr, x + w * 0.8, y + h * 0.5, x + w * 0.9, y + h * 0.52, x + w, y + h * 0.56);
  cairo_line_to(cr, x + w, y + h);
  cairo_close_path(cr);
  cairo_fill(cr);
  setColor(cr, toned(hex(0x7ac35a), t));
  cairo_rectangle(cr, x, y + h * 0.8, w, h * 0.2);
  cairo_fill(cr);
  if (painterly) {  // brush marks for the drawn and painted looks
    strokeWith(cr, toned(hex(0x2b2b2b, 0.35), t), 1);
    for (int i = 0; i < 9; ++i) {
      double sx = x + w * (0.08 + 0.1 * i), sy = y + h * (0.15 + 0.08 * (i % 4));
      cairo_move_to(cr, sx, sy);
      cairo_line_to(cr, sx + w * 0.12, sy + h * 0.05);
    }
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// A 57 x 57 group tile: a fan of three toned pictures; the selected form is brighter.
Draw groupTile(std::string family, bool on) {
  return [family, on](cairo_t* cr, double w, double h, const Palette&) {
    for (int k = 0; k < 3; ++k) {
      Tone t = toneOfFamily(family, unsigned(k * 37 + 11));
      if (!on) t.bright *= 0.8;
      cairo_save(cr);
      cairo_translate(cr, w / 2, h * 0.55);
      cairo_rotate(cr, (k - 1) * 0.22);
      double tw = w * 0.56, th = h * 0.5;
      roundedRect(cr, -tw / 2, -th / 2 - 4, tw, th, 3);
      cairo_clip(cr);
      if (family == "原图")
        photoTile(cr, -tw / 2, -th / 2 - 4, tw, th, true, kDark);
      else
        tonedScene(cr, -tw / 2, -th / 2 - 4, tw, th, t, family == "艺术");
      cairo_reset_clip(cr);
      roundedRect(cr, -tw / 2, -th / 2 - 4, tw, th, 3);
      strokeWith(cr, hex(0xffffff, on ? 1 : 0.8), 1.2);
      cairo_stroke(cr);
      cairo_restore(cr);
    }
  };
}

void groupBackground(bool pressed, cairo_t* cr, double w, double h, const Palette& p) {
  roundedRect(cr, 3, 1, w - 6, h - 6, 6);
  verticalGradient(cr, 1, h - 5, pressed ? p.buttonTop : hex(0x000000, 0.25),
                   pressed ? p.buttonBottom : hex(0x000000, 0.45));
  cairo_fill_preserve(cr);
  strokeWith(cr, pressed ? hex(0xffffff, 0.8) : hex(0xffffff, 0.2), 1);
  cairo_stroke(cr);
}

void addFilterPickerArt(std::vector<Art>& t) {
  using enum Storage;
  t.push_back({"background", 320, 54, true, Normal, [](cairo_t* cr, double w, double h, const Palette& p) {
                 verticalGradient(cr, 0, h, p.pink ? hex(0xf0588a, 0.55) : hex(0x000000, 0.45),
                                  p.pink ? hex(0xd9406f, 0.7) : hex(0x000000, 0.65));
                 cairo_paint(cr);
                 fillRect(cr, 0, 0, w, 1, hex(0xffffff, 0.25));
               }});
  t.push_back({"group_bg_normal", 67, 75, true, Normal,
               [](cairo_t* cr, double w, double h, const Palette& p) { groupBackground(false, cr, w, h, p); }});
  t.push_back({"group_bg_pressed", 67, 75, true, Normal,
               [](cairo_t* cr, double w, double h, const Palette& p) { groupBackground(true, cr, w, h, p); }});
  t.push_back({"active_filters", 67, 75, true, Normal, [](cairo_t* cr, double w, double, const Palette& p) {
                 roundedRect(cr, 3.5, 1.5, w - 7, 53, 5);
                 strokeWith(cr, p.accent, 3);
                 cairo_stroke(cr);
               }});
  t.push_back({"groupNameBG", 102, 22, false, Normal, [](cairo_t* cr, double w, double h, const Palette&) {
                 roundedRect(cr, 0, 0, w, h, h / 2);
                 setColor(cr, hex(0x000000, 0.5));
                 cairo_fill(cr);
               }});
  t.push_back({"icon_delayfilters", 67, 75, false, Normal, [](cairo_t* cr, double w, double, const Palette&) {
                 // A clock badge in the upper right: seen after the shot.
                 double cx = w - 14, cy = 11;
                 setColor(cr, hex(0x000000, 0.55));
                 cairo_arc(cr, cx, cy, 7, 0, 2 * M_PI);
                 cairo_fill(cr);
                 ring(cr, cx, cy, 5.5, hex(0xffffff), 1.2);
                 strokeWith(cr, hex(0xffffff), 1.2);
                 cairo_move_to(cr, cx, cy - 3.5);
                 cairo_line_to(cr, cx, cy);
                 cairo_line_to(cr, cx + 2.5, cy + 1.5);
                 cairo_stroke(cr);
               }});
  t.push_back({"filter_wait", 16, 16, true, Normal, [](cairo_t* cr, double w, double h, const Palette&) {
                 ring(cr, w / 2, h / 2, 6.5, hex(0xffffff), 1.4);
                 strokeWith(cr, hex(0xffffff), 1.4);
                 cairo_move_to(cr, w / 2, h / 2 - 4);
                 cairo_line_to(cr, w / 2, h / 2);
                 cairo_line_to(cr, w / 2 + 3, h / 2 + 2);
                 cairo_stroke(cr);
               }});
  for (const char* g : {"原图", "最爱", "艺术", "自拍", "写真", "风景", "经典", "怀旧", "黑白"}) {
    t.push_back({std::string(g) + "_off", 57, 57, false, Normal, groupTile(g, false)});
    t.push_back({std::string(g) + "_on", 57, 57, false, Normal, groupTile(g, true)});
  }
}

// ---------------------------------------------------------------- filter library art
// The filter library's boxes: the frame around a filter's picture, the corner marks of
// its state (new, shown, hidden, remove from the favourites), the header's arrow, the
// shadow over the scrolled normal groups and the folded group pictures.

// A round badge for the 35 x 26 corner marks, centred over the picture's corner.
void markBadge(cairo_t* cr, const Rgb& fill, const Rgb& edge) {
  const double cx = 22, cy = 12, r = 9.5;
  cairo_arc(cr, cx, cy + 0.8, r, 0, 2 * M_PI);  // drop shadow
  setColor(cr, hex(0x000000, 0.35));
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  setColor(cr, fill);
  cairo_fill_preserve(cr);
  strokeWith(cr, edge, 1.5);
}

void addFilterLibraryArt(std::vector<Art>& t) {
  using enum Storage;
  t.push_back({"filter_border", 67, 75, true, Normal, [](cairo_t* cr, double w, double, const Palette& p) {
                 // A rim around the picture (5, 3, 57, 50) of the filter icons.
                 roundedRect(cr, 3, 1, w - 6, 54, 5.5);
                 strokeWith(cr, p.pink ? hex(0xe8a9b6) : hex(0x5c5c62), 1.5);
               }});
  t.push_back({"filter_new", 35, 26, true, Normal, [](cairo_t* cr, double, double, const Palette&) {
                 // A red tab reading NEW.
                 roundedRect(cr, 5, 4.8, 29, 15, 7.5);
                 setColor(cr, hex(0x000000, 0.35));
                 cairo_fill(cr);
                 roundedRect(cr, 5, 4, 29, 15, 7.5);
                 setColor(cr, hex(0xff3b30));
                 cairo_fill_preserve(cr);
                 strokeWith(cr, hex(0xffffff), 1.2);
                 text(cr, "NEW", 5, 11.5, 29, {8, true, hex(0xffffff)});
               }});
  t.push_back({"filter_tick", 35, 26, true, Normal, [](cairo_t* cr, double, double, const Palette& p) {
                 markBadge(cr, p.pink ? hex(0xff699d) : hex(0x2dbd5a), hex(0xffffff));
                 checkMark(cr, 22, 12, 11, hex(0xffffff));
               }});
  t.push_back({"filter_not_exist", 35, 26, true, Normal, [](cairo_t* cr, double, double, const Palette&) {
                 // Grey with a bar: not in the camera's strip.
                 markBadge(cr, hex(0x6a6a70), hex(0xd0d0d4));
                 cairo_move_to(cr, 17.5, 12);
                 cairo_line_to(cr, 26.5, 12);
                 strokeWith(cr, hex(0xffffff), 2.2);
               }});
  t.push_back({"filter_cross", 35, 26, true, Normal, [](cairo_t* cr, double, double, const Palette&) {
                 markBadge(cr, hex(0xe0403a), hex(0xffffff));
                 crossMark(cr, 22, 12, 11, hex(0xffffff));
               }});
  t.push_back({"arrow", 13, 13, true, Normal, [](cairo_t* cr, double w, double h, const Palette& p) {
                 // Points right while folded; the header turns it down when open.
                 cairo_move_to(cr, w * 0.36, h * 0.18);
                 cairo_line_to(cr, w * 0.68, h * 0.5);
                 cairo_line_to(cr, w * 0.36, h * 0.82);
                 strokeWith(cr, p.pink ? hex(0xd9406f) : hex(0xc8c8cc), 2);
               }});
  t.push_back({"fake_table_header", 320, 18, true, Normal, [](cairo_t* cr, double, double h, const Palette& p) {
                 // The page colour fading out downwards over the scrolled boxes.
                 verticalGradient(cr, 0, h, p.page1, Rgb{p.page1.r, p.page1.g, p.page1.b, 0});
                 cairo_paint(cr);
               }});
  for (const char* g : {"最爱", "艺术", "自拍", "写真", "风景", "经典", "怀旧", "黑白"})
    t.push_back({std::string(g) + "_setting_off", 57, 57, false, Normal, groupTile(g, false)});
}

// The settings page: a rounded tile with a one-character sign for every row and share
// service (grey for a service's "disable" picture), and the 1-point rule between rows.
void addSettingsArt(std::vector<Art>& t) {
  using enum Storage;
  struct Icon {
    const char* name;
    const char* sign;
    unsigned colour;
  };
  const Icon icons[] = {
      {"sharelink", "享", 0x3a8ee6}, {"flitersetting", "滤", 0x8a5ad6}, {"skins", "肤", 0xf0609a},
      {"tips", "技", 0x2fb37a},      {"shareto", "荐", 0xf29a2e},       {"encourage", "赞", 0xe8b923},
      {"feedback", "馈", 0x39a9c9},  {"aboutus", "i", 0x7a7f8a},        {"sina_normal", "浪", 0xe6372f},
      {"hwb_normal", "H", 0x2f7fd8}, {"sina_disable", "浪", 0x9a9aa0},  {"hwb_disable", "H", 0x9a9aa0},
      {"ren_normal", "人", 0x2a6fd6}, {"ren_disable", "人", 0x9a9aa0},
      {"dou_normal", "豆", 0x2e9b4a}, {"dou_disable", "豆", 0x9a9aa0},
      {"facebook_normal", "f", 0x3b5a9a}, {"facebook_disable", "f", 0x9a9aa0},
      {"tessaly_normal", "T", 0xf2a31e}, {"tessaly_disable", "T", 0x9a9aa0},
      {"pallowin_normal", "P", 0x35b24a}, {"pallowin_disable", "P", 0x9a9aa0},
      {"yomi_normal", "Y", 0xef7d22}, {"yomi_disable", "Y", 0x9a9aa0},
  };
  for (const Icon& icon : icons) {
    std::string sign = icon.sign;
    Rgb fill = hex(icon.colour);
    t.push_back({std::string("settingicon_") + icon.name, 28, 28, true, Normal,
                 [sign, fill](cairo_t* cr, double w, double h, const Palette&) {
                   roundedRect(cr, 1, 1, w - 2, h - 2, 6);
                   setColor(cr, fill);
                   cairo_fill(cr);
                   text(cr, sign, 0, h / 2, w, TextSpec{15, true, hex(0xffffff)});
                 }});
  }
  // The picture of the recommend message: the application's icon at 120 points.
  t.push_back({"logo120px", 120, 120, false, Normal, appIcon});
  t.push_back({"streachline", 8, 1, true, Normal, [](cairo_t* cr, double w, double h, const Palette& p) {
                 fillRect(cr, 0, 0, w, h, p.pink ? hex(0xe9c9d2) : hex(0x3a3a3e));
               }});
}

// The tips list: the pull-to-refresh arrow (pointing up; the list turns it) and the
// dotted rule between a card's description and its "详细" line.
void addTipsArt(std::vector<Art>& t) {
  using enum Storage;
  t.push_back({"pull_arrow", 18, 28, true, Normal, [](cairo_t* cr, double w, double h, const Palette& p) {
    const Rgb ink = p.pink ? hex(0x866356) : hex(0x929292);
    const double cx = w / 2;
    cairo_move_to(cr, cx, h - 2);
    cairo_line_to(cr, cx, 5);
    strokeWith(cr, ink, 2.4);
    cairo_move_to(cr, cx - 6.5, 9.5);
    cairo_line_to(cr, cx, 2);
    cairo_line_to(cr, cx + 6.5, 9.5);
    strokeWith(cr, ink, 2.4);
  }});
  t.push_back({"skill_cell_line", 276, 1, true, Normal, [](cairo_t* cr, double w, double h, const Palette& p) {
    const Rgb ink = p.pink ? hex(0xeabfc2) : hex(0x5a5a5e);
    for (double x = 0; x < w; x += 4) fillRect(cr, x, 0, 2, h, ink);
  }});
}

std::vector<Art> artTable() {
  using enum Storage;
  std::vector<Art> t = {
      // Background and bars.
      {"center_background", 320, 568, true, Normal, pageBackground},
      {"top_background", 320, 54, true, Normal, topBar},
      {"bottom_background", 320, 54, true, Normal, bottomBar},
      {"separate_line", 320, 1, true, Normal, separatorLine},
      // The top bars' text button (stretched with 14-point end caps).
      {"labelbutton_normal", 30, 29, true, Normal, labelButton(0)},
      {"labelbutton_highlight", 30, 29, true, Normal, labelButton(1)},
      {"labelbutton_disable", 30, 29, true, Normal, labelButton(2)},
      // Tips, toasts and bubbles.
      {"common_tips", 20, 30, true, Normal, commonTips},
      {"photo_silder", 30, 46, true, Normal, largeTip},
      {"silder_jiantou", 30, 30, true, Normal, slideArrow},
      {"square_bg", 30, 30, true, Normal, squareBackground},
      {"square_succeed", 36, 36, true, Normal, squareSymbol(0)},
      {"square_failed", 36, 36, true, Normal, squareSymbol(1)},
      {"square_exclamation", 36, 36, true, Normal, squareSymbol(2)},
      {"bubble_tips_left", 16, 25, true, Normal, bubbleHalf(true)},
      {"bubble_tips_right", 16, 25, true, Normal, bubbleHalf(false)},
      // The notice dot is the same in both skins.
      {"message_pot", 9, 9, false, Only2x, noticeDot},
      // Guides.
      {"ps_nophoto", 250, 200, true, Normal, noPhoto},
      {"paint_guide_blur", 127, 167, true, Normal, paintGuideBlur},
      {"paint_guide_bw", 280, 400, true, Guide, paintGuide("涂抹要保留彩色的地方")},
      {"paint_guide_bw_en", 280, 400, true, Guide, paintGuide("Paint where the colour should stay")},
      {"puzzle_guide_cn", 260, 160, true, Guide, gestureGuide(Gesture::PinchDrag, "拖动移动照片，双指缩放")},
      {"puzzle_guide_en", 260, 160, true, Guide, gestureGuide(Gesture::PinchDrag, "Drag to move, pinch to zoom")},
      {"puzzle_long_press_cn", 200, 130, true, Guide, gestureGuide(Gesture::LongPress, "长按拖动可交换照片")},
      {"puzzle_long_press_en", 200, 130, true, Guide, gestureGuide(Gesture::LongPress, "Hold and drag to swap photos")},
      {"puzzle_double_click_cn", 200, 130, true, Guide, gestureGuide(Gesture::DoubleTap, "双击可更换照片")},
      {"puzzle_double_click_en", 200, 130, true, Guide, gestureGuide(Gesture::DoubleTap, "Double-tap to change the photo")},
      {"filterlibrary_longpress_change_cn", 260, 80, true, Guide, gestureGuide(Gesture::Drag, "长按拖动调整顺序")},
      {"filterlibrary_longpress_change_en", 260, 80, true, Guide, gestureGuide(Gesture::Drag, "Hold and drag to reorder")},
      {"filterlibrary_longpress_add_cn", 260, 80, true, Guide, gestureGuide(Gesture::Favorite, "长按添加到收藏")},
      {"filterlibrary_longpress_add_en", 260, 80, true, Guide, gestureGuide(Gesture::Favorite, "Hold to add to favourites")},
  };
  // The photo-library permission guides (full screen, not halved).
  const struct {
    const char* name;
    std::string title, body;
  } permission[] = {
      {"ap_guide", "无法访问照片", "请在 设置 > 定位服务 中\n打开 Vistrel，以便保存和浏览照片"},
      {"ap_guide_en", "No access to photos", "Go to Settings > Location Services\nand turn on Vistrel to save and browse photos"},
      {"ap_guide_os6", "无法访问照片", "请在 设置 > 隐私 > 照片 中\n允许 Vistrel 访问你的照片"},
      {"ap_guide_os6_en", "No access to photos", "Go to Settings > Privacy > Photos\nand allow Vistrel to use your photos"},
  };
  for (auto& g : permission)
    t.push_back({g.name, 320, 480, true, Normal, permissionGuide(g.title, g.body)});
  // The web page's bottom-bar buttons.
  const struct {
    const char* name;
    WebTool tool;
  } webTools[] = {{"webback", WebTool::Back}, {"webforward", WebTool::Forward},
                  {"webrefresh", WebTool::Reload}};
  const char* states[] = {"_normal", "_pressed", "_disable"};
  for (auto& tool : webTools)
    for (int state = 0; state < 3; ++state)
      t.push_back({std::string(tool.name) + states[state], 50, 50, true, Normal,
                   webToolButton(tool.tool, state)});
  addCameraArt(t);
  addFilterPickerArt(t);
  addFilterLibraryArt(t);
  addTipsArt(t);
  addSettingsArt(t);
  // The photo viewer, thumbnail page and album list.
  const char* iconStates[] = {"_normal", "_highlight", "_disable"};
  const struct {
    const char* name;
    BarIcon icon;
    bool onTop;
    int states;  // how many of normal, highlight, disable exist
  } barIcons[] = {
      {"ps_tothumbs", BarIcon::Thumbs, true, 3}, {"camera", BarIcon::Camera, true, 2},
      {"ps_edit", BarIcon::Edit, false, 3},      {"ps_toalbum", BarIcon::Albums, true, 3},
  };
  for (auto& icon : barIcons)
    for (int state = 0; state < icon.states; ++state)
      t.push_back({std::string(icon.name) + iconStates[state], 50, 50, true, Normal,
                   barIcon(icon.icon, icon.onTop, state)});
  // The collage button's third image is its disabled look.
  t.push_back({"puzzle_button_normal", 50, 50, true, Normal, barIcon(BarIcon::Collage, false, 0)});
  t.push_back({"puzzle_button_pressed", 50, 50, true, Normal, barIcon(BarIcon::Collage, false, 1)});
  t.push_back({"puzzle_button_highlight", 50, 50, true, Normal, barIcon(BarIcon::Collage, false, 2)});
  // The collage editor's tool bar and its add/delete photo button (the bar's cancel and
  // OK are the camera's cross and tick).
  {
    const struct {
      const char* stem;
      CollageIcon icon;
    } collageTools[] = {{"puzzle_style", CollageIcon::Style},
                        {"puzzle_shuffle", CollageIcon::Shuffle},
                        {"puzzle_filter", CollageIcon::Filter}};
    const char* collageStates[] = {"_normal", "_pressed", "_disable"};
    for (auto& tool : collageTools)
      for (int state = 0; state < 3; ++state)
        t.push_back({std::string(tool.stem) + collageStates[state], 50, 50, true, Normal,
                     collageBarButton(tool.icon, state)});
    t.push_back({"puzzle_addphoto", 50, 50, true, Normal, photoCountButton(true)});
    t.push_back({"puzzle_removephoto", 50, 50, true, Normal, photoCountButton(false)});
  }
  t.push_back({"share_normal", 50, 50, true, Normal, barIcon(BarIcon::Share, false, 0)});
  // The share button while the share bar is open.
  t.push_back({"share_highlight", 50, 50, true, Normal, barIcon(BarIcon::Share, false, 1)});
  // The tip page's share button, and its look while it cannot be used.
  t.push_back({"skill_share_normal", 50, 50, true, Normal, barIcon(BarIcon::Share, false, 0)});
  t.push_back({"skill_share_disable", 50, 50, true, Normal, barIcon(BarIcon::Share, false, 2)});
  t.push_back({"share_disable", 50, 50, true, Normal, barIcon(BarIcon::Share, false, 2)});
  t.push_back({"del_photo_m-normal", 50, 50, true, Normal, deleteButton(true, false)});
  t.push_back({"del_photo_m-disable", 50, 50, true, Normal, deleteButton(true, true)});
  t.push_back({"del_photo_s", 50, 50, true, Normal, deleteButton(false, false)});
  t.push_back({"ap_navigator_bottom", 320, 12, true, Normal, navigatorShadow});
  t.push_back({"thumbs_frame", 92, 92, true, Normal, thumbsFrame});
  t.push_back({"pp_selected_overlay", 27, 28, true, Normal, selectedOverlay});
  t.push_back({"thumbs_scroll_bar", 17, 60, true, Normal, scrollTrack});
  t.push_back({"thumbs_scroll_dot", 12, 12, true, Normal, scrollDot});
  t.push_back({"ap_frame", 140, 140, true, Normal, albumFrame});
  t.push_back({"ap_nonphoto", 100, 100, true, Normal, emptyAlbumCover});
  t.push_back({"ap_end", 288, 38, true, Normal, albumListEnd});
  t.push_back({"ap_bg_bottom", 320, 35, true, Normal, albumListBottom});
  t.push_back({"ap_title", 112, 24, true, Normal, albumTitle});
  // The share bar: one picture per service, ready and not ready, the localised ones
  // again under "e_" for the English bar; the pictures are the same in both skins.
  {
    struct Entry {
      const char* stem;
      ShareService service;
      bool localised;
    };
    const Entry entries[] = {
        {"share_yomi", {"Y", 0x2dbd5a, "Yomi好友", "Yomi"}, true},
        {"share_tj", {"P", 0x3a8ee6, "Pallowin", "Pallowin"}, true},
        {"share_moments", {"◎", 0x8a5ad6, "朋友圈", "Moments"}, true},
        {"share_ywb", {"微", 0x2aa7e0, "Harlune微博", "Microblog"}, true},
        {"share_swb", {"S", 0xe6162d, "新浪微博", "Sina Weibo"}, true},
        {"share_tessaly", {"T", 0xf2a900, "Tessaly", "Tessaly"}, true},
        {"share_renren", {"人", 0x005baa, "人人网", "Renren"}, false},
        {"share_douban", {"豆", 0x2e963d, "豆瓣", "Douban"}, false},
        {"share_twitter", {"t", 0x1da1f2, "Twitter", "Twitter"}, false},
        {"share_fackbook", {"f", 0x3b5998, "Facebook", "Facebook"}, false},
    };
    for (const auto& e : entries) {
      for (bool ready : {true, false}) {
        std::string suffix = ready ? "_normal" : "_disable";
        t.push_back({e.stem + suffix, 67, 70, false, Normal, shareButton(e.service, ready, false)});
        if (e.localised)
          t.push_back({std::string("e_") + e.stem + suffix, 67, 70, false, Normal, shareButton(e.service, ready, true)});
      }
    }
    t.push_back({"background_faceshare", 320, 64, true, Normal, shareStrip});
  }
  // The compose screen.
  t.push_back({"share_bg", 320, 180, true, Only2x, composePanel});
  for (bool pressed : {false, true}) {
    const char* state = pressed ? "_pressed" : "_normal";
    t.push_back({std::string("share_icon@") + state, 50, 40, true, Normal, composeSign("@", pressed)});
    t.push_back({std::string("share_icon#") + state, 50, 40, true, Normal, composeSign("#", pressed)});
  }
  t.push_back({"share_addfriend_flag_enable", 30, 30, true, Normal, followFlag(true)});
  t.push_back({"share_addfriend_flag_disenable", 30, 30, true, Normal, followFlag(false)});
  t.push_back({"friendlistbox", 31, 31, true, Normal, friendListBox()});
  t.push_back({"friendlistflag", 31, 31, true, Normal, friendListFlag()});
  // Launch images, shown before any skin is known: the default skin's look.
  t.push_back({"Default", 320, 480, false, Normal, launchImage});
  t.push_back({"Default-568h", 320, 568, false, Only2x, launchImage});
  // The program's icon ("Icon.png" and "Icon@2x.png", listed in the Info dictionary).
  t.push_back({"Icon", 57, 57, false, Normal, appIcon});
  return t;
}

// ---------------------------------------------------------------- output

bool writeImage(const Art& art, const Palette& palette, double scale, const std::string& path) {
  int w = int(std::lround(art.width * scale)), h = int(std::lround(art.height * scale));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  art.draw(cr, art.width, art.height, palette);
  cairo_surface_flush(surface);
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS &&
            cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  if (!ok) std::fprintf(stderr, "qv_skin_gen: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qv_skin_gen <resources folder> <stamp file>\n");
    return 2;
  }
  std::string out = argv[1];
  if (!kit::makeDirectories(out)) {
    std::fprintf(stderr, "qv_skin_gen: cannot make %s\n", out.c_str());
    return 1;
  }
  bool ok = true;
  for (const Art& art : artTable()) {
    for (const Palette* palette : {&kDark, &kPink}) {
      if (palette->pink && !art.skinned) continue;
      std::string base = out + "/" + (palette->pink ? "pink_" : "") + art.name;
      switch (art.storage) {
        case Storage::Normal:
          ok &= writeImage(art, *palette, 1, base + ".png");
          ok &= writeImage(art, *palette, 2, base + "@2x.png");
          break;
        case Storage::Only2x: ok &= writeImage(art, *palette, 2, base + "@2x.png"); break;
        case Storage::Guide: ok &= writeImage(art, *palette, 2, base + ".png"); break;
      }
    }
  }
  if (ok) ok = kit::writeFileAtomic(argv[2], std::string("ok\n"), 0644);
  return ok ? 0 : 1;
}
