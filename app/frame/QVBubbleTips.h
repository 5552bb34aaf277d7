// A speech bubble that points at a button from above and fades away by itself. The
// arrow sits at the joint of its two stretchable halves: near the left end (alignment
// 1), near the right end (2) or in the middle (3).
//
//   auto bubble = std::make_shared<QVBubbleTips>();
//   bubble->setDelegate(this);
//   bubble->initWithAlignmentAndPointAndText(1, {11, barTop - 14}, "编辑");
#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

class QVBubbleTips;
class QVImageView;
class QVLabel;

class QVBubbleTipsDelegate {
 public:
  virtual ~QVBubbleTipsDelegate() = default;
  virtual void bubbleTipsWillRemove(QVBubbleTips& bubble) = 0;
};

class QVBubbleTips : public kit::View {
 public:
  static constexpr double kFadeDelay = 0.3;
  static constexpr double kFadeDuration = 1.7;

  QVBubbleTips() = default;

  // Builds, places and starts fading the bubble; an alignment outside 1..3 leaves it
  // unsized and unplaced.
  void initWithAlignmentAndPointAndText(int alignment, kit::Point point, const std::string& text);
  // Leaves the superview and tells the delegate (once).
  void removeBubbleTips();
  // Stops the fade and removes the bubble at once.
  void clearBubbleTips();

  // The middle of the left edge / of the right edge goes to the point.
  void setLeftCenter(kit::Point p);
  void setRightCeneter(kit::Point p);
  kit::Point rightCeneter() const;

  void setDelegate(QVBubbleTipsDelegate* delegate) { delegate_ = delegate; }
  QVImageView* leftBG() const { return leftBG_.get(); }
  QVImageView* rightBG() const { return rightBG_.get(); }
  QVLabel* label() const { return label_.get(); }

 private:
  std::shared_ptr<QVImageView> leftBG_, rightBG_;
  std::shared_ptr<QVLabel> label_;
  QVBubbleTipsDelegate* delegate_ = nullptr;
  bool removed_ = false;
};
