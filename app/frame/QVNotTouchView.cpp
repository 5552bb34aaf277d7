/*
 * Hit testing that returns null for hits on this view itself.
 */
#include "app/frame/QVNotTouchView.h"

kit::View* QVNotTouchView::hitTest(kit::Point p, const kit::Event* event) {
  kit::View* hit = kit::View::hitTest(p, event);
  return hit == this ? nullptr : hit;
}
