/*
 * Checks how a WBEngine turns its operations into calls on the Sina double and how replies become
 * delegate events. Each test builds an engine with makeEngine or loggedInEngine and calls an
 * operation. It then waits on the recorder's cumulative event count before reading the double's
 * call log, recorder.results or recorder.errors. Replies are scripted ahead with enqueueApiReply,
 * and HttpClient's no-connection switch stands in for a transport failure. The last test builds
 * WBRequest objects directly to check query and body encoding without sending anything.
 */
#include <gtest/gtest.h>

#include "platform/services/Keychain.h"
#include "tests/app/share/sina/SinaFixture.h"

using kit_test::FakeSina;
using kit_test::Reply;
using kit_test::SinaTest;

namespace {

using Events = std::vector<std::string>;

const kit::Data kJpeg{0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0xff, 0xd9};

}  // namespace

TEST_F(SinaTest, GateRefusesCallsWithoutAValidLoginBeforeTheNetwork) {
  engine = makeEngine();
  // With no login at all the call is refused with "not authorized".
  engine->sendWeiBoWithText("hi", {});
  EXPECT_EQ(recorder.events, Events{"not authorized"});

  // An expired login answers every call and forgets the keychain record.
  engine = loggedInEngine();
  engine->saveAuthorizeDataToKeychain();
  // The login is saved first and its expiry then set one second in the past, so the test can see
  // the saved record removed.
  engine->setExpireTime(kit::Clock::date() - 1);
  engine->addFriendWithNameAndId("QV相机", "42");
  EXPECT_EQ(recorder.events, (Events{"not authorized", "expired"}));
  EXPECT_FALSE(engine->isLoggedIn());
  EXPECT_EQ(kit::Keychain::password(engine->keychainServiceName(), "WeiBoAccessToken"), std::nullopt);
  // Once expired, the engine is no longer logged in, so the next call gets "not authorized" rather
  // than a second "expired".
  engine->getFriendlist();
  EXPECT_EQ(recorder.events.back(), "not authorized");
  advance(0.1);
  // Advancing the clock lets anything that was queued run, and still no request has reached the
  // server.
  EXPECT_EQ(fake->server().requestCount(), 0u);
}

TEST_F(SinaTest, OperationsReachTheServiceInTheAgreedForm) {
  engine = loggedInEngine();
  // With picture bytes the status goes to statuses/upload.json; with none it goes to
  // statuses/update.json.
  engine->sendWeiBoWithText("第一张 #QV#", kJpeg);
  ASSERT_TRUE(waitForEvents(1));
  engine->sendWeiBoWithText("", {});
  ASSERT_TRUE(waitForEvents(2));
  engine->addFriendWithNameAndId("QV相机", "3207418853");
  ASSERT_TRUE(waitForEvents(3));
  for (int i = 0; i < 3; ++i) {
    engine->getFriendlist();
    // The waits count up, 4, 5 and 6, because events are never cleared in this test.
    ASSERT_TRUE(waitForEvents(size_t(4 + i)));
  }
  EXPECT_EQ(recorder.events, Events(6, "result"));

  auto calls = fake->calls();
  ASSERT_EQ(calls.size(), 6u);
  for (auto& call : calls) EXPECT_EQ(call.failure, "") << call.path;
  EXPECT_EQ(calls[0].path, "statuses/upload.json");
  EXPECT_EQ(calls[0].params["status"], "第一张 #QV#");
  EXPECT_EQ(calls[0].picture, kJpeg);
  EXPECT_EQ(calls[1].path, "statuses/update.json");
  EXPECT_EQ(calls[1].params.at("status"), "");
  EXPECT_EQ(calls[2].path, "friendships/create.json");
  EXPECT_EQ(calls[2].params["screen_name"], "QV相机");
  EXPECT_EQ(calls[2].params["uid"], "3207418853");
  for (int i = 0; i < 3; ++i) {
    auto& page = calls[size_t(3 + i)];
    EXPECT_EQ(page.path, "friendships/friends.json");
    // Pages are fetched at cursor 0, 200 and 400 for i = 0, 1 and 2, with count 200, so
    // friendStart reaches 3 × 200 = 600.
    EXPECT_EQ(page.params["cursor"], std::to_string(200 * i));
    EXPECT_EQ(page.params["count"], "200");
    EXPECT_EQ(page.params["uid"], account().uid);
  }
  EXPECT_EQ(engine->friendStart(), 600);
  // The first result carries the text the double received.
  EXPECT_EQ(recorder.results[0]["text"].toString(), "第一张 #QV#");
}

TEST_F(SinaTest, FailuresCarryTheErrorModel) {
  struct Case {
    const char* what;
    Reply reply;
    std::string event;
    // Cases give the reply, the single event it should cause and the service code the error should
    // carry.
    int serviceCode;  // "error_code" of the user information
  } cases[] = {
      {"service error", Reply::ok(FakeSina::errorReply(21327, "expired_token", "/2/statuses/update.json")),
       "failed 100", 21327},
      {"not JSON", Reply::ok("<html>busy</html>"), "failed 101", 200},
      {"error_code 200 is no error", Reply::ok(R"({"error_code":200,"id":7})"), "result", 0},
      {"error_code as text", Reply::ok(R"({"error_code":"20019","error":"repeated"})"), "failed 100", 20019},
      // Only a 2xx reply is data; the service's error reply keeps its code on any status.
      {"500 with a status", Reply::json(R"({"id":7,"text":"x"})", 500), "failed 101", 500},
      {"400 service error", Reply::json(R"({"error_code":21327,"error":"expired_token"})", 400), "failed 100", 21327},
  };
  // One engine serves every case; each case queues one reply, which its single send consumes.
  engine = loggedInEngine();
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    recorder.events.clear();
    recorder.errors.clear();
    fake->enqueueApiReply(c.reply);
    engine->sendWeiBoWithText("x", {});
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(recorder.events, Events{c.event});
    // Only failing cases carry an error, so the "result" case skips this check.
    if (!recorder.errors.empty()) {
      EXPECT_EQ(recorder.errors[0].domain, wb::kErrorDomain);
      EXPECT_EQ(recorder.errors[0].serviceErrorCode(), c.serviceCode);
    }
  }
  // A service error hands over the whole reply.
  recorder.events.clear();
  recorder.errors.clear();
  fake->enqueueApiReply(Reply::ok(FakeSina::errorReply(21327, "expired_token", "/2/x")));
  engine->getFriendlist();
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(recorder.errors[0].userInfo["error"].toString(), "expired_token");

  // A transport failure keeps its URL code.
  recorder.events.clear();
  // With no connection the error code comes from the transport, -1009, not from the service.
  kit::HttpClient::setSimulatesNoConnection(true);
  engine->sendWeiBoWithText("x", {});
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(recorder.events, Events{"failed -1009"});
}

TEST_F(SinaTest, ANewCallReplacesTheRunningOneAndDroppingTheEngineSilencesIt) {
  fake->enqueueApiReply(Reply::delayed(0.3, Reply::ok(R"({"id":1})")));
  engine = loggedInEngine();
  engine->sendWeiBoWithText("first", {});
  // The second call is made only once the double holds the first, so it replaces a call still in
  // flight.
  ASSERT_TRUE(fake->server().waitForRequests(1));
  engine->sendWeiBoWithText("second", {});
  ASSERT_TRUE(waitForEvents(1));
  // Running 0.5 s, longer than the first reply's 0.3 s delay, shows that the replaced call never
  // reports.
  kit::RunLoop::main().runUntil([] { return false; }, 0.5);
  EXPECT_EQ(recorder.events, Events{"result"});
  EXPECT_EQ(recorder.results[0]["text"].toString(), "second");

  fake->enqueueApiReply(Reply::delayed(0.2, Reply::ok(R"({"id":2})")));
  engine->sendWeiBoWithText("third", {});
  // Three requests reach the server: first, second and third.
  ASSERT_TRUE(fake->server().waitForRequests(3));
  engine.reset();
  // 0.4 s outlasts the 0.2 s delay, and the one "result" from before is still the only event.
  kit::RunLoop::main().runUntil([] { return false; }, 0.4);
  EXPECT_EQ(recorder.events.size(), 1u);
}

TEST_F(SinaTest, RequestBodiesFollowThePostDataType) {
  // The pic entry is used only by the multipart request below.
  WBRequest::Params params{{"status", "a b&c"}, {"pic", kJpeg}};
  auto query = WBRequest::requestWithAccessToken("T", "https://h/2/m", "GET", {{"status", "a b&c"}},
                                                 wb::PostDataType::None, {}, nullptr)
                   ->httpRequest();
  // The access token goes first in the query, a space becomes %20 and & becomes %26, and a GET has
  // an empty body.
  EXPECT_EQ(query.url, "https://h/2/m?access_token=T&status=a%20b%26c");
  EXPECT_TRUE(query.body.empty());
  auto form = WBRequest::requestWithURL("https://h/2/m", "POST", {{"status", "a b&c"}}, wb::PostDataType::Normal,
                                        {{"X-Extra", "1"}}, nullptr)
                  ->httpRequest();
  // A normal POST puts the same encoding in the body, sets the form content type and keeps the
  // extra header it was given.
  EXPECT_EQ(std::string(form.body.begin(), form.body.end()), "status=a%20b%26c");
  EXPECT_EQ(form.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(form.header("X-Extra"), "1");
  auto multipart = WBRequest::requestWithURL("https://h/2/m", "POST", params, wb::PostDataType::Multipart, {}, nullptr)
                       ->httpRequest();
  std::string body(multipart.body.begin(), multipart.body.end());
  // Each multipart part has a name line, a blank CRLF line and then the value; the pic part also
  // gets a filename and an image content type.
  EXPECT_NE(body.find("name=\"status\"\r\n\r\na b&c\r\n"), std::string::npos);
  EXPECT_NE(body.find("name=\"pic\"; filename=\"file\"\r\nContent-Type: image/jpeg\r\n\r\n"), std::string::npos);
}
