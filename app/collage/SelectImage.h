// One photo picked for a collage: its asset identity and its full-screen image, which
// the picker fills in on the resource queue after the pick (so the image is guarded).
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/media/Image.h"

class SelectImage {
 public:
  SelectImage() = default;
  SelectImage(std::string imageUrlKey, std::string imageUrl)
      : imageUrlKey_(std::move(imageUrlKey)), imageUrl_(std::move(imageUrl)) {}

  const std::string& imageUrlKey() const { return imageUrlKey_; }
  void setImageUrlKey(std::string key) { imageUrlKey_ = std::move(key); }
  const std::string& imageUrl() const { return imageUrl_; }
  void setImageUrl(std::string url) { imageUrl_ = std::move(url); }

  // Empty until loaded.
  kit::Image image() const {
    std::lock_guard lock(mutex_);
    return image_;
  }
  void setImage(kit::Image image) {
    std::lock_guard lock(mutex_);
    image_ = std::move(image);
  }

 private:
  std::string imageUrlKey_;
  std::string imageUrl_;
  mutable std::mutex mutex_;
  kit::Image image_;
};

using SelectImagePtr = std::shared_ptr<SelectImage>;
