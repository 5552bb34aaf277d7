// Draws the photo editor's pictures into the bundle, for the default dark skin and, under
// "pink_" names, the pink skin (each as name.png and name@2x.png):
//   the hub's tool buttons (crop, face, tilt-shift, background effects) and its
//   background-effect panel; the crop tool's frame and rotate buttons; the tilt-shift
//   shapes; the face editor's six tools, strip, marker and strip toggle; and the
//   disabled cross and tick of the tools' bars; the paint-selection editor's brush,
//   eraser and preview buttons and its two-finger hint (Chinese and English).
//
//   qv_editor_art_gen <resources folder> <stamp file>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  // a defaults to 1, so an Rgb written with three components is opaque.
  double r, g, b, a = 1;
};
// Splits a 0xRRGGBB value into channels scaled to 0..1: hex(0x3ccfbf) gives r = 60/255 ≈ 0.235, g
// = 207/255 ≈ 0.812 and b = 191/255 ≈ 0.749. Bits above the low 24 are masked off.
constexpr Rgb hex(unsigned v, double a = 1) {
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, a};
}
// Multiplies rather than replaces the alpha, so an already translucent colour grows fainter: in
// the disabled pe_scene button the ridge is 0.3 × 0.6 = 0.18.
Rgb withAlpha(Rgb c, double a) { return {c.r, c.g, c.b, c.a * a}; }

// The colours of the camera bars' icons, so the editor's bars read the same.
struct Ink {
  // Chooses the "pink_" file prefix in main, and a pink copy is skipped for pictures that are not
  // skinned.
  bool pink;
  Rgb icon, pressed, halo, disabled;
  Rgb strip0, strip1, stripEdge;  // the face strip and the effect panel
  Rgb chip;                       // the strip toggle's backing
};
// Aggregate initialisation follows the field order: pink, icon, pressed, halo, disabled, strip0,
// strip1, stripEdge, chip. In both skins the disabled ink is the icon colour at 0.3 alpha; the
// dark halo is its pressed colour at 0.16.
const Ink kDark{false, hex(0xe6e6ea), hex(0x3ccfbf), hex(0x3ccfbf, 0.16), hex(0xe6e6ea, 0.3),
                hex(0x2a2a2e, 0.94), hex(0x151518, 0.94), hex(0xffffff, 0.12), hex(0x000000, 0.45)};
const Ink kPink{true, hex(0xe0467a), hex(0xa8234f), hex(0xf0588a, 0.16), hex(0xe0467a, 0.3),
                hex(0xff86ad, 0.95), hex(0xf0588a, 0.95), hex(0xffffff, 0.45), hex(0xf0588a, 0.72)};

// Only sets a solid source and leaves the path alone, so callers still fill or stroke.
void setColor(cairo_t* cr, const Rgb& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }
// Strokes and so clears the current path; round caps and joins are set on every call, so each
// glyph's line ends stay rounded whatever state an earlier drawing left.
void stroke(cairo_t* cr, const Rgb& c, double width) {
  setColor(cr, c);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}
// Like stroke, this consumes the path, which is why the pictures rebuild a shape when they want
// both a fill and an outline.
void fill(cairo_t* cr, const Rgb& c) {
  setColor(cr, c);
  cairo_fill(cr);
}
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // The radius is clamped to half the shorter side so the corner arcs never overlap: a 10 × 4 box
  // asked for r = 8 gets r = 2 and becomes a stadium.
  r = std::min(r, std::min(w, h) / 2);
  // A new sub-path keeps cairo_arc from drawing a line from any earlier current point to the first
  // corner.
  cairo_new_sub_path(cr);
  // Corners go clockwise in cairo's y-down space, top-right, bottom-right, bottom-left, top-left,
  // a quarter turn each.
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double angle = 0) {
  // The scale turns a unit circle into radii rx and ry. Cairo keeps the path in device space, so
  // restoring the matrix before the caller strokes leaves the line width unscaled and round.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
}

// ---------------------------------------------------------------- glyphs
// Each draws in a box of side s centred on (cx, cy) with the ink colour.

using Glyph = std::function<void(cairo_t*, double cx, double cy, double s, const Rgb& ink)>;

void cropGlyph(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  // Two L-shaped strokes whose arms overlap like crop marks; at s = 30 the half-size a is 10.2 and
  // the line width 2.7.
  const double a = 0.34 * s, lw = 0.09 * s;
  cairo_move_to(cr, cx - a + 0.1 * s, cy - a - 0.12 * s);
  cairo_line_to(cr, cx - a + 0.1 * s, cy + a - 0.1 * s);
  cairo_line_to(cr, cx + a + 0.12 * s, cy + a - 0.1 * s);
  stroke(cr, ink, lw);
  cairo_move_to(cr, cx - a - 0.12 * s, cy - a + 0.1 * s);
  cairo_line_to(cr, cx + a - 0.1 * s, cy - a + 0.1 * s);
  cairo_line_to(cr, cx + a - 0.1 * s, cy + a + 0.12 * s);
  stroke(cr, ink, lw);
}

void faceGlyph(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  // The oval is nudged down by 0.02 s; each eye is filled on its own because a fill consumes its
  // path.
  ellipse(cr, cx, cy + 0.02 * s, 0.3 * s, 0.36 * s);
  stroke(cr, ink, 0.08 * s);
  cairo_arc(cr, cx - 0.11 * s, cy - 0.04 * s, 0.045 * s, 0, 2 * kPi);
  fill(cr, ink);
  cairo_arc(cr, cx + 0.11 * s, cy - 0.04 * s, 0.045 * s, 0, 2 * kPi);
  fill(cr, ink);
  // Angles grow clockwise in y-down space, so the arc from 0.15π to 0.85π runs along the bottom of
  // its circle and reads as a smile.
  cairo_arc(cr, cx, cy + 0.08 * s, 0.12 * s, 0.15 * kPi, 0.85 * kPi);
  stroke(cr, ink, 0.06 * s);
  // A sparkle at the cheek: beautify.
  const double sx = cx + 0.36 * s, sy = cy - 0.3 * s, r = 0.1 * s;
  cairo_move_to(cr, sx, sy - r);
  cairo_line_to(cr, sx, sy + r);
  cairo_move_to(cr, sx - r, sy);
  cairo_line_to(cr, sx + r, sy);
  stroke(cr, ink, 0.05 * s);
}

// The sharp band between blurred dots: tilt-shift.
void tiltGlyph(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  cairo_move_to(cr, cx - 0.42 * s, cy - 0.1 * s);
  cairo_line_to(cr, cx + 0.42 * s, cy - 0.1 * s);
  cairo_move_to(cr, cx - 0.42 * s, cy + 0.1 * s);
  cairo_line_to(cr, cx + 0.42 * s, cy + 0.1 * s);
  stroke(cr, ink, 0.07 * s);
  // Dots sit 0.3 s above and below the band, five per row; at s = 30 their x offsets are −10.8,
  // −5.4, 0, 5.4 and 10.8, at 0.55 of the ink's alpha.
  for (int row : {-1, 1})
    for (int i = 0; i < 5; ++i) {
      const double x = cx - 0.36 * s + i * 0.18 * s, y = cy + row * 0.3 * s;
      cairo_arc(cr, x, y, 0.06 * s, 0, 2 * kPi);
      fill(cr, withAlpha(ink, 0.55));
    }
}

// A figure in front of a landscape: the background effects.
void sceneGlyph(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  roundedRect(cr, cx - 0.42 * s, cy - 0.34 * s, 0.84 * s, 0.68 * s, 0.08 * s);
  stroke(cr, ink, 0.07 * s);
  // The ridge is fainter than the frame; the head and shoulders are filled after it so the figure
  // sits in front.
  cairo_move_to(cr, cx - 0.38 * s, cy + 0.22 * s);
  cairo_line_to(cr, cx - 0.16 * s, cy - 0.02 * s);
  cairo_line_to(cr, cx + 0.0 * s, cy + 0.12 * s);
  stroke(cr, withAlpha(ink, 0.6), 0.05 * s);
  cairo_arc(cr, cx + 0.14 * s, cy - 0.08 * s, 0.09 * s, 0, 2 * kPi);
  fill(cr, ink);
  cairo_move_to(cr, cx - 0.02 * s, cy + 0.34 * s);
  // The shoulders are one cubic from the bottom edge back down to it; closing the path joins the
  // two base points.
  cairo_curve_to(cr, cx - 0.02 * s, cy + 0.08 * s, cx + 0.3 * s, cy + 0.08 * s, cx + 0.3 * s, cy + 0.34 * s);
  cairo_close_path(cr);
  fill(cr, ink);
}

// Not a Glyph itself: artTable binds aspect and label in small lambdas. The box is 0.7 s high and
// aspect times that wide, so "4:3" at s = 30 is 21 high and 15.75 wide.
void frameGlyph(double aspect, const char* label, cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  const double h = 0.7 * s, w = h * aspect;
  roundedRect(cr, cx - w / 2, cy - h / 2, w, h, 0.05 * s);
  stroke(cr, ink, 0.07 * s);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 0.22 * s);
  cairo_text_extents_t e;
  cairo_text_extents(cr, label, &e);
  // Centres the label's ink box rather than its origin: the bearings shift the pen back by how far
  // the glyphs sit from the origin, sideways and above the baseline.
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
  setColor(cr, ink);
  cairo_show_text(cr, label);
}

void rotateGlyph(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  const double r = 0.3 * s;
  // The arc covers 1.65π, leaving a 0.35π gap between its end and its start.
  cairo_arc(cr, cx, cy, r, -0.35 * kPi, 1.3 * kPi);
  stroke(cr, ink, 0.08 * s);
  // The arrow head at the arc's start, turning clockwise.
  const double a = -0.35 * kPi, hx = cx + r * std::cos(a), hy = cy + r * std::sin(a);
  // The head is a triangle around the arc's start point hx, hy, with offsets in fixed fractions of
  // s rather than along the tangent.
  cairo_move_to(cr, hx + 0.16 * s, hy + 0.02 * s);
  cairo_line_to(cr, hx - 0.02 * s, hy - 0.14 * s);
  cairo_line_to(cr, hx - 0.04 * s, hy + 0.12 * s);
  cairo_close_path(cr);
  fill(cr, ink);
}

void bandShape(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  cairo_move_to(cr, cx - 0.42 * s, cy - 0.16 * s);
  cairo_line_to(cr, cx + 0.42 * s, cy - 0.16 * s);
  cairo_move_to(cr, cx - 0.42 * s, cy + 0.16 * s);
  cairo_line_to(cr, cx + 0.42 * s, cy + 0.16 * s);
  stroke(cr, ink, 0.07 * s);
  // The dash state lives in the context, so it is set just for the faint middle line and cleared
  // at the end; otherwise any later stroke on this context would come out dashed.
  const double dashes[] = {0.06 * s, 0.06 * s};
  cairo_set_dash(cr, dashes, 2, 0);
  cairo_move_to(cr, cx - 0.42 * s, cy);
  cairo_line_to(cr, cx + 0.42 * s, cy);
  stroke(cr, withAlpha(ink, 0.7), 0.04 * s);
  cairo_set_dash(cr, nullptr, 0, 0);
}

// A solid inner ring at 0.18 s and a dashed outer one at 0.38 s; the first stroke clears the path,
// so the second arc starts with no joining line.
void circleShape(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  cairo_arc(cr, cx, cy, 0.18 * s, 0, 2 * kPi);
  stroke(cr, ink, 0.07 * s);
  const double dashes[] = {0.06 * s, 0.06 * s};
  cairo_set_dash(cr, dashes, 2, 0);
  cairo_arc(cr, cx, cy, 0.38 * s, 0, 2 * kPi);
  stroke(cr, withAlpha(ink, 0.7), 0.04 * s);
  cairo_set_dash(cr, nullptr, 0, 0);
}

void ovalShape(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  // Both ellipses are tilted by −0.5 radians; the helper rotates before it scales, so the radii
  // follow the tilted axes.
  ellipse(cr, cx, cy, 0.24 * s, 0.14 * s, -0.5);
  stroke(cr, ink, 0.07 * s);
  const double dashes[] = {0.06 * s, 0.06 * s};
  cairo_set_dash(cr, dashes, 2, 0);
  ellipse(cr, cx, cy, 0.44 * s, 0.28 * s, -0.5);
  stroke(cr, withAlpha(ink, 0.7), 0.04 * s);
  cairo_set_dash(cr, nullptr, 0, 0);
}

void crossGlyph(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  const double a = 0.26 * s;
  cairo_move_to(cr, cx - a, cy - a);
  cairo_line_to(cr, cx + a, cy + a);
  cairo_move_to(cr, cx + a, cy - a);
  cairo_line_to(cr, cx - a, cy + a);
  stroke(cr, ink, 0.09 * s);
}

// The paint-selection tools: a round brush with a painted stroke, an eraser block, and
// an eye for the preview.
void brushGlyph(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  cairo_move_to(cr, cx - 0.36 * s, cy + 0.3 * s);
  cairo_curve_to(cr, cx - 0.2 * s, cy + 0.12 * s, cx - 0.05 * s, cy + 0.4 * s, cx + 0.08 * s, cy + 0.22 * s);
  stroke(cr, withAlpha(ink, 0.55), 0.1 * s);
  cairo_save(cr);
  cairo_translate(cr, cx + 0.08 * s, cy - 0.04 * s);
  cairo_rotate(cr, kPi / 4);
  roundedRect(cr, -0.07 * s, -0.42 * s, 0.14 * s, 0.34 * s, 0.05 * s);  // handle
  fill(cr, ink);
  roundedRect(cr, -0.1 * s, -0.08 * s, 0.2 * s, 0.08 * s, 0.02 * s);  // ferrule
  fill(cr, ink);
  cairo_move_to(cr, -0.1 * s, 0.02 * s);
  cairo_curve_to(cr, -0.12 * s, 0.16 * s, -0.02 * s, 0.26 * s, 0, 0.3 * s);
  cairo_curve_to(cr, 0.02 * s, 0.26 * s, 0.12 * s, 0.16 * s, 0.1 * s, 0.02 * s);
  cairo_close_path(cr);
  fill(cr, ink);
  cairo_restore(cr);
}

void eraserGlyph(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  cairo_move_to(cr, cx - 0.38 * s, cy + 0.32 * s);
  cairo_line_to(cr, cx + 0.38 * s, cy + 0.32 * s);
  stroke(cr, withAlpha(ink, 0.55), 0.06 * s);
  cairo_save(cr);
  cairo_translate(cr, cx, cy - 0.02 * s);
  cairo_rotate(cr, -kPi / 5);
  roundedRect(cr, -0.34 * s, -0.15 * s, 0.68 * s, 0.3 * s, 0.06 * s);
  stroke(cr, ink, 0.07 * s);
  roundedRect(cr, -0.34 * s, -0.15 * s, 0.26 * s, 0.3 * s, 0.06 * s);
  fill(cr, ink);
  cairo_restore(cr);
}

void previewGlyph(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  cairo_move_to(cr, cx - 0.4 * s, cy);
  cairo_curve_to(cr, cx - 0.2 * s, cy - 0.3 * s, cx + 0.2 * s, cy - 0.3 * s, cx + 0.4 * s, cy);
  cairo_curve_to(cr, cx + 0.2 * s, cy + 0.3 * s, cx - 0.2 * s, cy + 0.3 * s, cx - 0.4 * s, cy);
  cairo_close_path(cr);
  stroke(cr, ink, 0.07 * s);
  cairo_arc(cr, cx, cy, 0.12 * s, 0, 2 * kPi);
  fill(cr, ink);
}

// One open stroke: a short arm down-right to the corner, then a long arm up-right.
void tickGlyph(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  cairo_move_to(cr, cx - 0.3 * s, cy + 0.02 * s);
  cairo_line_to(cr, cx - 0.08 * s, cy + 0.24 * s);
  cairo_line_to(cr, cx + 0.32 * s, cy - 0.22 * s);
  stroke(cr, ink, 0.1 * s);
}

// The face tools.
void whitenGlyph(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  // Four diameters at 0°, 45°, 90° and 135° make eight rays; all four are gathered into one path
  // and stroked once.
  for (int i = 0; i < 4; ++i) {
    const double a = kPi / 4 * i;
    cairo_move_to(cr, cx + 0.42 * s * std::cos(a), cy + 0.42 * s * std::sin(a));
    cairo_line_to(cr, cx - 0.42 * s * std::cos(a), cy - 0.42 * s * std::sin(a));
  }
  stroke(cr, withAlpha(ink, 0.8), 0.05 * s);
  cairo_arc(cr, cx, cy, 0.18 * s, 0, 2 * kPi);
  fill(cr, ink);
}
void skinGlyph(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  cairo_move_to(cr, cx, cy - 0.42 * s);
  // A teardrop: a curve from the tip down the right side, then cairo_arc adds a short line to its
  // start at 0.05π and sweeps the rounded bottom, and the left curve returns to the tip.
  cairo_curve_to(cr, cx + 0.1 * s, cy - 0.2 * s, cx + 0.32 * s, cy + 0.0 * s, cx + 0.3 * s, cy + 0.16 * s);
  cairo_arc(cr, cx, cy + 0.14 * s, 0.3 * s, 0.05 * kPi, 0.95 * kPi);
  cairo_curve_to(cr, cx - 0.32 * s, cy + 0.0 * s, cx - 0.1 * s, cy - 0.2 * s, cx, cy - 0.42 * s);
  cairo_close_path(cr);
  stroke(cr, ink, 0.07 * s);
  cairo_arc(cr, cx - 0.1 * s, cy + 0.14 * s, 0.07 * s, 0, 2 * kPi);
  fill(cr, withAlpha(ink, 0.7));
}
void eyeGlyph(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  cairo_move_to(cr, cx - 0.44 * s, cy);
  cairo_curve_to(cr, cx - 0.2 * s, cy - 0.34 * s, cx + 0.2 * s, cy - 0.34 * s, cx + 0.44 * s, cy);
  cairo_curve_to(cr, cx + 0.2 * s, cy + 0.34 * s, cx - 0.2 * s, cy + 0.34 * s, cx - 0.44 * s, cy);
  cairo_close_path(cr);
  stroke(cr, ink, 0.07 * s);
  cairo_arc(cr, cx, cy, 0.14 * s, 0, 2 * kPi);
  fill(cr, ink);
}
void slimGlyph(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  ellipse(cr, cx, cy, 0.2 * s, 0.34 * s);
  stroke(cr, ink, 0.07 * s);
  // side is −1 or +1 and flips every x offset, so both arrows point inward: on the right a shaft
  // from cx + 0.44 s to cx + 0.3 s and a head tipped at cx + 0.29 s, just outside the ellipse edge
  // at cx + 0.2 s.
  for (int side : {-1, 1}) {
    const double x = cx + side * 0.44 * s;
    cairo_move_to(cr, x, cy);
    cairo_line_to(cr, x - side * 0.14 * s, cy);
    cairo_move_to(cr, x - side * 0.08 * s, cy - 0.07 * s);
    cairo_line_to(cr, x - side * 0.15 * s, cy);
    cairo_line_to(cr, x - side * 0.08 * s, cy + 0.07 * s);
    stroke(cr, ink, 0.05 * s);
  }
}
void complexionGlyph(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  cairo_arc(cr, cx, cy, 0.36 * s, 0, 2 * kPi);
  stroke(cr, ink, 0.07 * s);
  // The left half, with angles through π, is filled warm and the right half cool; these fixed
  // colours keep the ink's alpha through hex's second argument.
  cairo_arc(cr, cx, cy, 0.3 * s, 0.5 * kPi, 1.5 * kPi);
  cairo_close_path(cr);
  fill(cr, hex(0xf3b58c, ink.a));
  cairo_arc(cr, cx, cy, 0.3 * s, -0.5 * kPi, 0.5 * kPi);
  cairo_close_path(cr);
  fill(cr, hex(0x9fc8f0, ink.a));
}
void highlightGlyph(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  // The bulb is an arc from 0.8π over the top to 2.2π, then lines in to a narrower base; the short
  // line below it is the cap.
  cairo_arc(cr, cx, cy - 0.06 * s, 0.2 * s, 0.8 * kPi, 2.2 * kPi);
  cairo_line_to(cr, cx + 0.1 * s, cy + 0.22 * s);
  cairo_line_to(cr, cx - 0.1 * s, cy + 0.22 * s);
  cairo_close_path(cr);
  stroke(cr, ink, 0.07 * s);
  cairo_move_to(cr, cx - 0.08 * s, cy + 0.32 * s);
  cairo_line_to(cr, cx + 0.08 * s, cy + 0.32 * s);
  stroke(cr, ink, 0.06 * s);
  // Five rays at −90°, ±30° and ±60° from it fan out above the bulb, starting 0.3 s from its
  // centre, outside its 0.2 s radius.
  for (int i = -2; i <= 2; ++i) {
    const double a = -kPi / 2 + i * kPi / 6;
    cairo_move_to(cr, cx + 0.3 * s * std::cos(a), cy - 0.06 * s + 0.3 * s * std::sin(a));
    cairo_line_to(cr, cx + 0.42 * s * std::cos(a), cy - 0.06 * s + 0.42 * s * std::sin(a));
  }
  stroke(cr, withAlpha(ink, 0.8), 0.05 * s);
}

// ---------------------------------------------------------------- pictures

using Draw = std::function<void(cairo_t*, double w, double h, const Ink&)>;
enum class State { Normal, Pressed, Disabled };

// A 50-point bar button: the glyph; pressed, in the pressed colour over a halo.
Draw barButton(Glyph g, State state, double size = 30) {
  return [g, state, size](cairo_t* cr, double w, double h, const Ink& ink) {
    if (state == State::Pressed) {
      // The halo's radius is 0.42 of the shorter side, 21 points on a 50 × 50 button, and it is
      // drawn first so the glyph lies on top.
      cairo_arc(cr, w / 2, h / 2, std::min(w, h) * 0.42, 0, 2 * kPi);
      fill(cr, ink.halo);
    }
    // Only Pressed draws a halo; Normal and Disabled differ in ink alone.
    g(cr, w / 2, h / 2, size, state == State::Pressed ? ink.pressed : state == State::Disabled ? ink.disabled : ink.icon);
  };
}

// A face tool: the glyph in a disc above the caption (which the strip draws); selected,
// the disc is filled with the pressed colour.
Draw faceTool(Glyph g, bool selected) {
  return [g, selected](cairo_t* cr, double w, double, const Ink& ink) {
    // The disc is fixed at y = 20 with radius 16, spanning 4 to 36 of the 67-point height whatever
    // h is; w only centres it.
    const double cx = w / 2, cy = 20, r = 16;
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    if (selected) fill(cr, ink.pressed);
    else fill(cr, withAlpha(ink.chip, 0.6));
    // The circle is added again because the fill consumed it; the outline goes over the fill so
    // its full width shows.
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    stroke(cr, selected ? hex(0xffffff, 0.9) : withAlpha(ink.icon, 0.6), 1.2);
    g(cr, cx, cy, 22, selected ? hex(0xffffff) : ink.icon);
  };
}

// A background-effect button: a small picture of a figure before a landscape, the
// landscape grey (`gray`) or soft (blurred).
Draw effectButton(bool gray) {
  return [gray](cairo_t* cr, double w, double, const Ink& ink) {
    // A 46-point square centred across the width, 4 points from the top; with w = 67 its left edge
    // is at 10.5.
    const double x = (w - 46) / 2, y = 4, s = 46;
    roundedRect(cr, x, y, s, s, 6);
    // save precedes the clip so the later restore lifts it and the border stroke shows its full
    // width; clip_preserve keeps the square's path for the sky fill.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, y, 0, y + s);
    if (gray) {
      cairo_pattern_add_color_stop_rgb(sky, 0, 0.78, 0.78, 0.78);
      cairo_pattern_add_color_stop_rgb(sky, 1, 0.45, 0.45, 0.45);
    } else {
      cairo_pattern_add_color_stop_rgb(sky, 0, 0.45, 0.72, 0.95);
      cairo_pattern_add_color_stop_rgb(sky, 1, 0.4, 0.7, 0.38);
    }
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    // Hills, soft-edged when blurred.
    for (int k = gray ? 1 : 4; k > 0; --k) {
      // Blurred, four passes stack strokes of width 10, 7.5, 5 and 2.5 at low alpha plus a fill
      // each time, so the edge fades while the body darkens with each fill; grey takes one solid
      // pass. The path runs 2 points past the square and the clip trims it.
      cairo_move_to(cr, x - 2, y + s * 0.72);
      cairo_curve_to(cr, x + s * 0.3, y + s * 0.48, x + s * 0.6, y + s * 0.62, x + s + 2, y + s * 0.5);
      cairo_line_to(cr, x + s + 2, y + s + 2);
      cairo_line_to(cr, x - 2, y + s + 2);
      cairo_close_path(cr);
      if (gray) fill(cr, hex(0x5a5a5a));
      else {
        cairo_set_line_width(cr, k * 2.5);
        setColor(cr, hex(0x2f7d3a, 0.25));
        // stroke_preserve keeps the hill path so the fill can reuse it.
        cairo_stroke_preserve(cr);
        fill(cr, hex(0x2f7d3a, 0.35));
      }
    }
    // The figure stays sharp and in colour.
    cairo_arc(cr, x + s * 0.5, y + s * 0.42, 6, 0, 2 * kPi);
    fill(cr, hex(0xf3c4a0));
    // The shoulders' base sits 1 point below the square so no gap shows at the clipped edge.
    cairo_move_to(cr, x + s * 0.5 - 12, y + s + 1);
    cairo_curve_to(cr, x + s * 0.5 - 11, y + s * 0.6, x + s * 0.5 + 11, y + s * 0.6, x + s * 0.5 + 12, y + s + 1);
    cairo_close_path(cr);
    fill(cr, hex(0xe0467a));
    cairo_restore(cr);
    roundedRect(cr, x, y, s, s, 6);
    stroke(cr, withAlpha(ink.icon, 0.8), 1.5);
  };
}

void strip(cairo_t* cr, double w, double h, const Ink& ink) {
  // A vertical gradient from strip0 at the top to strip1 at the bottom, then a 1-point stripEdge
  // line along the top.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgba(p, 0, ink.strip0.r, ink.strip0.g, ink.strip0.b, ink.strip0.a);
  cairo_pattern_add_color_stop_rgba(p, 1, ink.strip1.r, ink.strip1.g, ink.strip1.b, ink.strip1.a);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_rectangle(cr, 0, 0, w, 1);
  fill(cr, ink.stripEdge);
}

void activeMarker(cairo_t* cr, double w, double h, const Ink& ink) {
  // Inset 2 points on each side so the 1.5-point outline stays inside the picture; the shape is
  // rebuilt after the fill consumed it.
  roundedRect(cr, 2, 2, w - 4, h - 4, 8);
  fill(cr, withAlpha(ink.pressed, 0.22));
  roundedRect(cr, 2, 2, w - 4, h - 4, 8);
  stroke(cr, ink.pressed, 1.5);
}

Draw downToggle(bool pressed) {
  return [pressed](cairo_t* cr, double w, double h, const Ink& ink) {
    // A radius-15 disc in the middle; the chevron runs from (−7, −3) through (0, 4) to (7, −3)
    // around the centre, white in either skin.
    cairo_arc(cr, w / 2, h / 2, 15, 0, 2 * kPi);
    fill(cr, pressed ? ink.pressed : ink.chip);
    cairo_move_to(cr, w / 2 - 7, h / 2 - 3);
    cairo_line_to(cr, w / 2, h / 2 + 4);
    cairo_line_to(cr, w / 2 + 7, h / 2 - 3);
    stroke(cr, hex(0xffffff), 2.4);
  };
}

// The two-finger hint shown over the painting area: two fingertips spreading apart and a
// caption, on a dark rounded card. Drawn at twice the size it is shown at.
Draw twoFingerHint(std::string caption) {
  return [caption](cairo_t* cr, double w, double h, const Ink& ink) {
    roundedRect(cr, 0, 0, w, h, 28);
    fill(cr, hex(0x000000, 0.62));
    // cy = 0.4 h; on the 440 × 300 card that is 120, and the fingertips sit at x = 158 and 282,
    // one 6 points higher and one 6 lower.
    const double cy = h * 0.4;
    for (int side : {-1, 1}) {
      const double fx = w / 2 + side * 62, fy = cy + side * 6;
      cairo_arc(cr, fx, fy, 26, 0, 2 * kPi);
      fill(cr, hex(0xffffff, 0.9));
      cairo_arc(cr, fx, fy, 36, 0, 2 * kPi);
      stroke(cr, withAlpha(ink.pressed, 0.9), 5);
      // An arrow pointing away from the middle.
      const double ax = fx + side * 52;
      // Measured from the fingertip centre, the shaft runs from 40 to 82 points out and the head's
      // tip is at 84, so the right arrow ends at x = 366, inside the 440-wide card.
      cairo_move_to(cr, fx + side * 40, fy);
      cairo_line_to(cr, ax + side * 30, fy);
      stroke(cr, hex(0xffffff, 0.85), 6);
      cairo_move_to(cr, ax + side * 14, fy - 14);
      cairo_line_to(cr, ax + side * 32, fy);
      cairo_line_to(cr, ax + side * 14, fy + 14);
      stroke(cr, hex(0xffffff, 0.85), 6);
    }
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei, DejaVu Sans");
    pango_font_description_set_absolute_size(font, 30 * PANGO_SCALE);
    pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, font);
    // The layout is 40 points narrower than the card and drawn from x = 20, so centred text keeps
    // a 20-point margin each side and longer captions wrap.
    pango_layout_set_width(layout, int((w - 40) * PANGO_SCALE));
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, caption.c_str(), -1);
    int pw = 0, ph = 0;
    pango_layout_get_pixel_size(layout, &pw, &ph);
    // Puts the layout's top where its block is centred on 0.74 h, 222 on a 300-high card, below
    // the fingers.
    cairo_move_to(cr, 20, h * 0.74 - ph / 2.0);
    setColor(cr, hex(0xffffff));
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
  };
}

// width and height are in points and writeImage multiplies them by each scale; when skinned is
// false only the dark-skin files are written.
struct Art {
  std::string name;  // without ".png"
  double width, height;
  bool skinned;
  Draw draw;
};

std::vector<Art> artTable() {
  std::vector<Art> t;
  // Adds the _normal picture, the pressed one under the given suffix and, only when disabled is
  // non-null, a disabled one, all 50 × 50: tool("size", cropGlyph, "_highlight", nullptr) yields
  // size_normal and size_highlight.
  auto tool = [&t](const std::string& stem, Glyph g, const char* pressed, const char* disabled, double size = 30) {
    t.push_back({stem + "_normal", 50, 50, true, barButton(g, State::Normal, size)});
    t.push_back({stem + pressed, 50, 50, true, barButton(g, State::Pressed, size)});
    if (disabled) t.push_back({stem + disabled, 50, 50, true, barButton(g, State::Disabled, size)});
  };
  // The hub's tool bar.
  tool("size", cropGlyph, "_highlight", nullptr);
  tool("pe_face", faceGlyph, "_highlight", "_disable");
  tool("axialmove", tiltGlyph, "_press", nullptr);
  tool("pe_scene", sceneGlyph, "_highlight", "_disable");
  // The background-effect panel (the same picture in both skins) and its two buttons.
  t.push_back({"paint_bg", 320, 64, false, strip});
  t.push_back({"paint_icon_model_1", 67, 75, true, effectButton(false)});
  t.push_back({"paint_icon_model_2", 67, 75, true, effectButton(true)});
  // The tools' bars.
  t.push_back({"cross_disable", 50, 50, true, barButton(crossGlyph, State::Disabled, 26)});
  t.push_back({"tick_disable", 50, 50, true, barButton(tickGlyph, State::Disabled, 26)});
  // These lambdas fix frameGlyph's aspect and label so it fits the common Glyph signature.
  Glyph portrait = [](cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
    frameGlyph(0.75, "4:3", cr, cx, cy, s, ink);
  };
  Glyph square = [](cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
    frameGlyph(1.0, "1:1", cr, cx, cy, s, ink);
  };
  tool("pt_4to3", portrait, "_highlight", "_disable");
  tool("pt_square", square, "_highlight", "_disable");
  tool("pt_rotate", rotateGlyph, "_highlight", "_disable");
  tool("axialmoveparall", bandShape, "_press", nullptr);
  tool("axialmovecircle", circleShape, "_press", nullptr);
  tool("axialmoveeclipse", ovalShape, "_press", nullptr);
  // The face editor.
  const struct {
    const char* stem;
    Glyph glyph;
  } faceTools[] = {{"fe_whiten", whitenGlyph}, {"fe_skin", skinGlyph}, {"fe_eye", eyeGlyph},
                   {"fe_face", slimGlyph}, {"fe_complexion", complexionGlyph}, {"fe_highlight", highlightGlyph}};
  // Each face tool yields a _normal and a _pressed picture, 60 × 67.
  for (auto& f : faceTools) {
    t.push_back({std::string(f.stem) + "_normal", 60, 67, true, faceTool(f.glyph, false)});
    t.push_back({std::string(f.stem) + "_pressed", 60, 67, true, faceTool(f.glyph, true)});
  }
  // Reuses strip at 67 points high; unlike paint_bg it is skinned, so a pink copy is written too.
  t.push_back({"background_face", 320, 67, true, strip});
  t.push_back({"fe_icon_active", 51, 58, true, activeMarker});
  t.push_back({"fe_icon_down", 50, 50, true, downToggle(false)});
  t.push_back({"fe_icon_down_pressed", 50, 50, true, downToggle(true)});
  // The paint-selection editor: its tools (the eraser is named both ways by its bar) and
  // the two-finger hint; the bar's disabled cross goes by its misspelt name too.
  tool("paint_brush", brushGlyph, "_highlight", "_disable");
  tool("paint_erase", eraserGlyph, "_highlight", "_disable");
  tool("paint_eraser", eraserGlyph, "_highlight", nullptr);
  tool("paint_preview", previewGlyph, "_highlight", "_disable");
  t.push_back({"cross_disalbe", 50, 50, true, barButton(crossGlyph, State::Disabled, 26)});
  t.push_back({"paint_notifation_tips_ch", 440, 300, true, twoFingerHint("双指缩放、移动图片")});
  t.push_back({"paint_notifation_tips_en", 440, 300, true, twoFingerHint("Two fingers zoom and move")});
  return t;
}

bool writeImage(const Art& art, const Ink& ink, double scale, const std::string& path) {
  // Pixels are rounded from points: a 67 × 75 picture is 67 × 75 at scale 1 and 134 × 150 at scale
  // 2.
  const int w = int(std::lround(art.width * scale)), h = int(std::lround(art.height * scale));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  // Scaling the context lets every drawing routine work in points whatever the output scale.
  cairo_scale(cr, scale, scale);
  art.draw(cr, art.width, art.height, ink);
  cairo_surface_flush(surface);
  // The context's status reports errors raised while drawing and the write's result covers the
  // PNG; either failure makes ok false.
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS &&
                  cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  // Both objects are released before the message on every path, so the caller can go on to the
  // next file.
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  if (!ok) std::fprintf(stderr, "qv_editor_art_gen: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means wrong usage, 1 a failed folder or write, 0 success.
  if (argc != 3) {
    std::fprintf(stderr, "usage: qv_editor_art_gen <resources folder> <stamp file>\n");
    return 2;
  }
  const std::string out = argv[1];
  if (!kit::makeDirectories(out)) {
    std::fprintf(stderr, "qv_editor_art_gen: cannot make %s\n", out.c_str());
    return 1;
  }
  bool ok = true;
  // Every picture is written in dark ink and, when skinned, again in pink ink under a "pink_"
  // prefix, each at scales 1 and 2.
  for (const Art& art : artTable())
    for (const Ink* ink : {&kDark, &kPink}) {
      if (ink->pink && !art.skinned) continue;
      const std::string base = out + "/" + (ink->pink ? "pink_" : "") + art.name;
      // ok &= keeps going after a failure, so every file that cannot be written gets its own
      // message.
      ok &= writeImage(art, *ink, 1, base + ".png");
      ok &= writeImage(art, *ink, 2, base + "@2x.png");
    }
  // The stamp file is written only when every image succeeded, and its own result then decides the
  // exit code.
  if (ok) ok = kit::writeFileAtomic(argv[2], std::string("ok\n"), 0644);
  return ok ? 0 : 1;
}
