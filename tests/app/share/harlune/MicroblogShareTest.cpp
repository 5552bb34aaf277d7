/*
 * Tests the microblog login page and publish screen through ServiceShareTest with FakeMicroblog.
 * The fixture points the Info settings at the double and creates the login lazily with the friends
 * hooks. storeAccount writes an account valid for an hour. openScreen obtains the publish screen
 * from a login's createSharePhotoBase and pushes it with the recording opener. The tests cover
 * storing the account after a page login, how refusals and web load errors are reported, a token
 * without an openid, a post and its failure codes, the follow flag and the "@" picker wired
 * through ShareFriendHooks, and screenshots.
 */
#include <gtest/gtest.h>

#include "app/base/QVSettingManager.h"
#include "app/base/Statistics.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVSquareTips.h"
#include "app/frame/QVToolBar.h"
#include "app/harlune/OpenSdkBase.h"
#include "app/share/ShareLoginStatus.h"
#include "app/share/ShareServices.h"
#include "app/share/harlune/SharePublishYomiWeibo.h"
#include "app/share/harlune/ShareLoginYomiWeibo.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HttpClient.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/share/ShareTestSupport.h"
#include "tests/fakes/microblog/FakeMicroblog.h"

using kit_test::FakeMicroblog;
using kit_test::Reply;
using share_test::LoginRecorder;
using share_test::Opener;

namespace {

// Reads a share setting as a string. The tests expect "" once a key has been cleared.
std::string key(const char* name) { return QVSettingManager::getStringShareDefaults(name); }

}  // namespace

class MicroblogShareTest : public share_test::ServiceShareTest<FakeMicroblog, SharePublishYomiWeibo> {
 public:
  void pointInfoAtDouble() override {
    // The redirect host too, so that a redirect the page loads never leaves the machine.
    fake->server().takeOverHost("www.quorvane.test");
    kit::Bundle::setInfoValueForTesting(OpenSdkBase::kAppKeyKey, account().appKey);
    kit::Bundle::setInfoValueForTesting(OpenSdkBase::kAppSecretKey, account().appSecret);
    kit::Bundle::setInfoValueForTesting(OpenSdkBase::kRedirectUriKey, account().redirectUri);
    kit::Bundle::setInfoValueForTesting(OpenSdkBase::kOpenHostKey, account().host);
  }
  // Valid only after startLogin, which is the only place login is created and always as a
  // ShareLoginYomiWeibo.
  ShareLoginYomiWeibo& yomi() const { return *static_cast<ShareLoginYomiWeibo*>(login.get()); }

  // Reuses an existing login, so repeated starts keep the same object and delegate.
  void startLogin() {
    if (!login) {
      login = std::make_shared<ShareLoginYomiWeibo>(friends);
      login->setDelegate(&heard);
    }
    login->shareLogin();
  }
  // Waits until the delegate has heard something or the web view has finished loading a document.
  bool waitForPage() {
    return kit::RunLoop::main().runUntil([&] {
      auto* web = yomi().webView();
      return !heard.events.empty() || (!web->isLoading() && web->document());
    });
  }
  void submitForm() { ShareTest::submitForm(yomi().webView(), "u", "camfan", "go"); }
  void storeAccount() {
    QVSettingManager::setShareDefaultsWithStringValue("share_YomiAccessToken", account().token);
    QVSettingManager::setShareDefaultsWithStringValue("share_YomiOpenId", account().openid);
    QVSettingManager::setShareDefaultsWithStringValue("share_YomiOpenKey", account().openkey);
    QVSettingManager::setShareDefaultsWithStringValue("share_YomiWeiboName", account().name);
    QVSettingManager::setShareDefaultsWithValue("share_YomiExpireIn", kit::Value(kit::Date{kit::Clock::date() + 3600}));
  }
  void openScreen() {
    // A temporary login builds the screen; the cast must give a SharePublishYomiWeibo.
    screen = std::dynamic_pointer_cast<SharePublishYomiWeibo>(ShareLoginYomiWeibo(friends).createSharePhotoBase());
    ASSERT_TRUE(screen);
    // A 320-pixel-wide solid image, whose width is checked again on the posted picture.
    screen->setImage(kit::Image::filled(320, 427, {200, 120, 60, 255}));
    pushScreen(screen, opener);
  }
  void publish() { tapPublish(*screen); }
  bool waitForPost() { return waitUntilSent(*screen); }
  bool onTop() const { return isOnTop(*screen); }
  size_t tipsOnWindow() const { return countOnWindow<QVSquareTips>(); }

  // What the logins and screens made here hand to the friends library.
  ShareFriendHooks friends;

};

// A stale secret and friend list are seeded first, so the test can show that the login clears
// them.
TEST_F(MicroblogShareTest, LoginThroughThePageStoresTheAccountAndRefreshesFriends) {
  int refreshes = 0;
  friends.refreshFriendList = [&] { ++refreshes; };
  QVSettingManager::setShareDefaultsWithStringValue("share_YomiAccessSecret", "old-secret");
  QVSettingManager::setShareDefaultsWithValue("share_YomiWeiboFriendlist", kit::Value(kit::Value::Array{}));
  startLogin();
  QVView* page = yomi().viewControl();
  EXPECT_EQ(page->superview(), window.get());
  EXPECT_EQ(yomi().cancelButton()->labelText(), "取消");
  std::string title;
  for (auto& sub : yomi().topBar()->subviews())
    if (auto* label = dynamic_cast<QVLabel*>(sub.get())) title = label->text();
  EXPECT_EQ(title, "登录Harlune微博");
  // The page starts more than 500 points below its resting center of 284 and reaches 284 after
  // 0.45 s.
  EXPECT_GT(page->presentationState().center.y, 284 + 500);  // slides up from below
  advance(0.45);
  EXPECT_DOUBLE_EQ(page->presentationState().center.y, 284);
  ASSERT_TRUE(waitForPage());
  submitForm();
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !heard.events.empty(); }));
  EXPECT_EQ(heard.events, std::vector<std::string>{"login"});
  EXPECT_EQ(key("share_YomiAccessToken"), account().token);
  EXPECT_EQ(key("share_YomiOpenId"), account().openid);
  EXPECT_EQ(key("share_YomiOpenKey"), account().openkey);
  EXPECT_EQ(key("share_YomiWeiboName"), account().name);
  EXPECT_EQ(key("share_YomiWeiboNick"), account().nick);
  EXPECT_TRUE(QVSettingManager::getShareDefaults("share_YomiAccessSecret").isNull() ||
              key("share_YomiAccessSecret").empty());
  EXPECT_TRUE(QVSettingManager::getShareDefaults("share_YomiWeiboFriendlist").isNull());
  kit::Value expiry = QVSettingManager::getShareDefaults("share_YomiExpireIn");
  ASSERT_TRUE(expiry.date());
  // The stored expiry is 604800 seconds (7 × 86400) after the current clock.
  EXPECT_DOUBLE_EQ(expiry.date()->secondsSince1970, kit::Clock::date() + 604800);
  // The refreshFriendList hook runs once per login.
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(ShareLoginStatus::isYomiWeiBoLoginIn());
  advance(0.45);
  EXPECT_EQ(page->superview(), nullptr);  // slid away
}

TEST_F(MicroblogShareTest, ARefusalLoadsNormallyAndLoadFailuresMap) {
  fake->setRefuseLogin(true);
  startLogin();
  advance(0.45);  // slid in
  ASSERT_TRUE(waitForPage());
  submitForm();
  // The "code=" redirect is an ordinary page: it loads, the page stays, nothing is said.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] {
    return yomi().webView()->currentUrl().find("code=101") != std::string::npos && !yomi().webView()->isLoading();
  })) << yomi().webView()->currentUrl() << " events " << heard.events.size() << " loading " << yomi().webView()->isLoading();
  EXPECT_TRUE(heard.events.empty());
  EXPECT_EQ(yomi().viewControl()->superview(), window.get());
  yomi().cancelButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  // Cancel reports "not login".
  EXPECT_EQ(heard.events, std::vector<std::string>{"not login"});
  advance(0.5);
  EXPECT_EQ(yomi().viewControl()->superview(), nullptr);

  struct Case {
    std::string domain;
    int code;
    std::string event;
  } cases[] = {{kit::WebError::kUrlDomain, -1009, "no network"},
               {kit::WebError::kUrlDomain, -1001, "time-out"},
               {kit::WebError::kUrlDomain, -1003, "time-out"},
               {kit::WebError::kUrlDomain, -1004, "no network"},
               {kit::WebError::kUrlDomain, -999, ""},
               {kit::WebError::kFrameLoadDomain, 102, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    heard.events.clear();
    startLogin();
    advance(0.5);
    yomi().webViewDidFailLoad(*yomi().webView(), kit::WebError{c.domain, c.code, "", ""});
    advance(0.5);
    if (c.event.empty()) {
      EXPECT_TRUE(heard.events.empty());
      EXPECT_EQ(yomi().viewControl()->superview(), window.get());
      // Closes the silent cases by hand, so the next start begins from a dismissed page.
      yomi().cancelLogin(false);
    } else {
      EXPECT_EQ(heard.events, std::vector<std::string>{c.event});
      EXPECT_EQ(yomi().viewControl()->superview(), nullptr);
    }
    // Stops any load still running, so it cannot report into the next case.
    yomi().webView()->stopLoading();
  }
}

TEST_F(MicroblogShareTest, ATokenWithoutOpenIdIsAnErrorAndOnlyTheRedirectHostCounts) {
  startLogin();
  ASSERT_TRUE(waitForPage());
  kit::WebView& web = *yomi().webView();
  // "access_token=" on another host is an ordinary page.
  EXPECT_TRUE(yomi().webViewShouldStartLoad(web, kit::HttpRequest("http://elsewhere.test/#access_token=x&openid=o&openkey=k"),
                                            kit::WebNavigationType::Other));
  EXPECT_TRUE(heard.events.empty());
  // On the redirect host the load is stopped. Without an openid the delegate hears "login error"
  // and no token is stored.
  EXPECT_FALSE(yomi().webViewShouldStartLoad(
      web, kit::HttpRequest(account().redirectUri + "/#access_token=tok&openkey=k&expires_in=60"),
      kit::WebNavigationType::Other));
  EXPECT_EQ(heard.events, std::vector<std::string>{"login error"});
  EXPECT_EQ(key("share_YomiAccessToken"), "");
  advance(0.5);
  EXPECT_EQ(yomi().viewControl()->superview(), nullptr);
}

TEST_F(MicroblogShareTest, APostAndItsFailureCodes) {
  storeAccount();
  openScreen();
  EXPECT_FALSE(screen->btnAT()->isHidden());
  // The existing comment explains the hidden flag.
  EXPECT_TRUE(screen->btnAtten()->isHidden());  // no attention known without the friends library
  kit::Keyboard::typeText("湖边");
  publish();
  ASSERT_TRUE(waitForPost());
  auto call = fake->calls().back();
  EXPECT_EQ(call.path, "t/add_pic");
  EXPECT_EQ(call.authFailure, "");
  EXPECT_EQ(call.params["content"], screen->sendText());
  EXPECT_EQ(call.params["format"], "xml");
  ASSERT_TRUE(call.picture);
  EXPECT_EQ(kit::decodeImage(*call.picture).pixelWidth(), 320);
  EXPECT_EQ(opener.calls, std::vector<std::string>{"success"});
  advance(1);

  struct Case {
    int code;
    bool rejected;
  } cases[] = {{36, true}, {37, true}, {38, true}, {4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    opener.calls.clear();
    storeAccount();
    openScreen();
    fake->enqueueApiReply(Reply::ok(FakeMicroblog::xmlReply(1, c.code, "refused", ""), "text/xml"));
    publish();
    ASSERT_TRUE(waitForPost());
    if (c.rejected) {
      EXPECT_EQ(opener.calls, std::vector<std::string>{"wrongToken"});
      // A rejection clears the token and name but keeps the openid, openkey and expiry.
      EXPECT_EQ(key("share_YomiAccessToken"), "");
      EXPECT_EQ(key("share_YomiWeiboName"), "");
      EXPECT_EQ(key("share_YomiOpenId"), account().openid);  // kept
      EXPECT_EQ(key("share_YomiOpenKey"), account().openkey);
      EXPECT_TRUE(QVSettingManager::getShareDefaults("share_YomiExpireIn").date());
      EXPECT_FALSE(onTop());
    } else {
      EXPECT_TRUE(opener.calls.empty());
      EXPECT_TRUE(onTop());
      // Any other failure keeps the screen on top and shows one tip.
      EXPECT_EQ(tipsOnWindow(), 1u);  // "发送失败"
    }
    advance(2);
    // Returns to the root and drops the screen before the next case opens a new one.
    nav->popToRootViewControllerAnimated(false);
    screen.reset();
  }
}

TEST_F(MicroblogShareTest, TheFollowFlagAndThePicker) {
  int status = 0, follows = 0;
  std::vector<int> saved;
  friends.attentionStatus = [&] { return status; };
  friends.saveAttentionStatus = [&](int s) { saved.push_back(s); };
  friends.follow = [&] { ++follows; };
  storeAccount();
  openScreen();
  EXPECT_FALSE(screen->btnAtten()->isHidden());
  // With attention status 0 the follow box starts ticked, and publishing calls the follow hook
  // once.
  EXPECT_EQ(screen->btnAtten()->tag(), SharePublishBase::kAttenTicked);
  publish();
  ASSERT_TRUE(waitForPost());
  EXPECT_EQ(follows, 1);
  advance(1);

  status = 3;  // declined before: unticked, and publishing stores 3 again
  openScreen();
  EXPECT_EQ(screen->btnAtten()->tag(), SharePublishBase::kAttenUnticked);
  publish();
  ASSERT_TRUE(waitForPost());
  // With the box unticked, publishing does not follow.
  EXPECT_EQ(follows, 1);
  EXPECT_EQ(saved, std::vector<int>{3});
  advance(1);

  // "@" pushes the picker; what it picks goes in at the cursor.
  auto picker = std::make_shared<kit::ViewController>();
  ShareFriendPickerDelegate* pickerDelegate = nullptr;
  // Captures the delegate the screen passes, so the test can answer for the picker.
  friends.makePicker = [&](ShareFriendPickerDelegate* d) {
    pickerDelegate = d;
    return picker;
  };
  openScreen();
  screen->btnAT()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  advance(0.5);
  EXPECT_EQ(nav->topViewController(), picker.get());
  ASSERT_EQ(pickerDelegate, static_cast<ShareFriendPickerDelegate*>(screen.get()));
  nav->popViewControllerAnimated(false);
  // Answers as the picker would after being popped. The text is inserted at the cursor.
  pickerDelegate->shareFriendNameDidPicker("@camfan ", nullptr);
  EXPECT_NE(screen->textView()->text().find("@camfan "), std::string::npos);
}

TEST_F(MicroblogShareTest, Screenshots) {
  storeAccount();
  friends.attentionStatus = [] { return 0; };
  for (int mode : {0, 1}) {
    useSkin(mode);
    for (const char* what : {"login", "compose"}) {
      if (std::string(what) == "login") {
        // Drops the login so each skin's login shot starts from a new page.
        login.reset();
        startLogin();
        advance(0.5);
        ASSERT_TRUE(waitForPage());
      } else {
        openScreen();
        kit::Keyboard::typeText("湖边的早晨 #相机#");
      }
      // Forces layout so the screenshot shows the final positions.
      window->layoutIfNeeded();
      screenshot(std::string("microblog_") + what + "_" + std::to_string(mode) + ".png");
      if (std::string(what) == "login") {
        yomi().cancelLogin(false);
      } else {
        nav->popToRootViewControllerAnimated(false);
        screen.reset();
        kit::Keyboard::shared().reset();
      }
      kit::RunLoop::main().runUntilIdle();
    }
  }
}
