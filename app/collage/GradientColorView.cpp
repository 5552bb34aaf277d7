/*
 * Fills its bounds with a linear gradient between a start and an end colour; each setter stores
 * its value and asks for a redraw.
 */
#include "app/collage/GradientColorView.h"

#include "platform/ui/GraphicsContext.h"

GradientColorView::GradientColorView(const kit::Rect& frame) : kit::View(frame) {}

void GradientColorView::setStartingColor(const kit::Color& c) {
  startingColor_ = c;
  setNeedsDisplay();
}

void GradientColorView::setEndingColor(const kit::Color& c) {
  endingColor_ = c;
  setNeedsDisplay();
}

void GradientColorView::setBgColor(const kit::Color& c) {
  startingColor_ = endingColor_ = c;
  setNeedsDisplay();
}

void GradientColorView::setGradientType(int type) {
  // Types 1 to 4 pick ends (0, 0)–(1, 0), (0, 0)–(0, 1), (0, 0)–(1, 1) and (0, 1)–(1, 0); any
  // other type leaves the ends and the drawing unchanged.
  static const kit::Point kEnds[4][2] = {
      {{0, 0}, {1, 0}}, {{0, 0}, {0, 1}}, {{0, 0}, {1, 1}}, {{0, 1}, {1, 0}}};
  if (type < 1 || type > 4) return;
  start_ = kEnds[type - 1][0];
  end_ = kEnds[type - 1][1];
  setNeedsDisplay();
}

void GradientColorView::setStartPoint(kit::Point p) {
  start_ = p;
  setNeedsDisplay();
}

void GradientColorView::setEndPoint(kit::Point p) {
  end_ = p;
  setNeedsDisplay();
}

void GradientColorView::drawRect(kit::GraphicsContext& g, const kit::Rect&) {
  g.fillLinearGradient(bounds(), start_, end_, startingColor_, endingColor_);
}
