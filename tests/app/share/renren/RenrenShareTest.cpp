// Renren in the share framework, end to end on the Renren double: the login object's
// delayed logout, outcomes and friend refresh; the compose screen's limit, buttons and
// failure table; the sender's upload, cancel and refused session.
#include <gtest/gtest.h>

#include <iterator>
#include <typeinfo>

#include "app/base/ResourceLoaderQueue.h"
#include "app/base/Statistics.h"
#include "app/base/UserInfoOfFriends.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVSquareTips.h"
#include "app/frame/QVToolBar.h"
#include "app/share/ShareLoginStatus.h"
#include "app/share/ShareServices.h"
#include "app/share/friends/FriendListGet.h"
#include "app/share/friends/ShareFriendPickerBase.h"
#include "app/share/renren/share/ShareLoginRenRen.h"
#include "app/share/renren/share/SharePhotoRenRen.h"
#include "app/share/renren/share/SharePublishRenRen.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "tests/app/share/ShareTestSupport.h"
#include "tests/app/share/renren/RenrenFixture.h"

using kit_test::FakeRenren;
using kit_test::Reply;
using share_test::LoginRecorder;
using share_test::Opener;

namespace {

using Events = std::vector<std::string>;

// Builds a 240×320 opaque gradient. Red is the column and green is 90 plus the row modulo 120.
// Pixel 241 (column 1, row 1) is (1, 91, 170, 255).
kit::Image photo() {
  std::vector<uint8_t> px(size_t(240) * 320 * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = uint8_t(i / 4 % 240);
    px[i + 1] = uint8_t(90 + i / 4 / 240 % 120);
    px[i + 2] = 170;
    px[i + 3] = 255;
  }
  return kit::Image::fromRGBA(std::move(px), 240, 320);
}

}  // namespace

// ShareTestOn supplies the root stack, tapping, outcome and screenshot helpers on top of the
// Renren fixture, so these tests go through the share framework rather than the client directly.
class RenrenShareTest : public share_test::ShareTestOn<kit_test::RenrenTest> {
 protected:
  // ShareServices is reset before the Renren login registers, so makeLogin and the compose screen
  // only find what this test set up.
  void SetUp() override {
    RenrenTest::SetUp();
    Statistics::resetForTesting();
    kit::Keyboard::shared().reset();
    ShareServices::resetForTesting();
    ShareLoginRenRen::registerService();
    makeRootStack();
  }
  // Screen and login are released before the stack is dropped, and settle waits out any friend
  // refresh still running. That ordering means no worker outlives the double, which the base
  // TearDown destroys.
  void TearDown() override {
    screen.reset();
    login.reset();
    dropStack();
    settle();
    ShareServices::resetForTesting();
    kit::Keyboard::shared().reset();
    Statistics::resetForTesting();
    RenrenTest::TearDown();
  }
  // Every friend refresh queued so far has ended.
  void settle() {
    bool passed = false;
    // The marker task hops back to the main queue, so passed becomes true only once the loader
    // queue has reached it and the main loop has run the hop.
    ResourceLoaderQueue::AddTask([&passed] { kit::MainQueue::async([&passed] { passed = true; }); });
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return passed; }));
    // Refresh workers can outlast their queued task, so their count must also reach zero before
    // the loop is run idle.
    ASSERT_TRUE(kit::RunLoop::main().runUntil([] { return FriendListGet::runningWorkers() == 0; }));
    kit::RunLoop::main().runUntilIdle();
  }
  void makeLogin() {
    login = ShareServices::makeLogin(ShareLoginRenRen::kServiceCode);
    // ShareServices must hand back the Renren login for kServiceCode; every outcome goes to heard.
    ASSERT_NE(dynamic_cast<ShareLoginRenRen*>(login.get()), nullptr);
    login->setDelegate(&heard);
  }
  // The login page of the shared client, loaded and slid in.
  ROWebNavigationViewController* loadedPage() {
    auto* page = Renren::sharedRenren().loginPage();
    if (!page) return nullptr;
    // The slide takes 0.4 s; the load is then waited for, so form elements exist when this
    // returns.
    advance(0.4);
    EXPECT_TRUE(kit::RunLoop::main().runUntil(
        [&] { return !page->webView()->isLoading() && page->webView()->document() != nullptr; }));
    return page;
  }
  void submitForm(ROWebNavigationViewController* page) {
    ShareTestOn::submitForm(page->webView(), "u", "camfan", "go");
  }
  bool waitForHeard(size_t n) {
    return kit::RunLoop::main().runUntil([&] { return heard.events.size() >= n; });
  }

  void openScreen() {
    ShareLoginRenRen maker;
    // The compose screen comes from the login object's own factory, as the share flow creates it;
    // its outcomes go to opener.
    screen = std::dynamic_pointer_cast<SharePublishRenRen>(maker.createSharePhotoBase());
    ASSERT_TRUE(screen);
    screen->setImage(photo());
    pushScreen(screen, opener);
  }
  // Closes the screen once every tip has faded.
  void closeScreen() {
    // Three seconds lets every tip fade, so tips<T>() starts empty for the next case.
    advance(3);
    nav->popToRootViewControllerAnimated(false);
    screen.reset();
    kit::Keyboard::shared().reset();
    kit::RunLoop::main().runUntilIdle();
  }
  void publish() { tapPublish(*screen); }
  bool waitForOutcome() { return waitUntilSent(*screen); }
  bool onTop() const { return isOnTop(*screen); }
  // Styles of the tips of exactly kind T (a long tip is also a square one) on the window.
  template <class T>
  std::vector<int> tips() const {
    std::vector<int> styles;
    for (auto& v : window->subviews()) {
      kit::View& view = *v;
      // typeid must match exactly, so QVLongTextSquareTips, itself a square tip, is counted only
      // under its own type.
      if (typeid(view) == typeid(T)) styles.push_back(static_cast<T&>(view).style());
    }
    return styles;
  }
  static std::string token() { return QVSettingManager::getStringShareDefaults("share_RenRenAccessToken"); }

  std::shared_ptr<ShareLoginBase> login;
  std::shared_ptr<SharePublishRenRen> screen;
  LoginRecorder heard;
  Opener opener;
};

TEST_F(RenrenShareTest, ALoginThroughThePageRefreshesTheFriendsAndReports) {
  fake->setFriends({{"123", "Li"}, {"456", "王芳"}});
  makeLogin();
  login->shareLogin();
  auto* page = loadedPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(fake->authorizeLoads().at(0).queryValue("scope"), "photo_upload");
  submitForm(page);
  ASSERT_TRUE(waitForHeard(1));
  EXPECT_EQ(heard.events, Events{"login"});
  EXPECT_EQ(token(), account().token);
  // After login the client asks the double for friends.getFriends once, and the two friends are
  // stored under kRenRenListKey.
  EXPECT_TRUE(ShareLoginStatus::isRenRenLoginIn());
  settle();
  auto calls = fake->restCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].params["method"], "friends.getFriends");
  kit::Value list = QVSettingManager::getShareDefaults(FriendListGet::kRenRenListKey);
  ASSERT_NE(list.array(), nullptr);
  EXPECT_EQ(list.array()->size(), 2u);
  advance(0.4);

  // "取消" on the page is a login the user did not make.
  QVSettingManager::setShareDefaultsWithStringValue("share_RenRenAccessToken", "");
  login->shareLogin();
  page = loadedPage();
  ASSERT_NE(page, nullptr);
  page->cancelButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  ASSERT_TRUE(waitForHeard(2));
  // Cancel on the page is reported as "not login", not as a failure.
  EXPECT_EQ(heard.events.back(), "not login");
  advance(0.4);
}

TEST_F(RenrenShareTest, ALogoutTakenBackWithinASecondShowsNoPage) {
  storeSession();
  makeLogin();
  // Logout only marks a delayed wipe, yet the session already counts as invalid.
  login->shareLoginOut();
  EXPECT_FALSE(ShareLoginStatus::isRenRenLoginIn());
  EXPECT_FALSE(Renren::sharedRenren().isSessionValid());
  advance(0.9);
  // Within the delay, shareLogin undoes the logout: it reports login with no page and no request.
  login->shareLogin();
  EXPECT_EQ(heard.events, (Events{"logout", "login"}));
  EXPECT_EQ(Renren::sharedRenren().loginPage(), nullptr);
  EXPECT_TRUE(ShareLoginStatus::isRenRenLoginIn());
  EXPECT_EQ(fake->server().requestCount(), 0u);

  // After a second the account is wiped and the page shows.
  login->shareLoginOut();
  // After 1.1 s the pending logout has wiped the token and cleared the delay mark, so the page
  // shows and no login event is added.
  advance(1.1);
  login->shareLogin();
  EXPECT_EQ(token(), "");
  EXPECT_TRUE(QVSettingManager::getShareDefaults("share_RenRenDelayTime").isNull());
  EXPECT_NE(Renren::sharedRenren().loginPage(), nullptr);
  EXPECT_EQ(heard.events.size(), 3u);
  advance(0.4);
  ASSERT_NE(loadedPage(), nullptr);
  // Cancelling lets the page slide away before TearDown.
  Renren::sharedRenren().loginPage()->cancelButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  advance(0.4);
}

TEST_F(RenrenShareTest, LoginFailuresMapOnlyInTheUrlDomain) {
  struct Case {
    const char* domain;
    int code;
    const char* report;
  } cases[] = {
      {kit::WebError::kUrlDomain, -1009, "no network"},   {kit::WebError::kUrlDomain, -1001, "time-out"},
      {kit::WebError::kUrlDomain, -1003, "time-out"},     {kit::WebError::kUrlDomain, -1011, "login error"},
      {kit::WebError::kFrameLoadDomain, -1009, "login error"}, {ROError::kDomain, -1001, "login error"},
  };
  makeLogin();
  auto* renrenLogin = static_cast<ShareLoginRenRen*>(login.get());
  for (const auto& c : cases) {
    kit::WebError error;
    error.domain = c.domain;
    error.code = c.code;
    renrenLogin->renrenLoginFailWithError(Renren::sharedRenren(), error);
    EXPECT_EQ(heard.events.back(), c.report) << c.domain << " " << c.code;
  }

  // A page whose load fails for lack of network ends the same way, end to end.
  login->shareLogin();
  auto* page = loadedPage();
  ASSERT_NE(page, nullptr);
  kit::HttpClient::setSimulatesNoConnection(true);
  submitForm(page);
  // The six direct calls each added one event; the end-to-end failure adds the seventh.
  ASSERT_TRUE(waitForHeard(std::size(cases) + 1));
  EXPECT_EQ(heard.events.back(), "no network");
  advance(0.4);
}

TEST_F(RenrenShareTest, TheScreenCountsUtf16UnitsAndPutsTheMentionButtonWhereTheTopicWouldBe) {
  storeSession();
  openScreen();
  std::string title;
  for (auto& sub : screen->topBar()->subviews())
    if (auto* label = dynamic_cast<QVLabel*>(sub.get())) title = label->text();
  EXPECT_EQ(title, "人人网");
  EXPECT_TRUE(screen->btnTopic()->isHidden());
  EXPECT_FALSE(screen->btnAT()->isHidden());
  EXPECT_EQ(screen->btnAT()->frame(), screen->btnTopic()->frame());
  EXPECT_TRUE(screen->btnAtten()->isHidden());
  // Laid out again for another keyboard, "@" stays in place.
  screen->layoutSubviews({320, 180});
  advance(0.3);
  EXPECT_EQ(screen->btnAT()->frame(), screen->btnTopic()->frame());

  // 238 "人" plus one emoji that takes two UTF-16 units makes 240 units, leaving a count of "0"
  // with publish enabled. One more unit gives "-1" and disables it.
  std::string text;
  for (int i = 0; i < 238; ++i) text += "人";
  kit::Keyboard::typeText(text + "😀");  // two UTF-16 units
  EXPECT_EQ(screen->textNumber()->text(), "0");
  EXPECT_TRUE(screen->btnPublish()->isEnabled());
  kit::Keyboard::typeText("a");
  EXPECT_EQ(screen->textNumber()->text(), "-1");
  EXPECT_FALSE(screen->btnPublish()->isEnabled());
  // No tag follows the text.
  EXPECT_EQ(screen->comeFromText(), "");
  screen->textView()->setText("周末");
  EXPECT_EQ(screen->sendText(), "周末 ");
}

TEST_F(RenrenShareTest, APostUploadsThePhotoWithItsCaption) {
  storeSession();
  openScreen();
  kit::Keyboard::typeText("周末的海边");
  const std::string sent = screen->sendText();
  publish();
  ASSERT_TRUE(waitForOutcome());
  EXPECT_EQ(opener.calls, Events{"success"});
  auto calls = fake->restCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].failure, "");
  EXPECT_EQ(calls[0].params["method"], "photos.upload");
  // The caption is exactly sendText(), and the uploaded image decodes back to the photo's 240×320
  // size.
  EXPECT_EQ(calls[0].params["caption"], sent);
  ASSERT_TRUE(calls[0].upload);
  kit::Image uploaded = kit::decodeImage(*calls[0].upload);
  EXPECT_EQ(uploaded.pixelWidth(), 240);
  EXPECT_EQ(uploaded.pixelHeight(), 320);
  EXPECT_EQ(shareOutcomes(), Events{",6,1]"});
  // One second after success, the screen has left the top of the stack.
  advance(1);
  EXPECT_FALSE(onTop());
}

TEST_F(RenrenShareTest, FailuresByErrorNumber) {
  // kNoNetwork is a marker for the transport case, not a service code; that case uses the
  // no-connection simulation instead of a queued reply.
  constexpr int kNoNetwork = 0;
  struct Case {
    int code;
    bool rejected;
    std::vector<int> squareTips, longTips;
    bool bare = false;  // the error at the reply's top level, not in "error_response"
  } cases[] = {
      {200, true, {}, {}},
      {200, true, {}, {}, true},
      {201, true, {}, {}},
      {202, true, {}, {}},
      {300, false, {}, {SharePublishRenRen::kIllegalSizeTip}},
      {20302, false, {SharePublishBase::kFailedTip}, {}},
      {kNoNetwork, false, {SharePublishBase::kFailedTip}, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.bare ? " bare" : ""));
    opener.calls.clear();
    Statistics::resetForTesting();
    storeSession();
    // The friend list is set to an empty array so a rejection can be seen to clear it.
    QVSettingManager::setShareDefaultsWithValue(FriendListGet::kRenRenListKey, kit::Value(kit::Value::Array{}));
    openScreen();
    kit::Keyboard::typeText("海边");
    if (c.code == kNoNetwork) kit::HttpClient::setSimulatesNoConnection(true);
    else if (c.bare)
      fake->enqueueRestReply(Reply::ok("{\"error_code\":" + std::to_string(c.code) + ",\"error_msg\":\"refused\"}",
                                       "application/json"));
    else fake->enqueueRestReply(Reply::ok(FakeRenren::errorReply(c.code, "refused"), "application/json"));
    publish();
    ASSERT_TRUE(waitForOutcome());
    // The simulation is turned off before the checks, so closeScreen and the next case run with a
    // connection.
    kit::HttpClient::setSimulatesNoConnection(false);
    EXPECT_EQ(shareOutcomes(), Events{",6,0]"});
    if (c.rejected) {
      // A rejected token wipes every stored Renren key and the friend list, then closes the
      // screen.
      EXPECT_EQ(opener.calls, Events{"wrongToken"});
      EXPECT_EQ(token(), "");
      EXPECT_EQ(QVSettingManager::getStringShareDefaults("share_RenRenSecret"), "");
      EXPECT_EQ(QVSettingManager::getStringShareDefaults("share_RenRenSessionKey"), "");
      EXPECT_TRUE(QVSettingManager::getShareDefaults("share_RenRenExpirationDate").isNull());
      EXPECT_TRUE(QVSettingManager::getShareDefaults(FriendListGet::kRenRenListKey).isNull());
      EXPECT_FALSE(onTop());
    } else {
      // Other failures keep the session, the screen, its text and an enabled publish button so the
      // user can retry.
      EXPECT_TRUE(opener.calls.empty());
      EXPECT_TRUE(onTop());
      EXPECT_EQ(token(), account().token);
      EXPECT_EQ(screen->textView()->text(), "海边");
      EXPECT_TRUE(screen->btnPublish()->isEnabled());
    }
    EXPECT_EQ(tips<QVSquareTips>(), c.squareTips);
    EXPECT_EQ(tips<QVLongTextSquareTips>(), c.longTips);
    closeScreen();
  }
}

TEST_F(RenrenShareTest, AnUploadOnAnInvalidSessionClosesAsARejectedToken) {
  storeSession();
  // An expiry equal to now is already invalid, so publishing makes no request.
  QVSettingManager::setShareDefaultsWithValue("share_RenRenExpirationDate", kit::Value(kit::Date{kit::Clock::date()}));
  openScreen();
  publish();
  // The rejection is posted, not called at once: nothing is heard until the loop runs.
  EXPECT_TRUE(opener.calls.empty());  // answered on the next turn
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(opener.calls, Events{"wrongToken"});
  EXPECT_EQ(token(), "");
  EXPECT_FALSE(onTop());
  EXPECT_EQ(fake->server().requestCount(), 0u);
}

TEST_F(RenrenShareTest, CancelWhileSendingStopsTheUploadSilently) {
  storeSession();
  openScreen();
  fake->enqueueRestReply(Reply::delayed(0.5, Reply::ok(R"({"pid":1})", "application/json")));
  publish();
  ASSERT_TRUE(fake->server().waitForRequests(1));
  screen->btnCancel()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  // Cancel stops the upload at once; after the 0.5 s reply time has passed there is only "cancel"
  // and no outcome is recorded.
  EXPECT_EQ(Renren::sharedRenren().runningRequests(), 0u);
  kit::RunLoop::main().runUntil([] { return false; }, 0.8);
  EXPECT_EQ(opener.calls, Events{"cancel"});
  EXPECT_TRUE(shareOutcomes().empty());
}

TEST_F(RenrenShareTest, TheMentionButtonOpensTheRenrenPicker) {
  storeSession();
  kit::Value::Array friends;
  friends.emplace_back(kit::Value::ObjectPtr(std::make_shared<UserInfoOfFriends>("Li", "123")));
  QVSettingManager::setShareDefaultsWithValue(FriendListGet::kRenRenListKey, kit::Value(std::move(friends)));
  openScreen();
  screen->btnAT()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  advance(0.5);
  auto* picker = dynamic_cast<ShareFriendPickerRenRen*>(nav->topViewController());
  ASSERT_NE(picker, nullptr);
  // The "@" button pushes the Renren picker with the screen as its delegate, filled from the
  // stored list of one friend.
  EXPECT_EQ(picker->delegate(), screen.get());
  EXPECT_EQ(picker->allFriendName().size(), 1u);
}

TEST_F(RenrenShareTest, ScreenshotOfTheComposeScreenInBothSkins) {
  storeSession();
  for (int mode : {0, 1}) {
    // Each skin is shot on a freshly opened screen holding the same text, including a mention.
    useSkin(mode);
    openScreen();
    kit::Keyboard::typeText("周末的海边 @Li(123) ");
    window->layoutIfNeeded();
    screenshot("renren_compose_" + std::to_string(mode) + ".png");
    closeScreen();
  }
}
