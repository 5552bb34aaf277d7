/*
 * Seeds due-day log files, starts a statistics period with onAppBegin and settle, then checks what
 * the loopback server received. Requests that carry a Content-Encoding header are counted as day
 * uploads, and those without it as the device report. The tests cover several rules: one gzip POST
 * per day, the 14-day window, files kept on any non-2xx outcome, the host chosen by
 * NetServerStype, the app_hasReportInfo retry flag, and a day already in flight not being sent
 * twice.
 */
#include <gtest/gtest.h>

#include "app/base/QVStatisticsReporter.h"
#include "app/base/Recorder.h"
#include "platform/foundation/Gzip.h"
#include "tests/app/base/statistics/StatisticsFixture.h"

using namespace statistics_test;
using kit_test::RecordedRequest;
using kit_test::Reply;

namespace {

class StatisticsUploadTest : public StatisticsFixture {
 protected:
  void SetUp() override {
    StatisticsFixture::SetUp();
    // Yesterday has both a static and an action file, which travel together as one upload; three
    // days ago has only an action file. That gives two uploads in the default case.
    yesterday = day(-1);
    threeDaysAgo = day(-3);
    put("static_" + yesterday, "[2," + yesterday + ",3]\n");
    put("action_" + yesterday, "[5," + yesterday + " 10:00:00,1,3]\n");
    put("action_" + threeDaysAgo, "[53," + threeDaysAgo + " 09:00:00]\n");
  }

  // Splits requests by the Content-Encoding header, because only day uploads are gzipped.
  std::vector<RecordedRequest> uploads() const {
    std::vector<RecordedRequest> out;
    for (auto& r : server.requests())
      if (r.header("Content-Encoding")) out.push_back(r);
    return out;
  }
  std::vector<RecordedRequest> deviceReports() const {
    std::vector<RecordedRequest> out;
    for (auto& r : server.requests())
      if (!r.header("Content-Encoding")) out.push_back(r);
    return out;
  }
  // True only while all three seeded files still exist, meaning nothing was taken.
  bool dueFilesPresent() const {
    return exists("static_" + yesterday) && exists("action_" + yesterday) &&
           exists("action_" + threeDaysAgo);
  }

  std::string yesterday, threeDaysAgo;
};

TEST_F(StatisticsUploadTest, EachDueDayGoesAsOneGzipBodyAndIsDeletedWhenTaken) {
  stats().onAppBegin();
  settle();

  std::string deviceLine = PhoneInfo::current(0).format() + "\n";
  auto sent = uploads();
  ASSERT_EQ(sent.size(), 2u);
  std::map<std::string, std::string> bodies;
  for (auto& r : sent) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/CamLog");
    EXPECT_EQ(r.header("Content-Encoding"), "gzip");
    EXPECT_EQ(r.header("Host"), kProductionHost);
    EXPECT_TRUE(kit::Gzip::looksLikeGzip(r.rawBody));
    // Only yesterday's body holds the line "<yesterday> 10:00:00", so that line tells the two
    // bodies apart.
    bodies[r.bodyText().find(yesterday + " 10") != std::string::npos ? "yesterday" : "older"] = r.bodyText();
  }
  // Each body starts with the device line, followed by the static lines and then the action lines
  // of that day.
  EXPECT_EQ(bodies["yesterday"], deviceLine + "[2," + yesterday + ",3]\n[5," + yesterday + " 10:00:00,1,3]\n");
  EXPECT_EQ(bodies["older"], deviceLine + "[53," + threeDaysAgo + " 09:00:00]\n");

  EXPECT_FALSE(exists("static_" + yesterday));
  EXPECT_FALSE(exists("action_" + yesterday));
  EXPECT_FALSE(exists("action_" + threeDaysAgo));
}

TEST_F(StatisticsUploadTest, UploadWindowRunsFromYesterdayBackToFourteenDaysAgo) {
  // Today and day -14 mark both edges of the window. With yesterday and day -3 this expects three
  // uploads (-1, -3, -14), and today stays on disk.
  put("action_" + day(0), "[53," + day(0) + " 08:00:00]\n");
  put("static_" + day(-14), "[2," + day(-14) + ",1]\n");
  stats().onAppBegin();
  settle();
  EXPECT_EQ(uploads().size(), 3u);  // yesterday, three and fourteen days ago
  EXPECT_FALSE(exists("static_" + day(-14)));
  EXPECT_TRUE(exists("action_" + day(0)));  // today is never sent
}

TEST_F(StatisticsUploadTest, AnythingButA2xxReplyKeepsTheFiles) {
  struct Case {
    std::string what;
    std::function<void()> arrange;
  };
  // The server is destroyed at the end of its scope, so its port no longer listens and a
  // connection to it is refused.
  int refusedPort;
  {
    kit_test::LoopbackServer gone;
    refusedPort = gone.port();
  }
  std::vector<Case> cases = {
      {"refused connection", [&] { kit::HttpClient::setHostOverride(kProductionHost, refusedPort); }},
      {"time-out",
       [&] {
         // The 0.3 s timeout runs out long before the 5 s delayed reply.
         kit::HttpClient::setDefaultTimeout(0.3);
         server.setDefaultReply(Reply::delayed(5));
       }},
      {"status 500", [&] { server.setDefaultReply(Reply::withStatus(500)); }},
      {"status 404", [&] { server.setDefaultReply(Reply::withStatus(404)); }},
  };
  // A redirect is no delivery, however well the page behind it answers.
  server.on("GET", "/landed", Reply());
  // Both methods answer at /landed, so a followed redirect would succeed; the check after the loop
  // proves none was followed.
  server.on("POST", "/landed", Reply());
  for (int status : {301, 302, 303, 307})
    cases.push_back({"status " + std::to_string(status),
                     [&, status] { server.setDefaultReply(Reply::withStatus(status).header("Location", "/landed")); }});
  for (auto& c : cases) {
    // Resetting before each case makes every onAppBegin start a fresh period.
    Statistics::resetForTesting();
    c.arrange();
    stats().onAppBegin();
    settle();
    EXPECT_TRUE(dueFilesPresent()) << c.what;
    EXPECT_FALSE(QVSettingManager::getBOOLUserDefaults("app_hasReportInfo")) << c.what;
    // Restores the host, timeout and reply so the next case starts against a working server.
    kit::HttpClient::setHostOverride(kProductionHost, server.port());
    kit::HttpClient::setDefaultTimeout(60);
    server.setDefaultReply(Reply());
  }
  for (auto& r : server.requests()) EXPECT_NE(r.path, "/landed") << "a redirect was followed";
  // Delivered at last: the next period start sends the kept days again.
  Statistics::resetForTesting();
  // Clearing the log makes the final count cover only the retry.
  server.clearRequests();
  stats().onAppBegin();
  settle();
  EXPECT_EQ(uploads().size(), 2u);
  EXPECT_FALSE(dueFilesPresent());
}

TEST_F(StatisticsUploadTest, TestServerSwitchUsesTheTestHostsAndPorts) {
  // With NetServerStype false, every request goes to the test host on port 10000.
  kit::Bundle::setInfoValueForTesting("NetServerStype", kit::Value(false));
  stats().onAppBegin();
  settle();
  ASSERT_FALSE(server.requests().empty());
  for (auto& r : server.requests()) EXPECT_EQ(r.header("Host"), std::string(kTestHost) + ":10000");

  kit::Bundle::setInfoValueForTesting("BackendHost", kit::Value("api.qv.invalid"));
  kit::Bundle::setInfoValueForTesting("BackendTestHost", kit::Value("apitest.qv.invalid"));
  struct Case {
    bool production;
    int type;
    const char* url;
  };
  // Type 0 and the unknown type 7 both map to the CamLog address. Type 1 uses BackendHost either
  // way. Type 2 uses BackendTestHost on port 28888 outside production.
  for (auto c : {Case{false, 0, "http://stattest.qv.invalid:10000/CamLog"},
                 Case{false, 1, "http://api.qv.invalid/feedback"},
                 Case{false, 2, "http://apitest.qv.invalid:28888/Token"},
                 Case{false, 7, "http://stattest.qv.invalid:10000/CamLog"},
                 Case{true, 0, "http://stat.qv.invalid/CamLog"},
                 Case{true, 1, "http://api.qv.invalid/feedback"},
                 Case{true, 2, "http://api.qv.invalid/Token"}}) {
    kit::Bundle::setInfoValueForTesting("NetServerStype", kit::Value(c.production));
    EXPECT_EQ(QVStatisticsReporter::urlForType(c.type), c.url) << c.production << " " << c.type;
  }
}

TEST_F(StatisticsUploadTest, DeviceReportIsSentUntilDeliveredThenOncePerDay) {
  // No network at the first start: no report reaches anyone, the flag stays NO.
  kit::HttpClient::setSimulatesNoConnection(true);
  stats().onAppBegin();
  settle();
  kit::HttpClient::setSimulatesNoConnection(false);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(QVSettingManager::getBOOLUserDefaults("app_hasReportInfo"));

  // The next start on the same day tries again; the flag is set through the main loop.
  stats().onAppStop();
  stats().onAppBegin();
  // Draining the queue without running the main loop, three requests are expected: the report plus
  // two uploads.
  stats().queue().drain();
  ASSERT_TRUE(server.waitForRequests(3));
  ASSERT_EQ(deviceReports().size(), 1u);
  EXPECT_EQ(deviceReports()[0].bodyText(), PhoneInfo::current(0).format() + "\n");
  EXPECT_FALSE(QVSettingManager::getBOOLUserDefaults("app_hasReportInfo"));  // main loop not run yet
  settle();
  EXPECT_TRUE(QVSettingManager::getBOOLUserDefaults("app_hasReportInfo"));

  // Delivered today: later starts of the day send none; the next day sends one.
  stats().onAppStop();
  stats().onAppBegin();
  settle();
  EXPECT_EQ(deviceReports().size(), 1u);
  // Moving the clock a day ahead makes the report due once more.
  advance(kDay);
  stats().onAppBegin();
  settle();
  EXPECT_EQ(deviceReports().size(), 2u);
}

TEST_F(StatisticsUploadTest, ADayOnItsWayIsNotSentAgainByTheNextPeriodStart) {
  // The 1 s delay keeps both uploads in flight while the second period starts, and that start must
  // not resend them.
  server.setDefaultReply(Reply::delayed(1.0));
  stats().onAppBegin();
  stats().queue().drain();
  ASSERT_TRUE(server.waitForRequests(3));  // device report and two uploads, held
  stats().onAppStop();
  stats().onAppBegin();
  settle();
  EXPECT_EQ(uploads().size(), 2u);
  EXPECT_FALSE(dueFilesPresent());
}

}  // namespace
