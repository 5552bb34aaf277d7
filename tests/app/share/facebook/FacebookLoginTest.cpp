/*
 * Drives ShareLoginFacebook against the fake through the shared active FacebookSession. A login
 * closes any open session and clears its cached token, then opens a new session that shows the
 * login page. The redirect answer is read from the request rather than loaded, and it sets the
 * expiry and the token cache. page() reads the page from the active session, not from the login
 * object, so it follows whichever session is current. The other tests cover load failures mapped
 * to events and log lines, logout and closes that arrive late, the app's authorize URL route, and
 * screenshots.
 */
#include <functional>

#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVToolBar.h"
#include "app/share/ShareLoginStatus.h"
#include "app/share/facebook/ShareLoginFacebook.h"
#include "tests/app/share/facebook/FacebookFixture.h"

using facebook_test::FacebookTest;
using kit_test::FakeFacebook;

class FacebookLoginTest : public FacebookTest {
 public:
  void TearDown() override {
    login.reset();
    FacebookTest::TearDown();
  }
  void startLogin() {
    login = std::make_shared<ShareLoginFacebook>();
    login->setDelegate(&recorder);
    login->shareLogin();
  }
  // Yields nullptr once the active session has dropped its page, for example after a login
  // completes.
  FacebookLoginPage* page() const { return FacebookSession::activeSession()->loginPage(); }
  bool waitForPage() {
    return waitFor([&] { return !page()->webView()->isLoading() && page()->webView()->document() != nullptr; });
  }
  // Fills the fake's "email" field and presses its "login" control.
  void submitForm() { ShareTest::submitForm(page()->webView(), "email", "camfan@example.test", "login"); }
  bool waitForEvents(size_t count) {
    return waitFor([&] { return recorder.events.size() >= count; });
  }
  // A whole login through the page.
  void logInOnThePage() {
    startLogin();
    advance(0.3);
    ASSERT_TRUE(waitForPage());
    submitForm();
    ASSERT_TRUE(waitForEvents(1));
    ASSERT_EQ(recorder.events, std::vector<std::string>{"login"});
    advance(0.3);
  }

  facebook_test::LoginRecorder recorder;
  std::shared_ptr<ShareLoginFacebook> login;
};

TEST_F(FacebookLoginTest, ALoginClosesAnOpenSessionAndUsesThePage) {
  storeAccount();
  auto old = FacebookSession::activeSession();
  int oldReports = 0;
  // The session is opened from the token stored by storeAccount, and each state report is counted.
  old->openFromCache([&](FacebookSession&, FacebookSessionState, const std::optional<FacebookError>&) { ++oldReports; });
  ASSERT_TRUE(old->isOpen());

  startLogin();
  // The open session was closed with its token, so the user sees the page.
  EXPECT_EQ(old->state(), FacebookSessionState::Closed);
  EXPECT_EQ(oldReports, 2);  // open, then the close
  // Closing the old session also erased the cached token.
  EXPECT_FALSE(FacebookTokenCache::load());
  auto session = FacebookSession::activeSession();
  ASSERT_NE(session, old);
  EXPECT_EQ(session->permissions(), (std::vector<std::string>{"user_likes", "publish_actions"}));
  EXPECT_EQ(session->state(), FacebookSessionState::CreatedOpening);
  ASSERT_NE(page(), nullptr);
  auto keep = std::static_pointer_cast<FacebookLoginPage>(page()->shared_from_this());
  EXPECT_EQ(page()->superview(), window.get());
  EXPECT_EQ(page()->cancelButton()->labelText(), "取消");
  auto dialog = kit::Url::parse(page()->webView()->request().url);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->host, account().dialogHost);
  EXPECT_EQ(dialog->path, "/dialog/oauth");
  // The dialog redirects to the fake's success address, and only the permissions scope is checked
  // beyond that.
  EXPECT_EQ(dialog->queryValue("redirect_uri"), fake->successAddress());
  EXPECT_EQ(dialog->queryValue("scope"), "user_likes,publish_actions");

  advance(0.3);
  ASSERT_TRUE(waitForPage());
  const double now = kit::Clock::date();
  submitForm();
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(recorder.events, std::vector<std::string>{"login"});
  EXPECT_TRUE(session->isOpen());
  EXPECT_EQ(session->accessToken(), account().token);
  kit::Value expiry = QVSettingManager::getShareDefaults("share_FacebookExpireIn");
  ASSERT_NE(expiry.date(), nullptr);
  // The expiry is the login time plus 5183999 seconds, compared exactly, so the clock must not
  // move before the answer is read.
  EXPECT_DOUBLE_EQ(expiry.date()->secondsSince1970, now + 5183999);
  EXPECT_TRUE(ShareLoginStatus::isFacebookLoginIn());
  // The success address was never requested: the token came from the intercepted request itself.
  EXPECT_EQ(fake->successPageRequests(), 0u);  // the answer was read, not loaded
  advance(0.35);
  EXPECT_EQ(keep->superview(), nullptr);
  EXPECT_EQ(session->loginPage(), nullptr);

  // Kept for the next run, and nowhere in the clear.
  ASSERT_TRUE(FacebookTokenCache::load());
  EXPECT_EQ(FacebookTokenCache::load()->token, account().token);
  ASSERT_TRUE(QVSettingManager::flushShare());
  // Every file under the program home is scanned for the raw token and for its percent-encoded
  // form.
  EXPECT_TRUE(filesHolding(account().token).empty());
  EXPECT_TRUE(filesHolding(kit::percentEncode(account().token)).empty());
}

TEST_F(FacebookLoginTest, PageFailuresRefusalAndCancel) {
  struct Case {
    const char* what;
    std::function<void(FacebookLoginTest&)> act;
    std::vector<std::string> events;
    std::vector<std::string> logged;
  } cases[] = {
      {"time-out",
       [](FacebookLoginTest& t) {
         // Code -1001 raises "time-out" and logs both the code and the domain.
         t.page()->webViewDidFailLoad(*t.page()->webView(), kit::WebError{kit::WebError::kUrlDomain, -1001, "", ""});
       },
       {"time-out"}, {"webview error code :-1001", "webview error domain :NSURLErrorDomain"}},
      {"host not found",
       [](FacebookLoginTest& t) {
         // Code -1003, a host that was not found, is also reported as "time-out".
         t.page()->webViewDidFailLoad(*t.page()->webView(), kit::WebError{kit::WebError::kUrlDomain, -1003, "", ""});
       },
       {"time-out"}, {"webview error code :-1003"}},
      {"no connection",
       [](FacebookLoginTest& t) {
         kit::HttpClient::setSimulatesNoConnection(true);
         // A reload with no connection fails with -1009 and raises "no network".
         t.page()->webView()->reload();
       },
       {"no network"}, {"webview error code :-1009", "NSURLErrorDomain -1009"}},
      {"another failure",
       [](FacebookLoginTest& t) {
         // Any other URL-domain code, such as -1004, raises "login error".
         t.page()->webViewDidFailLoad(*t.page()->webView(), kit::WebError{kit::WebError::kUrlDomain, -1004, "", ""});
       },
       {"login error"}, {"webview error code :-1004"}},
      {"refused", [](FacebookLoginTest& t) { t.fake->setGrant(FakeFacebook::Grant::Denied); t.submitForm(); },
       {"login error"}, {}},
      {"cancel",
       [](FacebookLoginTest& t) { t.page()->cancelButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside); },
       {"login error"}, {}},
      {"cancelled load and interrupted frame load",
       [](FacebookLoginTest& t) {
         // -999 and frame-load code 102 are both ignored: the page stays and the session is still
         // opening.
         t.page()->webViewDidFailLoad(*t.page()->webView(), kit::WebError{kit::WebError::kUrlDomain, -999, "", ""});
         t.page()->webViewDidFailLoad(*t.page()->webView(), kit::WebError{kit::WebError::kFrameLoadDomain, 102, "", ""});
       },
       {}, {}},
  };
  for (auto& c : cases) {
    recorder.events.clear();
    // The grant is reset to Token for each case, because the "refused" case switches it to Denied.
    fake->setGrant(FakeFacebook::Grant::Token);
    startLogin();
    advance(0.3);
    ASSERT_TRUE(waitForPage()) << c.what;
    auto session = FacebookSession::activeSession();
    auto keep = std::static_pointer_cast<FacebookLoginPage>(page()->shared_from_this());
    c.act(*this);
    if (!c.events.empty()) {
      ASSERT_TRUE(waitForEvents(1)) << c.what;
    }
    kit::HttpClient::setSimulatesNoConnection(false);
    advance(0.35);
    kit::RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder.events, c.events) << c.what;
    // Each expected line has to appear somewhere in the log.
    for (auto& line : c.logged) EXPECT_TRUE(logContains(line)) << c.what << ": " << line;
    if (c.events.empty()) {
      EXPECT_EQ(keep->superview(), window.get()) << c.what;
      EXPECT_EQ(session->state(), FacebookSessionState::CreatedOpening) << c.what;
    } else {
      EXPECT_EQ(keep->superview(), nullptr) << c.what;
      // Every reported outcome leaves the session in ClosedLoginFailed, removes the page and logs
      // the user out.
      EXPECT_EQ(session->state(), FacebookSessionState::ClosedLoginFailed) << c.what;
      EXPECT_FALSE(ShareLoginStatus::isFacebookLoginIn()) << c.what;
    }
  }
}

TEST_F(FacebookLoginTest, LogoutAndLateCloses) {
  logInOnThePage();
  auto session = FacebookSession::activeSession();
  login->shareLoginOut();
  // The close reaches the live login's handler once, then the logout is reported.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"login", "login error", "logout"}));
  EXPECT_FALSE(ShareLoginStatus::isFacebookLoginIn());
  EXPECT_EQ(session->state(), FacebookSessionState::Closed);
  EXPECT_FALSE(FacebookTokenCache::load());
  // Closing an already closed session adds no event.
  session->close();
  EXPECT_EQ(recorder.events.size(), 3u);

  // A session whose login object is gone closes without telling anybody.
  recorder.events.clear();
  logInOnThePage();
  // Once the login object is gone, closing its session reports nothing, so only the earlier
  // "login" remains.
  login.reset();
  FacebookSession::activeSession()->closeAndClearTokenInformation();
  EXPECT_EQ(recorder.events, std::vector<std::string>{"login"});
}

TEST_F(FacebookLoginTest, TheAuthorizeRouteAnswersOnlyALoginUnderWay) {
  auto route = [&](const std::string& text) {
    return FacebookSession::activeSession()->handleOpenURL(*kit::Url::parse(text));
  };
  const std::string own = "fb" + account().appId + "://authorize#access_token=url-token&expires_in=60";
  // Before any login is under way, even the app's own authorize URL is refused.
  EXPECT_FALSE(route(own));  // nobody asked for a login
  startLogin();
  // A different app id and a host other than "authorize" are both refused.
  EXPECT_FALSE(route("fb999://authorize#access_token=other&expires_in=60"));
  EXPECT_FALSE(route("fb" + account().appId + "://other#access_token=x"));
  const double now = kit::Clock::date();
  EXPECT_TRUE(route(own));
  EXPECT_EQ(recorder.events, std::vector<std::string>{"login"});
  EXPECT_EQ(FacebookSession::activeSession()->accessToken(), "url-token");
  // The token comes from the URL fragment, and the expiry is the current time plus its expires_in
  // of 60.
  EXPECT_DOUBLE_EQ(QVSettingManager::getShareDefaults("share_FacebookExpireIn").date()->secondsSince1970, now + 60);
  EXPECT_EQ(page(), nullptr);
}

TEST_F(FacebookLoginTest, ScreenshotOfTheLoginPageInBothSkins) {
  startLogin();
  advance(0.3);
  ASSERT_TRUE(waitForPage());
  for (int mode : {0, 1}) {
    useSkin(mode);
    screenshot("facebook_login_" + std::to_string(mode) + ".png");
  }
}
