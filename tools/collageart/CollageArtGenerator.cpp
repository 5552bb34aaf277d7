// Draws the collage materials into the bundle's DIY folder and a contact sheet for a
// reviewer:
//   - two retro cell-frame sets: an instant-print border (frameretro1a..d) and a torn
//     paper mat (frameretro2a..d);
//   - the New Year set: lacquer-and-gold cell frames (seedFrame0..3), frames around the
//     whole canvas (mainFrame0..7) and three papers (mainBackground0..2, JPEG);
//   - the chooser's placeholder tile "waitingcolor@2x.png".
// Frame files are stretchable: their borders are built from caps (the ornaments live
// there) and a middle tile kTile pixels long, so everything along an edge's middle
// repeats with that period. Each frame file carries its caps and shadow insets in the
// private "npTc" chunk right after IHDR.
//
//   qv_collage_art_gen <resources folder> <contact sheet png> <stamp file>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PngChunk.h"
#include "tools/collageart/CollageArtTable.h"

namespace {

using collage_art::FrameSet;
using collage_art::FrameSpec;
using collage_art::kTile;

struct Rgb {
  double r, g, b;
};
constexpr Rgb hex(unsigned v) { return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0}; }
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb shade(Rgb a, double k) { return {std::clamp(a.r * k, 0.0, 1.0), std::clamp(a.g * k, 0.0, 1.0), std::clamp(a.b * k, 0.0, 1.0)}; }

// A small integer hash: repeatable texture without a random source.
double hash2(int x, int y, int seed = 0) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Paper grain with the tile's period in both directions, so it survives stretching.
double grain(int x, int y, int seed) { return hash2(x & (kTile - 1), y & (kTile - 1), seed) - 0.5; }

// A straight-alpha RGBA float canvas for per-pixel drawing, later handed to Cairo.
struct Canvas {
  int w, h;
  std::vector<double> r, g, b, a;
  Canvas(int w_, int h_) : w(w_), h(h_), r(size_t(w * h)), g(r), b(r), a(r) {}
  void over(int x, int y, Rgb c, double alpha) {
    if (x < 0 || y < 0 || x >= w || y >= h || alpha <= 0) return;
    size_t i = size_t(y * w + x);
    double outA = alpha + a[i] * (1 - alpha);
    if (outA <= 0) return;
    auto blend = [&](double& dst, double src) { dst = (src * alpha + dst * a[i] * (1 - alpha)) / outA; };
    blend(r[i], c.r);
    blend(g[i], c.g);
    blend(b[i], c.b);
    a[i] = outA;
  }
};

cairo_surface_t* toSurface(const Canvas& c) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.w, c.h);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) {
      size_t i = size_t(y * c.w + x);
      double a = std::clamp(c.a[i], 0.0, 1.0);
      auto byte = [&](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * a * 255)); };
      uint8_t* p = data + y * stride + x * 4;
      p[0] = byte(c.b[i]);
      p[1] = byte(c.g[i]);
      p[2] = byte(c.r[i]);
      p[3] = uint8_t(std::lround(a * 255));
    }
  cairo_surface_mark_dirty(s);
  return s;
}

kit::Image toImage(cairo_surface_t* s) {
  cairo_surface_flush(s);
  return kit::Image::fromBytes(cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
                               cairo_image_surface_get_height(s), size_t(cairo_image_surface_get_stride(s)),
                               kit::PixelLayout::BGRAPremultiplied);
}

// Distance in pixels from the frame's outer rectangle inward, and the side nearest.
struct EdgePos {
  double d;     // distance from the outer edge of the image
  int along;    // coordinate along that edge
  int side;     // 0 top, 1 left, 2 bottom, 3 right
};
EdgePos edgePos(const FrameSpec& f, int x, int y) {
  const int W = f.width(), H = f.height();
  const double dl = x + 0.5, dr = W - x - 0.5, dt = y + 0.5, db = H - y - 0.5;
  EdgePos e{dt, x, 0};
  if (dl < e.d) e = {dl, y, 1};
  if (db < e.d) e = {db, x, 2};
  if (dr < e.d) e = {dr, y, 3};
  return e;
}

bool inHole(const FrameSpec& f, int x, int y) {
  return x >= f.capLeft && x < f.width() - f.capRight && y >= f.capTop && y < f.height() - f.capBottom;
}

// A soft drop shadow of a mask: box-blurred twice, shifted down.
void dropShadow(Canvas& c, const std::vector<double>& mask, int radius, int dy, double strength) {
  std::vector<double> m = mask, t(m.size());
  for (int pass = 0; pass < 2; pass++) {
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++) {
        double s = 0;
        int n = 0;
        for (int k = -radius; k <= radius; k++) {
          int xx = std::clamp(x + k, 0, c.w - 1);
          s += m[size_t(y * c.w + xx)];
          n++;
        }
        t[size_t(y * c.w + x)] = s / n;
      }
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++) {
        double s = 0;
        int n = 0;
        for (int k = -radius; k <= radius; k++) {
          int yy = std::clamp(y + k, 0, c.h - 1);
          s += t[size_t(yy * c.w + x)];
          n++;
        }
        m[size_t(y * c.w + x)] = s / n;
      }
  }
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) {
      int sy = std::clamp(y - dy, 0, c.h - 1);
      c.over(x, y, {0.08, 0.06, 0.05}, m[size_t(sy * c.w + x)] * strength);
    }
}

// ------------------------------------------------------------------ instant print

void drawInstantPrint(const FrameSpec& f, Canvas& c) {
  const Rgb papers[] = {hex(0xf8f6f0), hex(0xefe2c6), hex(0xe2eee5), hex(0x2f2d2b)};
  const Rgb paper = papers[f.variant];
  const double margin = 6;
  std::vector<double> mask(size_t(c.w * c.h));
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) {
      EdgePos e = edgePos(f, x, y);
      double m = std::clamp(e.d - margin + 0.5, 0.0, 1.0);
      // Rounded outer corners (inside the caps).
      double cx = std::clamp(double(x) + 0.5, margin + 3, c.w - margin - 3), cy = std::clamp(double(y) + 0.5, margin + 3, c.h - margin - 3);
      double rc = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      m = std::min(m, std::clamp(3.5 - rc, 0.0, 1.0));
      if (inHole(f, x, y)) m = 0;
      mask[size_t(y * c.w + x)] = m;
    }
  dropShadow(c, mask, 2, 2, 0.45);
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) {
      double m = mask[size_t(y * c.w + x)];
      if (m <= 0) continue;
      Rgb p = shade(paper, 1 + grain(x, y, 3) * (f.variant == 3 ? 0.12 : 0.035));
      // The photo's window is pressed into the card: a dark rim just outside it.
      int dx = std::max({f.capLeft - 1 - x, x - (c.w - f.capRight), 0});
      int dy = std::max({f.capTop - 1 - y, y - (c.h - f.capBottom), 0});
      bool besideHole = x >= f.capLeft - 2 && x < c.w - f.capRight + 2 && y >= f.capTop - 2 && y < c.h - f.capBottom + 2;
      if (besideHole && std::max(dx, dy) <= 1) p = shade(p, f.variant == 3 ? 0.7 : 0.86);
      // A faint lighter sheen along the outer edge.
      EdgePos e = edgePos(f, x, y);
      if (e.d < margin + 1.5) p = mix(p, hex(0xffffff), f.variant == 3 ? 0.12 : 0.35);
      c.over(x, y, p, m);
    }
}

void star(cairo_t* cr, double cx, double cy, double r) {
  for (int i = 0; i < 10; i++) {
    double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * 0.45 : r;
    if (i == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  cairo_close_path(cr);
}

void heart(cairo_t* cr, double cx, double cy, double s) {
  cairo_move_to(cr, cx, cy + s * 0.9);
  cairo_curve_to(cr, cx - s * 1.4, cy - s * 0.1, cx - s * 0.6, cy - s * 1.1, cx, cy - s * 0.35);
  cairo_curve_to(cr, cx + s * 0.6, cy - s * 1.1, cx + s * 1.4, cy - s * 0.1, cx, cy + s * 0.9);
  cairo_close_path(cr);
}

// Washi tape over a corner: a translucent band with stripes, inside the corner cap.
void tape(cairo_t* cr, double cx, double cy, double angle, double len, double wid, Rgb colour, Rgb stripe) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cairo_rectangle(cr, -len / 2, -wid / 2, len, wid);
  cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, 0.78);
  cairo_fill_preserve(cr);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, stripe.r, stripe.g, stripe.b, 0.55);
  for (double s = -len; s < len; s += 4) {
    cairo_move_to(cr, s, -wid);
    cairo_line_to(cr, s + wid * 2, wid);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void instantPrintOrnaments(const FrameSpec& f, cairo_t* cr) {
  const double W = f.width(), H = f.height();
  switch (f.variant) {
    case 0:  // a small red star stamped in the lip's left corner
      star(cr, 17, H - 26, 9);
      cairo_set_source_rgb(cr, 0.82, 0.16, 0.14);
      cairo_fill(cr);
      break;
    case 1:  // an old coffee ring, half on the lip, and foxing spots
      cairo_set_source_rgba(cr, 0.55, 0.36, 0.16, 0.35);
      cairo_set_line_width(cr, 1.6);
      cairo_arc(cr, W - 12, H - 22, 12, 0, 2 * M_PI);
      cairo_stroke(cr);
      for (auto [x, y, r] : {std::tuple{9.0, 12.0, 1.6}, {20.0, 8.0, 1.0}, {W - 11, 10.0, 1.3}})
        cairo_arc(cr, x, y, r, 0, 2 * M_PI), cairo_fill(cr);
      break;
    case 2:  // pink washi tape across the top-left corner
      tape(cr, 15, 15, -M_PI / 4, 40, 13, hex(0xf2a7b8), hex(0xffffff));
      break;
    case 3:  // a chalk-white heart drawn on the black lip
      heart(cr, W - 17, H - 28, 9);
      cairo_set_source_rgba(cr, 0.96, 0.95, 0.92, 0.9);
      cairo_set_line_width(cr, 2.0);
      cairo_stroke(cr);
      break;
  }
}

// ------------------------------------------------------------------ torn paper

// How far the torn outer edge stands in from the image edge at a point along a side:
// irregular in the caps, a short repeating wobble along the middle tile.
double tornDepth(const FrameSpec& f, int side, int along, int length, int capA, int capB) {
  static const double wobble[kTile] = {0.0, 3.2, 1.1, 4.4};
  const double base = 4;
  if (along >= capA && along < length - capB) return base + wobble[(along - capA) % kTile];
  // In a cap: a smoothed random walk that meets the wobble where the tile begins.
  double v = 0;
  for (int k = -2; k <= 2; k++) v += hash2(along + k, side, 11 + f.variant);
  return base + (v / 5) * 7.0 + 2.0 * hash2(along, side * 7, f.variant);
}

void drawTornPaper(const FrameSpec& f, Canvas& c) {
  const Rgb papers[] = {hex(0xe8e2d2), hex(0xc8a57a), hex(0xd6e2ea), hex(0xf0dad5)};
  const Rgb paper = papers[f.variant];
  const int W = c.w, H = c.h;
  // One torn-off corner per variant: a diagonal bite inside that corner's cap.
  const int bitten = f.variant;  // 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left
  std::vector<double> mask(size_t(W * H)), rim(size_t(W * H));
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      double top = y + 0.5 - tornDepth(f, 0, x, W, f.capLeft, f.capRight);
      double bottom = H - y - 0.5 - tornDepth(f, 2, x, W, f.capLeft, f.capRight);
      double left = x + 0.5 - tornDepth(f, 1, y, H, f.capTop, f.capBottom);
      double right = W - x - 0.5 - tornDepth(f, 3, y, H, f.capTop, f.capBottom);
      double inside = std::min({top, bottom, left, right});
      for (int corner : {bitten, (bitten + 2) % 4}) {
        const int cx = corner == 0 || corner == 3 ? 0 : W, cy = corner < 2 ? 0 : H;
        double diag = (std::abs(x + 0.5 - cx) + std::abs(y + 0.5 - cy)) - (24 + 6.0 * hash2(x + y, 7, f.variant));
        inside = std::min(inside, diag);
      }
      double m = std::clamp(inside + 0.5, 0.0, 1.0);
      if (inHole(f, x, y)) m = 0;
      mask[size_t(y * W + x)] = m;
      rim[size_t(y * W + x)] = inside;
    }
  dropShadow(c, mask, 2, 1, 0.5);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      double m = mask[size_t(y * W + x)];
      if (m <= 0) continue;
      Rgb p = shade(paper, 1 + grain(x, y, 5) * 0.07);
      // Torn fibres: the white core of the paper shows along the ragged edge.
      double d = rim[size_t(y * W + x)];
      if (d < 5.5) p = mix(p, hex(0xfdfcf8), std::clamp(1.15 - (d - 0.5) / 5.0 + 0.35 * grain(x, y, 8), 0.0, 0.95));
      // The photo is glued under the mat: a thin shadow inside the window's edge.
      bool nearHole = x >= f.capLeft - 1 && x < W - f.capRight + 1 && y >= f.capTop - 1 && y < H - f.capBottom + 1;
      if (nearHole) p = shade(p, 0.8);
      c.over(x, y, p, m);
    }
}

void paperClip(cairo_t* cr, double x, double y, double h) {
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x + 6, y + h - 6);
  cairo_line_to(cr, x + 6, y + 4);
  cairo_arc(cr, x + 3, y + 4, 3, 0, M_PI);
  cairo_line_to(cr, x, y + h - 3);
  cairo_arc_negative(cr, x + 4.5, y + h - 3, 4.5, M_PI, 0);
  cairo_line_to(cr, x + 9, y + 6);
  cairo_set_source_rgb(cr, 0.45, 0.47, 0.5);
  cairo_stroke_preserve(cr);
  cairo_set_source_rgba(cr, 0.92, 0.93, 0.95, 0.8);
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);
}

void tornPaperOrnaments(const FrameSpec& f, cairo_t* cr) {
  const double W = f.width(), H = f.height();
  switch (f.variant) {
    case 0:  // a line of old print in the corner, and a rust-red pin
      cairo_set_source_rgba(cr, 0.2, 0.18, 0.16, 0.45);
      for (int i = 0; i < 3; i++) cairo_rectangle(cr, W - 26, H - 26 + i * 4, 14 - i * 3, 1.4), cairo_fill(cr);
      cairo_arc(cr, W - 16, 14, 3.2, 0, 2 * M_PI);
      cairo_set_source_rgb(cr, 0.66, 0.2, 0.16);
      cairo_fill(cr);
      break;
    case 1:  // a steel paper clip over the top-left corner
      paperClip(cr, 10, 2, 24);
      break;
    case 2:  // a torn ticket stub with a punched hole
      cairo_rectangle(cr, 6, H - 27, 16, 11);
      cairo_set_source_rgb(cr, 0.87, 0.55, 0.3);
      cairo_fill(cr);
      cairo_arc(cr, 11, H - 21.5, 2, 0, 2 * M_PI);
      cairo_set_source_rgba(cr, 0.3, 0.2, 0.1, 0.7);
      cairo_fill(cr);
      break;
    case 3:  // kraft tape over the top-right corner
      tape(cr, W - 14, 13, M_PI / 4, 30, 11, hex(0xc9a56f), hex(0xb38a52));
      break;
  }
}

// ------------------------------------------------------------------ New Year

const Rgb kRed = hex(0xb5121b), kDeepRed = hex(0x7e0c12), kGold = hex(0xe2b33c), kLightGold = hex(0xf7dc86);

// The lacquer band's colour at a distance from the outer edge (gold lines on red).
Rgb lacquer(double d, int variant, double band) {
  const bool goldBand = variant == 2;
  Rgb base = goldBand ? hex(0xd9a93a) : (variant == 1 ? hex(0x9c0f1f) : kRed);
  Rgb line = goldBand ? kDeepRed : kGold;
  double t = d / band;
  Rgb c = shade(base, 0.82 + 0.3 * std::sin(std::clamp(t, 0.0, 1.0) * M_PI));
  double l1 = band * 0.12, l2 = band * 0.82;
  if (std::abs(d - l1) < 1.0 || std::abs(d - l2) < 1.0) c = line;
  if (variant == 3 && std::abs(d - (l1 + l2) / 2) < 0.6) c = kLightGold;
  return c;
}

void drawNewYearBand(const FrameSpec& f, Canvas& c, double outer, double band) {
  std::vector<double> mask(size_t(c.w * c.h));
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++)
      if (!inHole(f, x, y)) {
        const double d = edgePos(f, x, y).d - outer;
        mask[size_t(y * c.w + x)] = std::clamp(std::min(d, band - d) + 0.5, 0.0, 1.0);
      }
  dropShadow(c, mask, 2, 2, 0.4);
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) {
      double m = mask[size_t(y * c.w + x)];
      if (m <= 0) continue;
      EdgePos e = edgePos(f, x, y);
      double d = e.d - outer;
      // Bands stop at the window; the main frames keep a narrow band and clear caps.
      if (d > band) continue;
      Rgb p = lacquer(d, f.variant % 4, band);
      p = shade(p, 1 + grain(x, y, 9) * 0.05);
      // A dotted gold thread along the middle of the band (period = the tile).
      if (f.set == FrameSet::NewYearMain && std::abs(d - band * 0.47) < 1.1 && (e.along % kTile) < 2) p = kLightGold;
      c.over(x, y, p, m);
    }
}

void setRgb(cairo_t* cr, Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void goldStroke(cairo_t* cr, double width) {
  setRgb(cr, kGold);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// Motifs, each drawn around the origin at unit size s (pixels).
void coin(cairo_t* cr, double s) {
  cairo_arc(cr, 0, 0, s, 0, 2 * M_PI);
  setRgb(cr, kGold);
  cairo_fill_preserve(cr);
  setRgb(cr, hex(0x9a6a12));
  cairo_set_line_width(cr, s * 0.12);
  cairo_stroke(cr);
  cairo_rectangle(cr, -s * 0.3, -s * 0.3, s * 0.6, s * 0.6);
  setRgb(cr, kDeepRed);
  cairo_fill(cr);
}

void blossom(cairo_t* cr, double s, Rgb petal) {
  for (int i = 0; i < 5; i++) {
    double a = i * 2 * M_PI / 5 - M_PI / 2;
    cairo_arc(cr, std::cos(a) * s * 0.55, std::sin(a) * s * 0.55, s * 0.45, 0, 2 * M_PI);
    setRgb(cr, petal);
    cairo_fill(cr);
  }
  cairo_arc(cr, 0, 0, s * 0.22, 0, 2 * M_PI);
  setRgb(cr, kGold);
  cairo_fill(cr);
}

void cloud(cairo_t* cr, double s) {
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, s * 0.5, M_PI * 0.2, M_PI * 2.0);
  cairo_arc_negative(cr, s * 0.2, 0, s * 0.3, 0, M_PI);
  cairo_move_to(cr, s * 0.5, s * 0.2);
  cairo_curve_to(cr, s * 0.9, s * 0.6, s * 1.3, s * 0.2, s * 1.4, -s * 0.1);
  cairo_move_to(cr, -s * 0.45, s * 0.25);
  cairo_curve_to(cr, -s * 0.8, s * 0.7, -s * 1.2, s * 0.4, -s * 1.3, 0);
  goldStroke(cr, std::max(1.2, s * 0.14));
}

void diamondChar(cairo_t* cr, double s, const char* text) {
  cairo_save(cr);
  cairo_rotate(cr, M_PI / 4);
  cairo_rectangle(cr, -s, -s, 2 * s, 2 * s);
  setRgb(cr, kRed);
  cairo_fill_preserve(cr);
  goldStroke(cr, s * 0.1);
  cairo_rectangle(cr, -s * 0.82, -s * 0.82, 1.64 * s, 1.64 * s);
  goldStroke(cr, s * 0.04);
  cairo_restore(cr);
  cairo_select_font_face(cr, "WenQuanYi Micro Hei", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, s * 1.25);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  cairo_move_to(cr, -ext.x_bearing - ext.width / 2, -ext.y_bearing - ext.height / 2);
  setRgb(cr, kGold);
  cairo_show_text(cr, text);
}

void lantern(cairo_t* cr, double s) {
  cairo_move_to(cr, 0, -s * 1.6);
  cairo_line_to(cr, 0, -s * 0.9);
  goldStroke(cr, 1.2);
  cairo_save(cr);
  cairo_scale(cr, 1.0, 0.8);
  cairo_arc(cr, 0, 0, s, 0, 2 * M_PI);
  cairo_restore(cr);
  setRgb(cr, hex(0xd91c25));
  cairo_fill(cr);
  for (double k : {-0.5, 0.0, 0.5}) {
    cairo_save(cr);
    cairo_scale(cr, std::max(0.05, 1 - std::abs(k) * 1.2), 0.8);
    cairo_arc(cr, 0, 0, s, -M_PI / 2, M_PI / 2);
    cairo_restore(cr);
    setRgb(cr, kDeepRed, 0.6);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
  }
  cairo_rectangle(cr, -s * 0.45, -s * 0.92, s * 0.9, s * 0.2);
  cairo_rectangle(cr, -s * 0.45, s * 0.72, s * 0.9, s * 0.2);
  setRgb(cr, kGold);
  cairo_fill(cr);
  for (int i = -2; i <= 2; i++) {
    cairo_move_to(cr, i * s * 0.1, s * 0.92);
    cairo_line_to(cr, i * s * 0.12, s * 1.5);
  }
  goldStroke(cr, 0.9);
}

void firework(cairo_t* cr, double s, Rgb colour) {
  for (int i = 0; i < 14; i++) {
    double a = i * 2 * M_PI / 14;
    cairo_move_to(cr, std::cos(a) * s * 0.25, std::sin(a) * s * 0.25);
    cairo_line_to(cr, std::cos(a) * s, std::sin(a) * s);
    setRgb(cr, colour, 0.9);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    cairo_arc(cr, std::cos(a) * s * 1.1, std::sin(a) * s * 1.1, 1.3, 0, 2 * M_PI);
    setRgb(cr, kLightGold);
    cairo_fill(cr);
  }
}

void knot(cairo_t* cr, double s) {
  cairo_save(cr);
  cairo_rotate(cr, M_PI / 4);
  for (double o : {-0.35, 0.35}) {
    cairo_rectangle(cr, -s * 0.5 + o * s, -s * 0.5, s, s);
    cairo_rectangle(cr, -s * 0.5, -s * 0.5 + o * s, s, s);
  }
  setRgb(cr, hex(0xd0202a));
  cairo_set_line_width(cr, s * 0.16);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_move_to(cr, 0, s * 0.8);
  cairo_line_to(cr, -s * 0.25, s * 1.8);
  cairo_move_to(cr, 0, s * 0.8);
  cairo_line_to(cr, s * 0.25, s * 1.8);
  setRgb(cr, hex(0xd0202a));
  cairo_set_line_width(cr, s * 0.12);
  cairo_stroke(cr);
}

// Each corner's motif, placed in its cap; `mirror` flips it for the right-hand corners.
void inCorner(cairo_t* cr, double x, double y, bool mirror, const std::function<void()>& motif) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  if (mirror) cairo_scale(cr, -1, 1);
  motif();
  cairo_restore(cr);
}

void newYearCellOrnaments(const FrameSpec& f, cairo_t* cr) {
  const double W = f.width(), H = f.height(), k = 15;
  const double corners[4][2] = {{k, k}, {W - k, k}, {k, H - k}, {W - k, H - k}};
  for (int i = 0; i < 4; i++) {
    inCorner(cr, corners[i][0], corners[i][1], i % 2 == 1, [&] {
      switch (f.variant) {
        case 0: cloud(cr, 10); break;
        case 1: blossom(cr, 11, hex(0xf6b3c4)); break;
        case 2: coin(cr, 11); break;
        default: knot(cr, 9); break;
      }
    });
  }
}

void newYearMainOrnaments(const FrameSpec& f, cairo_t* cr) {
  const double W = f.width(), H = f.height();
  auto four = [&](double inset, const std::function<void(int)>& motif) {
    const double pos[4][2] = {{inset, inset}, {W - inset, inset}, {inset, H - inset}, {W - inset, H - inset}};
    for (int i = 0; i < 4; i++)
      inCorner(cr, pos[i][0], pos[i][1], i % 2 == 1, [&] {
        cairo_scale(cr, 1.3, 1.3);
        motif(i);
      });
  };
  switch (f.variant) {
    case 0:  // lanterns hang from the top corners, coins sit at the bottom
      four(40, [&](int i) {
        if (i < 2) cairo_translate(cr, 14, 22), lantern(cr, 18);
        else coin(cr, 16);
      });
      break;
    case 1:  // a plum branch in every corner
      four(36, [&](int) {
        cairo_move_to(cr, -30, -30);
        cairo_curve_to(cr, 0, -20, 10, 10, 40, 20);
        setRgb(cr, hex(0x4a2a1a));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_translate(cr, 0, -8), blossom(cr, 10, hex(0xf7b6c8));
        cairo_translate(cr, 26, 22), blossom(cr, 8, hex(0xffffff));
        cairo_translate(cr, -40, -30), blossom(cr, 6, hex(0xf7b6c8));
      });
      break;
    case 2:  // 福 diamonds with knots
      four(40, [&](int i) {
        if (i < 2) diamondChar(cr, 20, "福");
        else cairo_translate(cr, 8, -10), knot(cr, 14);
      });
      break;
    case 3:  // gold clouds
      four(38, [&](int) {
        cloud(cr, 22);
        cairo_translate(cr, 18, 26), cloud(cr, 12);
      });
      break;
    case 4:  // fireworks
      four(42, [&](int i) { firework(cr, 26, i % 2 ? hex(0xffd25a) : hex(0xff6a5a)); });
      break;
    case 5:  // coins strung on a red cord
      four(34, [&](int) {
        cairo_move_to(cr, -20, -20);
        cairo_line_to(cr, 30, 30);
        setRgb(cr, hex(0xd0202a));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        for (int j = 0; j < 3; j++) cairo_save(cr), cairo_translate(cr, -12 + j * 17, -12 + j * 17), coin(cr, 9), cairo_restore(cr);
      });
      break;
    case 6:  // 春 diamonds at the top, blossoms at the bottom
      four(40, [&](int i) {
        if (i < 2) diamondChar(cr, 20, "春");
        else blossom(cr, 16, hex(0xf6b3c4));
      });
      break;
    default:  // lanterns all round with small fireworks
      four(40, [&](int i) {
        if (i < 2) cairo_translate(cr, 14, 22), lantern(cr, 16);
        else firework(cr, 20, hex(0xffd25a));
      });
      break;
  }
}

// ------------------------------------------------------------------ frames

kit::Image drawFrame(const FrameSpec& f) {
  Canvas c(f.width(), f.height());
  switch (f.set) {
    case FrameSet::InstantPrint: drawInstantPrint(f, c); break;
    case FrameSet::TornPaper: drawTornPaper(f, c); break;
    case FrameSet::NewYearCell: drawNewYearBand(f, c, 3, f.capTop - 3); break;
    case FrameSet::NewYearMain: drawNewYearBand(f, c, 2, 38); break;
  }
  // The window is clear: its middle tile repeats across the whole photo, so not even a
  // shadow may fall into it.
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++)
      if (inHole(f, x, y)) c.a[size_t(y * c.w + x)] = 0;
  cairo_surface_t* s = toSurface(c);
  cairo_t* cr = cairo_create(s);
  // Ornaments may not reach the middle tile's row or column: they would repeat.
  cairo_rectangle(cr, 0, 0, f.width(), f.height());
  cairo_rectangle(cr, f.capLeft, 0, kTile, f.height());
  cairo_rectangle(cr, 0, f.capTop, f.width(), kTile);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_new_path(cr);
  switch (f.set) {
    case FrameSet::InstantPrint: instantPrintOrnaments(f, cr); break;
    case FrameSet::TornPaper: tornPaperOrnaments(f, cr); break;
    case FrameSet::NewYearCell: newYearCellOrnaments(f, cr); break;
    case FrameSet::NewYearMain: newYearMainOrnaments(f, cr); break;
  }
  cairo_destroy(cr);
  kit::Image image = toImage(s);
  cairo_surface_destroy(s);
  return image;
}

std::vector<uint8_t> insetBlock(const FrameSpec& f) {
  std::vector<uint8_t> out;
  // The tag, the caps (top, left, bottom, right), then the shadow (left, right, top, bottom).
  const uint32_t values[] = {0x6E705463u, uint32_t(f.capTop), uint32_t(f.capLeft), uint32_t(f.capBottom),
                             uint32_t(f.capRight), uint32_t(f.shadowLeft), uint32_t(f.shadowRight),
                             uint32_t(f.shadowTop), uint32_t(f.shadowBottom)};
  for (uint32_t v : values)
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
  return out;
}

// ------------------------------------------------------------------ papers

kit::Image drawPaper(int variant) {
  const int W = collage_art::kPaperWidth, H = collage_art::kPaperHeight;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* cr = cairo_create(s);
  if (variant == 1) {
    // Rice paper with plum branches.
    setRgb(cr, hex(0xf6efe0));
    cairo_paint(cr);
    for (int i = 0; i < 9; i++) {
      double x = 60 + hash2(i, 1) * 520, y = 60 + hash2(i, 2) * 900, a = hash2(i, 3) * 2 * M_PI;
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_rotate(cr, a);
      cairo_move_to(cr, -90, 0);
      cairo_curve_to(cr, -30, -30, 20, 25, 90, -10);
      setRgb(cr, hex(0x5b3a28), 0.85);
      cairo_set_line_width(cr, 4);
      cairo_stroke(cr);
      for (int j = 0; j < 4; j++) {
        cairo_save(cr);
        cairo_translate(cr, -60 + j * 45, -10 + 14 * std::sin(j * 1.7));
        blossom(cr, 9 + 4 * hash2(i, j), j % 2 ? hex(0xe8415a) : hex(0xf08aa0));
        cairo_restore(cr);
      }
      cairo_restore(cr);
    }
  } else {
    // Red paper: a gold lattice (0) or scattered clouds (2).
    setRgb(cr, variant == 0 ? hex(0xb0141c) : hex(0x8d0f17));
    cairo_paint(cr);
    cairo_pattern_t* glow = cairo_pattern_create_radial(W / 2.0, H / 2.0, 50, W / 2.0, H / 2.0, H * 0.7);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.35, 0.25, 0.25);
    cairo_pattern_add_color_stop_rgba(glow, 1, 0.2, 0, 0, 0.35);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    if (variant == 0) {
      for (int x = -H; x < W + H; x += 48) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + H, H);
        cairo_move_to(cr, x, H);
        cairo_line_to(cr, x + H, 0);
      }
      setRgb(cr, kGold, 0.22);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
      for (int y = 0; y < H; y += 48)
        for (int x = (y / 48) % 2 ? 24 : 0; x < W; x += 48) {
          cairo_arc(cr, x, y + 0.5 * 0, 2.5, 0, 2 * M_PI);
          setRgb(cr, kLightGold, 0.5);
          cairo_fill(cr);
        }
    } else {
      for (int i = 0; i < 26; i++) {
        cairo_save(cr);
        cairo_translate(cr, hash2(i, 4) * W, hash2(i, 5) * H);
        double sc = 0.8 + hash2(i, 6) * 1.2;
        cairo_scale(cr, sc, sc);
        cairo_push_group(cr);
        cloud(cr, 16);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.35);
        cairo_restore(cr);
      }
    }
  }
  cairo_destroy(cr);
  kit::Image image = toImage(s);
  cairo_surface_destroy(s);
  return image;
}

kit::Image drawWaitingTile() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
  cairo_t* cr = cairo_create(s);
  setRgb(cr, hex(0xe4e4e6));
  cairo_paint(cr);
  for (int x = -40; x < 80; x += 10) {
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x + 40, 40);
  }
  setRgb(cr, hex(0xd6d6da));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_destroy(cr);
  kit::Image image = toImage(s);
  cairo_surface_destroy(s);
  return image;
}

// ------------------------------------------------------------------ contact sheet

cairo_surface_t* surfaceOf(const kit::Image& image) {
  auto bytes = image.toBytes(kit::PixelLayout::BGRAPremultiplied);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.pixelWidth(), image.pixelHeight());
  cairo_surface_flush(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < image.pixelHeight(); y++)
    std::copy_n(bytes.data() + size_t(y) * size_t(image.pixelWidth()) * 4, size_t(image.pixelWidth()) * 4,
                cairo_image_surface_get_data(s) + y * stride);
  cairo_surface_mark_dirty(s);
  return s;
}

// Draws a frame stretched as the program does: caps kept, the middle repeated in whole
// tiles, the result as large as whole tiles allow inside (w, h).
void drawStretched(cairo_t* cr, cairo_surface_t* frame, const FrameSpec& f, double x, double y, int w, int h) {
  const int l = f.capLeft, r = f.capRight, t = f.capTop, b = f.capBottom;
  const int nx = std::max(0, (w - l - r) / kTile), ny = std::max(0, (h - t - b) / kTile);
  auto piece = [&](int sx, int sy, int sw, int sh, double dx, double dy) {
    cairo_save(cr);
    cairo_rectangle(cr, dx, dy, sw, sh);
    cairo_clip(cr);
    cairo_set_source_surface(cr, frame, dx - sx, dy - sy);
    cairo_paint(cr);
    cairo_restore(cr);
  };
  const int cols[3] = {l, kTile, r}, colSrc[3] = {0, l, l + kTile};
  const int rows[3] = {t, kTile, b}, rowSrc[3] = {0, t, t + kTile};
  const int reps[2] = {nx, ny};
  double dy = y;
  for (int ry = 0; ry < 3; ry++) {
    int repY = ry == 1 ? reps[1] : 1;
    for (int iy = 0; iy < repY; iy++) {
      double dx = x;
      for (int rx = 0; rx < 3; rx++) {
        int repX = rx == 1 ? reps[0] : 1;
        for (int ix = 0; ix < repX; ix++) {
          piece(colSrc[rx], rowSrc[ry], cols[rx], rows[ry], dx, dy);
          dx += cols[rx];
        }
      }
      dy += rows[ry];
    }
  }
}

// A stand-in photo: sky, hills and a sun.
void fakePhoto(cairo_t* cr, double x, double y, double w, double h, int seed) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.45 + 0.1 * (seed % 3), 0.66, 0.86);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.95, 0.86, 0.7);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
  cairo_arc(cr, x + w * 0.72, y + h * 0.3, w * 0.09, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 1, 0.9, 0.6);
  cairo_fill(cr);
  cairo_move_to(cr, x, y + h * 0.75);
  cairo_curve_to(cr, x + w * 0.3, y + h * 0.5, x + w * 0.6, y + h * 0.85, x + w, y + h * 0.6);
  cairo_line_to(cr, x + w, y + h);
  cairo_line_to(cr, x, y + h);
  cairo_set_source_rgb(cr, 0.25, 0.45 + 0.05 * seed, 0.3);
  cairo_fill(cr);
  cairo_restore(cr);
}

bool writeContactSheet(const std::string& path, const std::vector<FrameSpec>& specs, const std::vector<kit::Image>& frames,
                       const std::vector<kit::Image>& papers) {
  const int cellW = 220, cellH = 260, gap = 24, cols = 6;
  const int mainW = 320, mainH = 514;  // main frames at half size over a paper
  const int W = cols * (cellW + gap) + gap;
  const int cellRows = 2;
  const int H = gap + cellRows * (cellH + gap) + 2 * (mainH + gap) + 40;
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.86, 0.85, 0.82);
  cairo_paint(cr);
  int cellIndex = 0, mainIndex = 0;
  for (size_t i = 0; i < specs.size(); i++) {
    const FrameSpec& f = specs[i];
    cairo_surface_t* frame = surfaceOf(frames[i]);
    if (f.set != FrameSet::NewYearMain) {
      double x = gap + (cellIndex % cols) * (cellW + gap), y = gap + (cellIndex / cols) * (cellH + gap);
      // The cell is shown at 1x; the frame image is built at 2x and scaled down, as on screen.
      const int builtW = 2 * cellW, builtH = 2 * cellH;
      const int fw = f.capLeft + f.capRight + (builtW - f.capLeft - f.capRight) / kTile * kTile;
      const int fh = f.capTop + f.capBottom + (builtH - f.capTop - f.capBottom) / kTile * kTile;
      if (f.set == FrameSet::NewYearCell) {
        cairo_save(cr);
        cairo_rectangle(cr, x - 6, y - 6, cellW + 12, cellH + 12);
        cairo_clip(cr);
        cairo_surface_t* p = surfaceOf(papers[size_t(i % 3)]);
        cairo_set_source_surface(cr, p, x - 200, y - 200);
        cairo_paint(cr);
        cairo_surface_destroy(p);
        cairo_restore(cr);
      }
      fakePhoto(cr, x + f.shadowLeft, y + f.shadowTop, fw / 2.0 - f.shadowLeft - f.shadowRight,
                fh / 2.0 - f.shadowTop - f.shadowBottom, cellIndex);
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, 0.5, 0.5);
      drawStretched(cr, frame, f, 0, 0, builtW, builtH);
      cairo_restore(cr);
      cellIndex++;
    } else {
      double x = gap + (mainIndex % 4) * (mainW + gap), y = gap + cellRows * (cellH + gap) + (mainIndex / 4) * (mainH + gap);
      // Shown at a quarter of the 2x canvas: half a point per pixel of the sheet.
      cairo_surface_t* p = surfaceOf(papers[size_t(mainIndex % 3)]);
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, 0.5, 0.5);
      cairo_set_source_surface(cr, p, 0, 0);
      cairo_paint(cr);
      fakePhoto(cr, 140, 200, 360, 280, mainIndex);
      fakePhoto(cr, 140, 540, 360, 280, mainIndex + 1);
      drawStretched(cr, frame, f, 0, 0, collage_art::kPaperWidth, collage_art::kPaperHeight);
      cairo_restore(cr);
      cairo_surface_destroy(p);
      mainIndex++;
    }
    cairo_surface_destroy(frame);
  }
  cairo_destroy(cr);
  bool ok = cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(sheet);
  return ok;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (bytes.empty() || !kit::writeFileAtomic(path, bytes, 0644)) {
    std::fprintf(stderr, "qv_collage_art_gen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <resources folder> <contact sheet png> <stamp file>\n", argv[0]);
    return 2;
  }
  const std::string folder = kit::joinPath(argv[1], "DIY");
  kit::makeDirectories(folder);
  bool ok = true;
  const auto specs = collage_art::frameSpecs();
  std::vector<kit::Image> frames;
  for (const FrameSpec& f : specs) {
    frames.push_back(drawFrame(f));
    auto png = kit::insertPNGChunkAfterHeader(kit::encodePNG(frames.back()), "npTc", insetBlock(f));
    ok = writeBytes(kit::joinPath(folder, f.name), png) && ok;
  }
  std::vector<kit::Image> papers;
  for (size_t i = 0; i < collage_art::paperNames().size(); i++) {
    papers.push_back(drawPaper(int(i)));
    ok = writeBytes(kit::joinPath(folder, collage_art::paperNames()[i]), kit::encodeJPEG(papers.back(), 0.9)) && ok;
  }
  ok = writeBytes(kit::joinPath(folder, "waitingcolor@2x.png"), kit::encodePNG(drawWaitingTile())) && ok;
  ok = writeContactSheet(argv[2], specs, frames, papers) && ok;
  if (ok) ok = kit::writeFileAtomic(argv[3], std::string("collage art\n"), 0644);
  return ok ? 0 : 1;
}
