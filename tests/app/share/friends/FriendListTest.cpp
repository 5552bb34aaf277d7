/*
 * Tests FriendListGet, which refreshes the cached friend lists of three services against their
 * loopback doubles. A new-day notification from Statistics drives the daily refresh. Without a
 * login, nothing is requested. Microblog pages are stored in reply order. Sina keeps asking while
 * a page comes back full. Renren asks for a single page. The stored lists are checked to survive a
 * flush and a reset of the settings store.
 */
#include <gtest/gtest.h>

#include "app/base/Statistics.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/app/share/friends/FriendsFixture.h"

using kit_test::FakeMicroblog;
using kit_test::FriendsTest;
using kit_test::MicroblogCall;
using kit_test::Reply;

namespace {

using Names = std::vector<std::string>;

// Builds count (id, name) pairs from `from` onward. For example, numbered(2, 5) gives
// {"1005","f5"} and {"1006","f6"}.
std::vector<std::pair<std::string, std::string>> numbered(int count, int from = 1) {
  std::vector<std::pair<std::string, std::string>> out;
  for (int i = from; i < from + count; ++i) out.push_back({std::to_string(1000 + i), "f" + std::to_string(i)});
  return out;
}

}  // namespace

TEST_F(FriendsTest, DailyGateRefreshesOncePerUtcDay) {
  // Statistics hosts under .invalid keep the Statistics traffic off any real network.
  kit::Bundle::setInfoValueForTesting("StatisticsHost", "stat.qv.invalid");
  kit::Bundle::setInfoValueForTesting("StatisticsTestHost", "stattest.qv.invalid");
  kit::Clock::setManualDate(1797149702);  // 2026-12-13 08:15:02 UTC
  Statistics::resetForTesting();
  // As the program's root connects them.
  kit::Observation daily = kit::NotificationCenter::defaultCenter().observe(
      Statistics::kNewDayNotification, [](const kit::Notification&) { FriendListGet::getFriendlist(); });
  // The number of calls the Sina double has seen stands in for the number of refreshes.
  loginSina();
  auto friendPages = [&] { return sina->calls().size(); };

  Statistics::instance().onAppBegin();
  settle();
  // The first onAppBegin counts as a new day, so one Sina request is made.
  EXPECT_EQ(friendPages(), 1u);
  Statistics::instance().onAppStop();
  kit::Clock::setManualDate(1797149702 + 3600 * 15);  // 23:15 the same day
  Statistics::instance().onAppBegin();
  settle();
  // A restart later on the same UTC day posts no new-day notification, so the count stays at 1.
  EXPECT_EQ(friendPages(), 1u);
  Statistics::instance().onAppStop();
  kit::Clock::setManualDate(1797149702 + 3600 * 16);  // 00:15 the next day
  loginSina();  // an expiry an hour ahead of the new time
  Statistics::instance().onAppBegin();
  settle();
  // Crossing midnight UTC brings a second refresh.
  EXPECT_EQ(friendPages(), 2u);
  Statistics::resetForTesting();
}

TEST_F(FriendsTest, WithoutAnyLoginNothingChangesAndNothingIsAsked) {
  storeList(FriendListGet::kYomiListKey, {{"Old", "old"}});
  storeList(FriendListGet::kSinaListKey, {{"Old", "old"}});
  FriendListGet::getFriendlist();
  settle();
  EXPECT_EQ(cached(FriendListGet::kYomiListKey), Names{"old/Old"});
  EXPECT_EQ(cached(FriendListGet::kSinaListKey), Names{"old/Old"});
  // The Renren key was never written, so it stays an empty Value.
  EXPECT_EQ(QVSettingManager::getShareDefaults(FriendListGet::kRenRenListKey), kit::Value());
  EXPECT_EQ(microblog->server().requestCount() + sina->server().requestCount() + renren->server().requestCount(), 0u);
}

TEST_F(FriendsTest, MicroblogPagesLandInReplyOrderAndAnEmptyAnswerKeepsThem) {
  loginYomi();
  microblog->onApi("friends/idollist_s", [](const MicroblogCall& c) {
    std::string s = c.params.at("startindex");
    // Names are built from startindex, so the cached order reveals which page each pair came from.
    return Reply::ok(FakeMicroblog::friendPage(0, 1, {{"a" + s, "A" + s}, {"b" + s, "B" + s}}), "text/xml");
  });
  FriendListGet::getYomiWeiboFriendList();
  settle();
  EXPECT_EQ(cached(FriendListGet::kYomiListKey),
            (Names{"a0/A0", "b0/B0", "a200/A200", "b200/B200", "a400/A400", "b400/B400", "a600/A600", "b600/B600"}));
  EXPECT_EQ(microblog->calls().size(), 4u);

  microblog->onApi("friends/idollist_s",
                   [](const MicroblogCall&) { return Reply::ok(FakeMicroblog::friendPage(0, 0, {}), "text/xml"); });
  FriendListGet::getYomiWeiboFriendList();
  settle();
  // A page with no friends leaves the eight cached entries in place.
  EXPECT_EQ(cached(FriendListGet::kYomiListKey).size(), 8u);
}

TEST_F(FriendsTest, SinaPagesWhileAPageIsFull) {
  loginSina();
  storeList(FriendListGet::kSinaListKey, {{"Old", "old"}});
  auto friends = numbered(200);
  friends[3].second = "";  // no screen name: not cached
  sina->setFriends(friends);
  FriendListGet::getSinaFriendList();
  settle();
  auto calls = sina->calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].params["cursor"], "0");
  EXPECT_EQ(calls[1].params["cursor"], "200");
  auto list = cached(FriendListGet::kSinaListKey);
  // The 200 friends fill the first page, so a second page is asked for at cursor 200. The friend
  // without a screen name is dropped, which leaves 199.
  ASSERT_EQ(list.size(), 199u);  // the old list went at the first page
  // Sina entries show the screen name on both sides of the slash.
  EXPECT_EQ(list.front(), "f1/f1");
  EXPECT_EQ(list.back(), "f200/f200");

  // A failure on a later page keeps the pages already loaded.
  sina->setFriends(numbered(250, 301));
  sina->setFailingCursor(200);
  FriendListGet::getSinaFriendList();
  settle();
  list = cached(FriendListGet::kSinaListKey);
  // Friends f301 to f550 are set and cursor 200 fails, so only the first page of 200 (f301 to
  // f500) is stored.
  ASSERT_EQ(list.size(), 200u);
  EXPECT_EQ(list.front(), "f301/f301");
}

TEST_F(FriendsTest, RenrenAsksOnePageOf500Names) {
  loginRenren();
  renren->setFriends({{"123", "Li"}, {"456", "王芳"}});
  FriendListGet::getRenRenFriendList();
  settle();
  auto calls = renren->restCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].failure, "");
  EXPECT_EQ(calls[0].params["method"], "friends.getFriends");
  EXPECT_EQ(calls[0].params["page"], "1");
  EXPECT_EQ(calls[0].params["count"], "500");
  EXPECT_EQ(calls[0].params["fields"], "name");
  EXPECT_EQ(cached(FriendListGet::kRenRenListKey), (Names{"123/Li", "456/王芳"}));

  renren->setFriends({});
  FriendListGet::getRenRenFriendList();
  settle();
  const kit::Value stored = QVSettingManager::getShareDefaults(FriendListGet::kRenRenListKey);
  ASSERT_TRUE(stored.isArray());
  // An empty answer stores an empty array rather than keeping the previous list.
  EXPECT_EQ(stored.size(), 0u);
}

TEST_F(FriendsTest, AllThreeListsRefreshInOneRunAndSurviveARestart) {
  loginYomi();
  loginSina();
  loginRenren();
  microblog->onApi("friends/idollist_s", [](const MicroblogCall&) {
    return Reply::ok(FakeMicroblog::friendPage(0, 0, {{"alice", "Alice"}}), "text/xml");
  });
  sina->setFriends({{"77", "微博友"}});
  renren->setFriends({{"123", "Li"}});
  FriendListGet::getFriendlist();
  settle();
  // The flush and reset make cached() read the lists back from what was written to storage, not
  // from memory.
  ASSERT_TRUE(QVSettingManager::flushShare());
  QVSettingManager::resetForTesting();
  EXPECT_EQ(cached(FriendListGet::kYomiListKey), Names{"alice/Alice"});
  EXPECT_EQ(cached(FriendListGet::kSinaListKey), Names{"微博友/微博友"});
  EXPECT_EQ(cached(FriendListGet::kRenRenListKey), Names{"123/Li"});
}
