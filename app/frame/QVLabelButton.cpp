/*
 * Builds a capsule button from a stretchable background image and a centred QVLabel, which
 * switchToState swaps as a pair from kLooks. Touch-down shows the pressed look; touch-up-inside or
 * drag-outside shows the normal look. setLabelText sizes the button to its text: it lays out the
 * capsule at the visible height, then grows the frame to the touch height and restores the edge
 * recorded by setLeftCenter or setRightCeneter.
 */
#include "app/frame/QVLabelButton.h"

#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/ViewAnchors.h"
#include "platform/ui/TextLayout.h"

namespace {

struct StateLook {
  const char* background;
  int labelStyle;
};
// Indexed by state: 0 normal, 1 pressed, 2 disabled. switchToState rejects values above 2, so this
// table is never read past its end.
constexpr StateLook kLooks[] = {
    {"labelbutton_normal.png", 21},
    {"labelbutton_highlight.png", 22},
    {"labelbutton_disable.png", 23},
};
// The 14-point left and right caps stay unstretched while the middle of the background widens with
// the text.
const kit::EdgeInsets kCaps{0, 14, 0, 14};
// The visible capsule sits this far below the top of the touch area.
constexpr double kTouchMargin = 10;

// Places `view` with `size` centred on `center`, shifted down by the touch margin.
void placeInCapsule(kit::View& view, kit::Size size, kit::Point center) {
  // The transform is reset first, so bounds and centre are set untransformed before the downward
  // shift is applied again.
  view.setTransform(kit::AffineTransform::identity());
  view.setBounds({0, 0, size.width, size.height});
  view.setCenter(center);
  view.setTransform(kit::AffineTransform::translation(0, kTouchMargin));
}

}  // namespace

QVLabelButton::QVLabelButton(const kit::Rect& frame) : QVButton(frame) {
  background_ = std::make_shared<QVImageView>(bounds());
  addSubview(background_);
  label_ = std::make_shared<QVLabel>(bounds());
  label_->setLabelStyle(kLooks[0].labelStyle);
  label_->setLabelAlignment(1);
  label_->setShadowOffset({0, 1});
  addSubview(label_);
  addTarget(this, [this](kit::Control&, const kit::Event*) { switchToState(1); },
            kit::ControlEventTouchDown);
  addTarget(this, [this](kit::Control&, const kit::Event*) { switchToState(0); },
            kit::ControlEventTouchUpInside | kit::ControlEventTouchDragOutside);
  switchToState(0);
}

void QVLabelButton::setEnabled(bool enabled) {
  QVButton::setEnabled(enabled);
  switchToState(enabled ? 0 : 2);
}

void QVLabelButton::switchToState(unsigned state) {
  if (state > 2) return;
  background_->setImageNameResizableImageWithCapInsets(kLooks[state].background, kCaps);
  label_->setLabelStyle(kLooks[state].labelStyle);
}

void QVLabelButton::setLabelText(const std::string& text) {
  kit::Size textSize = text.empty() ? kit::Size{0, 0} : kit::measureText(text, label_->font());
  label_->setFrame({0, 0, textSize.width + 1, textSize.height});

  // The anchored edge is read before resizing, because changing the width would move it.
  kit::Point anchor = alignment_ == kAlignRight  ? rightCeneter()
                      : alignment_ == kAlignLeft ? leftCenter()
                                                 : kit::Point{};

  kit::Rect f = frame();
  // For example, text 40 wide gives a button 60 wide and a capsule centre at (30, 14.5); the
  // background becomes 60 x 29 and the 41-wide label is centred there, both shifted 10 down.
  double width = textSize.width + 20;
  setFrame({f.origin.x, f.origin.y, width, kVisibleHeight});
  kit::Point capsuleCenter{width / 2, kVisibleHeight / 2};
  placeInCapsule(*background_, {width, kVisibleHeight}, capsuleCenter);
  placeInCapsule(*label_, label_->bounds().size, capsuleCenter);

  f = frame();
  // Only the height grows. The capsule centre at 14.5 plus the 10-point shift lands at 24.5, the
  // middle of 49.
  setFrame({f.origin.x, f.origin.y, f.size.width, kTouchHeight});

  if (alignment_ == kAlignRight) setRightCeneter(anchor);
  if (alignment_ == kAlignLeft) setLeftCenter(anchor);
  label_->setText(text);
}

std::string QVLabelButton::labelText() const { return label_->text(); }

void QVLabelButton::setLeftCenter(kit::Point p) {
  placeLeftCenter(*this, p);
  alignment_ = kAlignLeft;
}

kit::Point QVLabelButton::leftCenter() const { return leftCenterOf(*this); }

void QVLabelButton::setRightCeneter(kit::Point p) {
  placeRightCenter(*this, p);
  alignment_ = kAlignRight;
}

kit::Point QVLabelButton::rightCeneter() const { return rightCenterOf(*this); }
