// The three services' doubles on loopback with the Info settings pointed at them, the
// skin and a key window, and helpers that store a logged-in account of each service.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/base/QVSettingManager.h"
#include "app/base/ResourceLoaderQueue.h"
#include "app/base/UserInfoOfFriends.h"
#include "app/harlune/OpenSdkBase.h"
#include "app/share/friends/FriendListGet.h"
#include "app/share/renren/Renren.h"
#include "app/share/renren/RenrenSettings.h"
#include "app/share/sina/WBAuthorizeWebView.h"
#include "app/share/sina/WBEngine.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/RunLoop.h"
#include "tests/app/frame/skin/SkinTestSupport.h"
#include "tests/app/share/friends/FollowDoubles.h"
#include "tests/fakes/microblog/FakeMicroblog.h"
#include "tests/fakes/renren/FakeRenren.h"
#include "tests/fakes/sina/FakeSina.h"

namespace kit_test {

// Fixture shared by the friends tests. Each test gets new service doubles and Info settings
// pointed at them, and TearDown undoes both.
class FriendsTest : public SkinTest {
 public:
  void SetUp() override {
    SkinTest::SetUp();
    microblog = std::make_unique<FakeMicroblog>();
    sina = std::make_unique<FakeSina>();
    renren = std::make_unique<FakeRenren>();
    pointInfoAtMicroblog(*microblog);
    pointInfoAtSina(*sina);
    // Points the Sina cookie domain and the Renren keys and hosts at the doubles as well.
    auto set = [](const char* key, const std::string& value) { kit::Bundle::setInfoValueForTesting(key, value); };
    set(WBAuthorizeWebView::kCookieDomainKey, sina->account().host);
    set(RenrenSettings::kApiKeyKey, renren->account().apiKey);
    set(RenrenSettings::kAuthorizeHostKey, renren->account().authHost);
    set(RenrenSettings::kWidgetHostKey, renren->account().widgetHost);
    set(RenrenSettings::kWidgetCallbackKey, renren->account().callback);
    set(RenrenSettings::kApiHostKey, renren->account().apiHost);
    // Clears the Renren state left by an earlier test.
    Renren::resetForTesting();
  }
  void TearDown() override {
    // Lets pending refreshes end before the doubles they talk to are destroyed.
    settle();
    Renren::resetForTesting();
    kit::HttpClient::setSimulatesNoConnection(false);
    microblog.reset();
    sina.reset();
    renren.reset();
    // Reloads the bundle so the overrides made for testing do not leak into the next test.
    kit::Bundle::reload();
    SkinTest::TearDown();
  }

  // Stores a microblog account whose expiry is an hour after the current clock.
  void loginYomi(const std::string& name = "camfan") {
    const auto& a = microblog->account();
    QVSettingManager::setShareDefaultsWithStringValue("share_YomiAccessToken", a.token);
    // The expiry is a Date value, unlike Sina's integer seconds.
    QVSettingManager::setShareDefaultsWithValue("share_YomiExpireIn", kit::Value(kit::Date{kit::Clock::date() + 3600}));
    QVSettingManager::setShareDefaultsWithStringValue("share_YomiOpenId", a.openid);
    QVSettingManager::setShareDefaultsWithStringValue("share_YomiOpenKey", a.openkey);
    QVSettingManager::setShareDefaultsWithStringValue("share_YomiWeiboName", name);
  }
  void loginSina(const std::string& uid = "") {
    const auto& a = sina->account();
    // An empty uid falls back to the double's own uid.
    QVSettingManager::setShareDefaultsWithStringValue("share_SinaWeiboUserId", uid.empty() ? a.uid : uid);
    QVSettingManager::setShareDefaultsWithStringValue("share_SinaAccessToken", a.token);
    // Seconds since 1970, truncated to int, an hour ahead of the current clock.
    QVSettingManager::setShareDefaultsWithIntValue("share_SinaExpireTime", int(kit::Clock::date() + 3600));
  }
  void loginRenren() {
    const auto& a = renren->account();
    QVSettingManager::setShareDefaultsWithStringValue("share_RenRenAccessToken", a.token);
    QVSettingManager::setShareDefaultsWithStringValue("share_RenRenSecret", a.secret);
    QVSettingManager::setShareDefaultsWithStringValue("share_RenRenSessionKey", a.sessionKey);
    // Renren's expiry is a Date an hour after the current clock.
    QVSettingManager::setShareDefaultsWithValue("share_RenRenExpirationDate",
                                                kit::Value(kit::Date{kit::Clock::date() + 3600}));
  }

  // Everything queued so far on the resource queue and the main loop has run, and every
  // refresh worker has ended.
  void settle() {
    bool passed = false;
    // The task posts to the main queue only after the earlier resource tasks have run, so passed
    // turns true after that work and its main-queue follow-ups.
    ResourceLoaderQueue::AddTask([&passed] { kit::MainQueue::async([&passed] { passed = true; }); });
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return passed; }));
    // Also waits for every refresh worker to finish.
    ASSERT_TRUE(kit::RunLoop::main().runUntil([] { return FriendListGet::runningWorkers() == 0; }));
    kit::RunLoop::main().runUntilIdle();
  }

  // "id/name" of each cached friend of a list key.
  static std::vector<std::string> cached(const char* key) {
    std::vector<std::string> out;
    const kit::Value list = QVSettingManager::getShareDefaults(key);
    // A missing or non-array value yields an empty result.
    if (const auto* items = list.array())
      for (const auto& item : *items)
        if (auto f = item.objectAs<UserInfoOfFriends>()) out.push_back(f->userId + "/" + f->userName);
    return out;
  }
  static void storeList(const char* key, const std::vector<std::pair<std::string, std::string>>& friends) {
    kit::Value::Array items;
    // The pairs are (name, id), and the constructor takes them in that order.
    for (auto& [name, id] : friends)
      items.emplace_back(kit::Value::ObjectPtr(std::make_shared<UserInfoOfFriends>(name, id)));
    QVSettingManager::setShareDefaultsWithValue(key, kit::Value(std::move(items)));
  }

  std::unique_ptr<FakeMicroblog> microblog;
  std::unique_ptr<FakeSina> sina;
  std::unique_ptr<FakeRenren> renren;
};

}  // namespace kit_test
