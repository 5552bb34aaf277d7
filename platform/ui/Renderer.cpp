/*
 * Draws view trees with Cairo. renderView places a view by its presentation state's centre,
 * transform and size. drawWithAlpha then draws it directly, through a group for partial alpha, or
 * through a mask view when one is set. drawBody draws the background, the view's own drawing, the
 * subviews recursively and the border. The public helpers render into a fresh ARGB32 surface and
 * copy it into an Image, using bands when a view is taller than a Cairo surface may be.
 */
#include "platform/ui/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageSurfaceCache.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace kit {

namespace {

void drawBody(const View& view, const LayerState& s, GraphicsContext& g) {
  cairo_t* cr = g.cairo();
  Rect local(0, 0, s.bounds.width(), s.bounds.height());
  if (s.backgroundColor.isVisible()) {
    g.setFillColor(s.backgroundColor);
    g.fillRoundedRect(local, s.cornerRadius);
  }
  cairo_save(cr);
  if (view.clipsToBounds()) g.clipToRoundedRect(local, s.cornerRadius);
  // Shifting by the bounds origin scrolls the content: a bounds y of 100 moves the drawing and the
  // subviews 100 points up.
  cairo_translate(cr, -s.bounds.x(), -s.bounds.y());
  const_cast<View&>(view).drawRect(g, s.bounds);
  for (auto& sub : view.subviews()) renderView(*sub, cr, g.scale());
  const_cast<View&>(view).drawOverSubviews(g, s.bounds);
  cairo_restore(cr);
  if (s.borderWidth > 0 && s.borderColor.isVisible()) {
    // The border lies inside the bounds, over the content.
    double w = s.borderWidth;
    g.setStrokeColor(s.borderColor);
    g.setLineWidth(w);
    // Example: a width of 2 strokes a rect inset by 1 with radius r−1, so the stroke's outer edge
    // meets the edge of the bounds.
    g.strokeRoundedRect(local.insetBy(w / 2, w / 2), std::max(0.0, s.cornerRadius - w / 2));
  }
}

// The body drawn through the mask view's alpha. The mask sits in the bounds space, as
// the subviews do.
void drawMasked(const View& view, const View& mask, const LayerState& s, GraphicsContext& g) {
  cairo_t* cr = g.cairo();
  // The body and the mask are each drawn into a group; the mask's alpha then paints the body.
  cairo_push_group(cr);
  drawBody(view, s, g);
  cairo_pattern_t* content = cairo_pop_group(cr);
  cairo_push_group(cr);
  cairo_translate(cr, -s.bounds.x(), -s.bounds.y());
  renderView(mask, cr, g.scale());
  cairo_pattern_t* alpha = cairo_pop_group(cr);
  cairo_set_source(cr, content);
  cairo_mask(cr, alpha);
  cairo_pattern_destroy(alpha);
  cairo_pattern_destroy(content);
}

void drawWithAlpha(const View& view, const LayerState& s, cairo_t* cr, double scale) {
  GraphicsContext g(cr, scale);
  const View* mask = view.maskView().get();
  auto draw = [&] {
    if (mask) drawMasked(view, *mask, s, g);
    else drawBody(view, s, g);
  };
  // Partial alpha goes through a group so overlapping subviews fade as one picture instead of
  // showing through each other.
  if (s.alpha >= 1) {
    draw();
    return;
  }
  cairo_push_group(cr);
  draw();
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, s.alpha);
}

}  // namespace

void renderView(const View& view, cairo_t* cr, double scale) {
  const LayerState& s = view.presentationState();
  // Hidden or fully transparent views skip their whole subtree.
  if (view.isHidden() || s.alpha <= 0) return;
  cairo_save(cr);
  // Translating to the centre first makes the transform turn and scale around the view's centre
  // before moving to its top-left corner.
  cairo_translate(cr, s.center.x, s.center.y);
  if (!s.transform.isIdentity()) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, s.transform.a, s.transform.b, s.transform.c, s.transform.d,
                      s.transform.tx, s.transform.ty);
    cairo_transform(cr, &m);
  }
  cairo_translate(cr, -s.bounds.width() / 2, -s.bounds.height() / 2);
  drawWithAlpha(view, s, cr, scale);
  cairo_restore(cr);
}

// Unlike renderView, it ignores the view's centre and transform and draws the view at the
// context's origin.
void renderViewContents(const View& view, cairo_t* cr, double scale) {
  const LayerState& s = view.presentationState();
  cairo_save(cr);
  drawWithAlpha(view, s, cr, scale);
  cairo_restore(cr);
}

namespace {
// Cairo's largest image surface side, and the height of the bands a taller view is
// drawn in.
constexpr int kMaxSurfaceSide = 32767;
constexpr int kBandHeight = 8192;

struct Canvas {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  Canvas(int w, int h) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr = cairo_create(surface);
  }
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // Cairo reports a failed surface through the context's status.
  bool ok() const { return cairo_status(cr) == CAIRO_STATUS_SUCCESS; }
};
}  // namespace

Image renderViewToImage(View& view, double scale) {
  view.layoutIfNeeded();
  // Pixel sizes truncate: 100.6 points at scale 2 give 201 pixels.
  int w = int(view.bounds().width() * scale), h = int(view.bounds().height() * scale);
  if (w <= 0 || h <= 0 || scale <= 0) return {};
  if (w > kMaxSurfaceSide) return {};
  // Example: h 40000 draws bands at 0, 8192, 16384, 24576 and 32768, the last 7232 rows high.
  if (h > kMaxSurfaceSide) {
    // Taller than one surface may be: drawn in bands, each band's rows copied into one
    // bitmap.
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (int top = 0; top < h; top += kBandHeight) {
      const int bh = std::min(kBandHeight, h - top);
      Canvas band(w, bh);
      if (!band.ok()) return {};
      // Moving up by top pixels before scaling puts rows top to top+bh of the full view in the
      // band.
      cairo_translate(band.cr, 0, -top);
      cairo_scale(band.cr, scale, scale);
      renderViewContents(view, band.cr, scale);
      const Image piece = imageFromSurface(band.surface, scale);
      if (piece.isEmpty()) return {};
      // Each band lands top × w × 4 bytes into the bitmap.
      std::copy(piece.rgba(), piece.rgba() + size_t(w) * size_t(bh) * 4, rgba.begin() + ptrdiff_t(size_t(top) * size_t(w) * 4));
    }
    return Image::fromRGBA(std::move(rgba), w, h, scale);
  }
  Canvas c(w, h);
  if (!c.ok()) return {};
  cairo_scale(c.cr, scale, scale);
  renderViewContents(view, c.cr, scale);
  return imageFromSurface(c.surface, scale);
}

Image drawImageOfSize(int pixelWidth, int pixelHeight, double scale,
                      const std::function<void(GraphicsContext&)>& draw) {
  // A non-positive size or scale gives an empty image.
  if (pixelWidth <= 0 || pixelHeight <= 0 || scale <= 0) return {};
  Canvas c(pixelWidth, pixelHeight);
  if (!c.ok()) return {};
  cairo_scale(c.cr, scale, scale);
  GraphicsContext context(c.cr, scale);
  draw(context);
  return imageFromSurface(c.surface, scale);
}

void renderScreen(cairo_t* cr, double scale) {
  cairo_save(cr);
  // The screen starts black; the windows then draw in order, each over the earlier ones, skipping
  // hidden ones.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  auto windows = Application::shared().windows();
  for (Window* w : windows) {
    if (w->isHidden()) continue;
    // Pending layout runs before the window is drawn.
    w->layoutIfNeeded();
    renderView(*w, cr, scale);
  }
  cairo_restore(cr);
}

Image screenshot(double scale) {
  Rect screen = Screen::main().bounds();
  // Screen points times the scale, truncated, give the pixel size.
  int w = int(screen.width() * scale), h = int(screen.height() * scale);
  if (w <= 0 || h <= 0) return {};
  Canvas c(w, h);
  if (!c.ok()) return {};
  renderScreen(c.cr, scale);
  return imageFromSurface(c.surface, scale);
}

}  // namespace kit
