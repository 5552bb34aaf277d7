/*
 * Tests the tips data sources against BackendDouble. QVSkillsSettingDataSource asks for the newest
 * tips when no usable cache file exists, pages back by its oldest id, and writes the twenty newest
 * to the plist cache when released. It rejects malformed or non-2xx replies and loads one tip
 * picture at a time, remembering failures. QVSkillPushDataSource fetches just the pushed tip when
 * asked. Updates counts the delegate's list replies and picture arrivals; waitReplies runs the
 * loop until enough have arrived.
 */
#include <gtest/gtest.h>

#include "app/services/QVPushFactory.h"
#include "app/services/QVSkillsDataSources.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Plist.h"
#include "platform/media/ImageCodec.h"
#include "tests/app/services/notices/NoticesFixture.h"
#include "tests/app/settings/tips/TipsTestSupport.h"

using namespace notices_test;
using kit_test::BackendDouble;
using tips_test::writeCache;

namespace {

// Each list reply arrives as (newer, success); picture arrivals come through the separately named
// picture callback and are only counted.
struct Updates : QVSkillsDataSourceDelegate {
  std::vector<std::pair<bool, bool>> replies;  // (newer, success)
  int pictures = 0;
  void dataSourceUpdated(bool newer, bool success) override { replies.emplace_back(newer, success); }
  void dateSourceUpdated() override { pictures++; }
};

class TipsDataTest : public NoticesTest {
 protected:
  void SetUp() override {
    NoticesTest::SetUp();
    kit::RemoteImageLoader::shared().resetForTesting();
    kit::Value::Array items;
    for (int id = 0; id <= 30; id++) items.push_back(BackendDouble::tip(id));
    // Tips 0–30 on the backend; the newest reply carries three, so a fresh source shows 30, 29,
    // 28.
    backend->setTips(items, 3);
  }
  void TearDown() override {
    kit::RemoteImageLoader::shared().resetForTesting();
    NoticesTest::TearDown();
  }
  // Runs the loop until the delegate heard `count` replies in all.
  bool waitReplies(const Updates& u, size_t count) {
    // Counts are cumulative over the whole test, so callers pass the running total they expect,
    // and it gives up after 10 s.
    return kit::RunLoop::main().runUntil([&] { return u.replies.size() >= count; }, 10);
  }
  static std::vector<int> ids(QVSkillsDataSourceProtocol& source) {
    std::vector<int> out;
    for (int i = 0; i < source.numOfSkills(); i++) out.push_back(source.IDAtIndex(i));
    return out;
  }
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (auto& r : backend->requests()) out.push_back(r.request.target);
    return out;
  }
  Updates updates;
};

TEST_F(TipsDataTest, NewestThenOlderThenAnOverlap) {
  backend->setTips({BackendDouble::tip(1), BackendDouble::tip(2), BackendDouble::tip(3), BackendDouble::tip(4),
                    BackendDouble::tip(5)},
                   3);
  // With no cache file, building the source alone starts the newest request.
  QVSkillsSettingDataSource source;  // no cache file: asks for the newest at once
  source.setDelegate(&updates);
  ASSERT_TRUE(waitReplies(updates, 1));
  EXPECT_EQ(ids(source), (std::vector<int>{5, 4, 3}));
  EXPECT_EQ(source.cache().latestID(), 5);
  EXPECT_EQ(source.cache().oldestID(), 3);

  // Asking for older tips after 5, 4, 3 requests offset 1 limit 2, bringing 2 and 1.
  source.pullSkillsData(false);
  ASSERT_TRUE(waitReplies(updates, 2));
  EXPECT_EQ(ids(source), (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_EQ(updates.replies[1], std::make_pair(false, true));

  // An older reply that overlaps what is there adds nothing.
  backend->server(BackendDouble::Host::Production)
      .enqueue(kit_test::Reply::ok(
          *kit::Plist::writeXml(kit::Value(kit::Value::Array{BackendDouble::tip(2), BackendDouble::tip(3)})),
          "text/xml"));
  source.pullSkillsData(false);
  ASSERT_TRUE(waitReplies(updates, 3));
  EXPECT_EQ(ids(source), (std::vector<int>{5, 4, 3, 2, 1}));
  // A reply holding tips already present is rejected with this log line and leaves the list as it
  // was.
  EXPECT_TRUE(logContains("requestEnd: array's elements wrong!!!"));
  EXPECT_EQ(targets(), (std::vector<std::string>{"/camusages_lastest", "/camusage?offset=1&limit=2"}));
}

TEST_F(TipsDataTest, OlderTipsRequestsByOldestId) {
  for (auto [oldest, target] : std::vector<std::pair<int, std::string>>{
           {7, "/camusage?offset=5&limit=2"}, {1, "/camusage?id=0"}, {2, "/camusage?offset=0&limit=2"}}) {
    SCOPED_TRACE(oldest);
    writeCache({oldest + 3, oldest + 2, oldest + 1, oldest});
    backend->clearRequests();
    updates.replies.clear();
    QVSkillsSettingDataSource source;
    source.setDelegate(&updates);
    // A cache file with tips is read at construction and no request is made.
    EXPECT_EQ(source.numOfSkills(), 4);  // read from the file: nothing asked for
    source.pullSkillsData(false);
    ASSERT_TRUE(waitReplies(updates, 1));
    EXPECT_EQ(targets(), std::vector<std::string>{target});
    EXPECT_EQ(source.IDAtIndex(source.numOfSkills() - 1), std::max(oldest - 2, 0));
  }
}

TEST_F(TipsDataTest, LeavingKeepsTheTwentyNewestForTheNextVisit) {
  {
    QVSkillsSettingDataSource source;
    source.setDelegate(&updates);
    ASSERT_TRUE(waitReplies(updates, 1));
    kit::Value::Array items;
    for (int id = 1; id <= 23; id++) items.push_back(BackendDouble::tip(id));
    source.cache().resetDataCache();
    source.cache().addLatestSkills(items);
    // Of the 23 tips only the twenty newest, 23 down to 4, are written, with latest and oldest ids
    // matching those ends.
    source.flushDataToCache();
  }
  auto root = kit::Plist::readFile(QVSkillsDataCache::cachePath());
  ASSERT_TRUE(root);
  EXPECT_EQ((*root)["skillsArray"].size(), 20u);
  EXPECT_EQ((*root)["latestID"].toInt(), 23);
  EXPECT_EQ((*root)["oldestID"].toInt(), 4);

  backend->clearRequests();
  QVSkillsSettingDataSource later;  // the last holder let the cache go: read again
  // A new source reads the same twenty back from the file and asks the backend for nothing.
  EXPECT_EQ(later.numOfSkills(), 20);
  EXPECT_EQ(later.IDAtIndex(19), 4);
  EXPECT_EQ(later.skillInfoAtIndex(0).title, "技巧 23");
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(backend->requestCount(), 0u);
}

TEST_F(TipsDataTest, UnusableCacheFilesAndRepliesChangeNothing) {
  // A cache whose root is an array instead of a dictionary is treated as absent.
  ASSERT_TRUE(kit::writeFileAtomic(QVSkillsDataCache::cachePath(), std::string("<plist><array/></plist>")));
  {
    QVSkillsSettingDataSource source;  // the file counts as absent: the newest are asked for
    source.setDelegate(&updates);
    ASSERT_TRUE(waitReplies(updates, 1));
    EXPECT_EQ(source.numOfSkills(), 3);
    const std::vector<std::string> bad = {
        "not a plist", "<plist><dict/></plist>", "<plist><array/></plist>",
        "<plist><array><string>x</string></array></plist>",
        "<plist><array><dict><key>id</key><string>3</string></dict></array></plist>"};
    for (size_t i = 0; i < bad.size(); i++) {
      // Every bad reply is enqueued on a quiet backend, so only the queued body is answered.
      backend->setTipsPieces(0, 0);
      backend->server(BackendDouble::Host::Production).enqueue(kit_test::Reply::ok(bad[i], "text/xml"));
      source.pullSkillsData(true);
      ASSERT_TRUE(waitReplies(updates, 2 + i));
      // Each of these bodies counts as a failed newer refresh and leaves the three tips in place.
      EXPECT_EQ(updates.replies.back(), std::make_pair(true, false)) << bad[i];
      EXPECT_EQ(source.numOfSkills(), 3);
    }
  }
}

// Only a 2xx reply carries tips: an error page holding a good tips list is a failed
// refresh, and nothing of it (its pictures neither) is taken.
TEST_F(TipsDataTest, OnlyASuccessfulReplyCarriesTips) {
  QVSkillsSettingDataSource source;
  source.setDelegate(&updates);
  ASSERT_TRUE(waitReplies(updates, 1));
  ASSERT_EQ(ids(source), (std::vector<int>{30, 29, 28}));
  const std::string list = *kit::Plist::writeXml(kit::Value(kit::Value::Array{BackendDouble::tip(40)}));
  struct Case {
    int status;
    bool taken;
  } cases[] = {{500, false}, {404, false}, {503, false}, {302, false}, {203, true}};
  const auto host = backend->requests().at(0).host;
  for (auto& c : cases) {
    backend->setTipsPieces(0, 0);
    backend->server(host).enqueue(kit_test::Reply::withStatus(c.status, list).header("Content-Type", "text/xml"));
    size_t before = updates.replies.size();
    source.pullSkillsData(true);
    ASSERT_TRUE(waitReplies(updates, before + 1)) << c.status;
    EXPECT_EQ(updates.replies.back(), std::make_pair(true, c.taken)) << c.status;
    EXPECT_EQ(source.IDAtIndex(0), c.taken ? 40 : 30) << c.status;
  }
  kit::RunLoop::main().runUntilIdle();
  // Rejected lists never start picture downloads, so no request ends in ".png".
  for (auto& target : targets()) EXPECT_EQ(target.find(".png"), std::string::npos) << target;
}

TEST_F(TipsDataTest, RepliesInPiecesAndTwoRequestsInFlight) {
  // The reply comes in 4 pieces 0.05 s apart, leaving time for a second request while the first is
  // still in flight.
  backend->setTipsPieces(4, 0.05);
  QVSkillsSettingDataSource source;
  source.setDelegate(&updates);
  source.pullSkillsData(true);  // a second request while the first is out
  ASSERT_TRUE(waitReplies(updates, 2));
  // Both requests report success, and the list still holds the three newest once each.
  EXPECT_EQ(updates.replies, (std::vector<std::pair<bool, bool>>{{true, true}, {true, true}}));
  EXPECT_EQ(ids(source), (std::vector<int>{30, 29, 28}));
  EXPECT_EQ(backend->requestCount(), 2u);
}

TEST_F(TipsDataTest, AReleasedSourceHearsNothing) {
  backend->setTipsPieces(2, 0.3);
  {
    QVSkillsSettingDataSource source;
    source.setDelegate(&updates);
    ASSERT_TRUE(backend->waitForRequests(1));  // the reply is on its way
  }
  // The reply in two 0.3 s pieces finishes within these 0.8 s, yet a released source's delegate
  // hears nothing.
  kit::RunLoop::main().runUntil([] { return false; }, 0.8);
  EXPECT_TRUE(updates.replies.empty());
}

TEST_F(TipsDataTest, PicturesLoadOnceAndFailuresStayFailed) {
  kit::Image red = kit::Image::filled(8, 6, {200, 30, 30, 255});
  backend->setPicture("1.png", kit::encodePNG(red));
  writeCache({2, 1});
  QVSkillsSettingDataSource source;
  source.setDelegate(&updates);

  // The cache holds ids 2 then 1; index 1 has a picture on the backend and index 0 does not.
  const std::string good = source.imageURLAtIndex(1), bad = source.imageURLAtIndex(0);
  EXPECT_FALSE(source.requestImageByUrl(good));
  // A null result means the picture is still loading; the second request replaces the first, so
  // only one load is outstanding.
  EXPECT_FALSE(source.requestImageByUrl(bad));  // replaces the first load: one at a time
  EXPECT_EQ(kit::RemoteImageLoader::shared().loadCount(&source), 1u);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return updates.pictures == 1; }, 10));
  auto placeholder = source.requestImageByUrl(bad);
  ASSERT_TRUE(placeholder);
  // A failed picture comes back as an empty image, not null, so callers can tell "failed" from
  // "still loading".
  EXPECT_TRUE(placeholder->isEmpty());

  EXPECT_FALSE(source.requestImageByUrl(good));
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return updates.pictures == 2; }, 10));
  auto picture = source.requestImageByUrl(good);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelWidth(), 8);

  backend->clearRequests();
  source.requestImageByUrl(bad);
  source.requestImageByUrl(good);
  kit::RunLoop::main().runUntilIdle();
  // Both outcomes are remembered: the failed one is not retried and the loaded one comes from
  // memory.
  EXPECT_EQ(backend->requestCount(), 0u);  // neither is asked for again
}

TEST_F(TipsDataTest, ThePushedTip) {
  // The pushed alert's action-loc-key "12" becomes the tip id.
  QVPushFactory::didReceiveRemoteNotification(
      kit::Value(kit::Value::Dictionary{{"type", "activity"}, {"seed", 3},
                                        {"aps", kit::Value::Dictionary{{"alert", kit::Value::Dictionary{{"action-loc-key", "12"}}}}}}));
  QVSkillPushDataSource source;
  source.setDelegate(&updates);
  // The push source takes the id from the notification and afterwards GetUsageID is false.
  EXPECT_EQ(source.skillID(), 12);
  EXPECT_FALSE(QVPushFactory::GetUsageID());
  EXPECT_FALSE(source.scrollEnabled());
  EXPECT_EQ(source.numOfSkills(), 0);
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(backend->requestCount(), 0u);  // asks for nothing by itself

  source.pullSkillsData(true);
  ASSERT_TRUE(waitReplies(updates, 1));
  // Its only request is for that single id, and success comes back with newer = false.
  EXPECT_EQ(targets(), std::vector<std::string>{"/camusage?id=12"});
  EXPECT_EQ(updates.replies[0], std::make_pair(false, true));
  EXPECT_EQ(source.numOfSkills(), 1);
  // With one tip loaded, index 5 still yields that tip's title, so the index is not checked
  // against the count.
  EXPECT_EQ(source.titleAtIndex(5), "技巧 12");

  // A reply without exactly the tip, or no reply, is a failure.
  for (int i = 0; i < 2; i++) {
    // Two tips where exactly one was wanted, and a refused connection, both report (false, false).
    if (i == 0) {
      backend->server(BackendDouble::Host::Production).enqueue(kit_test::Reply::ok(
          *kit::Plist::writeXml(kit::Value(kit::Value::Array{BackendDouble::tip(12), BackendDouble::tip(13)})),
          "text/xml"));
    } else {
      backend->refuseConnections();
    }
    source.pullSkillsData(false);
    ASSERT_TRUE(waitReplies(updates, 2 + size_t(i)));
    EXPECT_EQ(updates.replies.back(), std::make_pair(false, false));
  }
}

}  // namespace
