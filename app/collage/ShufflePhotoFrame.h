// A frame drawn around a collage cell or over the whole canvas: none (kind -1), a plain
// border (kind 0) or a frame image looked up by file name (kind 1). Read from the
// collage queues while the main thread reshuffles, hence the lock.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ui/Color.h"

class ShufflePhotoFrame {
 public:
  enum Kind { kNone = -1, kBorder = 0, kImage = 1 };

  ShufflePhotoFrame() = default;
  // Kind -1, no name, width 0, no colour.
  void resetData();

  std::string frameName() const;
  void setFrameName(std::string name);
  int frame_tyle() const;
  void setFrame_tyle(int kind);
  float frame_width() const;
  void setFrame_width(float width);
  std::optional<kit::Color> frame_color() const;
  void setFrame_color(std::optional<kit::Color> color);

 private:
  mutable std::mutex mutex_;
  std::string frameName_;
  int frame_tyle_ = kNone;
  float frame_width_ = 0;
  std::optional<kit::Color> frame_color_;
};

using ShufflePhotoFramePtr = std::shared_ptr<ShufflePhotoFrame>;
