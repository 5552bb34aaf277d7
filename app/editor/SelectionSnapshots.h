// Copies of the paint selection engine's image handed to the display after each step,
// without copying the whole picture every time: a copy the display has let go is filled
// again with only the areas changed since it was last filled. A few copies are kept; one
// of a big photo costs more to make afresh (its memory first touched) than to refresh.
//
// Used from one thread (the engine's); the copies it hands out never change while held.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "app/editor/PaintImage.h"
#include "app/editor/PaintSelection.h"

class SelectionSnapshots {
 public:
  using Snapshot = std::shared_ptr<const paintselect::_Image>;

  // A copy of `image` as it is now; `changed` covers every pixel changed since the last
  // call (the whole picture on the first).
  Snapshot take(const paintselect::_Image& image, const PaintSelection::Area& changed);
  // The same after a change anywhere in the picture.
  Snapshot takeAll(const paintselect::_Image& image);

 private:
  static constexpr size_t kCopies = 3;
  struct Copy {
    std::shared_ptr<paintselect::_Image> image;
    uint64_t version = 0;  // the last change it holds
  };
  struct Change {
    uint64_t version;
    PaintSelection::Area area;
  };

  std::vector<Copy> copies_;
  std::deque<Change> changes_;  // newer than the oldest copy's version
  uint64_t version_ = 0;
};
