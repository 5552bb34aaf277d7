/*
 * Drives the Twitter PIN login page inside a navigation stack against the loopback Twitter double.
 * open pushes a KD_OAuthTwitterController whose delegate is the shared PageRecorder, and the test
 * keeps only a weak_ptr, so page.expired() shows that the stack has dropped the page.
 * loadFirstPage runs the page's start, a signed request_token POST followed by the authorize page.
 * The PIN then reaches the access_token exchange either from the page after "allow" is tapped or
 * from a seven-digit pasteboard copy. Outcomes are read from the recorder, the token-call log
 * through endpoints, the share defaults, AccountStore and the keychain.
 */
#include <gtest/gtest.h>

#include "app/base/QVSettingManager.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVProgressView.h"
#include "app/share/ShareServices.h"
#include "app/share/twitter/KD_OAuthTwitterController.h"
#include "app/share/twitter/ShareLoginTwitter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/OAuth1.h"
#include "platform/services/AccountStore.h"
#include "platform/services/GeneralPasteboard.h"
#include "platform/services/Keychain.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/share/ShareTestSupport.h"
#include "tests/fakes/twitter/FakeTwitter.h"

using kit_test::FakeTwitter;
using Engine = KD_OAuthTwitterEngine;
using Page = KD_OAuthTwitterController;
using share_test::LoginRecorder;

namespace {

// Turns each delegate callback into one text entry; a missing user name shows as "(none)".
class PageRecorder : public KD_OAuthTwitterControllerDelegate {
 public:
  std::vector<std::string> events;
  void OAuthTwitterControllerAuthenticatedWithUsername(const std::optional<std::string>& name) override {
    events.push_back("authenticated " + name.value_or("(none)"));
  }
  void OAuthTwitterControllerFailed(Page&) override { events.push_back("failed"); }
  void OAuthTwitterControllerCanceled(Page&) override { events.push_back("canceled"); }
  void OAuthTwitterControllerNetNotWork(Page&) override { events.push_back("no network"); }
  void OAuthTwitterControllerNetCanntReach(Page&) override { events.push_back("cannot reach"); }
};

std::string shareKey(const char* key) { return QVSettingManager::getStringShareDefaults(key); }

}  // namespace

class TwitterLoginTest : public share_test::ShareTest {
 public:
  // The Info settings take their host and keys from the double's account. The pasteboard and
  // system accounts are emptied so that no earlier copy or account starts or skips an exchange,
  // and makeRootStack provides nav and root.
  void SetUp() override {
    ShareTest::SetUp();
    fake = std::make_unique<FakeTwitter>();
    kit::Bundle::setInfoValueForTesting(Engine::kHostKey, account().host);
    kit::Bundle::setInfoValueForTesting(Engine::kConsumerKeyKey, account().consumerKey);
    kit::Bundle::setInfoValueForTesting(Engine::kConsumerSecretKey, account().consumerSecret);
    kit::GeneralPasteboard::resetForTesting();
    kit::AccountStore::removeAllAccountsForTesting();
    makeRootStack();
  }
  // Services and the share login are dropped before the stack, then the switches and the double
  // are reset, and Bundle::reload drops the testing settings.
  void TearDown() override {
    ShareServices::resetForTesting();
    login.reset();
    dropStack();
    kit::HttpClient::setSimulatesNoConnection(false);
    kit::GeneralPasteboard::resetForTesting();
    fake.reset();
    kit::Bundle::reload();
    ShareTest::TearDown();
  }
  const FakeTwitter::Account& account() const { return fake->account(); }

  // Pushes a login page; the test keeps only a weak link, as the stack owns the page.
  void open() {
    auto made = Page::controllerToEnterCredentialsWithDelegate(recorder);
    page = made;
    nav->pushViewController(made, false);
    window->layoutIfNeeded();
  }
  Page& shown() const {
    auto p = page.lock();
    EXPECT_TRUE(p);
    return *p;
  }
  // Runs the page's start (request token, authorise page) until the page shows.
  bool loadFirstPage() {
    // The page asks for its token a turn after it is pushed, so queued work is run first.
    kit::RunLoop::main().runUntilIdle();
    bool loaded = kit::RunLoop::main().runUntil([&] {
      auto p = page.lock();
      // Loaded, or failed and on its way out.
      return !p || (!p->webView()->isLoading() && (p->webView()->document() || nav->topViewController() != p.get()));
    });
    advance(0.01);  // the first scroll runs a turn later
    return loaded;
  }
  void tapElement(const char* id) {
    auto* web = shown().webView();
    kit::View* element = web->viewForElement(id);
    ASSERT_NE(element, nullptr) << id;
    // The tap lands at the element's center, converted into window coordinates, as a touch down
    // and then up.
    kit::Point p = element->convertPointToView(element->bounds().center(), window.get());
    down(p);
    up(p);
  }
  // Runs the main loop until the page has gone and its notices are in.
  bool waitUntilGone() {
    // Ready once the weak link has expired, then one more second of clock finishes the pop's
    // slide.
    bool gone = kit::RunLoop::main().runUntil([&] { return page.expired(); });
    advance(1);  // the pop's slide ends
    return gone;
  }
  std::vector<std::string> endpoints() const {
    std::vector<std::string> out;
    // Each token call becomes its endpoint name, with " refused" when the double noted a failure,
    // for example {"request_token", "access_token refused"}.
    for (auto& call : fake->tokenCalls()) out.push_back(call.endpoint + (call.failure.empty() ? "" : " refused"));
    return out;
  }
  bool onTop() const { return !page.expired() && nav->topViewController() == page.lock().get(); }

  std::unique_ptr<FakeTwitter> fake;
  // Shared because the page factory takes it, so it outlives every page a test opens.
  std::shared_ptr<PageRecorder> recorder = std::make_shared<PageRecorder>();
  std::weak_ptr<Page> page;
  std::shared_ptr<ShareLoginBase> login;
};

TEST_F(TwitterLoginTest, LoginThroughThePagePinStoresTheKeysAndTheSystemAccount) {
  open();
  Page& p = shown();
  EXPECT_EQ(p.cancelButton()->labelText(), "取消");
  EXPECT_EQ(p.titleLabel()->text(), "Login");
  EXPECT_EQ(p.webView()->frame(), kit::Rect(0, 54, 320, 514));
  EXPECT_FALSE(p.processView()->isHidden());  // spinning from the start
  EXPECT_TRUE(fake->tokenCalls().empty());    // the token comes a turn later

  ASSERT_TRUE(loadFirstPage());
  EXPECT_EQ(endpoints(), std::vector<std::string>{"request_token"});
  EXPECT_EQ(p.engine()->requestToken()->key, account().requestToken);
  const kit::HttpRequest& authorize = p.webView()->request();
  // The authorize page is loaded with the request token in its query and a 15 s timeout.
  EXPECT_EQ(authorize.url, "https://" + account().host + "/oauth/authorize?oauth_token=" + account().requestToken);
  EXPECT_EQ(authorize.timeout, 15);
  EXPECT_TRUE(p.processView()->isHidden());
  EXPECT_FALSE(p.firstLoad());
  // After the first load exactly one script has run: a scroll of 200 points.
  EXPECT_EQ(p.webView()->evaluatedScripts(), std::vector<std::string>{"window.scrollBy(0,200)"});

  tapElement("allow");
  ASSERT_TRUE(waitUntilGone());
  EXPECT_EQ(endpoints(), (std::vector<std::string>{"request_token", "access_token"}));
  auto exchange = fake->tokenCalls().back();
  // The exchange is signed with the PIN as verifier and the request token as token.
  EXPECT_EQ(kit::findHeader(exchange.oauth, "oauth_verifier"), account().pin);
  EXPECT_EQ(kit::findHeader(exchange.oauth, "oauth_token"), account().requestToken);

  // The keys land both in the share defaults and in one system Twitter account.
  EXPECT_EQ(shareKey(Engine::kAccessTokenKey), account().accessToken);
  EXPECT_EQ(shareKey(Engine::kSecretTokenKey), account().accessSecret);
  EXPECT_TRUE(kit::AccountStore::canSendTweet());
  auto saved = kit::AccountStore::accountsWithType(kit::AccountStore::kTypeTwitter);
  ASSERT_EQ(saved.size(), 1u);
  auto credential = kit::AccountStore::credential(saved[0]);
  ASSERT_TRUE(credential);
  EXPECT_EQ(credential->token, account().accessToken);
  EXPECT_EQ(credential->secret, account().accessSecret);

  EXPECT_EQ(nav->topViewController(), root.get());
  EXPECT_EQ(recorder->events, std::vector<std::string>{"authenticated (none)"});
  // After a flush, neither key may appear as plain text in the share file, and the secret may not
  // appear in any log line.
  ASSERT_TRUE(QVSettingManager::flushShare());
  std::string disk = kit::readTextFile(QVSettingManager::shareFilePath()).value_or("");
  EXPECT_FALSE(disk.empty());
  EXPECT_EQ(disk.find(account().accessToken), std::string::npos);
  EXPECT_EQ(disk.find(account().accessSecret), std::string::npos);
  for (auto& line : logLines()) EXPECT_EQ(line.find(account().accessSecret), std::string::npos) << line;
}

TEST_F(TwitterLoginTest, ThePagePinIsFoundByEitherScriptAndOnlyAtSevenCharacters) {
  struct Case {
    bool inCode;
    const char* shown;
    bool exchanged;
  } cases[] = {{true, "1234567", true}, {false, "1234567", true}, {true, "123456", false}, {false, "12345678", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.shown) + (c.inCode ? " in code" : " in the div"));
    fake.reset();  // the old double lets go of the host first
    fake = std::make_unique<FakeTwitter>();
    fake->setPinInCode(c.inCode);
    fake->setShownPin(c.shown);
    recorder->events.clear();
    open();
    ASSERT_TRUE(loadFirstPage());
    tapElement("allow");
    if (c.exchanged) {
      ASSERT_TRUE(waitUntilGone());
      EXPECT_EQ(recorder->events, std::vector<std::string>{"authenticated (none)"});
    } else {
      // With no exchange the page stays silent and on top, and is popped by hand before the next
      // case.
      ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !shown().webView()->isLoading(); }));
      EXPECT_EQ(endpoints(), std::vector<std::string>{"request_token"});
      EXPECT_TRUE(onTop());
      EXPECT_TRUE(recorder->events.empty());
      nav->popViewControllerAnimated(false);
      kit::RunLoop::main().runUntilIdle();
    }
  }
}

TEST_F(TwitterLoginTest, ASevenDigitCopyStartsTheExchangeAndNothingElseDoes) {
  open();
  ASSERT_TRUE(loadFirstPage());
  // Six digits, eight digits, a letter, full-width digits and a leading space are each ignored.
  for (const char* ignored : {"123456", "12345678", "12a4567", "１２３４５６７", " 1234567"}) {
    kit::GeneralPasteboard::setString(std::string(ignored));
    kit::RunLoop::main().runUntilIdle();
    EXPECT_EQ(endpoints().size(), 1u) << ignored;
  }
  kit::GeneralPasteboard::setString(std::nullopt);  // a clear adds no type
  EXPECT_EQ(endpoints().size(), 1u);
  // A wrong PIN is refused by the service: the page stays and says nothing.
  kit::GeneralPasteboard::setString(std::string("7654321"));
  kit::RunLoop::main().runUntilIdle();
  // The double refuses a wrong PIN with "wrong verifier", and the page neither leaves nor reports.
  EXPECT_EQ(endpoints(), (std::vector<std::string>{"request_token", "access_token refused"}));
  EXPECT_EQ(fake->tokenCalls().back().failure, "wrong verifier");
  EXPECT_TRUE(onTop());
  EXPECT_TRUE(recorder->events.empty());
  kit::GeneralPasteboard::setString(account().pin);
  ASSERT_TRUE(waitUntilGone());
  EXPECT_EQ(endpoints(), (std::vector<std::string>{"request_token", "access_token refused", "access_token"}));
  EXPECT_EQ(recorder->events, std::vector<std::string>{"authenticated (none)"});
  // The page has gone: a later copy reaches nothing.
  kit::GeneralPasteboard::setString(std::string("7654322"));
  EXPECT_EQ(endpoints().size(), 3u);
}

TEST_F(TwitterLoginTest, RefusingOrCancellingPopsThePageWithoutKeys) {
  struct Case {
    const char* what;
    std::function<void(TwitterLoginTest&)> act;
    std::string event;
  } cases[] = {
      {"deny on the page", [](TwitterLoginTest& t) { t.tapElement("deny"); }, "failed"},
      {"取消", [](TwitterLoginTest& t) { t.shown().cancelButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside); },
       "canceled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recorder->events.clear();
    open();
    ASSERT_TRUE(loadFirstPage());
    c.act(*this);
    // The event is reported at once, before the pop ends, and is not repeated afterwards.
    EXPECT_EQ(recorder->events, std::vector<std::string>{c.event});
    ASSERT_TRUE(waitUntilGone());
    EXPECT_EQ(recorder->events, std::vector<std::string>{c.event});
    EXPECT_EQ(nav->topViewController(), root.get());
    EXPECT_EQ(shareKey(Engine::kAccessTokenKey), "");
    EXPECT_EQ(shareKey(Engine::kSecretTokenKey), "");
    EXPECT_FALSE(kit::AccountStore::canSendTweet());
  }
  // The refusal never reached the service: the form post was stopped.
  for (auto& r : fake->server().requests()) EXPECT_NE(r.method + r.path, "POST/oauth/authorize");
}

TEST_F(TwitterLoginTest, AccountSaveOutcomes) {
  // An account the system has already counts as saved.
  kit::AccountStore::addAccountForTesting({"twitter:", kit::AccountStore::kTypeTwitter, ""});
  open();
  ASSERT_TRUE(loadFirstPage());
  kit::GeneralPasteboard::setString(account().pin);
  ASSERT_TRUE(waitUntilGone());
  EXPECT_EQ(recorder->events, std::vector<std::string>{"authenticated (none)"});

  // Any other failure is reported, and the keys stay.
  kit::AccountStore::removeAllAccountsForTesting();
  // The token is cleared so the check below sees the value written by this second login.
  QVSettingManager::setShareDefaultsWithStringValue(Engine::kAccessTokenKey, "");
  kit::Keychain::setFailsForTesting(true);  // the keychain refuses
  // Turns the keychain back on at scope exit, even when an ASSERT returns early.
  struct KeychainBack {
    ~KeychainBack() { kit::Keychain::setFailsForTesting(false); }
  } keychainBack;
  fake.reset();  // the old double lets go of the host first
  fake = std::make_unique<FakeTwitter>();
  recorder->events.clear();
  open();
  ASSERT_TRUE(loadFirstPage());
  kit::GeneralPasteboard::setString(account().pin);
  ASSERT_TRUE(waitUntilGone());
  EXPECT_EQ(recorder->events, std::vector<std::string>{"failed"});
  EXPECT_EQ(shareKey(Engine::kAccessTokenKey), account().accessToken);
  EXPECT_FALSE(kit::AccountStore::canSendTweet());
}

TEST_F(TwitterLoginTest, LoadFailuresMapByCode) {
  // Real failures of the whole start: no network, and a host that cannot be found.
  struct Real {
    const char* what;
    std::function<void()> setUp;
    std::string event;
  } reals[] = {
      {"no network", [] { kit::HttpClient::setSimulatesNoConnection(true); }, "no network"},
      {"unknown host", [] { kit::Bundle::setInfoValueForTesting(Engine::kHostKey, "api.twitter.invalid"); },
       "cannot reach"},
  };
  for (const auto& r : reals) {
    SCOPED_TRACE(r.what);
    r.setUp();
    recorder->events.clear();
    open();
    ASSERT_TRUE(loadFirstPage());
    ASSERT_TRUE(waitUntilGone());
    EXPECT_EQ(recorder->events, std::vector<std::string>{r.event});
    // Both changes are undone after each case, so only one is in force at a time.
    kit::HttpClient::setSimulatesNoConnection(false);
    kit::Bundle::setInfoValueForTesting(Engine::kHostKey, account().host);
  }

  struct Case {
    std::string domain;
    int code;
    // An empty event means the page stays up and says nothing.
    std::string event;  // empty: the page stays
  } cases[] = {{kit::WebError::kUrlDomain, -1009, "no network"},
               {kit::WebError::kUrlDomain, -1001, "cannot reach"},
               {kit::WebError::kUrlDomain, -1003, "cannot reach"},
               {kit::WebError::kUrlDomain, -999, ""},
               {kit::WebError::kUrlDomain, -1004, ""},
               {kit::WebError::kFrameLoadDomain, 102, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    recorder->events.clear();
    open();
    ASSERT_TRUE(loadFirstPage());
    // Calls the page's failure handler directly with a made-up error, so the mapping is tested
    // without a real load. The cases with codes -999 and -1004 and the frame-load case 102 leave
    // the page up.
    shown().webViewDidFailLoad(*shown().webView(), kit::WebError{c.domain, c.code, "", ""});
    if (c.event.empty()) {
      EXPECT_TRUE(recorder->events.empty());
      EXPECT_TRUE(onTop());
      nav->popViewControllerAnimated(false);
      kit::RunLoop::main().runUntilIdle();
    } else {
      EXPECT_EQ(recorder->events, std::vector<std::string>{c.event});
      ASSERT_TRUE(waitUntilGone());
    }
  }
}

TEST_F(TwitterLoginTest, ARefusedTokenRequestLeavesThePageUpAndSaysNothing) {
  // A wrong consumer secret gets the request token refused; the page stays and shows the service's
  // answer.
  kit::Bundle::setInfoValueForTesting(Engine::kConsumerSecretKey, "not-the-secret");
  open();
  ASSERT_TRUE(loadFirstPage());
  EXPECT_EQ(endpoints(), std::vector<std::string>{"request_token refused"});
  EXPECT_FALSE(shown().engine()->requestToken());
  EXPECT_TRUE(onTop());
  EXPECT_TRUE(recorder->events.empty());
  EXPECT_TRUE(shown().processView()->isHidden());  // the service's answer page is shown
  EXPECT_EQ(shareKey(Engine::kAccessTokenKey), "");
}

TEST_F(TwitterLoginTest, TheDoubleChecksEverySignature) {
  open();
  ASSERT_TRUE(loadFirstPage());
  auto first = fake->tokenCalls().at(0);
  // The request-token POST is signed with "<consumer secret>&" alone.
  kit::OAuth1::Params params;
  std::string signature;
  // The signature is set apart from the other oauth parameters so that it can be recomputed from
  // them.
  for (auto& [n, v] : first.oauth) {
    if (n == "oauth_signature") signature = v;
    else params.emplace_back(n, v);
  }
  EXPECT_EQ(kit::findHeader(first.oauth, "oauth_token"), std::nullopt);
  EXPECT_EQ(kit::findHeader(first.oauth, "oauth_version"), "1.0");
  // A PIN login names no callback address: "oob", signed with the rest (RFC 5849 2.1).
  EXPECT_EQ(kit::findHeader(first.oauth, "oauth_callback"), "oob");
  std::string base = kit::OAuth1::signatureBaseString("POST", "https://" + account().host + "/oauth/request_token", params);
  // No token secret exists yet, so the HMAC-SHA1 key is the consumer secret followed by "&" alone.
  EXPECT_EQ(signature, kit::OAuth1::hmacSha1Signature(base, account().consumerSecret + "&"));

  // Sent again: once with one byte of the signature changed, once as it was.
  auto resend = [&](const std::string& header) {
    kit::HttpRequest r("https://" + account().host + "/oauth/request_token", "POST");
    r.setHeader("Authorization", header);
    return kit::HttpClient::sendSynchronous(r).response.status;
  };
  std::string header = *first.request.header("Authorization");
  std::string changed = header;
  // 17 is the length of oauth_signature=", so at is the signature's first character, which is
  // flipped between A and B.
  size_t at = changed.find("oauth_signature=\"") + 17;
  changed[at] = changed[at] == 'A' ? 'B' : 'A';
  EXPECT_EQ(resend(changed), 401);
  // The untouched header is refused too, because its nonce was already used; the double notes this
  // as a third call.
  EXPECT_EQ(resend(header), 401);
  auto calls = fake->tokenCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].failure, "wrong signature");
  EXPECT_EQ(calls[2].failure, "nonce seen before");
}

TEST_F(TwitterLoginTest, TheShareLoginShowsThePageAndReportsItsOutcomes) {
  ShareLoginTwitter::registerService();
  LoginRecorder heard;
  // The share login is made through ShareServices after registration, and its page is taken for
  // the weak link.
  login = ShareServices::makeLogin(ShareLoginTwitter::kShareCode);
  ASSERT_TRUE(dynamic_cast<ShareLoginTwitter*>(login.get()));
  login->setDelegate(&heard);
  login->shareLogin();
  auto* twitter = static_cast<ShareLoginTwitter*>(login.get());
  page = twitter->page();
  EXPECT_TRUE(onTop());
  advance(0.5);  // the page has moved in
  ASSERT_TRUE(loadFirstPage());
  shown().cancelButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  ASSERT_TRUE(waitUntilGone());
  // Cancelling reaches the share login's delegate as "not login".
  EXPECT_EQ(heard.events, std::vector<std::string>{"not login"});

  // A second shareLogin opens a new page, and a PIN copy completes it as "login".
  login->shareLogin();
  page = twitter->page();
  ASSERT_TRUE(loadFirstPage());
  kit::GeneralPasteboard::setString(account().pin);
  ASSERT_TRUE(waitUntilGone());
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(heard.events, (std::vector<std::string>{"not login", "login"}));
  EXPECT_TRUE(ShareServices::isLoggedIn(ShareLoginTwitter::kShareCode));
}

TEST_F(TwitterLoginTest, Screenshots) {
  // Each skin gets a freshly loaded page, which is popped before the next one.
  for (int mode : {0, 1}) {
    useSkin(mode);
    open();
    ASSERT_TRUE(loadFirstPage());
    window->layoutIfNeeded();
    screenshot("twitter_login_" + std::to_string(mode) + ".png");
    nav->popViewControllerAnimated(false);
    kit::RunLoop::main().runUntilIdle();
  }
}
