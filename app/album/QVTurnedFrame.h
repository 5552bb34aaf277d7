// Placing a view that may be turned: the frame is the box the turned view covers in its
// superview, so a view turned by a quarter turn gets bounds of the swapped size.
#pragma once

#include <cmath>

#include "platform/ui/View.h"

inline void setTurnedFrame(kit::View& view, const kit::Rect& frame) {
  const kit::AffineTransform& t = view.transform();
  bool quarterTurn = std::abs(t.b) > std::abs(t.a);
  kit::Rect bounds = view.bounds();
  bounds.size = quarterTurn ? kit::Size{frame.height(), frame.width()} : frame.size;
  view.setBounds(bounds);
  view.setCenter(frame.center());
}
