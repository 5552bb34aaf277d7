/*
 * Implements the drawing calls on a Cairo context. Transforms, clips and path building go straight
 * to Cairo. The stored fill colour, stroke colour and line width are applied only when a fill or
 * stroke runs, so the setters never touch Cairo. Images come as Cairo surfaces from
 * ImageSurfaceCache and are drawn inside cairo_save/cairo_restore with a clip and their own
 * transforms. scale_, the device pixels per point, chooses the sampling filter and snaps
 * nine-slice edges to whole pixels.
 */
#include "platform/ui/GraphicsContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/ImageSurfaceCache.h"

namespace kit {

namespace {

void setColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Maps the stored bitmap (w x h pixels) onto its upright position.
cairo_matrix_t orientationMatrix(ImageOrientation o, double w, double h) {
  // The matrix maps stored pixel coordinates to upright ones; for Down, pixel (x, y) goes to (w -
  // x, h - y).
  cairo_matrix_t m;
  switch (o) {
    case ImageOrientation::Up: cairo_matrix_init(&m, 1, 0, 0, 1, 0, 0); break;
    case ImageOrientation::Down: cairo_matrix_init(&m, -1, 0, 0, -1, w, h); break;
    case ImageOrientation::Left: cairo_matrix_init(&m, 0, -1, 1, 0, 0, w); break;
    case ImageOrientation::Right: cairo_matrix_init(&m, 0, 1, -1, 0, h, 0); break;
    case ImageOrientation::UpMirrored: cairo_matrix_init(&m, -1, 0, 0, 1, w, 0); break;
    case ImageOrientation::DownMirrored: cairo_matrix_init(&m, 1, 0, 0, -1, 0, h); break;
    case ImageOrientation::LeftMirrored: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
    case ImageOrientation::RightMirrored: cairo_matrix_init(&m, 0, -1, -1, 0, h, w); break;
  }
  return m;
}

// Smooth enough for photos scaled down a lot, fast for the usual 1:1 and 2:1 cases.
cairo_filter_t filterFor(double sx, double sy) {
  // sx and sy are device pixels per image pixel. For example, a 1000-pixel image drawn 200 points
  // wide at scale 2 gives 0.4 and uses the smoother filter.
  return (sx < 0.5 || sy < 0.5) ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR;
}

}  // namespace

void GraphicsContext::save() { cairo_save(cr_); }
void GraphicsContext::restore() { cairo_restore(cr_); }
void GraphicsContext::translate(double x, double y) { cairo_translate(cr_, x, y); }
void GraphicsContext::scaleBy(double sx, double sy) { cairo_scale(cr_, sx, sy); }
void GraphicsContext::rotate(double r) { cairo_rotate(cr_, r); }

void GraphicsContext::concat(const AffineTransform& t) {
  cairo_matrix_t m;
  // AffineTransform's a, b, c, d, tx, ty map in order onto Cairo's xx, yx, xy, yy, x0, y0.
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr_, &m);
}

void GraphicsContext::clipToRect(const Rect& r) {
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  // The clip intersects the current one and is undone only by restore().
  cairo_clip(cr_);
}

void GraphicsContext::roundedPath(const Rect& r, double radius) {
  // The radius is capped at half the shorter side: a 40 x 20 rect with radius 15 uses 10, giving
  // fully round ends.
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  if (radius <= 0) {
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    return;
  }
  double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
  // A new sub-path stops the first arc from being joined by a line to an earlier current point.
  cairo_new_sub_path(cr_);
  // The four corner arcs run clockwise on screen, starting at the top right, and Cairo joins them
  // with the straight sides.
  cairo_arc(cr_, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr_, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
  cairo_arc(cr_, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr_, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr_);
}

void GraphicsContext::clipToRoundedRect(const Rect& r, double radius) {
  roundedPath(r, radius);
  cairo_clip(cr_);
}

void GraphicsContext::fillRect(const Rect& r) {
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  setColor(cr_, fill_);
  cairo_fill(cr_);
}

void GraphicsContext::strokeRect(const Rect& r) { strokeRoundedRect(r, 0); }

void GraphicsContext::fillRoundedRect(const Rect& r, double radius) {
  roundedPath(r, radius);
  setColor(cr_, fill_);
  cairo_fill(cr_);
}

void GraphicsContext::strokeRoundedRect(const Rect& r, double radius) {
  roundedPath(r, radius);
  strokePath();
}

void GraphicsContext::fillEllipse(const Rect& r) {
  cairo_save(cr_);
  // The unit circle is scaled into the rect, and restoring before the fill or stroke keeps the
  // path (Cairo stores it in device space) while the stroke width is not stretched with it.
  cairo_translate(cr_, r.midX(), r.midY());
  cairo_scale(cr_, r.width() / 2, r.height() / 2);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr_);
  setColor(cr_, fill_);
  cairo_fill(cr_);
}

void GraphicsContext::strokeEllipse(const Rect& r) {
  cairo_save(cr_);
  cairo_translate(cr_, r.midX(), r.midY());
  cairo_scale(cr_, r.width() / 2, r.height() / 2);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr_);
  strokePath();
}

void GraphicsContext::clearRect(const Rect& r) {
  cairo_save(cr_);
  // The clear operator is set inside save/restore so later drawing uses the previous operator.
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void GraphicsContext::moveTo(Point p) { cairo_move_to(cr_, p.x, p.y); }
void GraphicsContext::lineTo(Point p) { cairo_line_to(cr_, p.x, p.y); }
void GraphicsContext::addRect(const Rect& r) { cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height()); }
void GraphicsContext::closePath() { cairo_close_path(cr_); }

void GraphicsContext::addArc(Point c, double radius, double a0, double a1, bool clockwise) {
  // y grows downwards, so the platform's clockwise is Cairo's positive direction.
  if (clockwise) cairo_arc(cr_, c.x, c.y, radius, a0, a1);
  else cairo_arc_negative(cr_, c.x, c.y, radius, a0, a1);
}

void GraphicsContext::fillPath() {
  setColor(cr_, fill_);
  cairo_fill(cr_);
}

void GraphicsContext::strokePath() {
  setColor(cr_, stroke_);
  // The line width is set at stroke time, in the current user-space units.
  cairo_set_line_width(cr_, lineWidth_);
  cairo_stroke(cr_);
}

void GraphicsContext::drawImage(const Image& image, const Rect& r, double alpha) {
  cairo_surface_t* s = ImageSurfaceCache::shared().surfaceFor(image);
  // A missing surface or an empty rect draws nothing.
  if (!s || r.isEmpty()) return;
  double w = image.pixelWidth(), h = image.pixelHeight();
  double uw = image.uprightPixelWidth(), uh = image.uprightPixelHeight();
  cairo_save(cr_);
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  cairo_clip(cr_);
  cairo_translate(cr_, r.x(), r.y());
  // Scales the upright pixel size to `r`, then the orientation matrix maps the stored bitmap into
  // that upright space.
  double sx = r.width() / uw, sy = r.height() / uh;
  cairo_scale(cr_, sx, sy);
  cairo_matrix_t m = orientationMatrix(image.orientation(), w, h);
  cairo_transform(cr_, &m);
  cairo_set_source_surface(cr_, s, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_), filterFor(sx * scale_, sy * scale_));
  // Padding extends the edge pixels, so bilinear sampling at the rect's border does not fade
  // toward transparent.
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  if (alpha >= 1) cairo_paint(cr_);
  else cairo_paint_with_alpha(cr_, alpha);
  cairo_restore(cr_);
}

void GraphicsContext::drawImage(const Image& source, const Rect& r, const EdgeInsets& caps,
                                double alpha) {
  drawImage(source, r, caps, ResizingMode::Stretch, alpha);
}

void GraphicsContext::drawImage(const Image& source, const Rect& r, const EdgeInsets& caps,
                                ResizingMode mode, double alpha) {
  // Without caps, stretching is a plain draw, which applies the orientation itself.
  if (caps == EdgeInsets{} && mode == ResizingMode::Stretch) return drawImage(source, r, alpha);
  const bool tile = mode == ResizingMode::Tile;
  // The pieces are cut from an upright copy so cap insets refer to the image as shown.
  Image image = source.upright();
  cairo_surface_t* s = ImageSurfaceCache::shared().surfaceFor(image);
  if (!s || r.isEmpty()) return;
  double k = image.scale();  // pixels per point of the image
  double pw = image.pixelWidth(), ph = image.pixelHeight();
  // Source columns and rows in pixels, destination ones in points.
  double sl = std::clamp(caps.left * k, 0.0, pw), sr = std::clamp(caps.right * k, 0.0, pw - sl);
  double st = std::clamp(caps.top * k, 0.0, ph), sb = std::clamp(caps.bottom * k, 0.0, ph - st);
  double dl = sl / k, dr = sr / k, dt = st / k, db = sb / k;
  // Caps wider than `r` shrink in proportion: 10 + 10 points into a width of 12 become 6 + 6.
  if (dl + dr > r.width() && dl + dr > 0) {
    double f = r.width() / (dl + dr);
    dl *= f;
    dr *= f;
  }
  if (dt + db > r.height() && dt + db > 0) {
    double f = r.height() / (dt + db);
    dt *= f;
    db *= f;
  }
  // Edges snapped to device pixels so neighbouring pieces meet without seams.
  auto snap = [&](double v) { return std::round(v * scale_) / scale_; };
  // Four edges on each axis divide source and destination into a 3 x 3 grid of pieces.
  double sxs[4] = {0, sl, pw - sr, pw}, sys[4] = {0, st, ph - sb, ph};
  double dxs[4] = {snap(r.minX()), snap(r.minX() + dl), snap(r.maxX() - dr), snap(r.maxX())};
  double dys[4] = {snap(r.minY()), snap(r.minY() + dt), snap(r.maxY() - db), snap(r.maxY())};
  cairo_save(cr_);
  // With alpha below 1, all pieces are painted opaque into a group that is then painted once at
  // `alpha`.
  if (alpha < 1) cairo_push_group(cr_);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      double sw = sxs[col + 1] - sxs[col], sh = sys[row + 1] - sys[row];
      double dw = dxs[col + 1] - dxs[col], dh = dys[row + 1] - dys[row];
      // Zero caps or clamped insets leave zero-size rows or columns, and those are skipped.
      if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
      cairo_save(cr_);
      cairo_rectangle(cr_, dxs[col], dys[row], dw, dh);
      cairo_translate(cr_, dxs[col], dys[row]);
      // Tiled pieces keep the image's own scale along the axis they repeat on.
      const bool tileX = tile && col == 1, tileY = tile && row == 1;
      // Stretched pieces map source pixels onto the destination size; tiled ones use 1/k so one
      // image pixel is 1/k points.
      cairo_scale(cr_, tileX ? 1 / k : dw / sw, tileY ? 1 / k : dh / sh);
      // A piece samples only its own pixels: a sub-surface keeps the neighbours out.
      cairo_surface_t* piece = cairo_surface_create_for_rectangle(s, sxs[col], sys[row], sw, sh);
      cairo_set_source_surface(cr_, piece, 0, 0);
      cairo_pattern_set_extend(cairo_get_source(cr_),
                               tileX || tileY ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
      cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
      cairo_fill(cr_);
      // Each piece is a new sub-surface and is destroyed right after its fill.
      cairo_surface_destroy(piece);
      cairo_restore(cr_);
    }
  }
  if (alpha < 1) {
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, alpha);
  }
  cairo_restore(cr_);
}

void GraphicsContext::fillLinearGradient(const Rect& r, Point start, Point end, const Color& from,
                                         const Color& to) {
  if (r.isEmpty()) return;
  // End points are given in the unit square of `r`: start (0,0) and end (0,1) in (10, 20, 100, 50)
  // run from (10,20) to (10,70), a vertical gradient.
  cairo_pattern_t* p = cairo_pattern_create_linear(r.x() + start.x * r.width(), r.y() + start.y * r.height(),
                                                   r.x() + end.x * r.width(), r.y() + end.y * r.height());
  cairo_pattern_add_color_stop_rgba(p, 0, from.r, from.g, from.b, from.a);
  cairo_pattern_add_color_stop_rgba(p, 1, to.r, to.g, to.b, to.a);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  cairo_save(cr_);
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  cairo_set_source(cr_, p);
  cairo_fill(cr_);
  cairo_restore(cr_);
  // The pattern can be destroyed after the fill, because the restore has already released it as
  // the source.
  cairo_pattern_destroy(p);
}

void GraphicsContext::fillPattern(const Image& source, const Rect& r) {
  Image image = source.upright();
  cairo_surface_t* s = ImageSurfaceCache::shared().surfaceFor(image);
  if (!s || r.isEmpty()) return;
  cairo_save(cr_);
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  cairo_translate(cr_, r.x(), r.y());
  // Scaling by 1/image.scale() makes each tile its size in points, not pixels.
  cairo_scale(cr_, 1 / image.scale(), 1 / image.scale());
  cairo_set_source_surface(cr_, s, 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_REPEAT);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void GraphicsContext::drawText(const std::string& text, const Rect& r, const TextStyle& style,
                               const Color& color) {
  // Forwards to the free drawText with this context's Cairo handle.
  kit::drawText(cr_, text, r, style, color);
}

}  // namespace kit
