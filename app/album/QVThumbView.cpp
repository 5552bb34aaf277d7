/*
 * Builds a thumbnail cell as a button with four square subviews stacked in order: image, frame,
 * veil and check mark, each later one drawn over the earlier. A touch up inside calls didTouch. In
 * controller state 0 it opens the photo; otherwise it toggles the cell's selection, and the
 * controller may refuse an addition.
 */
#include "app/album/QVThumbView.h"

#include "app/album/QVThumbsViewController.h"
#include "app/frame/QVImageView.h"
#include "platform/ui/ViewAnimation.h"

QVThumbView::QVThumbView(const kit::Rect& frame) : kit::Button(frame) {
  kit::Rect square(0, 0, kSide, kSide);
  imageView_ = std::make_shared<kit::ImageView>(square);
  imageView_->setContentMode(kit::ContentMode::ScaleToFill);
  addSubview(imageView_);
  frameView_ = std::make_shared<QVImageView>(square);
  frameView_->setImageName("thumbs_frame.png");
  addSubview(frameView_);
  veil_ = std::make_shared<kit::View>(square);
  veil_->setBackgroundColor(kit::Color::white(1, 0.5));
  veil_->setHidden(true);
  // The veil lets touches through, so a selected cell still gets its taps.
  veil_->setUserInteractionEnabled(false);
  addSubview(veil_);
  checkMark_ = std::make_shared<QVImageView>(kit::Rect(60, 60, 27, 28));
  checkMark_->setImageName("pp_selected_overlay.png");
  checkMark_->setHidden(true);
  addSubview(checkMark_);
  setClipsToBounds(true);
  addTarget(this, [this](kit::Control&, const kit::Event*) { didTouch(); }, kit::ControlEventTouchUpInside);
}

void QVThumbView::setThumbImageWithAnimate(const kit::Image& image, bool selected, bool animate) {
  imageView_->setImage(image);
  // The check mark pops only when selecting; deselecting is never animated.
  setSelectedAnimated(selected, selected && animate);
}

void QVThumbView::setSelectedAnimated(bool selected, bool animated) {
  selected_ = selected;
  veil_->setHidden(!selected);
  checkMark_->setHidden(!selected);
  if (!selected || !animated) return;
  auto mark = checkMark_;
  // The mark grows from 0.01 to 1.3 over 0.15 s after a 0.5 s delay, then settles to 1 over 0.5 s.
  mark->setTransform(kit::AffineTransform::scale(0.01, 0.01));
  kit::ViewAnimation::animate(
      0.15, 0.5, kit::ViewAnimationOptionLayoutSubviews,
      [mark] { mark->setTransform(kit::AffineTransform::scale(1.3, 1.3)); },
      [weakMark = std::weak_ptr<kit::View>(mark)](bool) {
        // Held weakly: the mark keeps its animation, and the animation this block.
        if (auto mark = weakMark.lock())
          kit::ViewAnimation::animate(0.5, [mark] { mark->setTransform(kit::AffineTransform::identity()); });
      });
}

void QVThumbView::didTouch() {
  if (!controller_) return;
  int index = tag();
  if (controller_->curState() == 0) {
    controller_->didSelectThumbAtIndex(index);
  } else if (selected_) {
    // Deselected before the controller is told.
    setSelectedAnimated(false, false);
    controller_->removeSelected(index);
  } else if (controller_->addSelected(index)) {
    setSelectedAnimated(true, false);
  }
}
