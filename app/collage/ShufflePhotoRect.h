// One collage cell: where it sits on the canvas (centre and size in points), its corner
// radius, its tilt and the inset a frame leaves around the photo. Generators create the
// records; the photo cell adjusts them in place between shuffles, and style controllers
// read them from the collage task queue, so every field is read and written under the
// record's own lock.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ui/Geometry.h"

// A closed polygon in cell coordinates that clips the photo.
using ShuffleMaskPath = std::vector<kit::Point>;

class ShufflePhotoRect {
 public:
  ShufflePhotoRect() = default;
  ShufflePhotoRect(kit::Point center, kit::Size size, float corner, float angel);

  // Centre (0, 0), size (0, 0), zero insets, angle 0, corner 0, no mask path.
  void resetData();

  std::optional<ShuffleMaskPath> maskpath() const;
  void setMaskpath(std::optional<ShuffleMaskPath> path);
  kit::EdgeInsets insets() const;
  void setInsets(kit::EdgeInsets insets);
  kit::Point center() const;
  void setCenter(kit::Point center);
  kit::Size size() const;
  void setSize(kit::Size size);
  float corner() const;
  void setCorner(float corner);
  // Rotation in radians about the centre.
  float angel() const;
  void setAngel(float angel);

  // The unrotated rectangle the cell covers.
  kit::Rect frame() const;

 private:
  mutable std::mutex mutex_;
  std::optional<ShuffleMaskPath> maskpath_;
  kit::EdgeInsets insets_;
  kit::Point center_;
  kit::Size size_;
  float corner_ = 0;
  float angel_ = 0;
};

using ShufflePhotoRectPtr = std::shared_ptr<ShufflePhotoRect>;
