#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <sstream>
#include <thread>

#include "app/base/Recorder.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/app/base/statistics/StatisticsFixture.h"

using namespace statistics_test;

namespace {

class StatisticsTest : public StatisticsFixture {};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST_F(StatisticsTest, TimersDoNotCountTimeInTheBackground) {
  kit::Clock::setManualDate(1797156000);  // 2026-12-13 10:00:00
  stats().onAppBegin();
  // First period of the process: no shift; a slot never begun counts from 1970.
  EXPECT_EQ(stats().getActionDuration(3), 1797156000);
  stats().beginAction();
  stats().beginAction(22);
  advance(10);
  stats().onAppStop();  // 10:00:10
  advance(60);
  stats().onAppBegin();  // 10:01:10
  advance(40);
  EXPECT_EQ(stats().getActionDuration(), 50);
  EXPECT_EQ(stats().getActionDuration(22), 50);
  stats().onAppStop();
  // The period-end line counts the period itself, whatever the editors' slots did.
  auto written = lines(read("action_2026-12-13"));
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0], "[17,2026-12-13 10:00:10,10]");
  EXPECT_EQ(written[1], "[17,2026-12-13 10:01:50,40]");
}

TEST_F(StatisticsTest, LinesAcrossUtcMidnightLandInTwoDayFiles) {
  kit::Clock::setManualDate(1797206390);  // 2026-12-13 23:59:50
  stats().onAppBegin();
  // The start's look for finished days to send runs on the statistics queue and reads the
  // clock there: let it run before midnight, or it takes the 13th for a finished day.
  stats().queue().drain();
  stats().beginAction();
  stats().addActionRecorder(ShareRecorder(7, 0));
  advance(20);  // 2026-12-14 00:00:10
  stats().addActionRecorder(ShareRecorder(4, 1));
  EXPECT_EQ(stats().currentDayField(), "2026-12-14");
  EXPECT_EQ(stats().getActionDuration(), 1797206410);  // the switch cleared the slot
  stats().onAppStop();

  EXPECT_EQ(read("action_2026-12-13"), "[18,2026-12-13 23:59:50,7,0]\n");
  EXPECT_EQ(lines(read("action_2026-12-14")),
            (std::vector<std::string>{"[18,2026-12-14 00:00:10,4,1]", "[17,2026-12-14 00:00:10,0]"}));
  // The counters of each day went into that day's file.
  EXPECT_EQ(read("static_2026-12-13"), "[2,2026-12-13,1]\n");
  for (const char* name : {"action_2026-12-13", "static_2026-12-13"}) {  // the user's alone
    struct stat st {};
    ASSERT_EQ(::stat(path(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
  EXPECT_EQ(read("static_2026-12-14"), "");
}

TEST_F(StatisticsTest, CounterFileIsReadOnceThenCountsOn) {
  put("static_2026-12-13",
      "[15,2026-12-13,7]\n[bad]\n[0,2026-12-13,9]\n[16,x]\n[2,2026-12-13,4]\n[21,2026-12-13,5");
  stats().getStatRecorderByID(15)->addCount();  // counted before the file is read: replaced
  stats().onAppBegin();
  stats().getStatRecorderByID(15)->addCount();
  stats().onAppStop();
  stats().onAppBegin();  // not read again: the count in memory goes on
  stats().onAppStop();

  auto counters = lines(read("static_2026-12-13"));
  std::sort(counters.begin(), counters.end());
  EXPECT_EQ(counters, (std::vector<std::string>{"[15,2026-12-13,8]", "[2,2026-12-13,6]"}));
}

TEST_F(StatisticsTest, ForeignAndOldFilesAreDeletedAtPeriodStart) {
  server.setDefaultReply(kit_test::Reply::withStatus(500));  // keep what the upload sends
  put("junk.txt", "x");
  put("action_" + day(-15), "old");
  put("static_" + day(-20), "old");
  put("action_" + day(-14), "[5,x,1,1]\n");
  put("static_" + day(0), "");
  kit::makeDirectories(path("sub"));
  stats().onAppBegin();
  settle();

  EXPECT_FALSE(exists("junk.txt"));
  EXPECT_FALSE(exists("action_" + day(-15)));
  EXPECT_FALSE(exists("static_" + day(-20)));
  EXPECT_FALSE(exists("sub"));
  EXPECT_TRUE(exists("action_" + day(-14)));
  EXPECT_TRUE(exists("static_" + day(0)));
}

TEST_F(StatisticsTest, LinesFromSeveralThreadsAreNeitherLostNorInterleaved) {
  stats().onAppBegin();
  constexpr int kThreads = 8, kEach = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i)
        Statistics::instance().addActionRecorder(SkillDetailRecord(t, i));
    });
  for (auto& th : threads) th.join();
  stats().onAppStop();

  auto written = lines(read("action_2026-12-13"));
  ASSERT_EQ(written.size(), size_t(kThreads * kEach + 1));
  std::regex shape(R"(\[59,2026-12-13 08:15:02,(\d),(\d+)\])");
  std::set<std::pair<int, int>> seen;
  for (size_t i = 0; i + 1 < written.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(written[i], m, shape)) << written[i];
    seen.insert({std::stoi(m[1]), std::stoi(m[2])});
  }
  EXPECT_EQ(seen.size(), size_t(kThreads * kEach));
}

TEST_F(StatisticsTest, FriendListsAreRefreshedOncePerDay) {
  int refreshes = 0;
  kit::Observation refresh = kit::NotificationCenter::defaultCenter().observe(
      Statistics::kNewDayNotification, [&](const kit::Notification&) { ++refreshes; });
  stats().onAppBegin();
  stats().onAppStop();
  stats().onAppBegin();
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(QVSettingManager::getStringShareDefaults("share_lastDay"), "2026-12-13");
  advance(kDay);
  stats().onAppBegin();
  EXPECT_EQ(refreshes, 2);
}

}  // namespace
