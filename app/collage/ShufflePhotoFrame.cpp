#include "app/collage/ShufflePhotoFrame.h"

void ShufflePhotoFrame::resetData() {
  std::lock_guard lock(mutex_);
  frameName_.clear();
  frame_tyle_ = kNone;
  frame_width_ = 0;
  frame_color_.reset();
}

std::string ShufflePhotoFrame::frameName() const {
  std::lock_guard lock(mutex_);
  return frameName_;
}
void ShufflePhotoFrame::setFrameName(std::string name) {
  std::lock_guard lock(mutex_);
  frameName_ = std::move(name);
}
int ShufflePhotoFrame::frame_tyle() const {
  std::lock_guard lock(mutex_);
  return frame_tyle_;
}
void ShufflePhotoFrame::setFrame_tyle(int kind) {
  std::lock_guard lock(mutex_);
  frame_tyle_ = kind;
}
float ShufflePhotoFrame::frame_width() const {
  std::lock_guard lock(mutex_);
  return frame_width_;
}
void ShufflePhotoFrame::setFrame_width(float width) {
  std::lock_guard lock(mutex_);
  frame_width_ = width;
}
std::optional<kit::Color> ShufflePhotoFrame::frame_color() const {
  std::lock_guard lock(mutex_);
  return frame_color_;
}
void ShufflePhotoFrame::setFrame_color(std::optional<kit::Color> color) {
  std::lock_guard lock(mutex_);
  frame_color_ = color;
}
