#include "app/collage/ShufflePhotoRect.h"

ShufflePhotoRect::ShufflePhotoRect(kit::Point center, kit::Size size, float corner, float angel)
    : center_(center), size_(size), corner_(corner), angel_(angel) {}

void ShufflePhotoRect::resetData() {
  std::lock_guard lock(mutex_);
  maskpath_.reset();
  insets_ = {};
  center_ = {};
  size_ = {};
  corner_ = 0;
  angel_ = 0;
}

std::optional<ShuffleMaskPath> ShufflePhotoRect::maskpath() const {
  std::lock_guard lock(mutex_);
  return maskpath_;
}
void ShufflePhotoRect::setMaskpath(std::optional<ShuffleMaskPath> path) {
  std::lock_guard lock(mutex_);
  maskpath_ = std::move(path);
}
kit::EdgeInsets ShufflePhotoRect::insets() const {
  std::lock_guard lock(mutex_);
  return insets_;
}
void ShufflePhotoRect::setInsets(kit::EdgeInsets insets) {
  std::lock_guard lock(mutex_);
  insets_ = insets;
}
kit::Point ShufflePhotoRect::center() const {
  std::lock_guard lock(mutex_);
  return center_;
}
void ShufflePhotoRect::setCenter(kit::Point center) {
  std::lock_guard lock(mutex_);
  center_ = center;
}
kit::Size ShufflePhotoRect::size() const {
  std::lock_guard lock(mutex_);
  return size_;
}
void ShufflePhotoRect::setSize(kit::Size size) {
  std::lock_guard lock(mutex_);
  size_ = size;
}
float ShufflePhotoRect::corner() const {
  std::lock_guard lock(mutex_);
  return corner_;
}
void ShufflePhotoRect::setCorner(float corner) {
  std::lock_guard lock(mutex_);
  corner_ = corner;
}
float ShufflePhotoRect::angel() const {
  std::lock_guard lock(mutex_);
  return angel_;
}
void ShufflePhotoRect::setAngel(float angel) {
  std::lock_guard lock(mutex_);
  angel_ = angel;
}
kit::Rect ShufflePhotoRect::frame() const {
  std::lock_guard lock(mutex_);
  return {center_.x - size_.width / 2, center_.y - size_.height / 2, size_.width, size_.height};
}
