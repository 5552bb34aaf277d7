/*
 * Builds the name pill: a background image and a centred white label inside a view that starts
 * fully transparent. It is shown and hidden only by changing this view's alpha.
 */
#include "app/filters/QVFilterLabel.h"

#include "app/base/UIImageUtils.h"
#include "platform/ui/Font.h"
#include "platform/ui/ViewAnimation.h"

namespace {
constexpr double kFade = 0.25;
}

QVFilterLabel::QVFilterLabel(const kit::Rect& frame, bool) : kit::View(frame) {
  // The label stays invisible until switchLabelWithAnimation shows it.
  setAlpha(0);
  background_ = std::make_shared<kit::ImageView>(kit::Rect(3, 1, 102, 22));
  background_->setImage(UIImageUtils::imageFromMainBundleFile("groupNameBG.png"));
  addSubview(background_);
  label_ = std::make_shared<kit::Label>(kit::Rect(20, 0, 68, 21));
  label_->setFont(kit::Font::systemFont(11));
  label_->setTextColor(kit::Color::white());
  label_->setTextAlignment(kit::TextAlignment::Center);
  label_->setBackgroundColor(kit::Color::clear());
  addSubview(label_);
}

std::shared_ptr<QVFilterLabel> QVFilterLabel::initWithOffsetHasWait(kit::Point origin, bool hasWait) {
  return std::make_shared<QVFilterLabel>(kit::Rect(origin.x, origin.y, 105, 22), hasWait);
}

void QVFilterLabel::setText(const std::string& text) { label_->setText(text); }

std::string QVFilterLabel::text() const { return label_->text(); }

void QVFilterLabel::switchLabelWithAnimation(bool show, bool animated) {
  // Stopping any running fade first lets a new request replace it instead of competing with it.
  removeAllAnimations();
  double alpha = show ? 1 : 0;
  if (!animated) {
    setAlpha(alpha);
    return;
  }
  // shared_from_this needs the label to be owned by a shared_ptr, as the factory here and
  // QVFilterGroupView provide; the captured pointer keeps it alive until the fade ends.
  auto self = shared_from_this();
  kit::ViewAnimation::animate(kFade, [self, alpha] { self->setAlpha(alpha); });
}
