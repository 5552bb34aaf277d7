#include "app/collage/ShuffleStylePaper.h"

void ShuffleStylePaper::resetData() {
  std::lock_guard lock(mutex_);
  resultsize_ = {};
  paper_image_ = {};
  paper_filterId_ = 0;
  paper_tyle_ = kNone;
  start_color_.reset();
  paper_color_.reset();
  paper_corner_ = 0;
  end_color_.reset();
}

kit::Size ShuffleStylePaper::resultsize() const {
  std::lock_guard lock(mutex_);
  return resultsize_;
}
void ShuffleStylePaper::setResultsize(kit::Size size) {
  std::lock_guard lock(mutex_);
  resultsize_ = size;
}
kit::Image ShuffleStylePaper::paper_image() const {
  std::lock_guard lock(mutex_);
  return paper_image_;
}
void ShuffleStylePaper::setPaper_image(kit::Image image) {
  std::lock_guard lock(mutex_);
  paper_image_ = std::move(image);
}
int ShuffleStylePaper::paper_filterId() const {
  std::lock_guard lock(mutex_);
  return paper_filterId_;
}
void ShuffleStylePaper::setPaper_filterId(int filterId) {
  std::lock_guard lock(mutex_);
  paper_filterId_ = filterId;
}
int ShuffleStylePaper::paper_tyle() const {
  std::lock_guard lock(mutex_);
  return paper_tyle_;
}
void ShuffleStylePaper::setPaper_tyle(int kind) {
  std::lock_guard lock(mutex_);
  paper_tyle_ = kind;
}
std::optional<kit::Color> ShuffleStylePaper::start_color() const {
  std::lock_guard lock(mutex_);
  return start_color_;
}
void ShuffleStylePaper::setStart_color(std::optional<kit::Color> color) {
  std::lock_guard lock(mutex_);
  start_color_ = color;
}
std::optional<kit::Color> ShuffleStylePaper::paper_color() const {
  std::lock_guard lock(mutex_);
  return paper_color_;
}
void ShuffleStylePaper::setPaper_color(std::optional<kit::Color> color) {
  std::lock_guard lock(mutex_);
  paper_color_ = color;
}
float ShuffleStylePaper::paper_corner() const {
  std::lock_guard lock(mutex_);
  return paper_corner_;
}
void ShuffleStylePaper::setPaper_corner(float corner) {
  std::lock_guard lock(mutex_);
  paper_corner_ = corner;
}
std::optional<kit::Color> ShuffleStylePaper::end_color() const {
  std::lock_guard lock(mutex_);
  return end_color_;
}
void ShuffleStylePaper::setEnd_color(std::optional<kit::Color> color) {
  std::lock_guard lock(mutex_);
  end_color_ = color;
}
