#include "app/editor/SelectionSnapshots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using paintselect::_Image;

TEST(SelectionSnapshotsTest, ARecycledCopyTakesEveryChangeSinceItWasFilledAndAHeldOneNeverChanges) {
  const int W = 40, H = 30;
  _Image image = paintselect::create_image(W, H, 4);
  SelectionSnapshots snapshots;
  SelectionSnapshots::Snapshot held = snapshots.takeAll(image);  // the display keeps it
  const std::vector<uint8_t> heldBytes = held->data;

  // Each step changes one area (some reaching outside the picture); its copy is let go
  // at once, so later steps refresh it with only the areas changed since.
  struct Step {
    PaintSelection::Area area;
    uint8_t value;
  } steps[] = {
      {{0, 0, 10, 10}, 1}, {{5, 5, 40, 8}, 2},    {{30, 20, 40, 30}, 3},
      {{0, 29, 40, 30}, 4}, {{12, 3, 13, 27}, 5}, {{-5, -5, 3, 3}, 6},
  };
  auto paint = [&](const Step& s) {
    for (int y = std::max(0, s.area.y0); y < std::min(H, s.area.y1); ++y)
      for (int x = std::max(0, s.area.x0); x < std::min(W, s.area.x1); ++x) image.pixel(x, y)[3] = s.value;
  };
  for (const Step& s : steps) {
    paint(s);
    SelectionSnapshots::Snapshot copy = snapshots.take(image, s.area);
    EXPECT_EQ(copy->data, image.data) << "after the step writing " << int(s.value);
    EXPECT_NE(copy, held);
  }
  EXPECT_EQ(held->data, heldBytes);

  // Let go after all those steps, the first copy catches up on every one of them.
  held.reset();
  const Step last{{20, 10, 25, 15}, 7};
  paint(last);
  SelectionSnapshots::Snapshot a = snapshots.take(image, last.area);
  SelectionSnapshots::Snapshot b = snapshots.takeAll(image);  // `a` still held
  EXPECT_EQ(a->data, image.data);
  EXPECT_EQ(b->data, image.data);
  EXPECT_NE(a, b);
}
