// Placing a view by the middle of its left or right edge (top-bar buttons and bubbles
// keep that edge while their width changes).
#pragma once

#include "platform/ui/View.h"

inline kit::Point leftCenterOf(const kit::View& view) {
  kit::Rect f = view.frame();
  return {f.origin.x, f.origin.y + f.size.height / 2};
}

inline kit::Point rightCenterOf(const kit::View& view) {
  kit::Rect f = view.frame();
  return {f.origin.x + f.size.width, f.origin.y + f.size.height / 2};
}

inline void placeLeftCenter(kit::View& view, kit::Point p) {
  kit::Rect f = view.frame();
  view.setFrame({p.x, p.y - f.size.height / 2, f.size.width, f.size.height});
}

inline void placeRightCenter(kit::View& view, kit::Point p) {
  kit::Rect f = view.frame();
  view.setFrame({p.x - f.size.width, p.y - f.size.height / 2, f.size.width, f.size.height});
}
