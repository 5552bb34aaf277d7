// The paper (canvas background) of a collage style: none (kind -1), a plain colour
// (kind 0), or a picture laid out at `resultsize` with a filter (kind 2). The paper view
// also knows a gradient kind 1, which no style model produces. Guarded like the other
// layout records because the collage queues read it.
#pragma once

#include <memory>
#include <optional>

#include "app/collage/GuardedRecord.h"
#include "platform/media/Image.h"
#include "platform/foundation/Color.h"
#include "platform/foundation/Geometry.h"

class ShuffleStylePaper : public GuardedRecord {
 public:
  enum Kind { kNone = -1, kColor = 0, kGradient = 1, kImage = 2 };

  ShuffleStylePaper() = default;
  // Kind -1, all colours and the image none, corner 0, result size zero, filter 0.
  void resetData();

  kit::Size resultsize() const { return read(resultsize_); }
  void setResultsize(kit::Size size) { write(resultsize_, size); }
  kit::Image paper_image() const { return read(paper_image_); }  // empty when none
  void setPaper_image(kit::Image image) { write(paper_image_, std::move(image)); }
  int paper_filterId() const { return read(paper_filterId_); }
  void setPaper_filterId(int filterId) { write(paper_filterId_, filterId); }
  int paper_tyle() const { return read(paper_tyle_); }
  void setPaper_tyle(int kind) { write(paper_tyle_, kind); }
  std::optional<kit::Color> start_color() const { return read(start_color_); }
  void setStart_color(std::optional<kit::Color> color) { write(start_color_, color); }
  std::optional<kit::Color> paper_color() const { return read(paper_color_); }
  void setPaper_color(std::optional<kit::Color> color) { write(paper_color_, color); }
  float paper_corner() const { return read(paper_corner_); }
  void setPaper_corner(float corner) { write(paper_corner_, corner); }
  std::optional<kit::Color> end_color() const { return read(end_color_); }
  void setEnd_color(std::optional<kit::Color> color) { write(end_color_, color); }

 private:
  kit::Size resultsize_;
  kit::Image paper_image_;
  int paper_filterId_ = 0;
  int paper_tyle_ = kNone;
  std::optional<kit::Color> start_color_;
  std::optional<kit::Color> paper_color_;
  float paper_corner_ = 0;
  std::optional<kit::Color> end_color_;
};

using ShuffleStylePaperPtr = std::shared_ptr<ShuffleStylePaper>;
