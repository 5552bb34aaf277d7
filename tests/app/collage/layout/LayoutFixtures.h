// Small fixtures shared by the collage layout tests: a style stand-in for generators and
// choosers, and geometry checks over generated cells.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/collage/PuzzleModelStyleDlegate.h"
#include "app/collage/ShufflePhotoRect.h"

struct FakeStyle : PuzzleModelStyleDlegate {
  FakeStyle(kit::Size size, int count, int rule = kFree) : size(size), count(count), rule(rule) {}
  kit::Size getPuzzleSize() override { return size; }
  int getPuzzlePhotoNum() override { return count; }
  int getPuzzleRectRule() override { return rule; }
  kit::Size size;
  int count;
  int rule;
};

// The region a cell was cut from: the cell grown by the gap.
inline kit::Rect regionOf(const ShufflePhotoRect& cell, double gap) {
  kit::Rect f = cell.frame();
  return {f.x() - gap / 2, f.y() - gap / 2, f.width() + gap, f.height() + gap};
}

// Regions lie inside the canvas, do not overlap, and cover it exactly.
inline ::testing::AssertionResult tilesCanvas(const std::vector<ShufflePhotoRectPtr>& cells,
                                              kit::Size canvas, double gap) {
  const double eps = 1e-6;
  double area = 0;
  std::vector<kit::Rect> regions;
  for (const auto& c : cells) regions.push_back(regionOf(*c, gap));
  for (size_t i = 0; i < regions.size(); ++i) {
    const kit::Rect& r = regions[i];
    if (r.minX() < -eps || r.minY() < -eps || r.maxX() > canvas.width + eps ||
        r.maxY() > canvas.height + eps)
      return ::testing::AssertionFailure() << "region " << i << " leaves the canvas";
    area += r.width() * r.height();
    for (size_t j = i + 1; j < regions.size(); ++j) {
      kit::Rect o = r.insetBy(eps, eps).intersection(regions[j]);
      if (!o.isEmpty()) return ::testing::AssertionFailure() << "regions " << i << ", " << j << " overlap";
    }
  }
  if (std::fabs(area - canvas.width * canvas.height) > 1e-3)
    return ::testing::AssertionFailure() << "regions cover " << area << " of "
                                         << canvas.width * canvas.height;
  return ::testing::AssertionSuccess();
}
