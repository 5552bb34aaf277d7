// The drawing surface handed to View::drawRect: a thin layer over a Cairo context with
// the platform's drawing vocabulary (fills, strokes, paths, images with orientation and
// cap insets, text). Coordinates are points; the context knows its pixel scale.
#pragma once

#include <string>

#include "platform/media/Image.h"
#include "platform/foundation/Color.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/TextLayout.h"

typedef struct _cairo cairo_t;

namespace kit {

class GraphicsContext {
 public:
  // Draws into `cr` (not owned), whose user space is in points, `scale` pixels each.
  GraphicsContext(cairo_t* cr, double scale) : cr_(cr), scale_(scale) {}
  cairo_t* cairo() const { return cr_; }
  double scale() const { return scale_; }

  void save();
  void restore();
  void translate(double x, double y);
  void scaleBy(double sx, double sy);
  void rotate(double radians);
  void concat(const AffineTransform& t);
  void clipToRect(const Rect& r);
  void clipToRoundedRect(const Rect& r, double radius);

  void setFillColor(const Color& c) { fill_ = c; }
  void setStrokeColor(const Color& c) { stroke_ = c; }
  void setLineWidth(double w) { lineWidth_ = w; }

  void fillRect(const Rect& r);
  void strokeRect(const Rect& r);
  void fillRoundedRect(const Rect& r, double radius);
  void strokeRoundedRect(const Rect& r, double radius);
  void fillEllipse(const Rect& r);
  void strokeEllipse(const Rect& r);
  void clearRect(const Rect& r);  // to transparent

  // Paths: build, then fill or stroke (which consume the path).
  void moveTo(Point p);
  void lineTo(Point p);
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  void addRect(const Rect& r);
  void closePath();
  void fillPath();
  void strokePath();

  // The image as shown (orientation applied) stretched into `r`, at `alpha`.
  void drawImage(const Image& image, const Rect& r, double alpha = 1);
  // Nine-slice: corners keep their size, edges stretch along their side, the centre
  // both ways. Insets in the image's points; they shrink in proportion when `r` is
  // smaller than the caps.
  void drawImage(const Image& image, const Rect& r, const EdgeInsets& capInsets, double alpha = 1);
  // Cap insets in a resizing mode: Stretch is the nine-slice above; Tile keeps the corners
  // as they are and repeats the edges and the middle in tiles at the image's own scale,
  // starting at each piece's top left (a partial tile is cut at the far side).
  enum class ResizingMode { Stretch, Tile };
  void drawImage(const Image& image, const Rect& r, const EdgeInsets& capInsets, ResizingMode mode,
                 double alpha = 1);
  // A linear gradient from `from` to `to` filling `r`; the two end points are given in
  // the unit square of `r` ((0, 0) top left, (1, 1) bottom right). Colours are padded
  // beyond the end points.
  void fillLinearGradient(const Rect& r, Point start, Point end, const Color& from, const Color& to);
  // `image` repeated over `r` at its own scale, the first tile at `r`'s origin.
  void fillPattern(const Image& image, const Rect& r);

  // Text wrapped into `r`, top aligned.
  void drawText(const std::string& text, const Rect& r, const TextStyle& style, const Color& color);

 private:
  void roundedPath(const Rect& r, double radius);
  cairo_t* cr_;
  double scale_;
  Color fill_ = Color::black(), stroke_ = Color::black();
  double lineWidth_ = 1;
};

}  // namespace kit
