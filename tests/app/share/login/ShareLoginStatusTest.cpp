/*
 * Checks ShareLoginStatus's per-service login tests against raw share-default values, detection of
 * the messenger and chat apps, and the delayed logout of ShareLoginBase. The status cases reset
 * the settings and pin the clock before each setup, so every expiry is measured from one fixed
 * instant. The delayed-logout test uses TestLogin, which stamps logouts under the microblog's key
 * and counts the logins it actually has to run. The fixture clears settings around every test and
 * sets the chat app id in the bundle.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/base/QVSettingManager.h"
#include "app/harlune/TJApi.h"
#include "app/share/ShareLoginBase.h"
#include "app/share/ShareLoginStatus.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "tests/fakes/chat/FakeChatApp.h"
#include "tests/fakes/messenger/YomiMessengerDouble.h"
#include "tests/support/TestEnv.h"

namespace {

using kit::Value;

void set(const std::string& key, Value v) { QVSettingManager::setShareDefaultsWithValue(key, std::move(v)); }
// Builds a Date the given number of seconds after the current clock, which is the manual one in
// the status cases.
Value in(double seconds) { return Value(kit::Date{kit::Clock::date() + seconds}); }
std::string text(const std::string& key) { return QVSettingManager::getStringShareDefaults(key); }

class ShareLoginTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    QVSettingManager::resetForTesting();
    // This id is the one the program registers with when asked whether the chat app is ready, as
    // the app-detection test checks.
    kit::Bundle::setInfoValueForTesting(ShareLoginStatus::kChatAppIdKey, Value("tj00aa11bb22cc33dd"));
  }
  void TearDown() override {
    QVSettingManager::resetForTesting();
    // Reloading the bundle drops the info value set for the test.
    kit::Bundle::reload();
    KitTest::TearDown();
  }
};

// A login of the microblog's stamp that counts how often its own login ran.
class TestLogin : public ShareLoginBase, public ShareLoginDelegate {
 public:
  static constexpr const char* kStamp = "share_YomiDelayTime";
  // The login is its own delegate, so events records its own login and logout callbacks in order.
  TestLogin() { setDelegate(this); }
  void shareLogin() override {
    // When resumeDelayedLogin reports that a stamped logout was revived within its window, the
    // login is not counted. Otherwise logins is incremented as a real login.
    if (resumeDelayedLogin(kStamp)) return;
    ++logins;
  }
  // Only a stamp is written here; the account is wiped later, by a login or save that finds the
  // stamp at least a second old.
  void shareLoginOut() override { stampLogout(kStamp); }
  void shareDidLogin(ShareLoginBase&) override { events.push_back("login"); }
  void shareDidLogout(ShareLoginBase&) override { events.push_back("logout"); }
  int logins = 0;
  std::vector<std::string> events;
};

}  // namespace

// The rules the table pins down: an expiry equal to now still counts as logged in for every
// service except the RenRen keys, where "now" is false and one second later is true. A delay stamp
// marks a service as logged out even with a valid token and expiry, and an empty token or a
// missing expiry fails. The share_Sina keys store whole seconds, so at 1.7e9 + 0.6 an expiry of
// 1.7e9 still passes. Facebook needs only its expiry, while Twitter needs both a non-empty token
// and a secret.
TEST_F(ShareLoginTest, StatusOfEachService) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    std::function<bool()> test;
    bool expected;
  } cases[] = {
      {"microblog expired", [] { set("share_YomiAccessToken", "t"); set("share_YomiExpireIn", in(-1)); }, ShareLoginStatus::isYomiWeiBoLoginIn, false},
      {"microblog now", [] { set("share_YomiAccessToken", "t"); set("share_YomiExpireIn", in(0)); }, ShareLoginStatus::isYomiWeiBoLoginIn, true},
      {"microblog later", [] { set("share_YomiAccessToken", "t"); set("share_YomiExpireIn", in(1)); }, ShareLoginStatus::isYomiWeiBoLoginIn, true},
      {"microblog stamped", [] { set("share_YomiAccessToken", "t"); set("share_YomiExpireIn", in(99)); set("share_YomiDelayTime", in(0)); }, ShareLoginStatus::isYomiWeiBoLoginIn, false},
      {"microblog empty token", [] { set("share_YomiAccessToken", ""); set("share_YomiExpireIn", in(99)); }, ShareLoginStatus::isYomiWeiBoLoginIn, false},
      {"microblog expiry removed", [] { set("share_YomiAccessToken", "t"); set("share_YomiExpireIn", Value()); }, ShareLoginStatus::isYomiWeiBoLoginIn, false},
      {"Sina expired", [] { set("share_SinaAccessToken", "t"); set("share_SinaExpireTime", Value(int64_t(kit::Clock::date()) - 1)); }, ShareLoginStatus::isSinaWeiBologinIn, false},
      {"Sina now", [] { set("share_SinaAccessToken", "t"); set("share_SinaExpireTime", Value(int64_t(kit::Clock::date()))); }, ShareLoginStatus::isSinaWeiBologinIn, true},
      {"Sina within the second", [] { kit::Clock::setManualDate(1.7e9 + 0.6); set("share_SinaAccessToken", "t"); set("share_SinaExpireTime", Value(int64_t(1.7e9))); }, ShareLoginStatus::isSinaWeiBologinIn, true},
      {"Sina later", [] { set("share_SinaAccessToken", "t"); set("share_SinaExpireTime", Value(int64_t(kit::Clock::date()) + 1)); }, ShareLoginStatus::isSinaWeiBologinIn, true},
      {"Sina stamped", [] { set("share_SinaAccessToken", "t"); set("share_SinaExpireTime", Value(int64_t(kit::Clock::date()) + 9)); set("share_SinaWeibo_DelayTime", in(0)); }, ShareLoginStatus::isSinaWeiBologinIn, false},
      {"social space expired", [] { set("share_Harlune_AccessToken", "t"); set("share_Harlune_ExpireationDate", in(-1)); }, ShareLoginStatus::isTessalyloginIN, false},
      {"social space now", [] { set("share_Harlune_AccessToken", "t"); set("share_Harlune_ExpireationDate", in(0)); }, ShareLoginStatus::isTessalyloginIN, true},
      {"social space no expiry", [] { set("share_Harlune_AccessToken", "t"); }, ShareLoginStatus::isTessalyloginIN, false},
      {"social space stamped", [] { set("share_Harlune_AccessToken", "t"); set("share_Harlune_ExpireationDate", in(9)); set("share_Harlune_DelayTime", in(0)); }, ShareLoginStatus::isTessalyloginIN, false},
      {"Renren now", [] { set("share_RenRenAccessToken", "t"); set("share_RenRenExpirationDate", in(0)); }, ShareLoginStatus::isRenRenLoginIn, false},
      {"Renren later", [] { set("share_RenRenAccessToken", "t"); set("share_RenRenExpirationDate", in(1)); }, ShareLoginStatus::isRenRenLoginIn, true},
      {"Renren empty token", [] { set("share_RenRenAccessToken", ""); set("share_RenRenExpirationDate", in(9)); }, ShareLoginStatus::isRenRenLoginIn, false},
      {"Renren stamped", [] { set("share_RenRenAccessToken", "t"); set("share_RenRenExpirationDate", in(9)); set("share_RenRenDelayTime", in(0)); }, ShareLoginStatus::isRenRenLoginIn, false},
      {"Douban now", [] { set("share_DoubanAccessToken", "t"); set("share_DoubanExpireIn", in(0)); }, ShareLoginStatus::isDoubanLoginIn, true},
      {"Douban expired", [] { set("share_DoubanAccessToken", "t"); set("share_DoubanExpireIn", in(-1)); }, ShareLoginStatus::isDoubanLoginIn, false},
      {"Douban no expiry", [] { set("share_DoubanAccessToken", "t"); set("share_DoubanExpireIn", Value()); }, ShareLoginStatus::isDoubanLoginIn, false},
      {"Facebook now", [] { set("share_FacebookExpireIn", in(0)); }, ShareLoginStatus::isFacebookLoginIn, true},
      {"Facebook expired", [] { set("share_FacebookExpireIn", in(-1)); }, ShareLoginStatus::isFacebookLoginIn, false},
      {"Twitter both keys", [] { set("share_TwitterAccessToken", "a"); set("share_TwitterSecretToken", "s"); }, ShareLoginStatus::isTwitterLoginIn, true},
      {"Twitter no secret", [] { set("share_TwitterAccessToken", "a"); set("share_TwitterSecretToken", Value()); }, ShareLoginStatus::isTwitterLoginIn, false},
      {"Twitter no token", [] { set("share_TwitterAccessToken", ""); set("share_TwitterSecretToken", "s"); }, ShareLoginStatus::isTwitterLoginIn, false},
  };
  for (auto& c : cases) {
    QVSettingManager::resetForTesting();
    // Every case starts from empty settings at 1.7e9. The "Sina within the second" setup moves the
    // clock itself, which works only because it runs after this.
    kit::Clock::setManualDate(1.7e9);
    c.setUp();
    EXPECT_EQ(c.test(), c.expected) << c.what;
  }
}

TEST_F(ShareLoginTest, TheAppsAreReadyWhenInstalledWithTheirInterface) {
  EXPECT_FALSE(ShareLoginStatus::checkYomi());
  EXPECT_FALSE(ShareLoginStatus::checkTovanu());
  {
    // Doubles constructed with false are present yet not ready, and the checks stay false until
    // default-constructed doubles exist.
    yomi_test::YomiMessengerDouble oldMessenger(false);
    kit_test::FakeChatApp oldChat(false);
    EXPECT_FALSE(ShareLoginStatus::checkYomi());
    EXPECT_FALSE(ShareLoginStatus::checkTovanu());
  }
  yomi_test::YomiMessengerDouble messenger;
  kit_test::FakeChatApp chat;
  EXPECT_TRUE(ShareLoginStatus::checkYomi());
  // Registering a different id does not stop checkTovanu from succeeding, because the check
  // registers the bundle's id again.
  TJApi::registerApp("tjsomethingelse000");
  EXPECT_TRUE(ShareLoginStatus::checkTovanu());
  // The program registers itself with its own id every time it asks.
  EXPECT_EQ(TJApi::registeredAppId(), "tj00aa11bb22cc33dd");
}

TEST_F(ShareLoginTest, DelayedLogout) {
  set("share_YomiAccessToken", "tok");
  set("share_YomiExpireIn", in(3600));
  TestLogin login;
  // Off and on again within the second: the account stays, no login runs.
  login.shareLoginOut();
  EXPECT_FALSE(ShareLoginStatus::isYomiWeiBoLoginIn());
  // 0.9 seconds is inside the window, so the login revives the account and sends "login" without
  // running a real login.
  advance(0.9);
  login.shareLogin();
  EXPECT_EQ(login.events, (std::vector<std::string>{"logout", "login"}));
  EXPECT_EQ(login.logins, 0);
  EXPECT_TRUE(ShareLoginStatus::isYomiWeiBoLoginIn());
  EXPECT_EQ(text("share_YomiAccessToken"), "tok");

  // After the second: the account is wiped and the login runs.
  login.shareLoginOut();
  // An advance of exactly 1.0 already commits the logout, so the window is shorter than one
  // second, and committing also removes the stamp itself.
  advance(1.0);
  login.shareLogin();
  EXPECT_EQ(login.logins, 1);
  EXPECT_EQ(text("share_YomiAccessToken"), "");
  EXPECT_TRUE(QVSettingManager::getShareDefaults(TestLogin::kStamp).isNull());

  // A pending Sina logout is committed by another service's login ...
  auto pendingSina = [] {
    set("share_SinaAccessToken", "sina");
    set("share_SinaWeibo_DelayTime", in(-5));
  };
  pendingSina();
  login.shareLogin();
  EXPECT_EQ(text("share_SinaAccessToken"), "");
  // ... and by the background save.
  pendingSina();
  // Flushing the share defaults commits overdue logouts as well, not only logins.
  QVSettingManager::flushShare();
  EXPECT_EQ(text("share_SinaAccessToken"), "");
}
