/*
 * Drives one tip's page on top of the web page controller. viewDidLoad adds a share button to the
 * tool bar and a hidden share bar placed at the tool bar's top edge, beneath it. Pressing the
 * button slides the bar up or down by kBarTravel, and taps are ignored until the slide ends. The
 * two message rows send the tip's link at once, while the two microblog rows go through a login
 * object and then push a compose screen prefilled with the tip. Login and publish outcomes come
 * back as delegate calls that show toasts, and leaving records the tip's id with how often the bar
 * was opened.
 */
#include "app/settings/pages/QVSkillDetailPageViewController.h"

#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVToolBar.h"
#include "app/settings/pages/QVSettingRows.h"
#include "app/share/SharePhotoMessage.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"

namespace {

constexpr int kSina = 4, kFirmMicroblog = 3;
constexpr int kMessengerCode = 1, kChatCode = 2;
constexpr int kNoNetworkTips = 3, kTimeOutTips = 4, kSharedTips = 5, kWrongTokenTips = 3;
constexpr const char* kPictureName = "logo120px.png";

void setShareButtonPicture(QVButton& button, const char* name) {
  button.setImageName(name, 0);
  button.setImageName(name, 1);
}

}  // namespace

QVSkillDetailPageViewController::QVSkillDetailPageViewController(QVSkillInfo info) : skillInfo_(std::move(info)) {}

QVSkillDetailPageViewController::~QVSkillDetailPageViewController() {
  // The share bar, login object and compose screen are shared objects. Clearing their delegates
  // leaves none of them pointing at this page once it is gone.
  if (shareControl_) shareControl_->setDelegate(nullptr);
  if (shareLoginControl_) shareLoginControl_->setDelegate(nullptr);
  if (publishScreen_) publishScreen_->setDelegate(nullptr);
}

void QVSkillDetailPageViewController::viewDidLoad() {
  QVWebPageViewController::viewDidLoad();
  shareButton_ = QVButton::buttonWithFrame(kit::Rect(177, 2, 50, 50), std::string("skill_share_normal.png"),
                                           std::string("skill_share_normal.png"),
                                           std::string("skill_share_disable.png"));
  shareButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { btnSharePress(); },
                          kit::ControlEventTouchUpInside);
  if (qvToolBar()) qvToolBar()->addSubview(shareButton_);

  const double h = QVSkinFactory::getFullScreenHeight();
  // The bar starts with its top at the tool bar's top and is kBarTravel tall. It is inserted below
  // the tool bar, so it stays covered until it slides up.
  shareControl_ = PhotoShareControlForSkill::make(kit::Rect(0, h - QVToolBar::kBarHeight, 320, kBarTravel));
  shareControl_->setDelegate(this);
  shareControl_->setHidden(true);
  view()->insertSubviewBelow(shareControl_, qvToolBar().get());
}

void QVSkillDetailPageViewController::backToFather() {
  // shareButtonTime_ counts only the presses that opened the bar.
  Statistics::instance().addActionRecorder(SkillDetailRecord(skillInfo_.skillID, shareButtonTime_));
}

// --- The share bar

void QVSkillDetailPageViewController::btnSharePress() {
  // This flag blocks a second tap while a slide runs; the completion in switchShareControl clears
  // it. Only presses that find the bar hidden, and so open it, are counted.
  if (isIgNoreEvents_) return;
  isIgNoreEvents_ = true;
  if (shareControl_->isHidden()) ++shareButtonTime_;
  doSharePress();
}

void QVSkillDetailPageViewController::doSharePress() {
  if (shareControl_->isHidden()) {
    // Opening unhides the bar first so the slide up is visible, and it stores the share photo tips
    // setting. Closing only animates; the bar is hidden when the slide down ends.
    QVSettingManager::set(setting::kSharePhotoTips, true);
    shareControl_->setHidden(false);
    switchShareControl(true);
    shareControl_->reloadButtonStatus();
  } else {
    switchShareControl(false);
  }
}

void QVSkillDetailPageViewController::switchShareControl(bool show) {
  // Touches are off during the slide. Show moves the centre up 100 points and hide moves it down
  // 100, so opening and then closing returns the bar to where it started.
  shareControl_->setUserInteractionEnabled(false);
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::ViewAnimation::animate(
      kSlideDuration, 0, 0,
      [&] {
        kit::Point c = shareControl_->center();
        shareControl_->setCenter({c.x, c.y + (show ? -kBarTravel : kBarTravel)});
      },
      [weak, show](bool) {
        auto self = std::static_pointer_cast<QVSkillDetailPageViewController>(weak.lock());
        if (!self) return;
        setShareButtonPicture(*self->shareButton_, show ? "share_highlight.png" : "share_normal.png");
        if (!show) self->shareControl_->setHidden(true);
        self->shareControl_->setUserInteractionEnabled(true);
        self->isIgNoreEvents_ = false;
      });
}

void QVSkillDetailPageViewController::messageYomiShare(PhotoShareControl&) {
  // Counted as sent when handed over, whatever the messenger does with it.
  Statistics::instance().addActionRecorder(ShareSkillRecord(kMessengerCode, 1));
  SharePhotoMessage::sendYomiNewsMessageWithTitleDescriptionUrlImage(kNewsTitle, skillInfo_.title, skillInfo_.htmlURL,
                                                                     kit::Image::named(kPictureName));
}

void QVSkillDetailPageViewController::messageTovanuShare(PhotoShareControl&) {
  Statistics::instance().addActionRecorder(ShareSkillRecord(kChatCode, 1));
  SharePhotoMessage::sendTovanuNewsDescriptionUrlImage(kNewsTitle, skillInfo_.title, skillInfo_.htmlURL,
                                                       kit::Image::named(kPictureName));
}

void QVSkillDetailPageViewController::weiboYomiShare(PhotoShareControl&) { weiboShare(kFirmMicroblog); }
void QVSkillDetailPageViewController::weiboSinaShare(PhotoShareControl&) { weiboShare(kSina); }

void QVSkillDetailPageViewController::weiboShare(int service) {
  // When beginShareLogin returns true, the compose screen is pushed at once from the login object.
  // Otherwise the push waits for shareDidLogin, which builds the screen from the login it is
  // given.
  if (setting_rows::beginShareLogin(shareLoginControl_, service, this))
    animationPushPublishView(shareLoginControl_->createShareToFriendPhotoBase());
}

void QVSkillDetailPageViewController::shareDidLogin(ShareLoginBase& login) {
  shareControl_->reloadButtonStatus();
  animationPushPublishView(login.createShareToFriendPhotoBase());
}

void QVSkillDetailPageViewController::animationPushPublishView(const std::shared_ptr<SharePublishBase>& screen) {
  // The platform has no device orientation request: the page is always upright here.
  if (!screen) return;
  // Only the newest compose screen reports back, because an earlier screen's delegate is cleared.
  if (publishScreen_) publishScreen_->setDelegate(nullptr);
  publishScreen_ = screen;
  screen->setDelegate(this);
  // The logo is used when no card picture was handed over. The tips table passes an empty image
  // while the picture is still loading.
  screen->setImage(thumbImage_.isEmpty() ? kit::Image::named(kPictureName) : thumbImage_);
  screen->setStrComeFrom(skillInfo_.htmlURL);
  // The prefilled text is the title, a newline, then the description.
  screen->setDefaultContent(skillInfo_.title + "\n" + skillInfo_.desc);
  setting_rows::pushMovingIn(*this, screen);
}

// --- Results

void QVSkillDetailPageViewController::shareDidNotNetWork(ShareLoginBase&) { shareResultAnimation(kNoNetworkTips); }
void QVSkillDetailPageViewController::shareDidLoginTimeOut(ShareLoginBase&) { shareResultAnimation(kTimeOutTips); }
void QVSkillDetailPageViewController::SharePublishSuccess(SharePublishBase&) { shareResultAnimation(kSharedTips); }

// This reloads the bar's button status and shows a toast with the same style number as the
// no-network one, passing an extra true that the other outcomes leave out.
void QVSkillDetailPageViewController::SharePublishWrongToken(SharePublishBase&) {
  shareControl_->reloadButtonStatus();
  setting_rows::showSquareToast(view(), kWrongTokenTips, true);
}

// The other outcomes all share this toast and differ only in their style number.
void QVSkillDetailPageViewController::shareResultAnimation(int style) { setting_rows::showSquareToast(view(), style); }
