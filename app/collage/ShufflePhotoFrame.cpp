/*
 * Returns the frame record to no frame, under the record's lock.
 */
#include "app/collage/ShufflePhotoFrame.h"

void ShufflePhotoFrame::resetData() {
  std::lock_guard lock(mutex_);
  frameName_.clear();
  frame_tyle_ = kNone;
  frame_width_ = 0;
  frame_color_.reset();
}
