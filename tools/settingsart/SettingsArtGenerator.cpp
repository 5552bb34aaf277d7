// Draws the settings screens' pictures into the bundle, at twice their size in points:
//   bootStart0..7@2x.jpg     the welcome pages (320 x 568), one feature each, with the
//                            Chinese caption in the band the English caption covers
//   label_0..7_en@2x.jpg     the English captions (320 x 75) over the same background
//   aboutus_bg@2x.jpg        the about page's picture (320 x 426)
//   aboutus_web_normal@2x.png, aboutus_web_pressed@2x.png   its buttons (245 x 50)
//   aboutus_yomi@2x.png      the messenger mark before the support-group number (22 x 22)
//   sharevistrel.jpg         the picture posted with a recommendation of the program
//                            (480 x 480 pixels): an ink-wash landscape with the name
//
//   qv_settings_art_gen <resources folder> <stamp file>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/media/Image.h"
#include "platform/media/ImageCodec.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The Chinese title and line in drawPage sit 24 and 54 points below this, and drawCaption uses the
// same offsets from its own top. So the English caption picture, 75 points tall, covers exactly
// the band 418..493 of the 568-point page.
constexpr double kCaptionTop = 418;  // where the English caption lies over a picture
constexpr double kCaptionHeight = 75;

struct Rgb {
  double r, g, b, a = 1;
};
// Splits 0xRRGGBB into three 8-bit channels scaled to 0..1 and keeps alpha as given. For example,
// 0x3ccfbf gives r = 0x3c / 255 = 60 / 255 ≈ 0.235.
constexpr Rgb hex(unsigned v, double a = 1) {
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, a};
}
void setColor(cairo_t* cr, const Rgb& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Traces four quarter arcs clockwise from the top-right corner. Each cairo_arc adds a straight
// line from the previous arc's end, so the straight edges come for free. The radius is not limited
// here: r must be at most half of w and h, or the arcs cross.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void fillRounded(cairo_t* cr, double x, double y, double w, double h, double r, const Rgb& c) {
  roundedRect(cr, x, y, w, h, r);
  setColor(cr, c);
  cairo_fill(cr);
}

// cairo_arc joins a line from any current point, so this relies on the path being empty. Each
// caller's preceding fill or stroke leaves it empty.
void circle(cairo_t* cr, double cx, double cy, double r, const Rgb& c) {
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  setColor(cr, c);
  cairo_fill(cr);
}

// The stroke is centred on radius r, so the ring reaches width / 2 inside and outside it.
void ring(cairo_t* cr, double cx, double cy, double r, double width, const Rgb& c) {
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  setColor(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// Text in a box of width w, vertically centred on cy.
void text(cairo_t* cr, const std::string& s, double x, double cy, double w, double size, bool bold,
          const Rgb& c, PangoAlignment align = PANGO_ALIGN_CENTER) {
  // The layout is made from cr, so it shares the 2x scale that write sets and lays text out in
  // points. Width is in Pango units, and word-or-character wrapping lets a long Chinese line break
  // anywhere.
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei, DejaVu Sans");
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_width(layout, int(w * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, align);
  pango_layout_set_text(layout, s.c_str(), -1);
  int pw, ph;
  pango_layout_get_pixel_size(layout, &pw, &ph);
  cairo_save(cr);
  setColor(cr, c);
  // Places the layout's top at cy minus half its measured height. For example, a layout 30 points
  // tall centred on 442 starts at 427. Save and restore keep the text colour from becoming the
  // caller's source.
  cairo_move_to(cr, x, cy - ph / 2.0);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  pango_font_description_free(font);
  g_object_unref(layout);
}

// ---------------------------------------------------------------- welcome pages

struct Page {
  Rgb top, bottom, accent;
  std::string title, line;      // Chinese, inside the caption band
  std::string titleEn, lineEn;  // the English caption
  // The scene gets the whole page so it can reuse its colours; sceneNight paints its second disc
  // in p.top.
  std::function<void(cairo_t*, const Page&)> scene;  // the illustration, around (160, 230)
};

// The page background; the caption picture repeats its band so the caption blends in.
void pageBackground(cairo_t* cr, const Page& p) {
  // The gradient always spans the full 568-point page. drawCaption shifts the origin before
  // calling this, so the caption band gets the same colours as the page behind the Chinese
  // caption.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 568);
  cairo_pattern_add_color_stop_rgb(g, 0, p.top.r, p.top.g, p.top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, p.bottom.r, p.bottom.g, p.bottom.b);
  cairo_rectangle(cr, 0, 0, 320, 568);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // Soft light circles for depth.
  circle(cr, 40, 90, 70, {1, 1, 1, 0.05});
  circle(cr, 290, 330, 110, {1, 1, 1, 0.04});
}

// The body is 2s wide and 1.35s tall, with a smaller hump on top, a dark lens disc with a light
// rim, and a flash dot at the upper right. With s = 52 the body runs from x = 108 to 212.
void cameraMark(cairo_t* cr, double cx, double cy, double s, const Rgb& ink) {
  fillRounded(cr, cx - s, cy - s * 0.62, 2 * s, 1.35 * s, s * 0.22, ink);
  fillRounded(cr, cx - s * 0.38, cy - s * 0.86, s * 0.76, s * 0.34, s * 0.08, ink);
  circle(cr, cx, cy + s * 0.05, s * 0.48, {0, 0, 0, 0.35});
  ring(cr, cx, cy + s * 0.05, s * 0.48, s * 0.1, {1, 1, 1, 0.9});
  circle(cr, cx + s * 0.68, cy - s * 0.36, s * 0.09, {1, 1, 1, 0.9});
}

void photoCard(cairo_t* cr, double x, double y, double w, double h, double angle, const Rgb& sky,
               const Rgb& ground) {
  cairo_save(cr);
  // Moving the origin to the card's centre makes the rotation turn the card about its middle. All
  // later coordinates are relative to that centre.
  cairo_translate(cr, x + w / 2, y + h / 2);
  cairo_rotate(cr, angle);
  // The white mount is 5 points larger on every side; the upper 60% of the card is sky and the
  // lower 40% ground.
  fillRounded(cr, -w / 2 - 5, -h / 2 - 5, w + 10, h + 10, 4, {1, 1, 1, 0.95});
  cairo_rectangle(cr, -w / 2, -h / 2, w, h * 0.6);
  setColor(cr, sky);
  cairo_fill(cr);
  cairo_rectangle(cr, -w / 2, -h / 2 + h * 0.6, w, h * 0.4);
  setColor(cr, ground);
  cairo_fill(cr);
  circle(cr, w * 0.22, -h * 0.25, h * 0.1, {1, 0.95, 0.7, 1});
  cairo_move_to(cr, -w / 2, -h / 2 + h * 0.6);
  cairo_line_to(cr, -w * 0.15, -h * 0.1);
  cairo_line_to(cr, w * 0.1, -h / 2 + h * 0.6);
  cairo_close_path(cr);
  setColor(cr, {0.25, 0.35, 0.3, 0.8});
  cairo_fill(cr);
  cairo_restore(cr);
}

void sceneWelcome(cairo_t* cr, const Page& p) {
  circle(cr, 160, 220, 92, {1, 1, 1, 0.12});
  cameraMark(cr, 160, 222, 52, {1, 1, 1, 0.95});
  text(cr, "Vistrel", 0, 340, 320, 30, true, {1, 1, 1, 0.95});
}

void sceneFilters(cairo_t* cr, const Page& p) {
  const Rgb tints[] = {hex(0xf2b45a), hex(0x6fc3df), hex(0xe46f8c), hex(0x9ad17a), hex(0xb38be0)};
  for (int i = 0; i < 5; ++i) {
    // Columns step by 52 points. The fifth starts at 34 + 4 × 52 = 242 and ends at 286, so the
    // strip spans 34..286 around x = 160.
    double x = 34 + i * 52;
    fillRounded(cr, x, 150, 44, 150, 8, tints[i]);
    circle(cr, x + 22, 190, 12, {1, 1, 1, 0.7});
    fillRounded(cr, x + 6, 270, 32, 14, 4, {0, 0, 0, 0.2});
  }
  fillRounded(cr, 30, 320, 260, 6, 3, {1, 1, 1, 0.25});
  circle(cr, 190, 323, 11, {1, 1, 1, 0.95});
}

void sceneInk(cairo_t* cr, const Page& p) {
  fillRounded(cr, 60, 130, 200, 230, 6, hex(0xf4efe3));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 3; ++i) {
    // Each pass lifts the curve 40 points and draws it thinner and paler: widths 10, 7.5 and 5,
    // alpha 0.75, 0.57 and 0.39.
    cairo_move_to(cr, 80, 320 - i * 40);
    cairo_curve_to(cr, 130, 250 - i * 40, 170, 300 - i * 40, 240, 230 - i * 40);
    cairo_set_line_width(cr, 10 - i * 2.5);
    setColor(cr, {0.1, 0.1, 0.1, 0.75 - i * 0.18});
    cairo_stroke(cr);
  }
  circle(cr, 215, 165, 16, hex(0xd2413a));
}

void sceneFace(cairo_t* cr, const Page& p) {
  circle(cr, 160, 230, 80, hex(0xf6d2bd));
  circle(cr, 132, 215, 8, hex(0x3b2b2b));
  circle(cr, 188, 215, 8, hex(0x3b2b2b));
  // With y pointing down, angles between 0.15π and 0.85π lie on the lower side of the centre, so
  // the arc curves like a smile.
  cairo_arc(cr, 160, 245, 30, 0.15 * kPi, 0.85 * kPi);
  cairo_set_line_width(cr, 5);
  setColor(cr, hex(0xc8615f));
  cairo_stroke(cr);
  for (auto [x, y, s] : {std::tuple{250.0, 160.0, 10.0}, {70.0, 190.0, 7.0}, {240.0, 300.0, 8.0}}) {
    // Eight vertices alternate between the four tips at distance s on the axes and the inner
    // points at 0.3s on the diagonals.
    cairo_move_to(cr, x, y - s);
    cairo_line_to(cr, x + s * 0.3, y - s * 0.3);
    cairo_line_to(cr, x + s, y);
    cairo_line_to(cr, x + s * 0.3, y + s * 0.3);
    cairo_line_to(cr, x, y + s);
    cairo_line_to(cr, x - s * 0.3, y + s * 0.3);
    cairo_line_to(cr, x - s, y);
    cairo_line_to(cr, x - s * 0.3, y - s * 0.3);
    cairo_close_path(cr);
    setColor(cr, {1, 1, 1, 0.9});
    cairo_fill(cr);
  }
}

void sceneCollage(cairo_t* cr, const Page& p) {
  fillRounded(cr, 55, 130, 210, 210, 6, {1, 1, 1, 0.95});
  photoCard(cr, 65, 140, 92, 120, 0, hex(0x87c5e8), hex(0x5e9c6b));
  photoCard(cr, 163, 140, 92, 56, 0, hex(0xf3b27a), hex(0xa26b4f));
  photoCard(cr, 163, 204, 92, 56, 0, hex(0xb9a3e3), hex(0x6f5c9c));
  photoCard(cr, 65, 268, 190, 62, 0, hex(0x9fd8cf), hex(0x4d8c84));
}

void sceneShare(cairo_t* cr, const Page& p) {
  photoCard(cr, 110, 160, 100, 120, -0.08, hex(0x87c5e8), hex(0x5e9c6b));
  const Rgb dots[] = {hex(0xff8a65), hex(0x4fc3f7), hex(0x81c784), hex(0xf06292), hex(0xffd54f)};
  for (int i = 0; i < 5; ++i) {
    // The five dots fan out around straight up in steps of 0.55 radians. The middle one (i = 2)
    // lands at (160, 300 − 125) = (160, 175). Every spoke starts from the card's centre at (160,
    // 230).
    double a = -kPi / 2 + (i - 2) * 0.55;
    double x = 160 + std::cos(a) * 125, y = 300 + std::sin(a) * 125;
    cairo_move_to(cr, 160, 230);
    cairo_line_to(cr, x, y);
    cairo_set_line_width(cr, 2);
    setColor(cr, {1, 1, 1, 0.35});
    cairo_stroke(cr);
    circle(cr, x, y, 15, dots[i]);
  }
}

void sceneLibrary(cairo_t* cr, const Page& p) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      // There are three rows of four tiles from x = 52 to 268. Only the top row is opaque enough
      // to read as the favourites row that the star marks.
      double x = 52 + c * 56, y = 140 + r * 70;
      fillRounded(cr, x, y, 48, 60, 6, {1, 1, 1, r == 0 ? 0.9 : 0.35});
    }
  // A star on the favourites row.
  cairo_save(cr);
  cairo_translate(cr, 236, 150);
  cairo_move_to(cr, 0, -14);
  for (int i = 1; i < 10; ++i) {
    // Ten vertices 36 degrees apart alternate between radius 14 on even steps and 6 on odd steps.
    // Step 0 is the starting point (0, −14), straight up.
    double a = -kPi / 2 + i * kPi / 5, rad = i % 2 ? 6 : 14;
    cairo_line_to(cr, std::cos(a) * rad, std::sin(a) * rad);
  }
  cairo_close_path(cr);
  setColor(cr, hex(0xffc83d));
  cairo_fill(cr);
  cairo_restore(cr);
}

void sceneNight(cairo_t* cr, const Page& p) {
  circle(cr, 175, 215, 70, hex(0xf7e9b0));
  // This second disc, offset up and to the right, covers most of the first and leaves a crescent
  // moon.
  circle(cr, 205, 195, 62, p.top);
  for (auto [x, y] : {std::pair{70.0, 150.0}, {250.0, 140.0}, {90.0, 290.0}, {260.0, 300.0}, {120.0, 120.0}})
    circle(cr, x, y, 3, {1, 1, 1, 0.9});
  cameraMark(cr, 160, 330, 26, {1, 1, 1, 0.85});
}

// Each page's position in this list becomes its file number in main, which pairs bootStartN with
// label_N_en.
std::vector<Page> pages() {
  return {
      {hex(0x233a5e), hex(0x0f1626), hex(0x3ccfbf), "欢迎使用 Vistrel", "随手一拍，就是好照片",
       "Welcome to Vistrel", "Every shot a good one", sceneWelcome},
      {hex(0x3b2b4f), hex(0x17121f), hex(0xf2b45a), "实时滤镜", "拍之前就看到效果，左右滑动切换",
       "Live filters", "See the look before you shoot", sceneFilters},
      {hex(0x4a4a45), hex(0x1c1c1a), hex(0xd2413a), "艺术效果", "水墨、油画、素描，一键生成",
       "Painterly looks", "Ink wash, oil paint and sketch in one tap", sceneInk},
      {hex(0x6b3a4a), hex(0x26141b), hex(0xf6d2bd), "人像美颜", "自动识别人脸，肌肤更细腻",
       "Face beautify", "Finds faces and smooths skin", sceneFace},
      {hex(0x2f5a55), hex(0x10201e), hex(0x9fd8cf), "拼图", "多张照片排成一张，自由换位",
       "Collage", "Lay several photos out as one", sceneCollage},
      {hex(0x2d4a6b), hex(0x111b27), hex(0x4fc3f7), "分享", "一键分享给朋友和社交网络",
       "Share", "Send to friends and social networks", sceneShare},
      {hex(0x3a3f6b), hex(0x141629), hex(0xffc83d), "新：滤镜库", "收藏、隐藏、排序你的滤镜",
       "New: filter library", "Favourite, hide and reorder filters", sceneLibrary},
      {hex(0x1b2340), hex(0x070a14), hex(0xf7e9b0), "新：夜景模式", "暗光下也能拍得清楚",
       "New: night mode", "Clear photos in low light", sceneNight},
  };
}

void drawPage(cairo_t* cr, const Page& p) {
  pageBackground(cr, p);
  // The scene is drawn after the background and before the captions, so caption text stays on top
  // of any illustration that reaches the band.
  p.scene(cr, p);
  text(cr, p.title, 0, kCaptionTop + 24, 320, 22, true, {1, 1, 1, 1});
  text(cr, p.line, 0, kCaptionTop + 54, 320, 14, false, {1, 1, 1, 0.75});
}

void drawCaption(cairo_t* cr, const Page& p) {
  cairo_save(cr);
  // Shifting up by kCaptionTop maps caption row 0 to page row 418, so the gradient and soft
  // circles match the page. Restoring before the text puts the captions back at local y 24 and 54.
  cairo_translate(cr, 0, -kCaptionTop);
  pageBackground(cr, p);
  cairo_restore(cr);
  text(cr, p.titleEn, 0, 24, 320, 21, true, {1, 1, 1, 1});
  text(cr, p.lineEn, 0, 54, 320, 13, false, {1, 1, 1, 0.75});
}

// ---------------------------------------------------------------- about page

void aboutBackground(cairo_t* cr, double w, double h) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.13, 0.2, 0.3);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.03, 0.04, 0.07);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // The circles and label use fixed x = 160, so the drawing assumes w = 320 even though w and h
  // size the gradient.
  circle(cr, 160, 90, 120, {1, 1, 1, 0.04});
  circle(cr, 160, 90, 54, {0.24, 0.81, 0.75, 0.9});
  cameraMark(cr, 160, 92, 28, {1, 1, 1, 0.95});
  text(cr, "Vistrel", 0, 172, 320, 22, true, {1, 1, 1, 0.95});
}

void aboutButton(cairo_t* cr, double w, double h, bool pressed) {
  // The shape is inset by 1 point so that the 1.5-point outline, which reaches 0.75 outside the
  // path, stays inside the 245 × 50 image.
  fillRounded(cr, 1, 1, w - 2, h - 2, 8, pressed ? Rgb{0.24, 0.81, 0.75, 0.55} : Rgb{1, 1, 1, 0.12});
  roundedRect(cr, 1, 1, w - 2, h - 2, 8);
  cairo_set_line_width(cr, 1.5);
  setColor(cr, {1, 1, 1, pressed ? 0.7 : 0.4});
  cairo_stroke(cr);
}

void messengerMark(cairo_t* cr, double w, double h) {
  fillRounded(cr, 1, 2, w - 2, h - 6, 6, hex(0x38b36b));
  cairo_move_to(cr, 5, h - 5);
  cairo_line_to(cr, 6, h);
  cairo_line_to(cr, 11, h - 5);
  cairo_close_path(cr);
  // This fill has no setColor of its own; it reuses the green source that fillRounded left set.
  cairo_fill(cr);
  for (int i = 0; i < 3; ++i) circle(cr, 6 + i * 5, h / 2 - 1, 1.5, {1, 1, 1, 1});
}

// ---------------------------------------------------------------- recommend picture

// One ink ridge across the picture: a wavy crest at `base` (peaks up to `height` above
// it) filled down to the bottom, darkest at the crest and fading into mist below.
void inkRidge(cairo_t* cr, double w, double h, double base, double height, double phase, double ink) {
  cairo_move_to(cr, 0, h);
  // The crest is sampled every 2 points from 0 to w inclusive, 121 points for w = 240. The three
  // sines have amplitudes 0.55, 0.2 and 0.06, so crest lies within ±0.81. The factor 0.5 + 0.6 ×
  // crest then stays between about 0.014 and 0.986, keeping the edge between base − height and
  // base.
  for (double x = 0; x <= w; x += 2) {
    double crest = std::sin(x / w * 2.3 * kPi + phase) * 0.55 + std::sin(x / w * 6.1 * kPi + phase * 2) * 0.2 +
                   std::sin(x / w * 13.0 * kPi + phase * 3) * 0.06;
    cairo_line_to(cr, x, base - height * (0.5 + crest * 0.6));
  }
  cairo_line_to(cr, w, h);
  cairo_close_path(cr);
  // Ink is strongest at the highest possible crest and fades to zero at base + 0.9 × height. The
  // last stop is the paper colour at zero alpha, so the ridge melts into the paper.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, base - height, 0, base + height * 0.9);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.08, 0.09, 0.1, ink);
  cairo_pattern_add_color_stop_rgba(g, 0.55, 0.2, 0.21, 0.22, ink * 0.55);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.93, 0.91, 0.86, 0);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void recommendPicture(cairo_t* cr, double w, double h) {
  // Rice paper, a little warmer at the bottom.
  cairo_pattern_t* paper = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(paper, 0, 0.96, 0.95, 0.91);
  cairo_pattern_add_color_stop_rgb(paper, 1, 0.92, 0.89, 0.82);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source(cr, paper);
  cairo_fill(cr);
  cairo_pattern_destroy(paper);
  // A pale red sun behind the far hills.
  circle(cr, w * 0.72, h * 0.26, w * 0.085, {0.85, 0.35, 0.28, 0.55});
  // Later ridges paint over earlier ones, so nearer hills are drawn last with more ink (0.35, 0.6,
  // 0.9). For h = 240 their bases are at 110.4, 139.2 and 177.6.
  inkRidge(cr, w, h, h * 0.46, h * 0.16, 0.4, 0.35);
  inkRidge(cr, w, h, h * 0.58, h * 0.2, 2.1, 0.6);
  inkRidge(cr, w, h, h * 0.74, h * 0.18, 4.0, 0.9);
  // A boat on the water below the hills.
  cairo_move_to(cr, w * 0.2, h * 0.8);
  cairo_curve_to(cr, w * 0.24, h * 0.83, w * 0.33, h * 0.83, w * 0.37, h * 0.8);
  cairo_set_line_width(cr, 2.2);
  setColor(cr, {0.1, 0.1, 0.1, 0.85});
  cairo_stroke(cr);
  cairo_move_to(cr, w * 0.29, h * 0.8);
  cairo_line_to(cr, w * 0.29, h * 0.745);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  // The name and what it does, and a red seal.
  text(cr, "Vistrel", w * 0.06, h * 0.12, w * 0.6, 30, true, {0.1, 0.1, 0.1, 0.92}, PANGO_ALIGN_LEFT);
  text(cr, "艺术相机", w * 0.06, h * 0.22, w * 0.6, 15, false, {0.15, 0.15, 0.15, 0.85}, PANGO_ALIGN_LEFT);
  text(cr, "水墨 · 油画 · 彩铅 · 卡通", 0, h * 0.92, w, 12, false, {0.2, 0.2, 0.2, 0.8});
  // The seal is a square w × 0.1 on a side (24 points for w = 240). The next line centres one bold
  // character in that same box.
  fillRounded(cr, w * 0.84, h * 0.8, w * 0.1, w * 0.1, 2, {0.78, 0.16, 0.13, 0.9});
  text(cr, "艺", w * 0.84, h * 0.8 + w * 0.05, w * 0.1, 14, true, {0.98, 0.95, 0.9, 1});
}

// ---------------------------------------------------------------- output

using Draw = std::function<void(cairo_t*)>;

bool write(const std::string& path, double width, double height, bool jpeg, const Draw& draw) {
  // Sizes are in points. The surface gets twice as many pixels, and the 2x scale lets every
  // drawing function work in points. For example, 320 × 568 becomes 640 × 1136 pixels.
  const int w = int(width * 2), h = int(height * 2);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, 2, 2);
  draw(cr);
  // Pending drawing must be flushed before the raw pixel data is read for the JPEG encoder.
  cairo_surface_flush(surface);
  // Any drawing error is recorded on the context, so one status check covers the whole draw call.
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  if (ok && jpeg) {
    kit::Image image = kit::Image::fromBytes(cairo_image_surface_get_data(surface), w, h,
                                             size_t(cairo_image_surface_get_stride(surface)),
                                             kit::PixelLayout::BGRAPremultiplied);
    auto bytes = kit::encodeJPEG(image, 0.9);
    // An empty encoder result counts as failure; the file is written with mode 0644.
    ok = !bytes.empty() && kit::writeFileAtomic(path, bytes, 0644);
  } else if (ok) {
    // PNG output goes through cairo directly and keeps the alpha channel, which the buttons and
    // the mark need.
    ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  }
  // The context and surface are released whether or not drawing and writing succeeded.
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  if (!ok) std::fprintf(stderr, "qv_settings_art_gen: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count exits with 2; a failure to make the folder or write any image exits
  // with 1.
  if (argc != 3) {
    std::fprintf(stderr, "usage: qv_settings_art_gen <resources folder> <stamp file>\n");
    return 2;
  }
  const std::string out = argv[1];
  if (!kit::makeDirectories(out)) {
    std::fprintf(stderr, "qv_settings_art_gen: cannot make %s\n", out.c_str());
    return 1;
  }
  bool ok = true;
  const auto all = pages();
  // The loop does not stop at a failed image, so every failing path is reported on stderr in one
  // run.
  for (size_t i = 0; i < all.size(); ++i) {
    const Page& p = all[i];
    const std::string n = std::to_string(i);
    // The lambdas capture p by reference; write calls them before returning, while p still refers
    // into all.
    ok &= write(out + "/bootStart" + n + "@2x.jpg", 320, 568, true, [&](cairo_t* cr) { drawPage(cr, p); });
    ok &= write(out + "/label_" + n + "_en@2x.jpg", 320, kCaptionHeight, true,
                [&](cairo_t* cr) { drawCaption(cr, p); });
  }
  ok &= write(out + "/aboutus_bg@2x.jpg", 320, 426, true, [](cairo_t* cr) { aboutBackground(cr, 320, 426); });
  ok &= write(out + "/aboutus_web_normal@2x.png", 245, 50, false, [](cairo_t* cr) { aboutButton(cr, 245, 50, false); });
  ok &= write(out + "/aboutus_web_pressed@2x.png", 245, 50, false, [](cairo_t* cr) { aboutButton(cr, 245, 50, true); });
  ok &= write(out + "/aboutus_yomi@2x.png", 22, 22, false, [](cairo_t* cr) { messengerMark(cr, 22, 22); });
  // The recommend picture is 240 points, so it comes out at 480 × 480 pixels.
  ok &= write(out + "/sharevistrel.jpg", 240, 240, true, [](cairo_t* cr) { recommendPicture(cr, 240, 240); });
  // Because ok &= keeps false once any write fails, the stamp file is written only when every
  // image succeeded.
  if (ok) ok = kit::writeFileAtomic(argv[2], std::string("ok\n"), 0644);
  return ok ? 0 : 1;
}
