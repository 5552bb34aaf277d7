// A frame drawn around a collage cell or over the whole canvas: none (kind -1), a plain
// border (kind 0) or a frame image looked up by file name (kind 1). Read from the
// collage queues while the main thread reshuffles, hence the guarded fields.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/collage/GuardedRecord.h"
#include "platform/foundation/Color.h"

class ShufflePhotoFrame : public GuardedRecord {
 public:
  enum Kind { kNone = -1, kBorder = 0, kImage = 1 };

  ShufflePhotoFrame() = default;
  // Kind -1, no name, width 0, no colour.
  void resetData();

  std::string frameName() const { return read(frameName_); }
  void setFrameName(std::string name) { write(frameName_, std::move(name)); }
  int frame_tyle() const { return read(frame_tyle_); }
  void setFrame_tyle(int kind) { write(frame_tyle_, kind); }
  float frame_width() const { return read(frame_width_); }
  void setFrame_width(float width) { write(frame_width_, width); }
  std::optional<kit::Color> frame_color() const { return read(frame_color_); }
  void setFrame_color(std::optional<kit::Color> color) { write(frame_color_, color); }

 private:
  std::string frameName_;
  int frame_tyle_ = kNone;
  float frame_width_ = 0;
  std::optional<kit::Color> frame_color_;
};

using ShufflePhotoFramePtr = std::shared_ptr<ShufflePhotoFrame>;
