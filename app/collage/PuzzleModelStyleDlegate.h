// What a cell-layout generator and a per-photo filter chooser ask of their style model.
#pragma once

#include "platform/foundation/Geometry.h"

class PuzzleModelStyleDlegate {
 public:
  // Split rules for getPuzzleRectRule.
  enum RectRule { kColumns = 0, kRows = 1, kFree = 2 };

  virtual ~PuzzleModelStyleDlegate() = default;
  virtual kit::Size getPuzzleSize() = 0;
  virtual int getPuzzlePhotoNum() = 0;
  virtual int getPuzzleRectRule() = 0;
};
