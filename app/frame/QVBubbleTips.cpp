/*
 * Builds the bubble from two stretchable halves and a centred label, sizes it to its text and
 * places it by alignment. It then starts a fade to alpha 0 whose completion removes the bubble.
 * removeBubbleTips is guarded by removed_, so a fade completion and an early clearBubbleTips
 * together still detach the bubble and notify the delegate only once.
 */
#include "app/frame/QVBubbleTips.h"

#include <algorithm>

#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/ViewAnchors.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/ViewAnimation.h"

namespace {
constexpr int kStyle = 11;
constexpr double kHalfHeight = 25;
constexpr double kArrowSide = 22;  // width of the half that holds the arrow near an end
const kit::EdgeInsets kCaps{0, 7, 0, 7};
}  // namespace

void QVBubbleTips::initWithAlignmentAndPointAndText(int alignment, kit::Point point,
                                                     const std::string& text) {
  leftBG_ = std::make_shared<QVImageView>();
  rightBG_ = std::make_shared<QVImageView>();
  label_ = std::make_shared<QVLabel>();
  label_->setLabelStyle(kStyle);
  label_->setText(text);
  label_->setLabelAlignment(1);
  addSubview(leftBG_);
  addSubview(rightBG_);
  addSubview(label_);

  kit::Size textSize = text.empty() ? kit::Size{0, 0} : kit::measureText(text, label_->font());
  // The text width plus 18 of padding, never less than 44. The height is at least 25, so an empty
  // text gives a 44x25 bubble.
  double width = std::max(textSize.width + 18, 44.0);
  double height = std::max(textSize.height, kHalfHeight);
  kit::Rect f = frame();
  setFrame({f.origin.x, f.origin.y, width, height});
  label_->setFrame({0, -2, width, height});

  // Both halves use 7-point left and right caps, so only their middles stretch to the widths set
  // below.
  leftBG_->setImageNameResizableImageWithCapInsets("bubble_tips_left.png", kCaps);
  rightBG_->setImageNameResizableImageWithCapInsets("bubble_tips_right.png", kCaps);
  switch (alignment) {
    case 1:
      // The left half is 22 wide, so the joint carrying the arrow sits 22 points from the left.
      // For a width of 100 the right half is 78.
      leftBG_->setFrame({0, 0, kArrowSide, kHalfHeight});
      rightBG_->setFrame({kArrowSide, 0, width - kArrowSide, kHalfHeight});
      setLeftCenter(point);
      break;
    case 2:
      // Mirrors alignment 1: the joint sits at width minus 22.
      leftBG_->setFrame({0, 0, width - kArrowSide, kHalfHeight});
      rightBG_->setFrame({width - kArrowSide, 0, kArrowSide, kHalfHeight});
      setRightCeneter(point);
      break;
    case 3:
      leftBG_->setFrame({0, 0, width / 2, kHalfHeight});
      rightBG_->setFrame({width / 2, 0, width / 2, kHalfHeight});
      setCenter(point);
      break;
    default:
      break;
  }

  std::weak_ptr<kit::View> weak = weak_from_this();
  // After 0.3 s the alpha falls to 0 over 1.7 s. Only a finished fade removes the bubble; an
  // interrupted one leaves removal to clearBubbleTips.
  kit::ViewAnimation::animate(kFadeDuration, kFadeDelay, 0, [this] { setAlpha(0); },
                              [weak](bool finished) {
                                auto self = std::static_pointer_cast<QVBubbleTips>(weak.lock());
                                if (self && finished) self->removeBubbleTips();
                              });
}

void QVBubbleTips::removeBubbleTips() {
  if (removed_) return;
  removed_ = true;
  auto keep = weak_from_this().lock();  // the delegate may drop the last reference
  // The bubble is detached before the delegate is told, so the delegate already sees it out of the
  // view tree.
  removeFromSuperview();
  if (delegate_) delegate_->bubbleTipsWillRemove(*this);
}

void QVBubbleTips::clearBubbleTips() {
  // Stopping the fade first and relying on removed_ keeps any later fade completion from removing
  // the bubble a second time.
  removeAllAnimations();
  removeBubbleTips();
}

void QVBubbleTips::setLeftCenter(kit::Point p) { placeLeftCenter(*this, p); }

void QVBubbleTips::setRightCeneter(kit::Point p) { placeRightCenter(*this, p); }

kit::Point QVBubbleTips::rightCeneter() const { return rightCenterOf(*this); }
