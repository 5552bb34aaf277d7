/*
 * Tests the push service against the backend double. It covers token reports with their form body,
 * the once-a-day rule and what is stored only on success. It then covers how each payload kind
 * becomes a backend check, a rating prompt, notice flags, posted notices, a usage id or a page
 * address. The fixture counts posts of the push notice and, for each report, the requests that
 * reached the backend.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/base/QVDevice.h"
#include "app/base/QVSettingManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/PushNotifications.h"
#include "platform/ui/Application.h"
#include "tests/app/services/notices/NoticesFixture.h"

using namespace notices_test;

namespace {

class PushFactoryTest : public NoticesTest {
 protected:
  void SetUp() override {
    NoticesTest::SetUp();
    // The observer is keyed by this fixture and removed in TearDown before the base teardown, so
    // the capturing lambda cannot outlive the fixture.
    kit::NotificationCenter::defaultCenter().addObserver(this, QVPushStatic::kNotifyPushs,
                                                         [this](const auto&) { pushNotices++; });
  }
  void TearDown() override {
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    NoticesTest::TearDown();
  }
  static kit::Value payload(const std::string& json) { return *kit::valueFromJson(json); }
  void report(const std::string& token) {
    // The difference in request counts gives how many reports this call sent, for example 0 when
    // the daily rule held it back.
    size_t before = backend->requestCount();
    QVPushFactory::reporttoken(token);
    // Waiting until no report is in flight, then idling the main loop, lets the report's stored
    // settings land before the test reads them.
    ASSERT_TRUE(kit_test::waitUntil([] { return QVPushFactory::tokenReportsInFlight() == 0; }));
    kit::RunLoop::main().runUntilIdle();
    sent = backend->requestCount() - before;
  }
  int pushNotices = 0;
  size_t sent = 0;
};

TEST_F(PushFactoryTest, TokenReportBodyAndItsDailyRule) {
  const std::string token = "0a1b2c3d4e5f";
  report(token);
  ASSERT_EQ(sent, 1u);
  auto r = backend->requests().back();
  EXPECT_TRUE(r.understood);
  EXPECT_EQ(r.request.method, "POST");
  EXPECT_EQ(r.request.path, "/Token");
  // The body is form-encoded, with Language 1 for the stored zh-Hans; after setLanguage("en") it
  // is 2.
  EXPECT_EQ(r.request.bodyText(), "Token=0a1b2c3d4e5f&AppID=1&DeviceID=" + QVDevice::getdeviceUID() + "&Language=1");
  EXPECT_FALSE(r.request.header("Content-Encoding"));
  EXPECT_EQ(QVSettingManager::getStringUserDefaults("app_deviceToken"), token);
  EXPECT_EQ(QVSettingManager::getStringUserDefaults("app_deviceLanguage"), "zh-Hans");

  // One second short of a day, the same token and language are not sent again; at exactly one day
  // they are.
  kit::Clock::advanceManual(kDay - 1);
  report(token);
  EXPECT_EQ(sent, 0u);
  kit::Clock::advanceManual(1);
  report(token);
  EXPECT_EQ(sent, 1u);

  setLanguage("en");  // a changed language goes at once
  report(token);
  EXPECT_EQ(sent, 1u);
  std::string english = backend->requests().back().request.bodyText();
  // The last 11 characters are exactly "&Language=2".
  EXPECT_EQ(english.substr(english.size() - 11), "&Language=2");
  EXPECT_EQ(QVSettingManager::getStringUserDefaults("app_deviceLanguage"), "en");

  report("ffff");  // and so does a changed token
  EXPECT_EQ(sent, 1u);
}

TEST_F(PushFactoryTest, AFailedTokenReportStoresNothingAndGoesAgain) {
  backend->setTokenReply(kit_test::Reply::withStatus(500));
  report("abcd");
  // A 500 reply still counts as sent, but neither the token nor its date is stored, so the next
  // report is not held back by the daily rule.
  EXPECT_EQ(sent, 1u);
  EXPECT_TRUE(QVSettingManager::getStringUserDefaults("app_deviceToken").empty());
  EXPECT_FALSE(QVSettingManager::getUserDefaults("app_tokenDate").date());

  backend->refuseConnections();
  report("abcd");
  EXPECT_TRUE(QVSettingManager::getStringUserDefaults("app_deviceToken").empty());

  backend->acceptConnections();
  backend->setTokenReply(kit_test::Reply());
  report("abcd");
  EXPECT_EQ(sent, 1u);
  EXPECT_EQ(QVSettingManager::getStringUserDefaults("app_deviceToken"), "abcd");
}

TEST_F(PushFactoryTest, TokenTextIsTheHexOfTheBytes) {
  // Each byte becomes two lower-case hex digits, so 0xff gives "ff".
  EXPECT_EQ(QVPushFactory::tokenText({0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0xff}), "0a1b2c3d4eff");
}

TEST_F(PushFactoryTest, PayloadTable) {
  struct Case {
    const char* json;
    std::string request;  // path the backend saw, if any
    bool prompt;
    std::vector<int> notices;  // notice ids set afterwards
    int pushNotices;
    std::optional<std::string> usageId;
    bool page;
  };
  // For seed 3, the activity id works as a number or a string. It sets notice 6 and takes the
  // usage id from action-loc-key, but a plain-string alert gives no id. Seed 2 keeps a page only
  // for a web address. Attention seeds 1 to 3 set notices 3 to 5 and post twice, and an unknown
  // seed posts once.
  const std::vector<Case> cases = {
      {R"({"type":"update"})", "/appver", false, {}, 0, {}, false},
      {R"({"type":"feedback"})", "", true, {}, 0, {}, false},
      {R"({"type":"activity","seed":3,"aps":{"alert":{"action-loc-key":"12"}}})", "", false, {6}, 1, "12", false},
      {R"({"type":"activity","seed":"3","aps":{"alert":{"action-loc-key":"12"}}})", "", false, {6}, 1, "12", false},
      {R"({"type":"activity","seed":2,"aps":{"alert":{"body":"活动页","action-loc-key":"https://act.example/p"}}})", "", false, {}, 0, {}, true},
      {R"({"type":"activity","seed":2,"aps":{"alert":{"body":"x","action-loc-key":"file:///etc/passwd"}}})", "", false, {}, 0, {}, false},
      {R"({"type":"activity","seed":1})", "/active", false, {}, 0, {}, false},
      {R"({"type":"activity","seed":9})", "", false, {}, 0, {}, false},
      {R"({"type":"attention","seed":1})", "", false, {3}, 2, {}, false},
      {R"({"type":"attention","seed":2})", "", false, {4}, 2, {}, false},
      {R"({"type":"attention","seed":"3"})", "", false, {5}, 2, {}, false},
      {R"({"type":"attention","seed":7})", "", false, {}, 1, {}, false},
      {R"({"type":"activity","seed":3,"aps":{"alert":"a plain text alert"}})", "", false, {6}, 1, {}, false},
      {R"({"type":"unknown","seed":1})", "", false, {}, 0, {}, false},
      {R"({})", "", false, {}, 0, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    QVSettingManager::resetForTesting();
    QVPushFactory::resetForTesting();
    backend->clearRequests();
    pushNotices = 0;

    QVPushFactory::didReceiveRemoteNotification(payload(c.json));
    // A payload may start a check whose request or alert comes later, so this waits for it to end
    // or to stand at its alert.
    ASSERT_TRUE(settleChecks());
    auto seen = backend->requests();
    if (c.request.empty()) {
      EXPECT_TRUE(seen.empty());
    } else {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].request.path, c.request);
    }
    EXPECT_EQ(visibleAlert() != nullptr, c.prompt);
    if (auto alert = visibleAlert()) {
      EXPECT_EQ(alert->title(), "鼓励一下Vistrel");
    }
    dismissAlerts();
    // Only these six notice ids are compared: those a row lists must read 1, all others 0.
    for (int id : {1, 3, 4, 5, 6, 7}) {
      bool want = std::find(c.notices.begin(), c.notices.end(), id) != c.notices.end();
      EXPECT_EQ(flags()->getNotifyStatus(id), want ? 1 : 0) << "notice " << id;
    }
    EXPECT_EQ(pushNotices, c.pushNotices);
    EXPECT_EQ(QVPushFactory::GetUsageID(), c.usageId);
    EXPECT_EQ(QVPushFactory::hasUrlSet(), c.page);
    if (c.page) {
      EXPECT_EQ(QVPushFactory::GetTitle(), "活动页");
      EXPECT_EQ(QVPushFactory::GetUrl(), "https://act.example/p");
      // Resetting the page flag also empties the stored address.
      QVPushFactory::ResetUrlFlag();
      EXPECT_FALSE(QVPushFactory::hasUrlSet());
      EXPECT_EQ(QVPushFactory::GetUrl(), "");
    }
  }
}

TEST_F(PushFactoryTest, EveryPayloadTakesOneFromTheBadgeAndDropsThePendingTip) {
  auto& app = kit::Application::shared();
  app.setApplicationIconBadgeNumber(3);
  QVPushFactory::didReceiveRemoteNotification(payload(R"({"type":"activity","seed":3,"aps":{"alert":{"action-loc-key":"12"}}})"));
  // Each payload takes one from the badge, so 3 becomes 2.
  EXPECT_EQ(app.applicationIconBadgeNumber(), 2);
  EXPECT_EQ(QVPushFactory::GetUsageID(), "12");
  QVPushFactory::didReceiveRemoteNotification(payload(R"({"type":"attention","seed":5})"));
  // The next payload carries no usage id and drops the one kept from before.
  EXPECT_FALSE(QVPushFactory::GetUsageID());

  app.setApplicationIconBadgeNumber(0);
  app.setScheduledLocalNotifications({kit::Value::Dictionary{{"alertBody", "闹钟"}}});
  QVPushFactory::didReceiveRemoteNotification(payload(R"({"type":"none"})"));
  // At 0 the badge stays 0, and the scheduled local notification is left in place.
  EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
  ASSERT_EQ(app.scheduledLocalNotifications().size(), 1u);
  EXPECT_EQ(app.scheduledLocalNotifications()[0]["alertBody"].toString(), "闹钟");
}

TEST_F(PushFactoryTest, RegistrationAsksForBadgeSoundAndAlert) {
  QVPushFactory::checkRemoteNotificationTypes();
  EXPECT_EQ(kit::PushNotifications::shared().enabledRemoteNotificationTypes(), 7);
}

}  // namespace
