/*
 * Builds a horizontally scrolling bar of share buttons, one per service code, and keeps each
 * button's picture in step with whether that service is ready. make builds the object, lays it out
 * and starts the status checks. Two of these checks run later on the main run loop, tagged with
 * this object so the destructor can cancel them. A press is passed to the delegate method for its
 * code. The skill subclass lays out four fixed buttons instead of the eight language-ordered ones.
 */
#include "app/share/PhotoShareControl.h"

#include <string>

#include "app/base/QVDevice.h"
#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/share/ShareLoginStatus.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/AccountStore.h"
#include "platform/ui/Button.h"

namespace {

constexpr int kChineseLanguage = 2;

// Slot order of the full bar by UI language.
constexpr int kChineseOrder[] = {1, 2, 4, 3, 5, 6, 7, 8};
// Codes 9 and 10 lead the non-Chinese order, which has no 6 or 7; the Chinese order has no 9 or
// 10.
constexpr int kOtherOrder[] = {10, 9, 4, 1, 2, 3, 5, 8};
// The tip page's four, by x.
constexpr struct {
  int code;
  double x;
} kSkillButtons[] = {{4, 17}, {1, 90}, {2, 163}, {3, 236}};

// Picture stems by service code; the services whose art exists in both languages get
// the "e_" variant outside Chinese.
struct Picture {
  const char* stem;
  bool localised;
};
constexpr Picture kPictures[11] = {{"", false},
                                   {"share_yomi", true},      {"share_tj", true},
                                   {"share_ywb", true},       {"share_swb", true},
                                   {"share_tessaly", true},   {"share_renren", false},
                                   {"share_douban", false},   {"share_moments", true},
                                   {"share_twitter", false},  {"share_fackbook", false}};

}  // namespace

std::shared_ptr<PhotoShareControl> PhotoShareControl::make(const kit::Rect& frame) {
  // The constructor only sets the frame; layout and the status checks run here, on the fully built
  // object.
  std::shared_ptr<PhotoShareControl> bar(new PhotoShareControl(frame));
  bar->appearenceInit();
  bar->reloadButtonStatusDelayed();
  return bar;
}

std::shared_ptr<PhotoShareControlForSkill> PhotoShareControlForSkill::make(const kit::Rect& frame) {
  std::shared_ptr<PhotoShareControlForSkill> bar(new PhotoShareControlForSkill(frame));
  bar->appearenceInit();
  bar->reloadButtonStatusDelayed();
  return bar;
}

PhotoShareControl::PhotoShareControl(const kit::Rect& frame) : kit::View(frame) {}

PhotoShareControl::~PhotoShareControl() {
  // The deferred status checks capture a raw this; cancelling them by tag keeps them from running
  // after the bar is gone.
  kit::RunLoop::main().cancelAll(this);
  if (scrollView_) scrollView_->setDelegate(nullptr);
}

kit::ScrollView* PhotoShareControl::scrollView() {
  // The scroll view is built on the first call and reused after that; its offset starts at 1
  // rather than 0, matching the one-point margin scrollViewDidEndDecelerating keeps at each end.
  if (!scrollView_) {
    auto row = std::make_shared<kit::ScrollView>(bounds());
    row->setScrollEnabled(true);
    row->setShowsHorizontalScrollIndicator(false);
    row->setAlwaysBounceHorizontal(true);
    row->setAlwaysBounceVertical(false);
    row->setBounces(true);
    row->setMinimumZoomScale(1.0);
    row->setMaximumZoomScale(1.0);
    row->setContentInset({0, 0, 0, 0});
    row->setDelaysContentTouches(true);
    row->setCanCancelContentTouches(true);
    row->setDecelerationRate(0.01);
    row->setAutoresizingMask(kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight);
    row->setClipsToBounds(true);
    row->setContentOffset({1, 0});
    row->setDelegate(this);
    QVDevice::translatesAutoresizingMaskIntoConstraints(row.get());
    scrollView_ = std::move(row);
  }
  return scrollView_.get();
}

void PhotoShareControl::addBackgroundAndRow() {
  backgroud_ = std::make_shared<QVImageView>(kit::Rect(0, 36, 320, 64));
  backgroud_->setImageName("background_faceshare.png");
  addSubview(backgroud_);
  scrollView();
  addSubview(scrollView_);
}

void PhotoShareControl::addButton(int code, double x) {
  auto button = std::make_shared<kit::Button>(kit::Rect(x, kButtonTop, kButtonWidth, kButtonHeight));
  button->addTarget(this, [this, code](kit::Control&, const kit::Event*) { buttonPressed(code); },
                    kit::ControlEventTouchUpInside);
  scrollView_->addSubview(button);
  // Each button is stored by its service code, so later lookups and picture updates go by code,
  // not by slot.
  buttons_[code] = std::move(button);
}

void PhotoShareControl::appearenceInit() {
  addBackgroundAndRow();
  const int* order = QVDevice::language() == kChineseLanguage ? kChineseOrder : kOtherOrder;
  // Slots are one button width apart, starting at x 5: slot 3 starts at 3 × kButtonWidth + 5.
  for (int slot = 0; slot < 8; ++slot) addButton(order[slot], kButtonWidth * slot + 5);
  // Code 9 has a button only in the non-Chinese order; it starts with its disabled picture.
  if (buttons_[9]) setPicture(9, false);
  scrollView_->setContentSize({7 * kButtonWidth + 77, 100});
}

void PhotoShareControlForSkill::appearenceInit() {
  addBackgroundAndRow();
  // Four buttons 73 apart, starting at x 17, in a row 302 wide.
  for (auto& b : kSkillButtons) addButton(b.code, b.x);
  scrollView()->setContentSize({302, 100});
}

kit::Button* PhotoShareControl::buttonForService(int code) const {
  // Codes outside 1 to 10 give null.
  return code >= 1 && code <= 10 ? buttons_[code].get() : nullptr;
}

void PhotoShareControl::setPicture(int code, bool ready) {
  auto& button = buttons_[code];
  // Codes with no button in this bar are skipped, so the status updates can set every code
  // whatever the layout.
  if (!button) return;
  const Picture& p = kPictures[code];
  std::string name = std::string(p.stem) + (ready ? "_normal.png" : "_disable.png");
  // Outside Chinese, a localised stem gets an e_ prefix: code 2 when ready gives
  // e_share_tj_normal.png.
  if (p.localised && QVDevice::language() != kChineseLanguage) name = "e_" + name;
  kit::Image image = QVSkinFactory::getResourceDefaultImage(name);
  // Normal and highlighted get the same image, so a press does not change the picture.
  button->setImage(image, kit::ControlStateNormal);
  button->setImage(image, kit::ControlStateHighlighted);
}

void PhotoShareControl::reloadButtonStatus() {
  reloadYomiButton();
  reloadTovanuButton();
  reloadWeiboBtns();
}

void PhotoShareControl::reloadButtonStatusDelayed() {
  // Two checks are deferred, each by its own delay, and tagged with this for cancelling; the
  // remaining ones run at once.
  kit::RunLoop::main().after(kFirstRefreshDelay, [this] { reloadYomiButton(); }, this);
  kit::RunLoop::main().after(kSecondRefreshDelay, [this] { reloadTovanuButton(); }, this);
  reloadWeiboBtns();
}

void PhotoShareControl::reloadYomiButton() {
  if (buttons_[1]) setPicture(1, ShareLoginStatus::checkYomi());
}

void PhotoShareControl::reloadTovanuButton() {
  // One readiness check drives both codes 2 and 8; it is skipped when neither has a button.
  if (!buttons_[2] && !buttons_[8]) return;
  bool ready = ShareLoginStatus::checkTovanu();
  setPicture(2, ready);
  setPicture(8, ready);
}

void PhotoShareControl::reloadWeiboBtns() {
  QVSettingManager::clearDelayLogin();
  setPicture(3, ShareLoginStatus::isYomiWeiBoLoginIn());
  setPicture(4, ShareLoginStatus::isSinaWeiBologinIn());
  setPicture(5, ShareLoginStatus::isTessalyloginIN());
  setPicture(6, ShareLoginStatus::isRenRenLoginIn());
  setPicture(7, ShareLoginStatus::isDoubanLoginIn());
  setPicture(9, kit::AccountStore::canSendTweet());
  setPicture(10, ShareLoginStatus::isFacebookLoginIn());
}

void PhotoShareControl::buttonPressed(int code) {
  // Without a delegate, a press does nothing and is not recorded.
  if (!delegate_) return;
  switch (code) {
    case 1: delegate_->messageYomiShare(*this); break;
    case 2: delegate_->messageTovanuShare(*this); break;
    case 3: delegate_->weiboYomiShare(*this); break;
    case 4: delegate_->weiboSinaShare(*this); break;
    case 5: delegate_->TessalyShare(*this); break;
    case 6: delegate_->RenRenShare(*this); break;
    case 7: delegate_->DoubanShare(*this); break;
    case 8: delegate_->messageTovanuTimelineShare(*this); break;
    case 9: delegate_->TwitterShare(*this); break;
    case 10: delegate_->FacebookShare(*this); break;
    default: return;
  }
  // The app messages are counted here, after the owner has sent them on.
  if (code == 1 || code == 2 || code == 8) Statistics::instance().addActionRecorder(ShareRecorder(code, 1));
}

void PhotoShareControl::scrollViewWillBeginDragging(kit::ScrollView&) {
  if (delegate_) delegate_->ShareScrollBeginDrag();
}

void PhotoShareControl::scrollViewDidEndDecelerating(kit::ScrollView& row) {
  if (delegate_) delegate_->ShareScrollEndDecelerate();
  kit::Point offset = row.contentOffset();
  // After the row settles, an offset below 1 moves up by one and an offset past contentWidth - 321
  // moves back by one: with content 1000 wide, 0 becomes 1 and 680 becomes 679.
  if (offset.x < 1)
    row.setContentOffset({offset.x + 1, offset.y});
  else if (offset.x > row.contentSize().width - 320 - 1)
    row.setContentOffset({offset.x - 1, offset.y});
}
