// The paper (canvas background) of a collage style: none (kind -1), a plain colour
// (kind 0), or a picture laid out at `resultsize` with a filter (kind 2). The paper view
// also knows a gradient kind 1, which no style model produces. Guarded like the other
// layout records because the collage queues read it.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "platform/media/Image.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

class ShuffleStylePaper {
 public:
  enum Kind { kNone = -1, kColor = 0, kGradient = 1, kImage = 2 };

  ShuffleStylePaper() = default;
  // Kind -1, all colours and the image none, corner 0, result size zero, filter 0.
  void resetData();

  kit::Size resultsize() const;
  void setResultsize(kit::Size size);
  kit::Image paper_image() const;  // empty when none
  void setPaper_image(kit::Image image);
  int paper_filterId() const;
  void setPaper_filterId(int filterId);
  int paper_tyle() const;
  void setPaper_tyle(int kind);
  std::optional<kit::Color> start_color() const;
  void setStart_color(std::optional<kit::Color> color);
  std::optional<kit::Color> paper_color() const;
  void setPaper_color(std::optional<kit::Color> color);
  float paper_corner() const;
  void setPaper_corner(float corner);
  std::optional<kit::Color> end_color() const;
  void setEnd_color(std::optional<kit::Color> color);

 private:
  mutable std::mutex mutex_;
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
