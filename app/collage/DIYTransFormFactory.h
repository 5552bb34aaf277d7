// Item transform records: a cell's zoom and pan, carried to another cell when two cells
// swap photos so that the same part of the photo stays in the middle of the view.
#pragma once

#include <memory>

#include "platform/foundation/Geometry.h"

struct DIYItemTransform {
  float zoomScale = 0;
  kit::Size imageSize;      // the laid-out photo size in the cell
  kit::Point contentOffset;
  kit::Size visibleSize;    // the cell's scroll bounds
};

class DIYTransFormFactory {
 public:
  // A new zero-filled record; the caller owns it.
  static std::unique_ptr<DIYItemTransform> getNewTransform();
  static void releaseTransform(std::unique_ptr<DIYItemTransform> transform);
  // Fills the target's zoom and offset from the source; the caller has set the target's
  // image size and visible size. The width ratio of the two images scales both axes.
  static void getResultTransFormAndModify(const DIYItemTransform& source, DIYItemTransform& target);
};
