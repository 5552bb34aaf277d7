/*
 * A single store built on first use; one mutex guards the list and every accessor takes it.
 * getPhotoImageSize reaches the list through getUIImageByIndex and does not lock itself, because
 * the mutex is not recursive.
 */
#include "app/collage/PuzzleImageFactory.h"

PuzzleImageFactory& PuzzleImageFactory::getInstance() {
  static PuzzleImageFactory store;
  return store;
}

kit::Image PuzzleImageFactory::getUIImageByIndex(int index) const {
  std::lock_guard lock(mutex_);
  if (index < 0 || size_t(index) >= imageArray_.size() || !imageArray_[size_t(index)]) return {};
  return imageArray_[size_t(index)]->image();
}

kit::Size PuzzleImageFactory::getPhotoImageSize(int index) const {
  kit::Image image = getUIImageByIndex(index);
  return image ? image.size() : kit::Size{};
}

void PuzzleImageFactory::deleteImage(int index) {
  std::lock_guard lock(mutex_);
  if (index < 0 || size_t(index) >= imageArray_.size()) return;
  // Later items move down one place, so any index held for them now points one item further on.
  imageArray_.erase(imageArray_.begin() + index);
}

int PuzzleImageFactory::getImageCount() const {
  std::lock_guard lock(mutex_);
  return int(imageArray_.size());
}

void PuzzleImageFactory::clearImage() {
  std::lock_guard lock(mutex_);
  imageArray_.clear();
}

std::vector<SelectImagePtr> PuzzleImageFactory::imageArray() const {
  std::lock_guard lock(mutex_);
  return imageArray_;
}

void PuzzleImageFactory::setImageArray(std::vector<SelectImagePtr> items) {
  std::lock_guard lock(mutex_);
  imageArray_ = std::move(items);
}
