/*
 * Tests the follow feature of ShareAddFriend. Outcomes is the delegate and records each success or
 * failure in arrival order. The status tests show that attention statuses are stored under a
 * per-account key. On the microblog, a follow reports its outcome before the call returns. On
 * Sina, the outcome arrives later, and a registry counted by runningFollows keeps the follow alive
 * in the meantime. Each test ends by checking that the registry is empty.
 */
#include <gtest/gtest.h>

#include "app/share/friends/ShareAddFriend.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/app/share/friends/FriendsFixture.h"

using kit_test::FakeSina;
using kit_test::FriendsTest;
using kit_test::MicroblogCall;
using kit_test::Reply;

namespace {

// Records the callbacks as strings so that a test can compare the whole sequence at once.
class Outcomes : public ShareAddFriendDelegate {
 public:
  std::vector<std::string> events;
  void shareAddSuccess(ShareAddFriend&) override { events.push_back("success"); }
  void shareAddFailed(ShareAddFriend&) override { events.push_back("failed"); }
};

}  // namespace

class FollowTest : public FriendsTest {
 public:
  // Pumps the main run loop until at least count outcomes have arrived, and returns false if that
  // never happens.
  bool waitForEvents(size_t count) {
    return kit::RunLoop::main().runUntil([&] { return outcomes.events.size() >= count; });
  }
  Outcomes outcomes;
};

TEST_F(FollowTest, StatusKeysAndValues) {
  loginYomi("camfan");
  loginSina("1404376560");
  // The key is the service prefix followed by the account name or uid.
  EXPECT_EQ(ShareAddFriend::yomiKey(), "Yomicamfan");
  EXPECT_EQ(ShareAddFriend::sinaKey(), "Sina1404376560");
  EXPECT_EQ(ShareAddFriend::checkYomiAttention(), 0);  // never asked

  ShareAddFriend::saveYomiAttentionStatus(3);
  ShareAddFriend::saveSinaAttentionStatus(1);
  EXPECT_EQ(kit::UserDefaults::objectForKey("Yomicamfan").toString(), "3");
  EXPECT_EQ(ShareAddFriend::checkSinaAttention(), 1);
  kit::UserDefaults::setObjectForKey("Sina1404376560", kit::Value("4"));
  // A stored "4" reads back as 0.
  EXPECT_EQ(ShareAddFriend::checkSinaAttention(), 0);
  ShareAddFriend::saveSinaAttentionStatus(7);
  // A save of 7 is stored as "0", so statuses other than the ones used above come out as 0 whether
  // read or written.
  EXPECT_EQ(kit::UserDefaults::objectForKey("Sina1404376560").toString(), "0");

  // Another account keeps its own status.
  loginYomi("second");
  EXPECT_EQ(ShareAddFriend::checkYomiAttention(), 0);
  ShareAddFriend::saveYomiAttentionStatus(2);
  loginYomi("camfan");
  EXPECT_EQ(ShareAddFriend::checkYomiAttention(), 3);

  // An account without a name is stored as "Yomi".
  loginYomi("");
  // The prefix plus the substituted name "Yomi" gives "YomiYomi".
  EXPECT_EQ(ShareAddFriend::yomiKey(), "YomiYomi");
  EXPECT_EQ(QVSettingManager::getStringShareDefaults("share_YomiWeiboName"), "Yomi");
}

TEST_F(FollowTest, MicroblogFollowIsASynchronousFormPost) {
  loginYomi("camfan");
  ShareAddFriend::make(&outcomes)->addYomiWeiboFriend();
  EXPECT_EQ(outcomes.events, std::vector<std::string>{"success"});  // at once
  auto calls = microblog->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].path, "friends/add");
  EXPECT_EQ(calls[0].request.method, "POST");
  EXPECT_EQ(calls[0].params["name"], "qvcamera");
  EXPECT_EQ(calls[0].authFailure, "");
  // A successful follow stores status 2 for the account.
  EXPECT_EQ(ShareAddFriend::checkYomiAttention(), 2);

  loginYomi("other");
  microblog->onApi("friends/add", [](const MicroblogCall&) {
    // A reply carrying code 4 makes the follow fail, and the status of this second account stays
    // 0.
    return Reply::ok(kit_test::FakeMicroblog::xmlReply(1, 4, "refused", ""), "text/xml");
  });
  ShareAddFriend::make(&outcomes)->addYomiWeiboFriend();
  EXPECT_EQ(outcomes.events.back(), "failed");
  EXPECT_EQ(ShareAddFriend::checkYomiAttention(), 0);
  kit::RunLoop::main().runUntilIdle();
  // Once the loop is idle, no follow remains in the registry.
  EXPECT_EQ(ShareAddFriend::runningFollows(), 0u);
}

// Sina's "already followed" error is counted as a success with status 2, just like a fresh follow.
// Only the simulated loss of the network fails, and it leaves the status at 0.
TEST_F(FollowTest, SinaFollowCountsEveryServiceReplyAsFollowed) {
  struct Case {
    const char* what;
    std::function<void(FollowTest&)> setUp;
    std::string event;
    int status;
  } cases[] = {
      {"followed", nullptr, "success", 2},
      {"already following",
       [](FollowTest& t) {
         t.sina->enqueueApiReply(Reply::ok(FakeSina::errorReply(20506, "already followed", "/2/friendships/create.json")));
       },
       "success", 2},
      {"no network", [](FollowTest&) { kit::HttpClient::setSimulatesNoConnection(true); }, "failed", 0},
  };
  // Each case logs in a new uid (101, 102, 103), so every status is read from that case's own key.
  int uid = 100;
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    outcomes.events.clear();
    loginSina(std::to_string(++uid));
    if (c.setUp) c.setUp(*this);
    auto follow = ShareAddFriend::make(&outcomes);
    follow->addSinaWeiboFriend();
    EXPECT_TRUE(outcomes.events.empty());  // the outcome comes later
    follow.reset();                         // the registry keeps it meanwhile
    ASSERT_TRUE(waitForEvents(1));
    // Turned off once the outcome is in, so that later cases and the departed-delegate follow can
    // connect.
    kit::HttpClient::setSimulatesNoConnection(false);
    EXPECT_EQ(outcomes.events, std::vector<std::string>{c.event});
    EXPECT_EQ(ShareAddFriend::checkSinaAttention(), c.status);
  }
  // A delegate that goes away before the reply hears nothing and is not called.
  {
    Outcomes passing;
    ShareAddFriend::make(&passing)->addSinaWeiboFriend();
  }
  // Waits for every follow, including the one whose delegate has gone, to leave the registry.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([] { return ShareAddFriend::runningFollows() == 0; }));
  auto calls = sina->calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].path, "friendships/create.json");
  // The screen name and uid sent are the official-account values that pointInfoAtSina wrote into
  // the Info settings.
  EXPECT_EQ(calls[0].params["screen_name"], "QV相机");
  EXPECT_EQ(calls[0].params["uid"], "3207418853");
  EXPECT_EQ(calls[0].failure, "");
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(ShareAddFriend::runningFollows(), 0u);
}
