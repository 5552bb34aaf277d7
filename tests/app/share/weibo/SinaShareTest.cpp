/*
 * Tests the Sina login through its authorisation web page against the fake Sina service. It checks
 * the stored account, the expiry and the friend-list refresh, how each failure is reported to the
 * delegate, the upload a post sends and how error replies are handled, the follow flag and friend
 * picker, and screenshots of the compose screen. `LoginRecorder` turns each delegate callback into
 * a word, so a test compares the whole sequence of reports. `startLogin` must run before `page()`,
 * `submitForm` or `sinaLogin` are used, since they all go through `login`.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/frame/QVButton.h"
#include "app/share/ShareLoginStatus.h"
#include "app/share/friends/ShareFriendPickerBase.h"
#include "app/share/sina/SharePublishSina.h"
#include "app/share/sina/ShareLoginSina.h"
#include "tests/app/share/weibo/WeiboShareFixture.h"

using kit_test::FakeSina;
using kit_test::Reply;
using kit_test::WeiboShareTest;

namespace {

using Events = std::vector<std::string>;

// Each callback appends one word, so both a missing report and an extra report show up in the
// comparison.
class LoginRecorder : public ShareLoginDelegate {
 public:
  Events events;
  void shareDidLogin(ShareLoginBase&) override { events.push_back("login"); }
  void shareDidNotLogin(ShareLoginBase&) override { events.push_back("not login"); }
  void shareDidNotNetWork(ShareLoginBase&) override { events.push_back("no network"); }
  void shareDidLoginTimeOut(ShareLoginBase&) override { events.push_back("time-out"); }
  void shareDidLoginErr(ShareLoginBase&) override { events.push_back("error"); }
  void shareDidLogout(ShareLoginBase&) override { events.push_back("logout"); }
};

// Reads a stored share default as a string. An absent value compares as "" in the tests.
std::string key(const char* name) { return QVSettingManager::getStringShareDefaults(name); }
// Reads the stored expiry as an integer, in the same seconds as `kit::Clock::date()`.
long long expiry() { return QVSettingManager::getShareDefaults(ShareLoginSina::kExpireTimeKey).toInt(); }

}  // namespace

class SinaShareTest : public WeiboShareTest {
 public:
  // Drops the login before the base teardown, so any authorisation page it still holds goes with
  // it.
  void TearDown() override {
    login.reset();
    WeiboShareTest::TearDown();
  }

  // Valid only after `startLogin`, which asserts that `login` is a `ShareLoginSina`.
  ShareLoginSina& sinaLogin() const { return *static_cast<ShareLoginSina*>(login.get()); }
  // Null when there is no engine, or when the engine has no authorisation in progress.
  WBAuthorizeWebView* page() const {
    auto* engine = sinaLogin().weiBoEngine();
    return engine && engine->authorize() ? engine->authorize()->webView() : nullptr;
  }
  // Starts the login from the registered service and waits for the loopback form.
  void startLogin() {
    login = ShareServices::makeLogin(ShareLoginSina::kShareCode);
    // A fatal assertion here returns only from this helper. Callers go on running, and their next
    // step fails instead.
    ASSERT_TRUE(dynamic_cast<ShareLoginSina*>(login.get()));
    login->setDelegate(&heard);
    login->shareLogin();
    ASSERT_NE(page(), nullptr);
    advance(0.4);
    // Waits for the loopback form to finish loading and to have a document, so the form can be
    // filled in.
    ASSERT_TRUE(kit::RunLoop::main().runUntil(
        [&] { return !page()->webView()->isLoading() && page()->webView()->document() != nullptr; }));
  }
  void submitForm() { WeiboShareTest::submitForm(page()->webView(), "u", "camfan@example.com", "go"); }
  // Returns false if no report arrives before `runUntil` gives up.
  bool heardSomething() {
    return kit::RunLoop::main().runUntil([&] { return !heard.events.empty(); });
  }
  std::vector<kit_test::SinaCall> callsTo(const std::string& path) const {
    std::vector<kit_test::SinaCall> out;
    for (auto& c : sina->calls())
      if (c.path == path) out.push_back(c);
    return out;
  }
  // Each call makes a fresh login object from the registered service.
  void openSinaScreen() { open(ShareServices::makeLogin(ShareLoginSina::kShareCode)->createSharePhotoBase()); }

  // Holding the login here keeps its engine and page alive between steps.
  std::shared_ptr<ShareLoginBase> login;
  LoginRecorder heard;
};

TEST_F(SinaShareTest, LoginStoresTheAccountAndRefreshesTheFriendList) {
  // An old list is stored so the test can show that logging in clears it.
  storeList(FriendListGet::kSinaListKey, {{"Old", "old"}});
  sina->setFriends({{"11", "alice"}, {"12", "bob"}});
  startLogin();
  submitForm();
  ASSERT_TRUE(heardSomething());
  EXPECT_EQ(heard.events, Events{"login"});
  const auto& a = sina->account();
  EXPECT_EQ(key(ShareLoginSina::kUserIdKey), a.uid);
  EXPECT_EQ(key(ShareLoginSina::kAccessTokenKey), a.token);
  // Expiry is the current time plus `expiresIn`, with the fraction dropped: a time of 1000.7 and
  // `expiresIn` 3600 store 4600.
  EXPECT_EQ(expiry(), static_cast<long long>(std::floor(kit::Clock::date() + double(a.expiresIn))));
  EXPECT_TRUE(ShareLoginStatus::isSinaWeiBologinIn());
  // The old list went at once; the refresh started by the login fills the new one.
  EXPECT_TRUE(QVSettingManager::getShareDefaults(FriendListGet::kSinaListKey).isNull());
  settle();
  // Exactly one friends fetch, the one the login started.
  ASSERT_EQ(callsTo("friendships/friends.json").size(), 1u);
  EXPECT_EQ(cached(FriendListGet::kSinaListKey), (std::vector<std::string>{"alice/alice", "bob/bob"}));
  advance(0.4);
  EXPECT_EQ(page(), nullptr);  // the page slid away with its authorisation

  // A logout taken back within a second shows no page and keeps the account.
  heard.events.clear();
  login->shareLoginOut();
  EXPECT_FALSE(ShareLoginStatus::isSinaWeiBologinIn());
  advance(0.5);
  login->shareLogin();
  EXPECT_EQ(heard.events, (Events{"logout", "login"}));
  EXPECT_TRUE(ShareLoginStatus::isSinaWeiBologinIn());
}

// Each case triggers one failure on a freshly started login and names the single report it should
// produce.
TEST_F(SinaShareTest, TheEnginesFailuresMapToTheReports) {
  struct Case {
    const char* what;
    std::function<void(SinaShareTest&)> act;
    std::string event;
  } cases[] = {
      {"cancel", [](SinaShareTest& t) { t.page()->cancelButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside); },
       "not login"},
      {"refused",
       [](SinaShareTest& t) {
         t.sina->setLoginResult(FakeSina::LoginResult::Refuse);
         t.submitForm();
       },
       "not login"},
      {"no network",
       [](SinaShareTest& t) {
         kit::HttpClient::setSimulatesNoConnection(true);
         t.page()->webView()->reload();
       },
       "no network"},
      {"host not found", [](SinaShareTest& t) { t.page()->webView()->loadUrl("http://nowhere.invalid/"); }, "time-out"},
      {"request failed",
       [](SinaShareTest& t) {
         t.sinaLogin().engineRequestDidFailWithError(*t.sinaLogin().weiBoEngine(), wb::Error{wb::kErrorDomain, 100, {}});
       },
       "error"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    heard.events.clear();
    // Every case starts from a login that would succeed. Only the "refused" case changes this
    // before submitting.
    sina->setLoginResult(FakeSina::LoginResult::Code);
    startLogin();
    c.act(*this);
    ASSERT_TRUE(heardSomething());
    // Reconnects straight after the report, so later cases and requests are not cut off.
    kit::HttpClient::setSimulatesNoConnection(false);
    EXPECT_EQ(heard.events, Events{c.event});
    // No failure may leave a token stored.
    EXPECT_EQ(key(ShareLoginSina::kAccessTokenKey), "");
    // The engine no longer reports to the login.
    EXPECT_EQ(sinaLogin().weiBoEngine()->delegate(), nullptr);
    login.reset();  // takes a page that is still up away with it
    advance(0.5);
    kit::RunLoop::main().runUntilIdle();
  }
  // After all cases, no authorisation page may remain on the window.
  for (auto& v : window->subviews()) EXPECT_EQ(dynamic_cast<WBAuthorizeWebView*>(v.get()), nullptr);

  // A failed token exchange leaves the page up and says nothing until "取消".
  heard.events.clear();
  sina->setTokenWithoutUid(true);
  const size_t before = sina->calls().size();
  startLogin();
  submitForm();
  // Waits for the token exchange request to reach the double.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return sina->calls().size() > before; }));
  // The condition is never true, so this just runs the loop for 0.2 s, giving any late report time
  // to arrive.
  kit::RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_TRUE(heard.events.empty());
  // A shared reference keeps the page alive, so its removal from the window can still be checked
  // after the cancel.
  auto keep = std::static_pointer_cast<WBAuthorizeWebView>(page()->shared_from_this());
  keep->cancelButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  EXPECT_EQ(heard.events, Events{"not login"});
  advance(0.5);
  EXPECT_EQ(keep->superview(), nullptr);
}

TEST_F(SinaShareTest, APostIsTheMultipartUploadAndFailureCodesMap) {
  loginSina();
  openSinaScreen();
  EXPECT_EQ(title(), "新浪微博");
  EXPECT_FALSE(screen->btnAT()->isHidden());
  EXPECT_FALSE(screen->btnTopic()->isHidden());
  EXPECT_FALSE(screen->btnAtten()->isHidden());  // never asked: ticked
  EXPECT_EQ(screen->btnAtten()->tag(), SharePublishBase::kAttenTicked);
  kit::Keyboard::typeText("湖边a");
  EXPECT_EQ(screen->textNumber()->text(), "137");  // 3 + ceil(0.5)
  // The send text is read before publishing, to compare with the `status` parameter the upload
  // carries.
  const std::string sent = screen->sendText();
  publish();
  ASSERT_TRUE(waitForPost());
  // Waits for the follow to finish, so its request is among the calls counted below.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([] { return ShareAddFriend::runningFollows() == 0; }));
  EXPECT_EQ(opener.calls, Events{"success"});
  auto uploads = callsTo("statuses/upload.json");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].failure, "");
  EXPECT_EQ(uploads[0].params["status"], sent);
  ASSERT_TRUE(uploads[0].picture);
  // 320 is the width of the default image `open()` gives a screen that has none.
  EXPECT_EQ(kit::decodeImage(*uploads[0].picture).pixelWidth(), 320);
  // The ticked flag followed the official account.
  auto follows = callsTo("friendships/create.json");
  ASSERT_EQ(follows.size(), 1u);
  EXPECT_EQ(follows[0].params["uid"], "3207418853");
  EXPECT_EQ(ShareAddFriend::checkSinaAttention(), 2);
  ASSERT_FALSE(records(18).empty());
  // 4 is the Sina code, and 1 marks the successful publish.
  EXPECT_TRUE(endsWith(records(18).back(), ",4,1]")) << records(18).back();
  advance(1);
  close();

  // The service answers the upload with an error of this code.
  auto refuse = [](int code) {
    return [code](SinaShareTest& t) {
      t.sina->enqueueApiReply(Reply::ok(FakeSina::errorReply(code, "refused", "/2/statuses/upload.json")));
    };
  };
  // A rejected case must clear the stored login and take the screen away. Any other case keeps
  // both, shows the given tip and leaves publishing open.
  struct Case {
    const char* what;
    std::function<void(SinaShareTest&)> arrange;
    bool rejected;
    std::string tip;
  } cases[] = {
      {"21327", refuse(21327), true, ""},
      {"21332", refuse(21332), true, ""},
      {"20016", refuse(20016), false, "发送频繁"},
      {"20017", refuse(20017), false, "发送频繁"},
      {"20019", refuse(20019), false, "发送频繁"},
      {"20018", refuse(20018), false, "发送失败"},
      {"transport", [](SinaShareTest&) { kit::HttpClient::setSimulatesNoConnection(true); }, false, "发送失败"},
      // The stored login expired while the screen was open: the engine refuses the post.
      {"expired",
       [](SinaShareTest&) {
         QVSettingManager::setShareDefaultsWithIntValue(ShareLoginSina::kExpireTimeKey, int(kit::Clock::date()) - 10);
       },
       true, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    opener.calls.clear();
    // Logs in again each round, because a rejected case clears the account.
    loginSina();
    openSinaScreen();
    EXPECT_TRUE(screen->btnAtten()->isHidden());  // following now: no flag, no follow
    c.arrange(*this);
    publish();
    ASSERT_TRUE(waitForPost());
    // Reconnects after the "transport" case, so the next round's requests get through.
    kit::HttpClient::setSimulatesNoConnection(false);
    if (c.rejected) {
      EXPECT_EQ(opener.calls, Events{"wrongToken"});
      EXPECT_EQ(key(ShareLoginSina::kUserIdKey), "");
      EXPECT_EQ(key(ShareLoginSina::kAccessTokenKey), "");
      EXPECT_EQ(expiry(), 0);
      EXPECT_FALSE(onTop());
    } else {
      EXPECT_TRUE(opener.calls.empty());
      EXPECT_TRUE(onTop());
      EXPECT_EQ(tips(), Events{c.tip});
      EXPECT_EQ(key(ShareLoginSina::kAccessTokenKey), sina->account().token);  // kept
      EXPECT_TRUE(screen->btnPublish()->isEnabled());                         // try again
    }
    // Every failure records 0 instead of 1.
    EXPECT_TRUE(endsWith(records(18).back(), ",4,0]")) << records(18).back();
    advance(3);  // the tips fade away
    close();
  }
  // The only follow in the whole test is the first publish's; the failure rounds send none.
  EXPECT_EQ(callsTo("friendships/create.json").size(), 1u);
}

TEST_F(SinaShareTest, TheFlagAndTheFriendPicker) {
  loginSina();
  // With status 3 stored, the screen opens with the flag unticked.
  ShareAddFriend::saveSinaAttentionStatus(3);
  storeList(FriendListGet::kSinaListKey, {{"微博友", "微博友"}, {"bob", "bob"}});
  openSinaScreen();
  EXPECT_EQ(screen->btnAtten()->tag(), SharePublishBase::kAttenUnticked);
  // Each press toggles the stored status, between 1 and 3 here.
  screen->btnAttenPress();
  EXPECT_EQ(ShareAddFriend::checkSinaAttention(), 1);
  screen->btnAttenPress();
  EXPECT_EQ(ShareAddFriend::checkSinaAttention(), 3);

  // "@" pushes the Sina picker; its mentions go in at the cursor.
  screen->btnAT()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  advance(0.5);
  auto* picker = dynamic_cast<ShareFriendPickerSina*>(nav->topViewController());
  ASSERT_NE(picker, nullptr);
  // The picker reports its choice back to the compose screen.
  EXPECT_EQ(picker->delegate(), static_cast<ShareFriendPickerDelegate*>(screen.get()));
  picker->didSelectRowAtIndexPath(*picker->dataTable(), {0, 1});  // 微博友 sorts after bob
  picker->confirmButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  advance(0.5);
  EXPECT_TRUE(onTop());
  EXPECT_EQ(screen->textView()->text(), "@微博友 ");

  // Publishing with the flag unticked sends no follow and keeps "declined".
  publish();
  ASSERT_TRUE(waitForPost());
  EXPECT_EQ(opener.calls, Events{"success"});
  // With the flag unticked, publishing sends no follow request.
  EXPECT_TRUE(callsTo("friendships/create.json").empty());
  EXPECT_EQ(ShareAddFriend::checkSinaAttention(), 3);
  advance(1);  // the screen's closing slide ends
}

TEST_F(SinaShareTest, ScreenshotsOfTheComposeScreen) {
  loginSina();
  for (int mode : {0, 1}) {
    useSkin(mode);
    openSinaScreen();
    // The typed text includes a topic and a mention, so the screenshot shows how the screen lays
    // out both.
    kit::Keyboard::typeText("湖边的早晨 #相机# @微博友 ");
    window->layoutIfNeeded();
    screenshot("sina_compose_" + std::to_string(mode) + ".png");
    close();
  }
}
