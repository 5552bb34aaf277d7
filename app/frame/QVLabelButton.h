// The text button of the top bars: a stretchable capsule with a caption, sized to its
// text. The visible button is 29 points high inside a 49-point touch area; anchored by
// its left or right edge, it keeps that edge while its text changes.
#pragma once

#include <memory>
#include <string>

#include "app/frame/QVButton.h"

class QVImageView;
class QVLabel;

class QVLabelButton : public QVButton {
 public:
  enum Alignment { kAlignNone = 0, kAlignLeft = 1, kAlignRight = 2 };
  static constexpr double kVisibleHeight = 29;
  static constexpr double kTouchHeight = 49;

  explicit QVLabelButton(const kit::Rect& frame = {});

  void setEnabled(bool enabled) override;
  // 0 normal, 1 pressed, 2 disabled: the background image and label style of that
  // state; other values change nothing.
  void switchToState(unsigned state);
  // Resizes the button to the text (text width + 20) and re-anchors it.
  void setLabelText(const std::string& text);
  std::string labelText() const;

  void setLeftCenter(kit::Point p);
  kit::Point leftCenter() const;
  void setRightCeneter(kit::Point p);
  kit::Point rightCeneter() const;

  int alignment() const { return alignment_; }
  QVLabel* label() const { return label_.get(); }
  QVImageView* background() const { return background_.get(); }

 private:
  std::shared_ptr<QVLabel> label_;
  std::shared_ptr<QVImageView> background_;
  int alignment_ = kAlignNone;
};
