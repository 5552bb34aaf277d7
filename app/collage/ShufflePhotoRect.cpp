/*
 * Clears a cell record and derives its unrotated frame from centre and size, both under the record
 * lock.
 */
#include "app/collage/ShufflePhotoRect.h"

void ShufflePhotoRect::resetData() {
  std::lock_guard lock(mutex_);
  maskpath_.reset();
  insets_ = {};
  center_ = {};
  size_ = {};
  corner_ = 0;
  angel_ = 0;
}

kit::Rect ShufflePhotoRect::frame() const {
  std::lock_guard lock(mutex_);
  // Centre (50, 40) with size 20×10 gives origin (40, 35).
  return {center_.x - size_.width / 2, center_.y - size_.height / 2, size_.width, size_.height};
}
