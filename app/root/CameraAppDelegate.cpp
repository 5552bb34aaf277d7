/*
 * Drives the camera program's application life cycle. Launch builds the window, the root pager and
 * the camera page in named steps, then delayed run-loop calls do the first-start welcome, update,
 * collage and push checks. Background and foreground events are relayed to the camera controller
 * and the statistics. Incoming URLs are routed by host to the messenger, the Facebook session or
 * the chat library. Every delayed call is tagged with the delegate so the destructor can cancel
 * it.
 */
#include "app/root/CameraAppDelegate.h"

#include "app/base/QVAuthorization.h"
#include "app/base/QVPushStatic.h"
#include "app/base/QVSettingManager.h"
#include "app/base/Statistics.h"
#include "app/camera/FilterCameraViewController.h"
#include "app/camera/QVCameraView.h"
#include "app/filters/QVFilterManager.h"
#include "app/collage/QVCollageManager.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/root/QVPushedWebPage.h"
#include "app/root/QVRootScrollViewController.h"
#include "app/harlune/YomiApi.h"
#include "app/services/QVFeedBack.h"
#include "app/services/QVPushFactory.h"
#include "app/services/QVUpdater.h"
#include "app/settings/pages/QVSkillsViewController.h"
#include "app/settings/pages/QVWelcomePage.h"
#include "app/share/harlune/ShareLoginTessaly.h"
#include "app/share/harlune/ShareLoginYomiWeibo.h"
#include "app/share/twitter/ShareLoginTwitter.h"
#include "app/share/douban/ShareLoginDouban.h"
#include "app/share/facebook/FacebookSession.h"
#include "app/share/facebook/ShareLoginFacebook.h"
#include "app/share/friends/FriendListGet.h"
#include "app/share/friends/ShareFriendServices.h"
#include "app/share/sina/ShareLoginSina.h"
#include "app/share/renren/share/ShareLoginRenRen.h"
#include "platform/foundation/Bundle.h"
#include "platform/services/PushNotifications.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"

namespace {

// The notice number added to the push statistics when new filters exist after the welcome page.
constexpr int kNewFiltersNotice = 7;
// The feedback bit set whenever the messenger or the chat library answers.
constexpr int kMessengerFeedbackBit = 2;

// The Facebook client's active session: the URL route, the return to the foreground and
// the end of the program.
namespace facebook {
bool handleOpenURL(const kit::Url& url) { return FacebookSession::activeSession()->handleOpenURL(url); }
void handleDidBecomeActive() { FacebookSession::activeSession()->handleDidBecomeActive(); }
void close() { FacebookSession::activeSession()->close(); }
}  // namespace facebook

// Seconds since the stored date (an absent date counts as 1970).
double secondsSince(const SettingKey<kit::Value>& key) {
  kit::Value stored = QVSettingManager::get(key);
  // With no stored date the difference is the whole time since 1970, so a check never run before
  // is always due.
  double then = stored.date() ? stored.date()->secondsSince1970 : 0;
  return kit::Clock::date() - then;
}

}  // namespace

CameraAppDelegate::CameraAppDelegate() {
  // The network share services offer their logins to the share bar and the settings.
  ShareLoginDouban::registerService();
  ShareLoginFacebook::registerService();
  ShareLoginTwitter::registerService();
  ShareLoginTessaly::registerService();
  // The microblog and Sina screens reach friend lists, follows and pickers through the
  // hooks their logins are made with.
  ShareLoginYomiWeibo::registerService(ShareFriendServices::microblogHooks());
  ShareLoginSina::registerService(ShareFriendServices::sinaHooks());
  ShareLoginRenRen::registerService();
}

// The delayed calls capture this, so any still pending are cancelled before the delegate goes
// away.
CameraAppDelegate::~CameraAppDelegate() { kit::RunLoop::main().cancelAll(this); }

bool CameraAppDelegate::didFinishLaunching(kit::Application& app, const kit::Value& launchOptions) {
  // A push notice the program was started from goes to the push factory first, before any window
  // exists.
  runLaunchStep("pushPayload", [&] {
    const kit::Value& payload = launchOptions[kit::PushNotifications::kLaunchOptionsRemoteNotificationKey];
    if (!payload.isNull()) QVPushFactory::didReceiveRemoteNotification(payload);
  });
  runLaunchStep("preStartCameraDevice", [] { QVCameraView::preStartCameraDevice(); });
  runLaunchStep("initSkin", [] { QVSkinFactory::initDefaultFactory(); });
  runLaunchStep("hideStatusBar", [&] { app.setStatusBarHidden(true); });
  runLaunchStep("createWindow", [&] {
    window_ = std::make_shared<kit::Window>(QVSkinFactory::getFullScreenBound());
  });
  runLaunchStep("scheduleInitEnv", [this] {
    // initEnv runs kInitEnvDelay seconds later, tagged with this so the destructor can cancel it.
    kit::RunLoop::main().after(kInitEnvDelay, [this] { initEnv(); }, this);
  });
  runLaunchStep("windowBackground", [this] { window_->setBackgroundColor(kit::Color::clear()); });
  runLaunchStep("rootController", [this] {
    qvRootController_ = QVRootScrollViewController::defaultQVRootScrollView();
    qvRootController_->setQvwindow(window_.get());
  });
  runLaunchStep("rootViewController", [this] {
    window_->setRootViewController(
        std::static_pointer_cast<kit::ViewController>(qvRootController_->navigation()->shared_from_this()));
  });
  runLaunchStep("backgroundView", [this] { window_->insertSubview(QVSkinFactory::getBackgroundView(), 0); });
  runLaunchStep("makeKeyAndVisible", [this] { window_->makeKeyAndVisible(); });
  runLaunchStep("placeCameraPage", [this] {
    // The camera page sits on the pager's second page, inside its margin.
    double x = qvRootController_->pager()->bounds().width() + QVRootScrollView::kPageMargin;
    qvRootController_->cameraController()->view()->setFrame(
        kit::Rect(x, 0, QVSkinFactory::getFullScreenWidth(), QVSkinFactory::getFullScreenHeight()));
  });
  // Runs after the window is visible because it may add the welcome page on top of it.
  runLaunchStep("welcomControlInit", [this] { welcomControlInit(); });
  runLaunchStep("onAppBegin", [this] {
    // The period start refreshes the friend lists once a UTC day.
    friendListRefresh_ = kit::NotificationCenter::defaultCenter().observe(
        Statistics::kNewDayNotification, [](const kit::Notification&) { FriendListGet::getFriendlist(); });
    Statistics::instance().onAppBegin();
  });
  return true;
}

void CameraAppDelegate::initEnv() {
  std::string appId = kit::Bundle::infoString(kYomiAppIdKey);
  // With no app id in the bundle info, the messenger registration is skipped. Otherwise the plugin
  // id is "Yomi" followed by the id, so 123 gives Yomi123.
  if (!appId.empty()) YomiApi::registerPluginWithId("Yomi" + appId);
}

void CameraAppDelegate::welcomControlInit() {
  // The flag is set once the welcome has been shown, so later starts go straight to the delayed
  // checks.
  if (QVSettingManager::get(setting::kFirstStart)) {
    kit::RunLoop::main().after(kCheckDelay, [this] { checkInDelay(); }, this);
    return;
  }
  QVSettingManager::set(setting::kFirstStart, true);
  // Photo taking stays off until welcomePageFinished turns it back on.
  if (auto* camera = qvRootController_->cameraController()) camera->setTakePhotoEnabled(false);
  welcomePage_ = std::make_shared<QVWelcomePage>(QVSkinFactory::getFullScreenBound());
  welcomePage_->setDelegate(this);
  welcomePage_->setHiddenAnimationEnable(true);
  window_->addSubview(welcomePage_);
}

void CameraAppDelegate::welcomePageFinished() {
  welcomePage_.reset();  // it has taken itself off the window
  if (qvRootController_)
    if (auto* camera = qvRootController_->cameraController()) camera->setTakePhotoEnabled(true);
  // The first start's delayed checks are scheduled here instead of in welcomControlInit.
  kit::RunLoop::main().after(kCheckDelay, [this] { checkInDelay(); }, this);
  if (QVFilterManager::defaultManager().newFiltersCount() > 0)
    if (auto pushStatic = QVSettingManager::get(setting::kPushStatic).objectAs<QVPushStatic>())
      pushStatic->addNotify(kNewFiltersNotice);
}

void CameraAppDelegate::checkInDelay() {
  QVFeedBack::attentionFeedBack();
  checkUpdate();
  QVPushFactory::checkRemoteNotificationTypes();
}

void CameraAppDelegate::checkUpdate() {
  double now = kit::Clock::date();
  // Updates are checked when the last check is more than five days old. Six days gives 6 > 5, so a
  // check runs and today's date is stored.
  if (secondsSince(setting::kUpdateDate) / kDay > 5) {
    QVUpdater::checkUpdateWhenFinish(true, nullptr);
    QVSettingManager::set(setting::kUpdateDate, kit::Value(kit::Date{now}));
  }
  // The activity check uses a one-day bound, and its result also decides whether finished collage
  // material is fetched again.
  bool activityDue = secondsSince(setting::kCheckActivityDate) / kDay > 1;
  if (activityDue) {
    QVUpdater::checkUpdateWithtypeWhenFinish(true, 1, nullptr);
    QVSettingManager::set(setting::kCheckActivityDate, kit::Value(kit::Date{now}));
  }
  QVCollageManager& collages = QVCollageManager::defaultManager();
  // A download already marked running stops here, so a second check does not schedule a second
  // fetch while the first is marked running.
  if (collages.checkDownLoadStatus()) return;
  if (collages.stuffHasComplete() && !activityDue) return;
  collages.setDownLoadStatus(true);
  collages.setStuffsCompleteStatus(false);
  kit::RunLoop::main().after(kPuzzleCheckDelay, [this] { checkPuzzleDownload(); }, this);
}

void CameraAppDelegate::checkPuzzleDownload() { QVCollageManager::checkUpdatePuzzle(); }

// --- Life cycle

void CameraAppDelegate::didEnterBackground(kit::Application& app) {
  hasEnterBackground_ = true;
  if (qvRootController_)
    if (auto* camera = qvRootController_->cameraController()) camera->applicationEvent(0);
  if (app.applicationIconBadgeNumber() > 0) app.setApplicationIconBadgeNumber(0);
  Statistics::instance().onAppStop();
}

void CameraAppDelegate::willEnterForeground(kit::Application&) {
  if (qvRootController_ && qvRootController_->cameraController())
    QVAuthorization::authorization().setDelegate(FilterCameraViewController::getInstance());
  Statistics::instance().onAppBegin();
  kit::RunLoop::main().after(kCheckDelay, [this] { checkInDelay(); }, this);
}

void CameraAppDelegate::didBecomeActive(kit::Application& app) {
  facebook::handleDidBecomeActive();
  // The camera is told of the return only after a real trip to the background, not on every
  // activation.
  if (hasEnterBackground_) {
    if (qvRootController_)
      if (auto* camera = qvRootController_->cameraController()) camera->applicationEvent(1);
    hasEnterBackground_ = false;
  }
  popPushUrl();
  if (QVPushFactory::GetUsageID()) pushSkill();
  // Restarts the keep-awake window when it is on.
  app.setIdleTimerDisabled(app.isIdleTimerDisabled());
}

void CameraAppDelegate::willTerminate(kit::Application&) { facebook::close(); }

// --- URLs

bool CameraAppDelegate::openURL(const kit::OpenedURL& opened) { return routeURL(opened, true); }

bool CameraAppDelegate::handleOpenURL(const kit::Url& url) {
  // URLs reaching handleOpenURL carry only the URL, so routeURL skips the chat library's
  // registration for them.
  kit::OpenedURL opened;
  opened.url = url;
  return routeURL(opened, false);
}

bool CameraAppDelegate::routeURL(const kit::OpenedURL& opened, bool withSource) {
  const std::string& host = opened.url.host;
  // Hosts are matched exactly; the messenger's and Facebook's answers never reach the chat
  // library.
  if (host == "response_from_yomi") return YomiHandleOpenURL(opened);
  if (host == "authorize") return facebook::handleOpenURL(opened.url);
  // Registration with the chat library's app id happens only on the path that carries a source
  // app, before the URL is passed on.
  if (withSource) TJApi::registerApp(kit::Bundle::infoString(kTJAppIdKey));
  // The chat library refuses commands from any other named sender.
  return TJApi::handleOpenURL(opened.url, this, opened.sourceApplication);
}

bool CameraAppDelegate::YomiHandleOpenURL(const kit::OpenedURL& opened) {
  // Whatever the messenger sent back, it was used: that counts towards the rating prompt.
  YomiApi::handleOpenURL(opened);
  QVFeedBack::addfeedBackCheck(kMessengerFeedbackBit);
  QVFeedBack::attentionFeedBack();
  return true;
}

void CameraAppDelegate::onReq(const std::shared_ptr<BaseReq>& req) {
  if (std::dynamic_pointer_cast<GetMessageFromTJReq>(req)) {
    if (qvRootController_)
      if (auto* camera = qvRootController_->cameraController()) camera->setFromOhterApp(true);
  } else if (std::dynamic_pointer_cast<ShowMessageFromTJReq>(req)) {
    kit::AlertView::make("title", "message", nullptr, "OK", {})->show();
  }
}

void CameraAppDelegate::onResp(const std::shared_ptr<BaseResp>&) {
  QVFeedBack::addfeedBackCheck(kMessengerFeedbackBit);
  QVFeedBack::attentionFeedBack();
}

// --- Push

void CameraAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(kit::Application&,
                                                                         const kit::Data& token) {
  // The token is copied into the delayed call, so it outlives the caller's argument; the report
  // runs kTokenReportDelay seconds later.
  kit::RunLoop::main().after(kTokenReportDelay, [this, token] { reportToken(token); }, this);
}

void CameraAppDelegate::reportToken(const kit::Data& token) {
  QVPushFactory::reporttoken(QVPushFactory::tokenText(token));
}

void CameraAppDelegate::didReceiveRemoteNotification(kit::Application&, const kit::Value& payload) {
  QVPushFactory::didReceiveRemoteNotification(payload);
}

void CameraAppDelegate::popPushUrl() {
  if (!QVPushFactory::hasUrlSet() || !window_) return;
  // The web page and its view are made once and reused for later pushes.
  if (!pushedWebPage_) {
    pushedWebPage_ = std::make_shared<QVPushedWebPage>();
    auto page = pushedWebPage_->view();
    page->setFrame(QVSkinFactory::getFullScreenBound());
    window_->addSubview(page);
  }
  pushedWebPage_->showPage(QVPushFactory::GetTitle(), QVPushFactory::GetUrl());
  // Clearing the flag after showing keeps the same URL from popping up at the next activation.
  QVPushFactory::ResetUrlFlag();
}

void CameraAppDelegate::pushSkill() {
  // Nothing is pushed before launch has made the root controller, or when it has no root
  // navigation.
  if (!qvRootController_) return;
  if (auto* navigation = qvRootController_->getRootNavigation())
    navigation->pushViewController(QVSkillsViewController::controllerWithType(QVSkillsViewController::kModeSingleTip),
                                   false);
}
