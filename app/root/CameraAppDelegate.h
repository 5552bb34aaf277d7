// The application delegate: builds the window and the root controller at launch, runs
// the deferred start-up checks, passes background and foreground to the camera page and
// the statistics, routes incoming URLs to the messenger, chat and Facebook libraries,
// and hands push payloads and the push device token to the notices.
//
// Everything runs on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/harlune/TJApi.h"
#include "app/settings/pages/QVWelcomePage.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/UrlSchemes.h"
#include "platform/ui/Application.h"

class QVPushedWebPage;
class QVRootScrollViewController;

namespace kit {
class Window;
}

class CameraAppDelegate : public kit::ApplicationDelegate, public TJApiDelegate, public QVWelcomePageDelegate {
 public:
  static constexpr double kInitEnvDelay = 4.0;
  static constexpr double kCheckDelay = 1.0;
  static constexpr double kPuzzleCheckDelay = 2.0;
  static constexpr double kTokenReportDelay = 5.0;
  static constexpr double kDay = 86400;
  // Info.plist keys of the app ids registered with the messenger and the chat services.
  static constexpr const char* kYomiAppIdKey = "YomiAppId";
  static constexpr const char* kTJAppIdKey = "TJAppId";

  CameraAppDelegate();
  ~CameraAppDelegate() override;

  // --- Platform callbacks
  bool didFinishLaunching(kit::Application& app, const kit::Value& launchOptions) override;
  void didBecomeActive(kit::Application& app) override;
  void willResignActive(kit::Application&) override {}
  void didEnterBackground(kit::Application& app) override;
  void willEnterForeground(kit::Application& app) override;
  void willTerminate(kit::Application& app) override;

  // An incoming URL, with the sending app when the platform names it.
  bool openURL(const kit::OpenedURL& opened);
  // The older entry point, without a sender.
  bool handleOpenURL(const kit::Url& url);
  void didRegisterForRemoteNotificationsWithDeviceToken(kit::Application&, const kit::Data& token) override;
  void didFailToRegisterForRemoteNotificationsWithError(kit::Application&, const std::string&) override {}
  void didReceiveRemoteNotification(kit::Application&, const kit::Value& payload) override;

  // --- Steps
  void initEnv();
  void welcomControlInit();
  void welcomePageFinished() override;
  void checkInDelay();
  void checkUpdate();
  void checkPuzzleDownload();
  void reportToken(const kit::Data& token);
  bool YomiHandleOpenURL(const kit::OpenedURL& opened);
  void popPushUrl();
  void pushSkill();

  // TJApiDelegate
  void onReq(const std::shared_ptr<BaseReq>& req) override;
  void onResp(const std::shared_ptr<BaseResp>& resp) override;

  kit::Window* window() const { return window_.get(); }
  const std::shared_ptr<QVRootScrollViewController>& qvRootController() const { return qvRootController_; }
  bool hasEnterBackground() const { return hasEnterBackground_; }
  // The welcome pages while they are shown.
  QVWelcomePage* welcomePage() const { return welcomePage_.get(); }
  // The pushed web page once one was shown (kept, hidden, after it is left).
  QVPushedWebPage* pushedWebPage() const { return pushedWebPage_.get(); }

 protected:
  // Runs one named step of the launch; tests record the order here.
  virtual void runLaunchStep(const char* name, const std::function<void()>& step) { step(); }

 private:
  bool routeURL(const kit::OpenedURL& opened, bool withSource);

  std::shared_ptr<QVRootScrollViewController> qvRootController_;
  std::shared_ptr<kit::Window> window_;
  std::shared_ptr<QVWelcomePage> welcomePage_;
  std::shared_ptr<QVPushedWebPage> pushedWebPage_;
  bool hasEnterBackground_ = false;
  kit::Observation friendListRefresh_;
};
