// Drawing view trees with Cairo: a view's background, custom drawing, subviews and
// border, with alpha, transforms and corner clips, from each view's presentation state.
#pragma once

#include <functional>

#include "platform/media/Image.h"
#include "platform/foundation/Geometry.h"

typedef struct _cairo cairo_t;

namespace kit {

class View;

// Draws `view` placed in its superview's coordinates (the context's user space is that
// superview's, in points; `scale` is pixels per point).
void renderView(const View& view, cairo_t* cr, double scale);

// Draws the view's own content and subviews with its bounds origin at the context's
// origin, leaving out its position, transform and hidden flag (a snapshot of the view).
void renderViewContents(const View& view, cairo_t* cr, double scale);

// A bitmap of the view's bounds at `scale` pixels per point (sizes truncated to whole
// pixels), tagged with that scale. Runs pending layout first. Empty for an empty view.
// Views taller than a Cairo surface may be are drawn in bands into one bitmap; a view
// wider than that gives the empty image.
Image renderViewToImage(View& view, double scale);

class GraphicsContext;

// A transparent bitmap of width x height pixels drawn by `draw` (user space in points,
// `scale` pixels each), tagged with that scale. Empty when a side is not positive.
Image drawImageOfSize(int pixelWidth, int pixelHeight, double scale,
                      const std::function<void(GraphicsContext&)>& draw);

// The screen: every visible window, bottom to top, on black; scale pixels per point.
void renderScreen(cairo_t* cr, double scale);
Image screenshot(double scale);

}  // namespace kit
