#include "app/settings/pages/QVSettingShareToFriend.h"

#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVNavigationAnimation.h"
#include "app/frame/QVSquareTips.h"
#include "app/frame/QVToolBar.h"
#include "app/frame/QVView.h"
#include "app/settings/pages/QVSettingRows.h"
#include "app/share/ShareLoginStatus.h"
#include "app/share/SharePhotoMessage.h"
#include "app/share/ShareServices.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"

namespace {

constexpr double kBarHeight = 54, kSectionTop = 19, kBottomGap = 35;
constexpr int kSina = 4, kFirmMicroblog = 3;
constexpr int kMessengerCode = 1, kChatCode = 2;
constexpr int kMessengerInstallTips = 4, kChatInstallTips = 5, kWrongTokenTips = 3;
constexpr int kNoNetworkTips = 3, kTimeOutTips = 4, kSharedTips = 5;
const kit::Point kToastCentre{160, 240};

struct RowSpec {
  const char* title;
  const char* icon;  // settingicon_<icon>_normal / _disable
  void (QVSettingShareToFriend::*action)();
};
const RowSpec kRows[4] = {
    {"推荐给Pallowin好友", "pallowin", &QVSettingShareToFriend::messageTovanuShare},
    {"推荐给Yomi好友", "yomi", &QVSettingShareToFriend::messageYomiShare},
    {"推荐给新浪微博好友", "sina", &QVSettingShareToFriend::weiboSinaShare},
    {"推荐给Harlune微博好友", "hwb", &QVSettingShareToFriend::weiboYomiShare},
};

std::string iconName(int row, bool on) {
  return std::string("settingicon_") + kRows[row].icon + (on ? "_normal.png" : "_disable.png");
}

}  // namespace

QVSettingShareToFriend::QVSettingShareToFriend() = default;

QVSettingShareToFriend::~QVSettingShareToFriend() {
  if (shareLoginControl_) shareLoginControl_->setDelegate(nullptr);
  if (publishScreen_) publishScreen_->setDelegate(nullptr);
}

void QVSettingShareToFriend::viewDidLoad() {
  auto root = view();
  root->addSubview(QVSkinFactory::getBackgroundView());
  const double w = QVSkinFactory::getFullScreenWidth(), h = QVSkinFactory::getFullScreenHeight();
  scroll_ = std::make_shared<kit::ScrollView>(kit::Rect(0, kBarHeight, w, h - kBarHeight));
  scroll_->setBackgroundColor(kit::Color::clear());
  scroll_->setShowsVerticalScrollIndicator(false);
  scroll_->setShowsHorizontalScrollIndicator(true);
  root->addSubview(scroll_);

  topBar_ = QVTopBar::createTopBarWilthOffset({0, 0}, true);
  backButton_ = std::make_shared<QVLabelButton>();
  backButton_->setLabelText(kit::Bundle::localizedString("返回"));
  backButton_->setLeftCenter({10, 27});
  backButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { btnBackPressed(); },
                         kit::ControlEventTouchUpInside);
  topBar_->addSubview(backButton_);
  topBar_->creatLabel(kit::Rect(80, 16, 160, 22));
  topBar_->setTitle(kit::Bundle::localizedString("推荐给好友"));
  root->addSubview(topBar_);

  const double width = w - 2 * setting_rows::kMargin;
  auto section = setting_rows::makeSection(kSectionTop, width, 4);
  for (int k = 0; k < 4; ++k) {
    const double top = k * setting_rows::kRowHeight;
    rows_[k] = std::make_shared<QVButton>(kit::Rect(0, top + 1, width, setting_rows::kRowHeight - 1));
    setting_rows::addPressFeedback(*rows_[k], this);
    auto action = kRows[k].action;
    rows_[k]->addTarget(this, [this, action](kit::Control&, const kit::Event*) { (this->*action)(); },
                        kit::ControlEventTouchUpInside);
    section->addSubview(rows_[k]);
    icons_[k] = setting_rows::addRowDecor(*section, size_t(k), "", kit::Bundle::localizedString(kRows[k].title),
                                          true, width - 52)
                    .icon;
  }
  scroll_->addSubview(section);
  scroll_->setContentSize({w, std::max(section->frame().maxY() + kBottomGap, scroll_->bounds().height() + 1)});
  reloadData();
}

void QVSettingShareToFriend::reloadData() {
  const bool on[4] = {ShareLoginStatus::checkTovanu(), ShareLoginStatus::checkYomi(),
                      ShareLoginStatus::isSinaWeiBologinIn(), ShareLoginStatus::isYomiWeiBoLoginIn()};
  for (int k = 0; k < 4; ++k) icons_[k]->setImage(QVSkinFactory::getResourceDefaultImage(iconName(k, on[k])));
}

void QVSettingShareToFriend::btnBackPressed() {
  Statistics::instance().addActionRecorder(SettingShareToFriendRecord(sinaCount_, hlCount_, yomiCount_, pallowinCount_));
  auto keep = shared_from_this();  // the pop may release this page
  auto* nav = navigationController();
  if (!nav) return;
  auto animation = QVNavigationAnimation::animationWithNavigation(nav);
  animation->setType(QVNavigationAnimation::kTypePush);
  animation->setDirection(2);
  animation->popViewController({});
}

// --- The app rows

void QVSettingShareToFriend::messageYomiShare() {
  setting_rows::clearPressed(*rows_[1]);
  if (!ShareLoginStatus::checkYomi()) {
    installTips(kMessengerInstallTips);
    return;
  }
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

void QVSettingShareToFriend::installTips(int style) {
  auto tips = std::make_shared<QVLongTextSquareTips>();
  tips->initWithCenterWithStyle(kToastCentre, style);
  setting_rows::showToast(view(), tips);
}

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
  ++count;
  if (shareLoginControl_) shareLoginControl_->setDelegate(nullptr);
  shareLoginControl_ = ShareServices::makeLogin(service);
  if (!shareLoginControl_) {
    KIT_LOG("No login is available for share service %d yet", service);
    return;
  }
  if (ShareServices::isLoggedIn(service)) {
    animationPushPublishView(shareLoginControl_->createSuggestToFriendPhotoBase());
    return;
  }
  shareLoginControl_->setDelegate(this);
  shareLoginControl_->shareLogin();
}

void QVSettingShareToFriend::animationPushPublishView(const std::shared_ptr<SharePublishBase>& screen) {
  // The platform has no device orientation request: the screen is always upright here.
  if (!screen) return;
  if (publishScreen_) publishScreen_->setDelegate(nullptr);
  publishScreen_ = screen;
  screen->setDelegate(this);
  auto* nav = navigationController();
  if (!nav) return;
  auto animation = QVNavigationAnimation::animationWithNavigation(nav);
  animation->setType(QVNavigationAnimation::kTypeMoveIn);
  animation->setDirection(1);
  animation->pushViewControllerAndImage(screen, {});
}

void QVSettingShareToFriend::shareDidLogin(ShareLoginBase& login) {
  reloadData();
  animationPushPublishView(login.createSuggestToFriendPhotoBase());
}

void QVSettingShareToFriend::shareDidNotNetWork(ShareLoginBase&) { shareResultAnimation(kNoNetworkTips); }
void QVSettingShareToFriend::shareDidLoginTimeOut(ShareLoginBase&) { shareResultAnimation(kTimeOutTips); }
void QVSettingShareToFriend::SharePublishSuccess(SharePublishBase&) { shareResultAnimation(kSharedTips); }

void QVSettingShareToFriend::SharePublishWrongToken(SharePublishBase&) {
  auto tips = std::make_shared<QVLongTextSquareTips>();
  tips->initWithCenterWithStyle(kToastCentre, kWrongTokenTips);
  setting_rows::showToast(view(), tips);
}

void QVSettingShareToFriend::shareResultAnimation(int style) {
  auto tips = std::make_shared<QVSquareTips>();
  tips->initWithCenterWithStyle(kToastCentre, style);
  setting_rows::showToast(view(), tips);
}
