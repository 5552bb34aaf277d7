// One collage cell: where it sits on the canvas (centre and size in points), its corner
// radius, its tilt and the inset a frame leaves around the photo. Generators create the
// records; the photo cell adjusts them in place between shuffles, and style controllers
// read them from the collage task queue, hence the guarded fields.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/collage/GuardedRecord.h"
#include "platform/foundation/Geometry.h"

// A closed polygon in cell coordinates that clips the photo.
using ShuffleMaskPath = std::vector<kit::Point>;

class ShufflePhotoRect : public GuardedRecord {
 public:
  ShufflePhotoRect() = default;
  ShufflePhotoRect(kit::Point center, kit::Size size, float corner, float angel)
      : center_(center), size_(size), corner_(corner), angel_(angel) {}

  // Centre (0, 0), size (0, 0), zero insets, angle 0, corner 0, no mask path.
  void resetData();

  std::optional<ShuffleMaskPath> maskpath() const { return read(maskpath_); }
  void setMaskpath(std::optional<ShuffleMaskPath> path) { write(maskpath_, std::move(path)); }
  kit::EdgeInsets insets() const { return read(insets_); }
  void setInsets(kit::EdgeInsets insets) { write(insets_, insets); }
  kit::Point center() const { return read(center_); }
  void setCenter(kit::Point center) { write(center_, center); }
  kit::Size size() const { return read(size_); }
  void setSize(kit::Size size) { write(size_, size); }
  float corner() const { return read(corner_); }
  void setCorner(float corner) { write(corner_, corner); }
  // Rotation in radians about the centre.
  float angel() const { return read(angel_); }
  void setAngel(float angel) { write(angel_, angel); }

  // The unrotated rectangle the cell covers.
  kit::Rect frame() const;

 private:
  std::optional<ShuffleMaskPath> maskpath_;
  kit::EdgeInsets insets_;
  kit::Point center_;
  kit::Size size_;
  float corner_ = 0;
  float angel_ = 0;
};

using ShufflePhotoRectPtr = std::shared_ptr<ShufflePhotoRect>;
