// The rules the filter library's tables follow when a group opens, a box is rebuilt or
// a dragged filter is let go, as plain functions of the geometry.
#pragma once

#include <cmath>

#include "platform/foundation/Geometry.h"

namespace filter_group_layout {

// Seconds of every fold, unfold and reload of a group table.
inline constexpr double kTableOperation = 0.32;
// The clone must overlap the favourites box by more than this height to land there.
inline constexpr double kDropOverlap = 15;
inline constexpr double kTableInset = 13, kTableGap = 15;
inline constexpr double kFavoritesHeight = 51;

// The content offset y a table scrolls to before showing the box of a group whose header
// is `header` (in the table's content space): the end of the box just above the tailer
// when it would end below the visible area, but never so far that the header leaves the
// top; 0 when it fits. Only a table of several groups scrolls (`scrolls`).
inline double unfoldScrollTarget(double cellHeight, const kit::Rect& header, double offsetY,
                                 double visibleHeight, double tailerHeight, double topMargin, bool scrolls) {
  if (!scrolls) return 0;
  double h = std::trunc(cellHeight);
  double below = h + header.maxY() - offsetY;
  if (below <= visibleHeight - tailerHeight) return 0;
  double y = h + header.maxY() - visibleHeight + tailerHeight;
  if (header.minY() - y < 0) y = header.minY() - topMargin;
  return y;
}

// How much a table grows when its open box is rebuilt from `oldHeight` (0 without a box)
// to `newHeight`, and whether that is enough to resize the table.
inline double reloadDelta(double newHeight, double oldHeight) { return newHeight - oldHeight + 1; }
inline bool reloadResizes(double delta) { return std::abs(std::trunc(delta)) > 5; }

// The drop test, also the favourites' highlight: only the height of the overlap counts.
// Rounding noise of the scaled clone's frame does not count as height.
inline bool overlapsFavorites(const kit::Rect& clone, const kit::Rect& favorites) {
  kit::Rect overlap = clone.intersection(favorites);
  return !overlap.isEmpty() && overlap.height() - kDropOverlap > 1e-6;
}

// The favourites table's frame at rest, and the normal table's below it.
inline kit::Rect favoritesFrame(double width) {
  return {kTableInset, kTableGap, width - 2 * kTableInset, kFavoritesHeight};
}
inline kit::Rect restingNormalFrame(double width, double height, const kit::Rect& favorites) {
  double y = favorites.maxY() + kTableGap;
  return {kTableInset, y, width - 2 * kTableInset, height - y};
}

// The scroll back to the top before a header's group opens: 0.4 s per screen height.
inline double scrollToTopDuration(double offsetY, double screenHeight) {
  return screenHeight > 0 ? offsetY / screenHeight * 0.4 : 0;
}

}  // namespace filter_group_layout
