/*
 * Drives the Sina login page against the loopback double, from starting a login to the engine's
 * report. Each test starts through startLogin, which makes an engine only when none is held, so
 * the looping tests reset engine first. The page slides in over 0.4 s of the manual clock, and the
 * form is submitted once the web view holds a document. The engine then exchanges the returned
 * code at oauth2/access_token and tells the EngineRecorder. Tests judge the end of a login by the
 * page's superview, and read the rest from recorder.events, the double's call log and the
 * keychain.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVToolBar.h"
#include "platform/foundation/Cookie.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Url.h"
#include "platform/services/Keychain.h"
#include "tests/app/share/sina/SinaFixture.h"

using kit_test::FakeSina;
using kit_test::SinaTest;

namespace {

using Events = std::vector<std::string>;

}  // namespace

// Helpers that start a login and reach into the page the engine shows.
class SinaLoginTest : public SinaTest {
 public:
  // An ASSERT inside this helper ends only the helper, not the calling test.
  void startLogin() {
    if (!engine) engine = makeEngine();
    engine->logIn();
    ASSERT_NE(page(), nullptr);
  }
  // Null when there is no engine or the engine holds no authorize object.
  WBAuthorizeWebView* page() const {
    return engine && engine->authorize() ? engine->authorize()->webView() : nullptr;
  }
  // Ready means the web view has stopped loading and has a document, so the login form can be
  // filled.
  bool waitForPage(WBAuthorizeWebView* view) {
    return kit::RunLoop::main().runUntil(
        [&] { return !view->webView()->isLoading() && view->webView()->document() != nullptr; });
  }
  void submitForm(WBAuthorizeWebView* view) { SinaTest::submitForm(view->webView(), "u", "camfan@example.com", "go"); }
  // Takes the first QVLabel among the top bar's subviews, and gives an empty string when there is
  // none.
  static std::string title(WBAuthorizeWebView* view) {
    for (auto& sub : view->topBar()->subviews())
      if (auto* label = dynamic_cast<QVLabel*>(sub.get())) return label->text();
    return {};
  }
  void tapCancel(WBAuthorizeWebView* view) {
    view->cancelButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  }
};

TEST_F(SinaLoginTest, FullLoginOnTheManualClock) {
  auto& cookies = kit::CookieStore::shared();
  auto cookie = [](const char* name, const std::string& domain) {
    kit::Cookie c;
    c.name = name;
    c.value = "v";
    c.domain = domain;
    return c;
  };
  // Three cookies are set: a session cookie on the host with no expiry, a lasting one on the host
  // that expires in 86400 s, and one on another domain. Only the first should be gone once the
  // login starts.
  kit::Cookie session = cookie("SUB", account().host);
  kit::Cookie kept = cookie("remember", account().host);
  kept.expires = kit::Clock::date() + 86400;
  kit::Cookie other = cookie("SUB", "elsewhere.test");
  for (auto& c : {session, kept, other}) cookies.setCookie(c);

  startLogin();
  auto all = cookies.allCookies();
  auto has = [&](const kit::Cookie& c) {
    for (auto& x : all)
      if (x.name == c.name && x.domain == c.domain && x.value == c.value) return true;
    return false;
  };
  EXPECT_FALSE(has(session));
  EXPECT_TRUE(has(kept));
  EXPECT_TRUE(has(other));

  // Held here: once it has slid away the engine lets the page go.
  auto keep = std::static_pointer_cast<WBAuthorizeWebView>(page()->shared_from_this());
  auto* view = keep.get();
  EXPECT_EQ(view->superview(), window.get());
  EXPECT_EQ(view->cancelButton()->labelText(), "取消");
  EXPECT_EQ(title(view), "登录新浪微博");
  // 54 + 514 = 568, so the web view fills the page down to its bottom edge below a 54-point top
  // bar.
  EXPECT_EQ(view->webView()->frame(), kit::Rect(0, 54, 320, 514));
  EXPECT_EQ(view->processView()->style(), 2);
  // It slides up from below the screen over 0.4 s.
  EXPECT_DOUBLE_EQ(view->presentationState().center.y, 284 + 568);
  advance(0.2);
  EXPECT_GT(view->presentationState().center.y, 284);
  EXPECT_LT(view->presentationState().center.y, 284 + 568);
  advance(0.2);
  EXPECT_DOUBLE_EQ(view->presentationState().center.y, 284);

  const auto& request = view->webView()->request();
  EXPECT_EQ(request.timeout, 30);
  auto url = kit::Url::parse(request.url);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host, account().host);
  EXPECT_EQ(url->path, "/oauth2/authorize");
  EXPECT_EQ(url->queryValue("client_id"), account().appKey);
  EXPECT_EQ(url->queryValue("response_type"), "code");
  EXPECT_EQ(url->queryValue("redirect_uri"), "http://");
  EXPECT_EQ(url->queryValue("display"), "mobile");

  // The form is submitted only once the page is ready, and the recorder's single "login" comes
  // after the token exchange.
  ASSERT_TRUE(waitForPage(view));
  submitForm(view);
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(recorder.events, Events{"login"});
  auto calls = fake->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].path, "oauth2/access_token");
  EXPECT_EQ(calls[0].failure, "");
  // The exchange carries five parameters, and the code is the one the double handed to the page.
  EXPECT_EQ(calls[0].params.size(), 5u);
  EXPECT_EQ(calls[0].params["code"], account().code);

  EXPECT_EQ(engine->accessToken(), account().token);
  EXPECT_EQ(engine->userID(), account().uid);
  // The manual clock has not moved since the exchange, so the expiry is exactly now plus the
  // double's expiresIn.
  EXPECT_DOUBLE_EQ(engine->expireTime(), kit::Clock::date() + double(account().expiresIn));
  EXPECT_TRUE(engine->isLoggedIn());
  // The keychain service name is built from the app key, and its three accounts hold token, user
  // id and expiry.
  const std::string service = "WB_" + account().appKey + "_WeiBoServiceName";
  EXPECT_EQ(kit::Keychain::password(service, "WeiBoAccessToken"), account().token);
  EXPECT_EQ(kit::Keychain::password(service, "WeiBoUserID"), account().uid);
  char expiry[64];
  // The expiry is stored as "%lf" text, with six decimals, so the test formats the value the same
  // way to compare.
  std::snprintf(expiry, sizeof expiry, "%lf", engine->expireTime());
  EXPECT_EQ(kit::Keychain::password(service, "WeiBoExpireTime"), std::string(expiry));
  auto stored = kit::readFile(kit::Keychain::filePath());
  ASSERT_TRUE(stored);
  // The token must not appear as plain text anywhere in the keychain file.
  EXPECT_EQ(std::string(stored->begin(), stored->end()).find(account().token), std::string::npos);

  // The page slides away; a new engine reads the login back.
  advance(0.4);
  EXPECT_EQ(view->superview(), nullptr);
  // A fresh engine picks the login up from the keychain. Because its expiry went through "%lf"
  // text, it is compared with atof of that same string.
  auto again = makeEngine();
  EXPECT_EQ(again->accessToken(), account().token);
  EXPECT_DOUBLE_EQ(again->expireTime(), std::atof(expiry));
}

// tokenRequests is the number of calls the double sees during the case; 0 means the login ended
// before any code exchange.
TEST_F(SinaLoginTest, OutcomesOtherThanALogin) {
  struct Case {
    const char* what;
    std::function<void(SinaLoginTest&)> setUp;
    Events events;
    size_t tokenRequests;
  } cases[] = {
      {"refused", [](SinaLoginTest& t) { t.fake->setLoginResult(FakeSina::LoginResult::Refuse); },
       {"cancelled"}, 0},
      {"token reply without uid", [](SinaLoginTest& t) { t.fake->setTokenWithoutUid(true); },
       {"login failed 101 203"}, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case restores the double's defaults before its own setUp changes one of them, and notes
    // the call count first so only the calls of this case are counted.
    recorder.events.clear();
    fake->setLoginResult(FakeSina::LoginResult::Code);
    fake->setTokenWithoutUid(false);
    size_t before = fake->calls().size();
    c.setUp(*this);
    engine.reset();
    startLogin();
    advance(0.4);
    auto keep = std::static_pointer_cast<WBAuthorizeWebView>(page()->shared_from_this());
    ASSERT_TRUE(waitForPage(keep.get()));
    submitForm(keep.get());
    ASSERT_TRUE(waitForEvents(1));
    // Running 0.2 s more with a predicate that never holds lets any late second event arrive
    // before the whole list is compared.
    kit::RunLoop::main().runUntil([] { return false; }, 0.2);
    EXPECT_EQ(recorder.events, c.events);
    EXPECT_EQ(fake->calls().size() - before, c.tokenRequests);
    advance(0.4);
    // With no exchange the login is already over, so the page has slid away after the 0.4 s.
    if (c.tokenRequests == 0) {
      EXPECT_EQ(keep->superview(), nullptr);
      continue;
    }
    // A failed exchange leaves the page up; "取消" then ends the login.
    EXPECT_EQ(keep->superview(), window.get());
    EXPECT_FALSE(engine->isLoggedIn());
    tapCancel(keep.get());
    EXPECT_EQ(recorder.events.back(), "cancelled");
    advance(0.4);
    EXPECT_EQ(keep->superview(), nullptr);
  }
}

TEST_F(SinaLoginTest, ACodeFollowedByMoreParametersIsPassedWhole) {
  fake->setLoginResult(FakeSina::LoginResult::CodeWithMore);
  startLogin();
  advance(0.4);
  ASSERT_TRUE(waitForPage(page()));
  submitForm(page());
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(recorder.events, Events{"login"});
  // Everything after "code=" reaches the exchange unsplit: the account's code plus "&state=cam".
  EXPECT_EQ(fake->calls().at(0).params["code"], account().code + "&state=cam");
}

// Each cause must yield exactly one event and take the page down.
TEST_F(SinaLoginTest, CancelAndLoadFailuresEachEndTheLoginOnce) {
  struct Case {
    const char* what;
    std::function<void(SinaLoginTest&)> act;
    std::string event;
  } cases[] = {
      {"cancel", [](SinaLoginTest& t) { t.tapCancel(t.page()); }, "cancelled"},
      {"no network",
       [](SinaLoginTest& t) {
         kit::HttpClient::setSimulatesNoConnection(true);
         t.page()->webView()->reload();
       },
       "no network"},
      {"host not found",
       [](SinaLoginTest& t) { t.page()->webView()->loadUrl("http://nowhere.invalid/"); }, "time-out"},
      {"time-out",
       [](SinaLoginTest& t) {
         // The reply is held 40 s, past the request's 30 s timeout (see the first test), and
         // advancing 31 s crosses that timeout.
         t.fake->server().enqueue(kit_test::Reply::delayed(40));
         t.page()->webView()->reload();
         kit::RunLoop::main().advance(31);
       },
       "time-out"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    recorder.events.clear();
    engine.reset();
    startLogin();
    advance(0.4);
    auto keep = std::static_pointer_cast<WBAuthorizeWebView>(page()->shared_from_this());
    ASSERT_TRUE(waitForPage(keep.get()));
    c.act(*this);
    ASSERT_TRUE(waitForEvents(1));
    // The switch goes off before the checks, so a failing EXPECT cannot leave the next case
    // without a network.
    kit::HttpClient::setSimulatesNoConnection(false);
    EXPECT_EQ(recorder.events, Events{c.event});
    advance(0.4);
    EXPECT_EQ(keep->superview(), nullptr);
    // Lets a held reply go, so it cannot answer a request of the next case.
    fake->server().releaseHeld();
  }
}

TEST_F(SinaLoginTest, LoggedInEngineSaysSoAndShowsThePageUnlessExclusive) {
  engine = loggedInEngine();
  engine->saveAuthorizeDataToKeychain();
  // A second engine is made so that its logged-in state comes only from the record saved just
  // above.
  engine = makeEngine();  // reads the keychain record
  ASSERT_TRUE(engine->isLoggedIn());
  engine->logIn();
  EXPECT_EQ(recorder.events, Events{"already"});
  ASSERT_NE(page(), nullptr);
  EXPECT_EQ(page()->superview(), window.get());

  // An exclusive engine on the same record also reports "already" but makes no authorize page.
  auto exclusive = makeEngine();
  exclusive->setIsUserExclusive(true);
  exclusive->logIn();
  EXPECT_EQ(recorder.events, (Events{"already", "already"}));
  EXPECT_EQ(exclusive->authorize(), nullptr);
}

TEST_F(SinaLoginTest, ScreenshotOfTheLoginPageInBothSkins) {
  // The page must have slid in and loaded before it is captured in each skin.
  startLogin();
  advance(0.4);
  ASSERT_TRUE(waitForPage(page()));
  for (int mode : {0, 1}) {
    useSkin(mode);
    screenshot("sina_login_" + std::to_string(mode) + ".png");
  }
}
