// The spinning busy indicator: twelve spokes turning while animating; hidden while
// stopped unless told otherwise. Turns on the run loop's clock.
#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace kit {

class Timer;

class ActivityIndicator : public View {
 public:
  // The platform's codes.
  enum class Style : int { WhiteLarge = 0, White = 1, Gray = 2 };

  explicit ActivityIndicator(Style style = Style::White);
  ~ActivityIndicator() override;

  Style style() const { return style_; }
  void setStyle(Style style);
  const Color& color() const { return color_; }
  void setColor(const Color& c);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return timer_ != nullptr; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool on);
  int step() const { return step_; }  // which spoke leads (0..11)

  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  Style style_;
  Color color_;
  bool hidesWhenStopped_ = true;
  int step_ = 0;
  std::shared_ptr<Timer> timer_;
};

}  // namespace kit
