/*
 * Builds the settings page in viewDidLoad: a background, a scroll view and a top bar, then rounded
 * sections stacked from RowSpec tables. Each row is a button whose touch-up clears its press state
 * and calls the row's member-function action. locationY_ tracks the bottom of the last section and
 * sets the scroll content height. Actions push pages, switch the skin, or open alerts whose
 * answers return by tag to clickedButtonAtIndex. The two follow rows count presses, log in when
 * needed, then follow, and every outcome ends in a toast that also takes the spinner down.
 */
#include "app/settings/pages/CameraSettingController.h"

#include "app/services/QVRootControllerDelegate.h"
#include "app/base/QVDevice.h"
#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVNavigationAnimation.h"
#include "app/frame/QVNotifyButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSquareTips.h"
#include "app/frame/QVToolBar.h"
#include "app/frame/QVView.h"
#include "app/services/QVFeedBack.h"
#include "app/settings/filterlib/QVFilterLibraryViewController.h"
#include "app/settings/pages/QVFeedbackViewController.h"
#include "app/settings/pages/QVSettingRows.h"
#include "app/settings/pages/QVSettingShareAccountManage.h"
#include "app/settings/pages/QVSettingShareToFriend.h"
#include "app/settings/pages/QVSkillsViewController.h"
#include "app/settings/pages/SettingAboutUs.h"
#include "app/share/ShareServices.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextLayout.h"

namespace {

// The statistics recorder id that counts each load of the page.
constexpr int kSettingsOpenings = 21;
// The QVDevice::language() value for which the usage-tips and recommend rows are added.
constexpr int kChineseUI = 2;

constexpr double kSectionGap = 19, kBottomGap = 15;
constexpr double kIconX = 13, kIconSide = 28, kTitleX = 52;
constexpr int kSkinDot = 9;
constexpr int kFollowedTips = 8, kFollowFailedTips = 9;
// Compared with the attention checks' results; any other value leads to a follow request.
constexpr int kFollowing = 2;  // attention status of an account that follows
const kit::Point kToastCentre{160, 240};

}  // namespace

CameraSettingController::CameraSettingController() = default;

CameraSettingController::~CameraSettingController() {
  // Cancels the delayed addYomiWeiboFriend, which was scheduled with this page as owner and
  // captures it raw.
  kit::RunLoop::main().cancelAll(this);
  // Detaching delegates means an alert, login or follow that outlives the page cannot call back
  // into it.
  if (alert_) alert_->setDelegate(nullptr);
  if (shareLoginControl_) shareLoginControl_->setDelegate(nullptr);
  if (addSinaFriend_) addSinaFriend_->setDelegate(nullptr);
}

// --- Building

void CameraSettingController::viewDidLoad() {
  Statistics::instance().getStatRecorderByID(kSettingsOpenings)->addCount();
  auto root = view();
  root->addSubview(QVSkinFactory::getBackgroundView());
  const double w = QVSkinFactory::getFullScreenWidth(), h = QVSkinFactory::getFullScreenHeight();
  scroll_ = setting_rows::makePageScroll(w, h);
  root->addSubview(scroll_);
  initTopBar();

  const bool chinese = QVDevice::language() == kChineseUI;
  using C = CameraSettingController;
  // RowSpec order is title key, icon, notice id (0 for none), whether the row opens a screen, and
  // action.
  addSection({{"设置分享账号管理", "settingicon_sharelink.png", 0, true, &C::btnShareAccountManagePress}});
  addSection({{"设置滤镜特效管理", "settingicon_flitersetting.png", 7, true, &C::btnFilterManagerPressed},
              {"一键换肤", "settingicon_skins.png", 0, false, &C::btnChageSkinPress}});
  // Must follow the skin row's section, because addSection creates labSkinColor_. Before that it
  // returns without doing anything.
  changeSkinDescription();
  if (chinese) addSection({{"Vistrel使用技巧", "settingicon_tips.png", 6, true, &C::btnSkillPressed}});
  std::vector<RowSpec> about;
  if (chinese) about.push_back({"推荐给好友", "settingicon_shareto.png", 0, true, &C::btnShareToFriendPress});
  about.push_back({"鼓励一下Vistrel", "settingicon_encourage.png", 0, false, &C::btnVotePressed});
  about.push_back({"意见反馈", "settingicon_feedback.png", 0, true, &C::btnFeedbackPressed});
  about.push_back({"关注Vistrel的新浪微博", "settingicon_sina_disable.png", 4, false, &C::btnAboutUsSinaPressed});
  about.push_back({"关注Vistrel的Harlune微博", "settingicon_hwb_disable.png", 3, false, &C::btnAboutUsHlPressed});
  about.push_back({"关于Vistrel", "settingicon_aboutus.png", 2, true, &C::btnAboutPress});
  addSection(about);

  // Always taller than the view, so that the column bounces.
  double content = locationY_ + kBottomGap;
  // For example, content of 470 in a 480-point view becomes 481.
  if (content <= scroll_->bounds().height()) content = scroll_->bounds().height() + 1;
  scroll_->setContentSize({w, content});

  processView_ = std::make_shared<QVProgressView>();
  // The spinner is built here but added to the view only by showSpinner.
  processView_->initWithCenterAndStyle(kToastCentre, 0);
}

void CameraSettingController::initTopBar() {
  auto top = setting_rows::makeTopBar("设置", this, [this] { backToCamera(); });
  topBar_ = top.bar;
  backButton_ = top.back;
  // The wipe area has no image, just a 50×50 touch area at the bar's right end. It exists only
  // when the PublishTag info value is not true.
  if (!kit::Bundle::infoValue("PublishTag").toBool()) {
    wipeButton_ = std::make_shared<kit::Button>(kit::Rect(260, 0, 50, 50));
    wipeButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { btnReset(); },
                           kit::ControlEventTouchUpInside);
    topBar_->addSubview(wipeButton_);
  }
  view()->addSubview(topBar_);
}

void CameraSettingController::addSection(const std::vector<RowSpec>& rows) {
  // The gap comes before every section, the first included, so the first section starts at 19.
  locationY_ += kSectionGap;
  const double width = scroll_->bounds().width() - 2 * setting_rows::kMargin;
  auto section = setting_rows::makeSection(locationY_, width, rows.size());
  std::vector<Row> shown;
  for (size_t k = 0; k < rows.size(); ++k) {
    const RowSpec& entry = rows[k];
    // For example, the row at k = 2 has top 96, and its button frame is y 97 with height 47.
    const double top = k * kRowHeight;
    // Rows below a separator start one point lower.
    kit::Rect frame(0, top + (k ? 1 : 0), width, kRowHeight - (k ? 1 : 0));
    std::shared_ptr<QVButton> button =
        entry.notice ? std::make_shared<QVNotifyButton>(frame, entry.notice) : std::make_shared<QVButton>(frame);
    setting_rows::addPressFeedback(*button, this);
    auto action = entry.action;
    // The member pointer is captured by value and invoked on this.
    button->addTarget(this, [this, action](kit::Control& c, const kit::Event*) {
      setting_rows::clearPressed(c);
      (this->*action)();
    }, kit::ControlEventTouchUpInside);
    section->addSubview(button);

    // Row keeps the localized title, so rowButton must be queried with localized text.
    const std::string title = kit::Bundle::localizedString(entry.title);
    setting_rows::addRowDecor(*section, k, entry.icon, title, entry.opensScreen, width - kTitleX);
    if (entry.notice) setNOtifyOffsetWithString(*button, title);
    // The skin row is recognised by its action pointer. Its colour dot and description label sit
    // at fixed x positions in that row.
    if (entry.action == &CameraSettingController::btnChageSkinPress) {
      auto dot = std::make_shared<QVView>(kit::Rect(203, top + 14, 20, 20));
      dot->setBackGroundColorStyle(kSkinDot);
      dot->setCornerRadius(3);
      section->addSubview(dot);
      labSkinColor_ = std::make_shared<QVLabel>(kit::Rect(229, top, 55, kRowHeight));
      labSkinColor_->setLabelStyle(setting_rows::kTitleStyle);
      section->addSubview(labSkinColor_);
    }
    shown.push_back({title, button});
  }
  // For two sections of one and two rows, locationY_ goes 19, 67, then 86 and 182.
  locationY_ += rows.size() * kRowHeight;
  scroll_->addSubview(section);
  sectionViews_.push_back(section);
  sections_.push_back(std::move(shown));
}

void CameraSettingController::setNOtifyOffsetWithString(QVButton& button, const std::string& title) {
  auto* notify = dynamic_cast<QVNotifyButton*>(&button);
  if (!notify) return;
  // The label serves only to give the title style's font for measuring.
  QVLabel probe;
  probe.setLabelStyle(setting_rows::kTitleStyle);
  double w = kit::measureText(title, probe.font()).width;
  // The dot's x is 13 + 28 + text width + 12; a 100-point title puts it at 153, with y 8.
  notify->setNotifyOfffset({kIconX + kIconSide + w + 12, 8});
}

void CameraSettingController::changeSkinDescription() {
  if (!labSkinColor_) return;
  int mode = QVSkinFactory::getCurrentSkinMode();
  // Only modes 0 and 1 have names; any other mode clears the label.
  labSkinColor_->setText(mode == 0 ? kit::Bundle::localizedString("可爱粉")
                         : mode == 1 ? kit::Bundle::localizedString("时尚黑")
                                     : std::string());
}

void CameraSettingController::updateSkin() {
  // Records the new mode, refreshes the description, and then lets the base class restyle.
  Statistics::instance().addActionRecorder(SettingSkinRecord(QVSkinFactory::getCurrentSkinMode()));
  changeSkinDescription();
  QVViewController::updateSkin();
}

QVButton* CameraSettingController::rowButton(const std::string& title) const {
  // Returns the first match in section order, or nullptr if no row matches.
  for (auto& section : sections_)
    for (auto& row : section)
      if (row.title == title) return row.button.get();
  return nullptr;
}

// --- Leaving

void CameraSettingController::backToCamera() {
  // Press counts are reported once, on leaving, and only when nonzero.
  if (sinaCount_ > 0) Statistics::instance().addActionRecorder(SettingSinaRecord(sinaCount_));
  if (yomiCount_ > 0) Statistics::instance().addActionRecorder(SettingYomiRecord(yomiCount_));
  auto keep = shared_from_this();  // the pop may release this page
  auto root = qvRootController_.lock();
  // The root's navigation is preferred, with the page's own as fallback. With neither, nothing
  // pops, though the counts have already been recorded.
  kit::NavigationController* nav = root ? root->getRootNavigation() : navigationController();
  if (!nav) return;
  auto animation = QVNavigationAnimation::animationWithNavigation(nav);
  animation->setType(QVNavigationAnimation::kTypeReveal);
  animation->setDirection(0);
  animation->popViewController({});
}

// --- Rows

void CameraSettingController::pushPage(kit::ViewControllerPtr page) {
  // A null page or a missing navigation controller means nothing is pushed.
  if (!page) return;
  if (auto* nav = navigationController()) nav->pushViewController(std::move(page), true);
}

void CameraSettingController::btnShareAccountManagePress() {
  pushPage(std::make_shared<QVSettingShareAccountManage>());
}

void CameraSettingController::btnShareToFriendPress() { pushPage(std::make_shared<QVSettingShareToFriend>()); }

void CameraSettingController::btnFilterManagerPressed() { pushPage(std::make_shared<QVFilterLibraryViewController>()); }
void CameraSettingController::btnChageSkinPress() { QVSkinFactory::changeSkinMode(1); }
void CameraSettingController::btnSkillPressed() {
  pushPage(QVSkillsViewController::controllerWithType(QVSkillsViewController::kModeList));
}
void CameraSettingController::btnFeedbackPressed() { pushPage(std::make_shared<QVFeedbackViewController>()); }
void CameraSettingController::btnAboutPress() { pushPage(std::make_shared<SettingAboutUs>()); }

void CameraSettingController::btnVotePressed() {
  // Detaching the previous alert leaves only the newest one able to report.
  if (alert_) alert_->setDelegate(nullptr);
  alert_ = kit::AlertView::make(kit::Bundle::localizedString("感谢您的鼓励与支持"),
                                kit::Bundle::localizedString("去App Store给Vistrel一个5星好评吧"), this,
                                kit::Bundle::localizedString("好的"), {kit::Bundle::localizedString("暂不")});
  alert_->setTag(kRateAlertTag);
  alert_->show();
}

void CameraSettingController::btnReset() {
  if (alert_) alert_->setDelegate(nullptr);
  alert_ = kit::AlertView::make(kit::Bundle::localizedString("警告"),
                                kit::Bundle::localizedString("数据清除后将无法恢复,是否删除?"), this,
                                kit::Bundle::localizedString("取消"), {kit::Bundle::localizedString("继续")});
  alert_->setTag(kWipeAlertTag);
  alert_->show();
}

// Index 0 is the button given as make's fourth argument. For the rate alert, index 0 records 1 and
// opens the store. For the wipe alert, any other index resets the settings.
void CameraSettingController::clickedButtonAtIndex(kit::ModalPanel& panel, int index) {
  if (panel.tag() == kRateAlertTag) {
    Statistics::instance().addActionRecorder(SettingEncourageRecord(index == 0 ? 1 : 0));
    if (index == 0) QVFeedBack::commentOnAppStore();
  } else if (panel.tag() == kWipeAlertTag && index != 0) {
    QVSettingManager::resetSetting();
  }
}

// --- Following the product's accounts

void CameraSettingController::btnAboutUsSinaPressed() {
  // The press is counted before the login check, so it counts even when login fails or never
  // starts.
  ++sinaCount_;
  if (!ShareServices::isLoggedIn(kSinaService)) {
    startLogin(kSinaService);
    return;
  }
  // When the account is already followed, no request is sent and the success toast shows at once.
  if (ShareAddFriend::checkSinaAttention() == kFollowing) {
    attentionSuccess();
    return;
  }
  followSina();
}

void CameraSettingController::btnAboutUsHlPressed() {
  ++yomiCount_;
  if (!ShareServices::isLoggedIn(kFirmMicroblogService)) {
    startLogin(kFirmMicroblogService);
    return;
  }
  if (ShareAddFriend::checkYomiAttention() == kFollowing) {
    attentionSuccess();
    return;
  }
  // The follow runs after a delay so the spinner can draw before the blocking call.
  followYomiLater();
}

void CameraSettingController::showSpinner() {
  view()->addSubview(processView_);
  processView_->startProgress();
  view()->setUserInteractionEnabled(false);
}

void CameraSettingController::followSina() {
  showSpinner();
  // Detaching the previous follow keeps a late reply from it out of this page.
  if (addSinaFriend_) addSinaFriend_->setDelegate(nullptr);
  addSinaFriend_ = ShareAddFriend::make(this);
  addSinaFriend_->addSinaWeiboFriend();
}

void CameraSettingController::followYomiLater() {
  showSpinner();
  // Passing this as owner lets the destructor's cancelAll drop the call.
  kit::RunLoop::main().after(kYomiFollowDelay, [this] { addYomiWeiboFriend(); }, this);
}

// This follow is not stored. Its reply reaches shareAddSuccess or shareAddFailed, where the
// comparison with addSinaFriend_ fails, so only the toast appears.
void CameraSettingController::addYomiWeiboFriend() { ShareAddFriend::make(this)->addYomiWeiboFriend(); }

void CameraSettingController::startLogin(int service) {
  if (shareLoginControl_) shareLoginControl_->setDelegate(nullptr);
  shareLoginControl_ = ShareServices::makeLogin(service);
  // loginService_ is set even when no login object exists.
  loginService_ = service;
  // With no login for the service, the press is only logged, with no toast.
  if (!shareLoginControl_) {
    KIT_LOG("No login for share service %d", service);
    return;
  }
  shareLoginControl_->setDelegate(this);
  shareLoginControl_->shareLogin();
}

// A login started here goes on to the follow it was for, without a second press.
void CameraSettingController::shareDidLogin(ShareLoginBase& login) {
  // Replies from a replaced login are ignored here, though the failure callbacks below do not
  // check this.
  if (&login != shareLoginControl_.get()) return;
  if (loginService_ == kFirmMicroblogService) followYomiLater();
  else if (loginService_ == kSinaService) followSina();
}

// No network, logout and login error all lead to the failure toast.
void CameraSettingController::shareDidNotNetWork(ShareLoginBase&) { attentionFailed(); }
void CameraSettingController::shareDidLogout(ShareLoginBase&) { attentionFailed(); }
void CameraSettingController::shareDidLoginErr(ShareLoginBase&) { attentionFailed(); }

void CameraSettingController::shareAddSuccess(ShareAddFriend& follow) {
  if (&follow == addSinaFriend_.get()) addSinaFriend_.reset();  // the follow keeps itself alive meanwhile
  attentionSuccess();
}

void CameraSettingController::shareAddFailed(ShareAddFriend& follow) {
  if (&follow == addSinaFriend_.get()) addSinaFriend_.reset();
  attentionFailed();
}

void CameraSettingController::attentionSuccess() { showAttentionTips(kFollowedTips); }
void CameraSettingController::attentionFailed() { showAttentionTips(kFollowFailedTips); }

void CameraSettingController::showAttentionTips(int style) {
  // Stops and removes the spinner even on the already-following path, where it was never shown.
  processView_->stopProgress();
  processView_->removeFromSuperview();
  setting_rows::showSquareToast(view(), style);
}
