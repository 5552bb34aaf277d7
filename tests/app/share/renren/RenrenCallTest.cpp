/*
 * Drives the shared Renren client against the loopback double from RenrenFixture. It checks when a
 * stored session counts as valid, and how signatures, call ids and callback URLs are read. It also
 * checks that signed calls reach the service, and that every failure reaches the delegate as one
 * code, or an alert if the delegate declines it. Calls in flight together are checked to answer
 * only their own delegate.
 */
#include <gtest/gtest.h>

#include "app/share/renren/ROUtility.h"
#include "platform/foundation/Crypto.h"
#include "platform/ui/AlertView.h"
#include "tests/app/share/renren/RenrenFixture.h"

using kit_test::FakeRenren;
using kit_test::RenrenRecorder;
using kit_test::RenrenTest;
using kit_test::Reply;

namespace {

using Events = std::vector<std::string>;

// A fixed upload payload, compared byte for byte with what the double received, so it only has to
// be stable.
const kit::Data kJpeg{0xff, 0xd8, 0xff, 0xe0, 'J', 'F', 'I', 'F', 0x00, 0xff, 0xd9};

}  // namespace

TEST_F(RenrenTest, SessionValidity) {
  Renren& renren = Renren::sharedRenren();
  EXPECT_FALSE(renren.isSessionValid());  // nothing stored
  storeSession();
  EXPECT_TRUE(renren.isSessionValid());
  EXPECT_EQ(renren.secret(), account().secret);

  // Any stored share_RenRenDelayTime marks a pending logout and invalidates the session even with
  // token and expiry still in place; an empty Value clears it.
  QVSettingManager::setShareDefaultsWithValue("share_RenRenDelayTime", kit::Value(kit::Date{kit::Clock::date()}));
  EXPECT_FALSE(renren.isSessionValid());  // a pending logout
  QVSettingManager::setShareDefaultsWithValue("share_RenRenDelayTime", kit::Value());
  // Expiry must be strictly later than now: storeSession(0) writes exactly the current clock and
  // is invalid, while storeSession(1) is valid.
  storeSession(0);
  EXPECT_FALSE(renren.isSessionValid());  // an expiry equal to now
  storeSession(1);
  EXPECT_TRUE(renren.isSessionValid());
  // An empty access token alone invalidates an otherwise unexpired session.
  QVSettingManager::setShareDefaultsWithStringValue("share_RenRenAccessToken", "");
  EXPECT_FALSE(renren.isSessionValid());
}

TEST_F(RenrenTest, SignatureAndParameterReading) {
  // Parameters are sorted by key, joined as key=value with no separator or encoding, and the
  // secret is appended before hashing: {b:2, a:"1 x"} with secret S gives "a=1 xb=2S".
  EXPECT_EQ(ROUtility::signature({{"b", "2"}, {"a", "1 x"}}, "S"), kit::Crypto::md5Hex("a=1 xb=2S"));
  kit::RunLoop::main().advance(0.5);
  // callId is the clock in milliseconds, truncated; the half-second advance makes the millisecond
  // part matter, e.g. 1000.5 s gives "1000500".
  EXPECT_EQ(ROUtility::callId(), std::to_string((long long)(kit::Clock::date() * 1000)));
  // Only the fragment after # is read, so x=1 from the query is left out, and values are
  // percent-decoded: a%2Bb becomes a+b.
  EXPECT_EQ(ROUtility::parseURLParams("https://w/cb?x=1#access_token=a%2Bb&expires_in=0"),
            (std::map<std::string, std::string>{{"access_token", "a+b"}, {"expires_in", "0"}}));
  EXPECT_EQ(ROUtility::getValueFromURL("https://w/cb?error=access_denied", "error"), "access_denied");
  // A missing key gives nullopt rather than an empty string.
  EXPECT_EQ(ROUtility::getValueFromURL("https://w/cb", "error"), std::nullopt);
}

TEST_F(RenrenTest, SignedCallsReachTheService) {
  storeSession();
  fake->setFriends({{"123", "Li"}, {"456", "王芳"}});
  Renren& renren = Renren::sharedRenren();
  ASSERT_TRUE(renren.publishPhotoAndDelegate(ROPublishPhotoRequestParam(kJpeg, "今天 #QV#"), &recorder));
  ASSERT_TRUE(waitFor(recorder, 1));
  ASSERT_TRUE(renren.getFriendsInfoAndDelegate(ROGetFriendsInfoRequestParam("1", "500", "name"), &recorder));
  ASSERT_TRUE(waitFor(recorder, 2));
  EXPECT_EQ(recorder.events, (Events{"response", "response"}));

  auto calls = fake->restCalls();
  ASSERT_EQ(calls.size(), 2u);
  // An empty failure means the double accepted each call's signature and session.
  for (auto& call : calls) EXPECT_EQ(call.failure, "");
  EXPECT_EQ(calls[0].params["method"], "photos.upload");
  EXPECT_EQ(calls[0].params["caption"], "今天 #QV#");
  EXPECT_EQ(calls[0].upload, kJpeg);
  EXPECT_EQ(calls[1].params["method"], "friends.getFriends");
  EXPECT_EQ(calls[1].params["count"], "500");
  EXPECT_EQ(calls[1].params["call_id"], ROUtility::callId());
  EXPECT_EQ(recorder.responses[0].rootObject["caption"].toString(), "今天 #QV#");
  const auto* friends = recorder.responses[1].rootObject.array();
  ASSERT_NE(friends, nullptr);
  ASSERT_EQ(friends->size(), 2u);
  EXPECT_EQ((*friends)[1]["name"].toString(), "王芳");

  // A call of the wrong kind, or without a valid session, is refused with no request.
  EXPECT_FALSE(renren.publishPhotoAndDelegate(ROGetFriendsInfoRequestParam("1", "500", "name"), &recorder));
  // A pending logout makes even a well-formed upload return false.
  QVSettingManager::setShareDefaultsWithValue("share_RenRenDelayTime", kit::Value(kit::Date{kit::Clock::date()}));
  EXPECT_FALSE(renren.publishPhotoAndDelegate(ROPublishPhotoRequestParam(kJpeg, "x"), &recorder));
  // advance gives any stray request time to arrive, yet the double still holds only the two
  // earlier calls.
  advance(0.1);
  EXPECT_EQ(fake->restCalls().size(), 2u);
}

TEST_F(RenrenTest, FailuresCarryTheServiceOrTransportCode) {
  storeSession();
  Renren& renren = Renren::sharedRenren();
  // The queued reply answers the next REST call; a service error in its body reaches the delegate
  // as that error's code.
  fake->enqueueRestReply(Reply::ok(FakeRenren::errorReply(20302, "photo too large"), "application/json"));
  renren.publishPhotoAndDelegate(ROPublishPhotoRequestParam(kJpeg, "x"), &recorder);
  ASSERT_TRUE(waitFor(recorder, 1));
  // A secret that is not the session's makes the service refuse the signature.
  QVSettingManager::setShareDefaultsWithStringValue("share_RenRenSecret", "wrong");
  renren.getFriendsInfoAndDelegate(ROGetFriendsInfoRequestParam("1", "500", "name"), &recorder);
  ASSERT_TRUE(waitFor(recorder, 2));
  // Only a 2xx reply is data: a 500 holding what looks like a result fails.
  QVSettingManager::setShareDefaultsWithStringValue("share_RenRenSecret", account().secret);
  // The body parses as a result, but the 500 status still makes the call fail.
  fake->enqueueRestReply(Reply::json(R"({"pid":1})", 500));
  renren.publishPhotoAndDelegate(ROPublishPhotoRequestParam(kJpeg, "x"), &recorder);
  ASSERT_TRUE(waitFor(recorder, 3));
  // The no-connection simulation gives the transport's code instead; the fixture's TearDown turns
  // it off again.
  kit::HttpClient::setSimulatesNoConnection(true);
  renren.getFriendsInfoAndDelegate(ROGetFriendsInfoRequestParam("1", "500", "name"), &recorder);
  ASSERT_TRUE(waitFor(recorder, 4));
  EXPECT_EQ(recorder.events, (Events{"failed 20302", "failed 104", "failed -1011", "failed -1009"}));

  // Without a delegate that takes failures, an alert shows the code.
  recorder.takesFailures = false;
  renren.getFriendsInfoAndDelegate(ROGetFriendsInfoRequestParam("1", "500", "name"), &recorder);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([] { return !kit::ModalPanel::visiblePanels().empty(); }));
  auto alert = std::dynamic_pointer_cast<kit::AlertView>(kit::ModalPanel::visiblePanels().back());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "Error code:-1009");
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "ok");
  EXPECT_EQ(recorder.events.size(), 4u);
  // "ok" closes it (a panel still up at exit would keep itself and its window).
  alert->buttonAtIndex(0)->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  advance(kit::AlertView::kFadeDuration);
  EXPECT_TRUE(kit::ModalPanel::visiblePanels().empty());
}

TEST_F(RenrenTest, CallsInFlightTogetherEachReachTheirOwnDelegate) {
  storeSession();
  fake->setFriends({{"123", "Li"}});
  RenrenRecorder upload("upload"), friends("friends");
  Renren& renren = Renren::sharedRenren();
  // The 0.3 s delay keeps the upload in flight while the friends call is made and answered.
  fake->enqueueRestReply(Reply::delayed(0.3, Reply::ok(R"({"pid":1})", "application/json")));
  renren.publishPhotoAndDelegate(ROPublishPhotoRequestParam(kJpeg, "x"), &upload);
  ASSERT_TRUE(fake->server().waitForRequests(1));
  renren.getFriendsInfoAndDelegate(ROGetFriendsInfoRequestParam("1", "500", "name"), &friends);
  // The friends call, made second, answers first; each recorder's name prefix shows which delegate
  // heard which reply.
  ASSERT_TRUE(waitFor(friends, 1));
  ASSERT_TRUE(waitFor(upload, 1));
  EXPECT_EQ(upload.events, Events{"upload response"});
  EXPECT_EQ(friends.events, Events{"friends response"});

  // disconnect stops only the caller's call; a delegate that goes away hears nothing.
  fake->enqueueRestReply(Reply::delayed(0.2, Reply::ok(R"({"pid":2})", "application/json")));
  renren.publishPhotoAndDelegate(ROPublishPhotoRequestParam(kJpeg, "y"), &upload);
  // Three requests so far: the first upload, the first friends call and this second upload.
  ASSERT_TRUE(fake->server().waitForRequests(3));
  {
    // This delegate is destroyed at the end of the block while its call may still be running, so
    // that call's answer must reach no one.
    RenrenRecorder passing("passing");
    renren.getFriendsInfoAndDelegate(ROGetFriendsInfoRequestParam("1", "500", "name"), &passing);
  }
  renren.getFriendsInfoAndDelegate(ROGetFriendsInfoRequestParam("1", "500", "name"), &friends);
  // disconnect drops only the calls made for friends; the upload for another delegate carries on.
  renren.disconnect(&friends);
  ASSERT_TRUE(waitFor(upload, 2));
  // The predicate never holds, so this just runs the loop for 0.3 s to let any late answer arrive.
  kit::RunLoop::main().runUntil([] { return false; }, 0.3);
  EXPECT_EQ(upload.events.back(), "upload response");
  EXPECT_EQ(friends.events.size(), 1u);
  EXPECT_EQ(renren.runningRequests(), 0u);
}
