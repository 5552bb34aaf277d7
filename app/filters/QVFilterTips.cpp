/*
 * Builds the camera's filter tip. doinit chooses the first text from the tip type: a named effect
 * for types 1..5, or the wait text with the clock icon for the rest. For a named type it also arms
 * one repeat. The first removeTips then replaces the text with the wait text and removes the tip 2
 * s later, so a named tip shows two texts in turn. showText sizes the tip to its text and places
 * the label and the icon inside it.
 */
#include "app/filters/QVFilterTips.h"

#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/TextLayout.h"

namespace {

constexpr int kStyle = 11;
constexpr double kDelay = 2;
constexpr double kSecondTextTime = 2.0;

struct TypeText {
  int finalId;
  const char* text;
};
// Types 1..5 in order.
constexpr TypeText kTypes[] = {
    {14, "去噪点, 更清晰"}, {77, "更美白, 更光滑"}, {78, "大眼睛, 瘦脸蛋"},
    {74, "更清晰, 更绚丽"}, {13, "弱光下, 更明亮"},
};

}  // namespace

// The type is the entry's position in kTypes plus one: id 77 is entry 1, so type 2. An id not in
// the table gets kWaitOnly.
int QVFilterTips::getTypeByFiter(int finalFilterId) {
  for (int i = 0; i < 5; ++i)
    if (kTypes[i].finalId == finalFilterId) return i + 1;
  return kWaitOnly;
}

std::string QVFilterTips::firstTextOfType(int type) {
  if (type >= 1 && type <= 5) return kTypes[type - 1].text;
  return waitText();
}

void QVFilterTips::initWithTypeAndOffset(int type, kit::Point origin) {
  setDelayTime(int(kDelay));
  initWithTypeAndFrame(type, {origin.x, origin.y, 20, 20});
}

void QVFilterTips::doinit(int type) {
  setImage("common_tips.png");
  bool named = type >= 1 && type <= 5;
  // One repeat makes the first removeTips show the wait text instead of leaving. A wait-only tip
  // has no second text to show.
  repeat_ = named ? 1 : 0;
  showText(kit::Bundle::localizedString(firstTextOfType(type)), !named);
}

void QVFilterTips::showText(const std::string& text, bool withWait) {
  QVLabel& label = ensureLabel(kStyle, withWait ? 0 : 1);
  label.setLabelAlignment(withWait ? 0 : 1);
  label.setText(text);
  kit::Size size = kit::measureText(text, QVLabel::fontOfLabelStyle(kStyle));
  double iconWidth = 0;
  if (withWait) {
    if (!wait_) {
      wait_ = std::make_shared<QVImageView>(std::string("filter_wait.png"));
      addSubview(wait_);
    }
    iconWidth = wait_->bounds().width();
    wait_->setHidden(false);
    wait_->setCenter({9 + double(int(iconWidth / 2)), 11});
  } else if (wait_) {
    wait_->setHidden(true);
  }
  kit::Rect f = frame();
  // The width is the text plus 18 of padding, plus the icon and 2 more when the clock shows. For
  // example, text 100 wide and an icon 16 wide give 136.
  double width = withWait ? size.width + 18 + iconWidth + 2 : size.width + 18;
  setFrame({f.origin.x, f.origin.y, width, f.size.height});
  if (imageView_) imageView_->setFrame(bounds());
  double height = bounds().height();
  double x = withWait ? iconWidth + 11 : 0;
  label.setFrame({x, (height - size.height) / 2, withWait ? size.width : width, size.height});
}

void QVFilterTips::removeTips() {
  if (repeat_ <= 0) {
    QVTips::removeTips();
    return;
  }
  // The repeat is used up before the second text, so the delayed removal below goes straight to
  // the base class.
  --repeat_;
  kit::Point centre = center();
  showText(kit::Bundle::localizedString(waitText()), true);
  // showText keeps the origin and changes the width, so the centre saved before it is put back.
  setCenter(centre);
  auto self = std::static_pointer_cast<QVFilterTips>(shared_from_this());
  // The block holds the tip strongly until it runs. It calls the base removeTips directly, so the
  // repeat count is not consulted again.
  kit::RunLoop::main().after(kSecondTextTime, [self] { self->QVTips::removeTips(); }, this);
}
