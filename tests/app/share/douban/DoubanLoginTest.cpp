/*
 * Drives the Douban login from ShareLoginDouban through its authorize page against the fake
 * service. A LoginRecorder is installed as the delegate and collects events such as "login",
 * "login error", "no network" and "logout". The page is reached through
 * login->douban()->authWebView(), its web form is submitted, and the recorded events and the
 * stored token and expiry are then checked. advance() moves the animation clock and waitFor()
 * polls for asynchronous loads. Because the page removes itself after an outcome, tests hold a
 * shared_ptr to it so they can still check its superview afterwards.
 */
#include <functional>

#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVToolBar.h"
#include "app/share/ShareLoginStatus.h"
#include "app/share/ShareServices.h"
#include "app/share/douban/ShareLoginDouban.h"
#include "tests/app/share/douban/DoubanFixture.h"

using douban_test::DoubanTest;
using kit_test::FakeDouban;

class DoubanLoginTest : public DoubanTest {
 public:
  // login is reset before the fixture tears down because it holds a raw pointer to recorder and
  // owns the page.
  void TearDown() override {
    login.reset();
    DoubanTest::TearDown();
  }
  void startLogin() {
    login = std::make_shared<ShareLoginDouban>();
    login->setDelegate(&recorder);
    login->shareLogin();
  }
  DoubanAuthorizeWebView* page() const {
    // Yields nullptr when no login was started or the login has no Douban client, as after a
    // logout that was taken back.
    return login && login->douban() ? login->douban()->authWebView() : nullptr;
  }
  bool waitForPage() {
    // A page counts as ready only when loading has stopped and a document exists. It dereferences
    // page(), so a page must already be shown.
    return waitFor([&] { return !page()->webView()->isLoading() && page()->webView()->document() != nullptr; });
  }
  // Fills the fake's "user" field with "camfan" and presses its "go" control.
  void submitForm() { ShareTest::submitForm(page()->webView(), "user", "camfan", "go"); }
  bool waitForEvents(size_t count) {
    return waitFor([&] { return recorder.events.size() >= count; });
  }
  // Returns the text of the first QVLabel in the top bar, or an empty string if the bar has none.
  std::string title() const {
    for (auto& sub : page()->topBar()->subviews())
      if (auto* label = dynamic_cast<QVLabel*>(sub.get())) return label->text();
    return {};
  }

  douban_test::LoginRecorder recorder;
  std::shared_ptr<ShareLoginDouban> login;
};

TEST_F(DoubanLoginTest, FormLoginStoresTheTokenAndSlidesAway) {
  startLogin();
  ASSERT_NE(page(), nullptr);
  // The page detaches itself after login, so this reference keeps it alive for the superview check
  // after the slide-away.
  auto keep = std::static_pointer_cast<DoubanAuthorizeWebView>(page()->shared_from_this());
  EXPECT_EQ(page()->superview(), window.get());
  EXPECT_EQ(page()->cancelButton()->labelText(), "取消");
  EXPECT_EQ(title(), "登录豆瓣");
  // The web view starts below the 54-point bar and reaches the screen bottom: 54 + 514 = 568.
  EXPECT_EQ(page()->webView()->frame(), kit::Rect(0, 54, 320, 514));
  EXPECT_EQ(page()->processView()->center(), page()->webView()->center());
  // The authorisation address, its values as they stand, in this order.
  EXPECT_EQ(page()->webView()->request().url, "https://www.douban.test/service/auth2/auth?client_id=" +
                                                  account().apiKey + "&redirect_uri=" + account().redirect +
                                                  "&response_type=token");
  EXPECT_EQ(page()->webView()->request().timeout, 30);

  // It slides up from below the screen in 0.3 s.
  EXPECT_DOUBLE_EQ(page()->presentationState().center.y, 284 + 568);
  advance(0.15);
  EXPECT_GT(page()->presentationState().center.y, 284 + 50);
  EXPECT_LT(page()->presentationState().center.y, 284 + 518);
  advance(0.2);
  EXPECT_DOUBLE_EQ(page()->presentationState().center.y, 284);

  ASSERT_TRUE(waitForPage());
  // The time is taken before the submit because the expiry is checked against it exactly. This
  // relies on the clock not moving before the redirect is handled.
  const double now = kit::Clock::date();
  submitForm();
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(recorder.events, std::vector<std::string>{"login"});
  EXPECT_EQ(storedToken(), account().token);
  ASSERT_NE(storedExpiry(), nullptr);
  // The expiry is the login time plus 7776000 seconds.
  EXPECT_DOUBLE_EQ(storedExpiry()->secondsSince1970, now + 7776000);
  EXPECT_TRUE(ShareLoginStatus::isDoubanLoginIn());

  // 0.35 s covers the slide-away. The event count stays at one, so closing the page reports
  // nothing more.
  advance(0.35);
  EXPECT_EQ(keep->superview(), nullptr);
  EXPECT_EQ(recorder.events.size(), 1u);

  // The token is enciphered in the share archive.
  ASSERT_TRUE(QVSettingManager::flushShare());
  auto saved = kit::readFile(QVSettingManager::shareFilePath());
  ASSERT_TRUE(saved);
  std::string bytes(saved->begin(), saved->end());
  EXPECT_EQ(bytes.find(account().token), std::string::npos);
  EXPECT_EQ(bytes.find(kit::percentEncode(account().token)), std::string::npos);
}

TEST_F(DoubanLoginTest, OutcomesOfTheRedirect) {
  struct Case {
    const char* what;
    FakeDouban::Grant grant;
    std::vector<std::string> events;
    bool stored;
  } cases[] = {
      {"refused", FakeDouban::Grant::Denied, {"login error"}, false},
      {"empty token", FakeDouban::Grant::EmptyToken, {"login error"}, false},
      {"no lifetime: an ordinary page", FakeDouban::Grant::NoLifetime, {}, false},
      {"lifetime 0", FakeDouban::Grant::ZeroLifetime, {"login"}, true},
  };
  // Each case clears the events and the stored token and expiry, so the result left by an earlier
  // case cannot satisfy the checks.
  for (auto& c : cases) {
    recorder.events.clear();
    QVSettingManager::setShareDefaultsWithStringValue("share_DoubanAccessToken", "");
    QVSettingManager::setShareDefaultsWithValue("share_DoubanExpireIn", kit::Value());
    fake->setGrant(c.grant);
    startLogin();
    advance(0.3);
    ASSERT_TRUE(waitForPage()) << c.what;
    auto keep = std::static_pointer_cast<DoubanAuthorizeWebView>(page()->shared_from_this());
    // The "no lifetime" case never raises an event, so it waits instead for the fake to see a new
    // site request and for loading to stop.
    const size_t siteBefore = fake->siteRequests();
    const double submitted = kit::Clock::date();
    submitForm();
    if (c.events.empty()) {
      ASSERT_TRUE(waitFor([&] { return fake->siteRequests() > siteBefore && !keep->webView()->isLoading(); }))
          << c.what;
    } else {
      ASSERT_TRUE(waitForEvents(1)) << c.what;
    }
    advance(0.35);
    kit::RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder.events, c.events) << c.what;
    EXPECT_EQ(storedToken().empty(), !c.stored) << c.what;
    if (c.stored) {
      // With a lifetime of 0, the expiry equals the submit time itself: submitted + 0.
      EXPECT_DOUBLE_EQ(storedExpiry()->secondsSince1970, submitted) << c.what;
    }
    // Every outcome closes the page; an ordinary page stays.
    EXPECT_EQ(keep->superview() == window.get(), c.events.empty()) << c.what;
  }
}

// The fake redirects straight back with a token, so the login completes without any form submit.
TEST_F(DoubanLoginTest, AnAlreadyAuthorisedUserSentStraightBackIsLoggedIn) {
  fake->setAlreadyAuthorised(true);
  startLogin();
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(recorder.events, std::vector<std::string>{"login"});
  EXPECT_EQ(storedToken(), account().token);
  EXPECT_TRUE(ShareLoginStatus::isDoubanLoginIn());
}

TEST_F(DoubanLoginTest, OnlyTheRedirectAddressIsRead) {
  startLogin();
  advance(0.3);
  ASSERT_TRUE(waitForPage());
  auto* web = page()->webView();
  const std::string granted = "#access_token=abc&expires_in=60";
  struct Case {
    std::string address;
    kit::WebNavigationType type;
  } cases[] = {
      {"http://elsewhere.test/douban" + granted, kit::WebNavigationType::FormSubmitted},
      {"http://elsewhere.test/douban" + granted, kit::WebNavigationType::LinkClicked},
      {account().redirect + "/more" + granted, kit::WebNavigationType::FormSubmitted},
      {"https://site.qvcamera.test/douban" + granted, kit::WebNavigationType::Other},
      {"http://elsewhere.test/?error=access_denied", kit::WebNavigationType::FormSubmitted},
  };
  // Each of these loads is allowed (true) and has no effect. They are a foreign host, the redirect
  // address followed by a further path, a non-redirect address with type Other, and an error query
  // on a foreign host.
  for (auto& c : cases)
    EXPECT_TRUE(page()->webViewShouldStartLoad(*web, kit::HttpRequest(c.address), c.type)) << c.address;
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(storedToken(), "");
  EXPECT_EQ(page()->superview(), window.get());
  // A link to the redirect address logs in like the form's answer.
  EXPECT_TRUE(page()->webViewShouldStartLoad(*web, kit::HttpRequest(account().redirect + granted),
                                             kit::WebNavigationType::LinkClicked));
  EXPECT_EQ(recorder.events, std::vector<std::string>{"login"});
  EXPECT_EQ(storedToken(), "abc");
  // getStringFromUrl percent-decodes the value up to the next '&', and returns an empty string
  // when the key is absent.
  EXPECT_EQ(DoubanAuthorizeWebView::getStringFromUrl("x#access_token=a%E8%B1%86b&y=1", "access_token="), "a豆b");
  EXPECT_EQ(DoubanAuthorizeWebView::getStringFromUrl("x#y=1", "access_token="), "");
}

TEST_F(DoubanLoginTest, LoadFailuresAndCancel) {
  struct Case {
    const char* what;
    std::function<void(DoubanLoginTest&)> act;
    std::vector<std::string> events;
    bool pageStays;
  } cases[] = {
      {"no connection", [](DoubanLoginTest& t) { kit::HttpClient::setSimulatesNoConnection(true); t.startLogin(); },
       {"no network"}, false},
      {"host not found",
       [](DoubanLoginTest& t) {
         // The reserved ".invalid" host cannot resolve, and the client reports that as "time-out",
         // not "no network".
         kit::Bundle::setInfoValueForTesting(DoubanSettings::kAuthHostKey, kit::Value("login.invalid"));
         t.startLogin();
       },
       {"time-out"}, false},
      {"frame load interrupted",
       [](DoubanLoginTest& t) {
         t.startLogin();
         ASSERT_TRUE(t.waitForPage());
         // A frame-load error with code 102 is ignored: no event is raised and the page stays.
         t.page()->webViewDidFailLoad(*t.page()->webView(), kit::WebError{kit::WebError::kFrameLoadDomain, 102, "", ""});
       },
       {}, true},
      {"cancelled load",
       [](DoubanLoginTest& t) {
         t.startLogin();
         ASSERT_TRUE(t.waitForPage());
         // A URL-domain error with code -999 is reported as "no network", and the page closes.
         t.page()->webViewDidFailLoad(*t.page()->webView(), kit::WebError{kit::WebError::kUrlDomain, -999, "", ""});
       },
       {"no network"}, false},
      {"cancel",
       [](DoubanLoginTest& t) {
         t.startLogin();
         t.page()->cancelButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
       },
       {"not login"}, false},
  };
  for (auto& c : cases) {
    recorder.events.clear();
    c.act(*this);
    // Every case shows a page first, including the failing ones, so the later superview check has
    // something to hold.
    ASSERT_NE(page(), nullptr) << c.what;
    auto keep = std::static_pointer_cast<DoubanAuthorizeWebView>(page()->shared_from_this());
    if (!c.events.empty()) {
      ASSERT_TRUE(waitForEvents(1)) << c.what;
    }
    // The network and the auth host are restored only after the outcome has been seen, so the next
    // case starts from working settings.
    kit::HttpClient::setSimulatesNoConnection(false);
    kit::Bundle::setInfoValueForTesting(DoubanSettings::kAuthHostKey, kit::Value(account().authHost));
    // 0.7 s is long enough for the page to finish sliding away.
    advance(0.7);
    kit::RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder.events, c.events) << c.what;
    EXPECT_EQ(keep->superview() == window.get(), c.pageStays) << c.what;
  }
}

TEST_F(DoubanLoginTest, LogoutTakenBackWithinASecondShowsNoPage) {
  storeAccount();
  // Registering lets makeLogin build the login from the service code. resetForTesting at the end
  // removes the registration.
  ShareLoginDouban::registerService();
  login = std::dynamic_pointer_cast<ShareLoginDouban>(ShareServices::makeLogin(ShareLoginDouban::kServiceCode));
  ASSERT_NE(login, nullptr);
  login->setDelegate(&recorder);
  // A logout clears the login status at once, but the stored account is kept for a second.
  login->shareLoginOut();
  EXPECT_FALSE(ShareLoginStatus::isDoubanLoginIn());
  advance(0.9);
  // Within that second, a login restores the account with no page at all, so douban() stays null.
  login->shareLogin();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"logout", "login"}));
  EXPECT_EQ(login->douban(), nullptr);
  EXPECT_TRUE(ShareLoginStatus::isDoubanLoginIn());

  // Later than a second, the logout is committed and the page opens.
  login->shareLoginOut();
  // After 1.1 s the logout is committed: the token is erased and a new login has to open the page.
  advance(1.1);
  login->shareLogin();
  EXPECT_EQ(storedToken(), "");
  ASSERT_NE(page(), nullptr);
  EXPECT_EQ(page()->superview(), window.get());
  ShareServices::resetForTesting();
}

TEST_F(DoubanLoginTest, ScreenshotOfTheLoginPageInBothSkins) {
  startLogin();
  advance(0.3);
  ASSERT_TRUE(waitForPage());
  for (int mode : {0, 1}) {
    useSkin(mode);
    screenshot("douban_login_" + std::to_string(mode) + ".png");
  }
}
