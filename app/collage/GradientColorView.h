// A two-colour linear gradient filling a view; the paper of gradient kind. Types 1 to 4
// run left to right, top to bottom, diagonally down and diagonally up.
#pragma once

#include "platform/foundation/Color.h"
#include "platform/ui/View.h"

class GradientColorView : public kit::View {
 public:
  explicit GradientColorView(const kit::Rect& frame = {});

  const kit::Color& startingColor() const { return startingColor_; }
  void setStartingColor(const kit::Color& c);
  const kit::Color& endingColor() const { return endingColor_; }
  void setEndingColor(const kit::Color& c);
  // Both ends one colour.
  void setBgColor(const kit::Color& c);
  // 1 to 4 as above; any other type changes nothing.
  void setGradientType(int type);
  // End points in the unit square of the view, (0, 0) top left.
  void setStartPoint(kit::Point p);
  void setEndPoint(kit::Point p);
  kit::Point startPoint() const { return start_; }
  kit::Point endPoint() const { return end_; }

  void drawRect(kit::GraphicsContext& context, const kit::Rect& rect) override;

 private:
  kit::Color startingColor_ = kit::Color::white();
  kit::Color endingColor_ = kit::Color::black();
  kit::Point start_{0.5, 0};
  kit::Point end_{0.5, 1};
};
