/*
 * Tests the version and activity announcements against the backend double. It checks which host
 * and query each check uses and what every kind of reply leads to: an alert with its buttons, the
 * notice-1 flag, a stored activity id and the completion's answer. It also checks how a quit ends
 * checks still waiting or still showing an alert, and which button may open which address.
 * runCheck returns what the completion got, and checksEnded waits until the check has let go of
 * itself.
 */
#include <gtest/gtest.h>

#include "app/base/QVSettingManager.h"
#include "app/frame/QVImageView.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Queue.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "tests/app/services/notices/NoticesFixture.h"

using namespace notices_test;
using Attributes = kit_test::BackendDouble::Attributes;
using Host = kit_test::BackendDouble::Host;
using Doc = std::vector<Attributes>;

namespace {

class UpdaterTest : public NoticesTest {
 protected:
  // Sets the reply for a check path to a document holding one element per attribute list.
  void reply(const std::string& path, const std::vector<Attributes>& elements) {
    backend->setCheckReply(path, kit_test::BackendDouble::vistrelDocument(elements));
  }
};

const Attributes kUpdate = {{"title", "发现新版本"}, {"message", "2.2 更好用"}, {"undo", "稍后"},
                            {"ok", "去更新"}, {"url", "https://store.example.com/qv"}};

TEST_F(UpdaterTest, RequestsReachTheirHostsWithTheQueryAsItStands) {
  // With the flag false, the version check goes to the production host and the activity check to
  // the test host. With it true, the activity check goes to production as well.
  kit::Bundle::setInfoValueForTesting("NetServerStype", kit::Value(false));
  runCheck(false, QVUpdater::kVersion);
  runCheck(false, QVUpdater::kActivity);
  kit::Bundle::setInfoValueForTesting("NetServerStype", kit::Value(true));
  runCheck(false, QVUpdater::kActivity);

  auto seen = backend->requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].host, Host::Production);
  // The target is compared whole, path and query together.
  EXPECT_EQ(seen[0].request.target, "/appver?version=2.1&lang=zh-Hans");
  EXPECT_EQ(seen[0].request.method, "GET");
  EXPECT_EQ(seen[1].host, Host::Test);
  EXPECT_EQ(seen[1].request.target, "/active?version=2.1&lang=zh-Hans");
  EXPECT_EQ(seen[2].host, Host::Production);
  for (auto& r : seen) EXPECT_TRUE(r.understood);
}

// What one check leads to, for every kind of reply.
TEST_F(UpdaterTest, DecisionTable) {
  struct Case {
    const char* name;
    int type;
    bool autorun;
    std::optional<std::vector<Attributes>> elements;  // none: the raw body below
    std::string rawBody;
    int status;
    bool refuse;
    std::vector<std::string> buttons;  // empty: no alert
    std::string alertTitle;
    // notice1 is notice 1's status afterwards, storedActivity is app_activityid afterwards, and
    // answered is what the completion got.
    int notice1;
    int storedActivity;
    bool answered;
  };
  const Attributes emptyOk = {{"title", "新版本"}, {"ok", ""}, {"url", "https://x.example/"}};
  const Attributes undoOnly = {{"title", "已是最新版本"}, {"message", "无需更新"}, {"undo", "知道了"}};
  const Attributes titleOnly = {{"title", "公告"}};
  const Attributes activity = {{"title", "摄影大赛"}, {"ok", "看看"}, {"undo", "算了"},
                               {"url", "https://act.example/9"}, {"id", "9"}};
  // An automatic version check never alerts and sets notice 1 only when the accept title is
  // non-empty. An asked check shows undo before accept; otherwise it shows one button, with the
  // undo title or a default one. Of two elements, only the last is shown. Any status but 200, or a
  // body that is not XML, shows nothing yet answers true, and a refusal answers false. An
  // automatic activity check with a new id alerts and stores the id.
  const std::vector<Case> cases = {
      {"auto version, accept", 0, true, Doc{kUpdate}, "", 200, false, {}, "", 1, 0, true},
      {"auto version, empty accept", 0, true, Doc{emptyOk}, "", 200, false, {}, "", 0, 0, true},
      {"auto version, undo only", 0, true, Doc{undoOnly}, "", 200, false, {}, "", 0, 0, true},
      {"asked version, accept", 0, false, Doc{kUpdate}, "", 200, false, {"稍后", "去更新"}, "发现新版本", 0, 0, true},
      {"asked version, empty accept", 0, false, Doc{emptyOk}, "", 200, false, {"确定"}, "新版本", 0, 0, true},
      {"asked version, undo only", 0, false, Doc{undoOnly}, "", 200, false, {"知道了"}, "已是最新版本", 0, 0, true},
      {"asked version, title only", 0, false, Doc{titleOnly}, "", 200, false, {"确定"}, "公告", 0, 0, true},
      {"asked version, two elements", 0, false, Doc{titleOnly, kUpdate}, "", 200, false, {"稍后", "去更新"}, "发现新版本", 0, 0, true},
      {"404 page", 0, false, std::nullopt, "<html><body><h1>Not Found</h1><br></body></html>", 404, false, {}, "", 0, 0, true},
      {"500 with an announcement", 0, false, std::nullopt, kit_test::BackendDouble::vistrelDocument({kUpdate}), 500, false, {}, "", 0, 0, true},
      {"503 activity", 1, false, std::nullopt, kit_test::BackendDouble::vistrelDocument({activity}), 503, false, {}, "", 0, 0, true},
      {"not XML", 0, false, std::nullopt, "version=2.2; please update", 200, false, {}, "", 0, 0, true},
      {"refused", 0, false, Doc{kUpdate}, "", 200, true, {}, "", 0, 0, false},
      {"auto activity, new id", 1, true, Doc{activity}, "", 200, false, {"算了", "看看"}, "摄影大赛", 0, 9, true},
      {"auto activity, no accept", 1, true, Doc{titleOnly}, "", 200, false, {}, "", 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Settings are reset per row, so one row's stored activity id and notice flag cannot reach the
    // next.
    QVSettingManager::resetForTesting();
    const std::string path = c.type == QVUpdater::kActivity ? "/active" : "/appver";
    if (c.elements) {
      reply(path, *c.elements);
    } else {
      // Rows without elements send their raw body with their own status.
      backend->setCheckReply(path, kit_test::Reply::withStatus(c.status, c.rawBody));
    }
    if (c.refuse) backend->refuseConnections();

    EXPECT_EQ(runCheck(c.autorun, c.type), c.answered);
    auto alert = visibleAlert();
    if (c.buttons.empty()) {
      EXPECT_FALSE(alert);
      EXPECT_TRUE(checksEnded());
    } else {
      ASSERT_TRUE(alert);
      EXPECT_EQ(alertCount(), 1u);
      EXPECT_EQ(alert->title(), c.alertTitle);
      EXPECT_EQ(buttonTitles(*alert), c.buttons);
      // Tapping the first button must close the alert and end the check, whichever button it is.
      choose(0);
      EXPECT_FALSE(visibleAlert());
      EXPECT_TRUE(checksEnded());
    }
    EXPECT_EQ(flags()->getNotifyStatus(1), c.notice1);
    EXPECT_EQ(QVSettingManager::getIntUserDefaults("app_activityid"), c.storedActivity);
    // Connections are accepted again so the refused row does not refuse the rows after it.
    backend->acceptConnections();
  }
}

// A quit ends the requests still waiting for the backend: checks whose replies never
// came let go of themselves, and nothing they would have done happens.
TEST_F(UpdaterTest, ChecksStillWaitingAtQuitLetGoOfThemselves) {
  // A 60-second time-out and replies delayed by 60 seconds keep both checks waiting well past the
  // 10 seconds given to the background work.
  QVUpdater::setRequestTimeoutForTesting(60);
  for (const char* path : {"/appver", "/active"}) backend->setCheckReply(path, kit_test::Reply::delayed(60));
  auto calls = std::make_shared<std::atomic<int>>(0);
  for (int type : {QVUpdater::kVersion, QVUpdater::kActivity})
    QVUpdater::checkUpdateWithtypeWhenFinish(false, type, [calls](bool) { (*calls)++; });
  ASSERT_TRUE(backend->waitForRequests(2));
  EXPECT_EQ(QVUpdater::liveCount(), 2);
  // Finishing the background work plays the quit: both checks end, neither completion runs and no
  // alert appears.
  EXPECT_TRUE(kit::finishBackgroundWork(10));
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(QVUpdater::liveCount(), 0);
  EXPECT_EQ(calls->load(), 0);
  EXPECT_FALSE(visibleAlert());
}

// An announcement still on screen at a quit is taken away, which ends its check (the
// platform would otherwise keep both to the end of the process); nothing is opened.
TEST_F(UpdaterTest, AQuitTakesAnAlertStillUpAwayAndEndsItsCheck) {
  reply("/appver", {kUpdate});
  auto& app = kit::Application::shared();
  app.launch();
  runCheck(false, QVUpdater::kVersion);
  ASSERT_TRUE(visibleAlert());
  EXPECT_EQ(QVUpdater::liveCount(), 1);
  // Terminating takes the alert away and ends its check, without opening the update address.
  app.terminate();
  EXPECT_FALSE(visibleAlert());
  EXPECT_TRUE(checksEnded());
  EXPECT_TRUE(kit::SystemOpener::recordedURLs().empty());
}

TEST_F(UpdaterTest, AnActivityIsAnnouncedOncePerId) {
  Attributes a = {{"title", "活动"}, {"ok", "看看"}, {"url", "https://act.example/1"}, {"id", "4"}};
  reply("/active", {a});
  runCheck(true, QVUpdater::kActivity);
  ASSERT_TRUE(visibleAlert());
  choose(0);
  // Id 4 was already announced, so no alert shows.
  runCheck(true, QVUpdater::kActivity);
  EXPECT_FALSE(visibleAlert());
  // a[3] is the id pair; changing it to 5 makes the activity new again.
  a[3].second = "5";
  reply("/active", {a});
  runCheck(true, QVUpdater::kActivity);
  EXPECT_TRUE(visibleAlert());
  EXPECT_EQ(QVSettingManager::getIntUserDefaults("app_activityid"), 5);
  dismissAlerts();  // an alert taken away in code ends its check too
  EXPECT_TRUE(checksEnded());
}

TEST_F(UpdaterTest, OnlyTheAcceptButtonOpensAndOnlyWebAddresses) {
  struct Case {
    Attributes reply;
    int button;
    std::vector<std::string> opened;
  };
  const std::vector<Case> cases = {
      {kUpdate, 1, {"https://store.example.com/qv"}},
      {kUpdate, 0, {}},
      // Without a cancel button the accept button comes first; it still opens.
      {{{"title", "新版本"}, {"ok", "更新"}, {"url", "http://dl.example/qv"}}, 0, {"http://dl.example/qv"}},
      {{{"title", "新版本"}, {"undo", "不"}, {"ok", "更新"}, {"url", "file:///etc/passwd"}}, 1, {}},
      {{{"title", "新版本"}, {"undo", "不"}, {"ok", "更新"}, {"url", "otherapp://run"}}, 1, {}},
  };
  for (const auto& c : cases) {
    // Each row is traced by its last attribute, the address.
    SCOPED_TRACE(c.reply.back().second);
    kit::SystemOpener::clearRecordedURLs();
    reply("/appver", {c.reply});
    runCheck(false, QVUpdater::kVersion);
    // With a cancel button first, index 1 is the accept button; file and custom-scheme addresses
    // stay unopened even from it.
    choose(c.button);
    EXPECT_EQ(kit::SystemOpener::recordedURLs(), c.opened);
    EXPECT_TRUE(checksEnded());
  }
  // The address that was not opened is written to the log.
  EXPECT_TRUE(logContains("file:///etc/passwd"));
}

TEST_F(UpdaterTest, UpdateAlertScreenshotsInBothSkins) {
  reply("/appver", {kUpdate});
  for (int mode : {0, 1}) {
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
    window->addSubview(QVSkinFactory::getBackgroundView());
    runCheck(false, QVUpdater::kVersion);
    ASSERT_TRUE(visibleAlert());
    advance(0.3);
    kit::Image shot = kit::screenshot(2);
    // The screenshot is expected to be 640 pixels wide.
    EXPECT_EQ(shot.pixelWidth(), 640);
    EXPECT_TRUE(kit::writeFileAtomic(std::string("update_alert_") + (mode ? "pink" : "default") + ".png",
                                     kit::encodePNG(shot)));
    choose(0);
  }
}

}  // namespace
