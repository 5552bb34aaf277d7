/*
 * Shows four fixed share rows and runs the action of the row tapped. Each row is a QVButton whose
 * tap calls one of four member functions through the member pointers in kRows. The two app rows
 * send a message when the app check passes and show an install tip when it fails. The two
 * microblog rows go through beginShareLogin and push a compose screen at once when already logged
 * in, or from shareDidLogin after the login finishes. Per-row counters are sent to Statistics when
 * the user goes back.
 */
#include "app/settings/pages/QVSettingShareToFriend.h"

#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVToolBar.h"
#include "app/frame/QVView.h"
#include "app/settings/pages/QVSettingRows.h"
#include "app/share/ShareLoginStatus.h"
#include "app/share/SharePhotoMessage.h"
#include "platform/foundation/Bundle.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"

namespace {

constexpr double kSectionTop = 19, kBottomGap = 35;
constexpr int kSina = 4, kFirmMicroblog = 3;
constexpr int kMessengerCode = 1, kChatCode = 2;
constexpr int kMessengerInstallTips = 4, kChatInstallTips = 5, kWrongTokenTips = 3;
constexpr int kNoNetworkTips = 3, kTimeOutTips = 4, kSharedTips = 5;

struct RowSpec {
  const char* title;
  const char* icon;  // settingicon_<icon>_normal / _disable
  void (QVSettingShareToFriend::*action)();
};
// The index into kRows also indexes rows_, icons_ and reloadData's `on` array, and the indices the
// row actions pass to clearPressed.
const RowSpec kRows[4] = {
    {"推荐给Pallowin好友", "pallowin", &QVSettingShareToFriend::messageTovanuShare},
    {"推荐给Yomi好友", "yomi", &QVSettingShareToFriend::messageYomiShare},
    {"推荐给新浪微博好友", "sina", &QVSettingShareToFriend::weiboSinaShare},
    {"推荐给Harlune微博好友", "hwb", &QVSettingShareToFriend::weiboYomiShare},
};

std::string iconName(int row, bool on) {
  // For example, iconName(2, false) gives "settingicon_sina_disable.png".
  return std::string("settingicon_") + kRows[row].icon + (on ? "_normal.png" : "_disable.png");
}

}  // namespace

QVSettingShareToFriend::QVSettingShareToFriend() = default;

QVSettingShareToFriend::~QVSettingShareToFriend() {
  // Both delegates are detached, so a login or compose screen that outlives the page cannot call
  // it back.
  if (shareLoginControl_) shareLoginControl_->setDelegate(nullptr);
  if (publishScreen_) publishScreen_->setDelegate(nullptr);
}

void QVSettingShareToFriend::viewDidLoad() {
  auto root = view();
  root->addSubview(QVSkinFactory::getBackgroundView());
  const double w = QVSkinFactory::getFullScreenWidth(), h = QVSkinFactory::getFullScreenHeight();
  scroll_ = setting_rows::makePageScroll(w, h);
  // The scroll view goes in before the top bar, so the bar draws over the scrolled rows.
  root->addSubview(scroll_);

  auto top = setting_rows::makeTopBar("推荐给好友", this, [this] { btnBackPressed(); });
  topBar_ = top.bar;
  backButton_ = top.back;
  root->addSubview(topBar_);

  const double width = w - 2 * setting_rows::kMargin;
  auto section = setting_rows::makeSection(kSectionTop, width, 4);
  for (int k = 0; k < 4; ++k) {
    const double top = k * setting_rows::kRowHeight;
    // The button starts 1 point below the row's top and is 1 point shorter, so the rule at the
    // row's top stays visible: for row 1, y is 49 and height is 47.
    rows_[k] = std::make_shared<QVButton>(kit::Rect(0, top + 1, width, setting_rows::kRowHeight - 1));
    setting_rows::addPressFeedback(*rows_[k], this);
    auto action = kRows[k].action;
    rows_[k]->addTarget(this, [this, action](kit::Control&, const kit::Event*) { (this->*action)(); },
                        kit::ControlEventTouchUpInside);
    section->addSubview(rows_[k]);
    // The title runs from x 52 to the section's right edge; of the row views only the icon is
    // kept, for reloadData.
    icons_[k] = setting_rows::addRowDecor(*section, size_t(k), "", kit::Bundle::localizedString(kRows[k].title),
                                          true, width - 52)
                    .icon;
  }
  scroll_->addSubview(section);
  // The content is max(19 + 192 + 35 = 246, visible height + 1), so the page always has room to
  // scroll.
  scroll_->setContentSize({w, std::max(section->frame().maxY() + kBottomGap, scroll_->bounds().height() + 1)});
  reloadData();
}

void QVSettingShareToFriend::reloadData() {
  const bool on[4] = {ShareLoginStatus::checkTovanu(), ShareLoginStatus::checkYomi(),
                      ShareLoginStatus::isSinaWeiBologinIn(), ShareLoginStatus::isYomiWeiBoLoginIn()};
  for (int k = 0; k < 4; ++k) icons_[k]->setImage(QVSkinFactory::getResourceDefaultImage(iconName(k, on[k])));
}

void QVSettingShareToFriend::btnBackPressed() {
  // The counters go in the order sina, hl, yomi, pallowin, taken from the values gathered while on
  // the page.
  Statistics::instance().addActionRecorder(SettingShareToFriendRecord(sinaCount_, hlCount_, yomiCount_, pallowinCount_));
  setting_rows::popSlidingBack(*this);
}

// --- The app rows

void QVSettingShareToFriend::messageYomiShare() {
  // The press colour is cleared first because a release inside the row is left to the row's
  // action.
  setting_rows::clearPressed(*rows_[1]);
  if (!ShareLoginStatus::checkYomi()) {
    installTips(kMessengerInstallTips);
    return;
  }
  // The counter rises only when a message is actually sent.
  ++yomiCount_;
  Statistics::instance().addActionRecorder(ShareToFriendShareRecord(kMessengerCode, 1));
  SharePhotoMessage::sendYomiNewsMessageWithTitleDescriptionUrlImage(
      kMessengerTitle, kit::Bundle::localizedString(kMessageDescription), kit::Bundle::infoString(kStorePageKey),
      kit::Image::named(kPictureName));
}

void QVSettingShareToFriend::messageTovanuShare() {
  setting_rows::clearPressed(*rows_[0]);
  if (!ShareLoginStatus::checkTovanu()) {
    installTips(kChatInstallTips);
    return;
  }
  ++pallowinCount_;
  Statistics::instance().addActionRecorder(ShareToFriendShareRecord(kChatCode, 1));
  SharePhotoMessage::sendTovanuNewsDescriptionUrlImage(kChatTitle, kit::Bundle::localizedString(kMessageDescription),
                                                       kit::Bundle::infoString(kStorePageKey),
                                                       kit::Image::named(kPictureName));
}

// Install tips use the larger tip sized for longer text.
void QVSettingShareToFriend::installTips(int style) { setting_rows::showSquareToast(view(), style, true); }

// --- The microblog rows

void QVSettingShareToFriend::weiboSinaShare() {
  setting_rows::clearPressed(*rows_[2]);
  weiboShare(kSina, sinaCount_);
}

void QVSettingShareToFriend::weiboYomiShare() {
  setting_rows::clearPressed(*rows_[3]);
  weiboShare(kFirmMicroblog, hlCount_);
}

void QVSettingShareToFriend::weiboShare(int service, int& count) {
  // The counter rises before the login check, so every tap counts, whether or not a login follows.
  ++count;
  // This is true only when the service is already logged in; otherwise the push waits for
  // shareDidLogin.
  if (setting_rows::beginShareLogin(shareLoginControl_, service, this))
    animationPushPublishView(shareLoginControl_->createSuggestToFriendPhotoBase());
}

void QVSettingShareToFriend::animationPushPublishView(const std::shared_ptr<SharePublishBase>& screen) {
  // The platform has no device orientation request: the screen is always upright here.
  if (!screen) return;
  // The earlier compose screen is detached, so only the newest one reports publish results to this
  // page.
  if (publishScreen_) publishScreen_->setDelegate(nullptr);
  publishScreen_ = screen;
  screen->setDelegate(this);
  setting_rows::pushMovingIn(*this, screen);
}

void QVSettingShareToFriend::shareDidLogin(ShareLoginBase& login) {
  reloadData();
  // reloadData first switches the row's icon to its logged-in picture, then the compose screen
  // opens.
  animationPushPublishView(login.createSuggestToFriendPhotoBase());
}

void QVSettingShareToFriend::shareDidNotNetWork(ShareLoginBase&) { shareResultAnimation(kNoNetworkTips); }
void QVSettingShareToFriend::shareDidLoginTimeOut(ShareLoginBase&) { shareResultAnimation(kTimeOutTips); }
void QVSettingShareToFriend::SharePublishSuccess(SharePublishBase&) { shareResultAnimation(kSharedTips); }

void QVSettingShareToFriend::SharePublishWrongToken(SharePublishBase&) {
  // The wrong-token message uses the larger tip sized for longer text.
  setting_rows::showSquareToast(view(), kWrongTokenTips, true);
}

void QVSettingShareToFriend::shareResultAnimation(int style) { setting_rows::showSquareToast(view(), style); }
