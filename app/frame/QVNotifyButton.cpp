/*
 * Keeps a notice dot on a button in step with the notice set held in the settings. checkNotifyView
 * reads the count for the button's id at construction and on every push-notice notification, and
 * the touch-up-inside target clears that id. The dot is a non-interactive image with a centred
 * label.
 */
#include "app/frame/QVNotifyButton.h"

#include <string>

#include "app/frame/QVLabel.h"
#include "app/base/QVSettingManager.h"
#include "app/base/QVPushStatic.h"
#include "platform/ui/ImageView.h"

namespace {

constexpr double kDotSize = 9;
// The filter library clears its own notice once the new filters were seen.
constexpr int kFilterLibraryNotice = 7;

// This may give null. Callers then treat the count as 0 and skip removal.
std::shared_ptr<QVPushStatic> noticeSet() {
  return QVSettingManager::get(setting::kPushStatic).objectAs<QVPushStatic>();
}

}  // namespace

QVNotifyPotView::QVNotifyPotView(const kit::Rect& frame, int index) : kit::View(frame) {
  setUserInteractionEnabled(false);
  auto dot = std::make_shared<kit::ImageView>(bounds());
  dot->setImage(QVSkinFactory::getResourceDefaultImage("message_pot@2x.png"));
  addSubview(dot);
  indexShow_ = std::make_shared<QVLabel>(bounds());
  indexShow_->setLabelStyle(25);
  indexShow_->setLabelAlignment(1);
  addSubview(indexShow_);
  setIndex(index);
}

void QVNotifyPotView::setIndex(int index) {
  indexShow_->setText(index == 0 ? std::string() : std::to_string(index));
}

QVNotifyButton::QVNotifyButton(const kit::Rect& frame, int style)
    : QVButton(frame), push_style_(style) {
  checkNotifyView();
  pushObservation_ = kit::NotificationCenter::defaultCenter().observe(
      QVPushStatic::kNotifyPushs, [this](const kit::Notification&) { checkNotifyView(); });
  addTarget(this, [this](kit::Control&, const kit::Event*) { btnCheckPress(); },
            kit::ControlEventTouchUpInside);
}

void QVNotifyButton::checkNotifyView() {
  auto notices = noticeSet();
  int count = notices ? notices->getNotifyStatus(push_style_) : 0;
  if (!notifyView_) {
    notifyView_ = std::make_shared<QVNotifyPotView>(
        kit::Rect(bounds().width() - 15, 6, kDotSize, kDotSize), count);
    addSubview(notifyView_);
  }
  if (count < 1) {
    notifyView_->setHidden(true);
  } else {
    // Any positive count shows the bare dot: setIndex(0) empties the label instead of showing the
    // number.
    notifyView_->setIndex(0);
    notifyView_->setHidden(false);
  }
}

void QVNotifyButton::setNotifyOfffset(kit::Point offset) {
  // Relies on the dot existing, which the constructor ensures through checkNotifyView.
  notifyView_->setFrame({offset.x, offset.y, kDotSize, kDotSize});
}

void QVNotifyButton::btnCheckPress() {
  if (push_style_ == kFilterLibraryNotice) return;
  if (auto notices = noticeSet()) notices->removeNotify(push_style_);
}
