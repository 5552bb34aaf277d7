/*
 * Drives a logged-in social-space client against a fake server and checks what reaches the
 * recorder: how reply bodies and HTTP statuses become retCode, jsonResponse and errorMsg; how
 * upload, form and GET bodies are built; how sequence numbers pair calls with answers; and that
 * nothing is sent without a valid login. Each test takes its client from loggedInClient and queues
 * replies on fake before making a call. It then waits through waitForEvents for the recorder to
 * grow. Reading the response count before each call lets one loop check a fresh entry per case.
 */
#include <gtest/gtest.h>

#include "platform/media/ImageCodec.h"
#include "tests/app/harlune/socialspace/SocialSpaceFixture.h"

using kit_test::Reply;
using kit_test::SocialSpaceTest;

TEST_F(SocialSpaceTest, RepliesAreClassifiedThroughTheCall) {
  // Each body comes back as a 200 JSON reply. A retCode of 0 means data, and json is then the
  // parsed value; an error keeps json empty. For example, "true" gives {"result":"true"} with code
  // 0, while "false" gives 10000 and no json.
  struct Case {
    std::string body;
    int retCode;
    std::optional<nlohmann::json> json;  // expected jsonResponse
    std::string errorMsg;                // checked when not empty
  } cases[] = {
      {"true", 0, nlohmann::json{{"result", "true"}}, ""},
      {"false", 10000, std::nullopt, ""},
      {R"({"ret":0,"msg":"ok"})", 0, nlohmann::json{{"ret", 0}, {"msg", "ok"}}, ""},
      {R"({"ret":0,"msg":"ok","error_msg":"x"})", 0, nlohmann::json{{"ret", 0}, {"msg", "ok"}, {"error_msg", "x"}}, ""},
      {R"({"ret":100013})", 100013, std::nullopt, ""},
      {R"({"error":"x"})", 10000, std::nullopt, ""},
      {R"({"error_code":7})", 7, std::nullopt, ""},
      {R"({"error_msg":"x"})", 10000, std::nullopt, ""},
      {"[1,2]", 1, std::nullopt, "服务器返回内容不正确"},
      {"<html>busy</html>", 1, std::nullopt, "服务器返回内容不正确"},
      {"{}", 1, std::nullopt, "服务器返回内容不正确"},
  };
  client = loggedInClient();
  for (auto& c : cases) {
    // Counting first makes waitForEvents wait for exactly one new response, so no case reads the
    // previous case's entry.
    size_t before = recorder.responses.size();
    fake->enqueueReply(Reply::ok(c.body, "application/json"));
    ASSERT_TRUE(client->getUserInfo());
    ASSERT_TRUE(waitForEvents(before + 1)) << c.body;
    auto& r = *recorder.responses.back();
    EXPECT_EQ(r.retCode, c.retCode) << c.body;
    EXPECT_EQ(r.jsonResponse, c.json) << c.body;
    if (!c.errorMsg.empty()) {
      EXPECT_EQ(r.errorMsg, c.errorMsg) << c.body;
    }
    // Every nonzero code must carry some message, even where the table leaves errorMsg empty.
    if (c.retCode != 0) {
      EXPECT_FALSE(r.errorMsg.empty()) << c.body;
    }
  }
  // Only a 2xx reply is data; the service's own error keeps its code on any status.
  for (auto [status, body, retCode] : {std::tuple{500, R"({"ret":0,"msg":"ok"})", -1011},
                                       std::tuple{403, R"({"ret":100013})", 100013}}) {
    size_t before = recorder.responses.size();
    // A 500 whose body would be data at 200 maps to -1011. A 403 whose body holds ret 100013 keeps
    // that code. Neither yields json.
    fake->enqueueReply(Reply::withStatus(status, body));
    ASSERT_TRUE(client->getUserInfo());
    ASSERT_TRUE(waitForEvents(before + 1)) << status;
    EXPECT_EQ(recorder.responses.back()->retCode, retCode) << status;
    EXPECT_EQ(recorder.responses.back()->jsonResponse, std::nullopt) << status;
  }
  // A reply in the national encoding reads right.
  fake->enqueueReply(Reply::ok("{\"ret\":0,\"msg\":\"\xB3\xC9\xB9\xA6\"}", "application/json"));
  ASSERT_TRUE(client->getUserInfo());
  ASSERT_TRUE(waitForEvents(recorder.responses.size() + 1));
  // message holds the body after conversion from the national encoding, and jsonResponse is parsed
  // from that converted text.
  EXPECT_EQ(recorder.responses.back()->message, R"({"ret":0,"msg":"成功"})");
  EXPECT_EQ(recorder.responses.back()->retCode, 0);
  EXPECT_EQ((*recorder.responses.back()->jsonResponse)["msg"], "成功");
}

TEST_F(SocialSpaceTest, BodiesOfUploadFormAndGet) {
  client = loggedInClient();
  // The small JPEG and the 2x2 icon give known payloads. The expected body embeds their exact
  // bytes, with the icon as its PNG encoding.
  kit::Data jpeg = kit::encodeJPEG(kit::Image::filled(3, 2, {10, 120, 200, 255}), 0.9);
  kit::Image icon = kit::Image::filled(2, 2, {255, 0, 0, 255});
  ASSERT_TRUE(client->uploadPicWithParams({{"picture", jpeg},
                                           {"albumid", std::string()},
                                           {"title", std::string("QV相机 2026_12_14")},
                                           {"photodesc", std::string("晴天 & sun")},
                                           {"icon", icon}}));
  ASSERT_TRUE(client->addShareWithParams({{"title", std::string("a b&c")}}));
  // raw is binary data on a GET call, so it must be left out of the query and logged as an error.
  ASSERT_TRUE(client->getListPhotoWithParams({{"albumid", std::string("A 1")}, {"raw", kit::Data{1, 2}}}));
  ASSERT_TRUE(waitForEvents(3));
  auto calls = fake->calls();
  ASSERT_EQ(calls.size(), 3u);
  // Calls are keyed by path, so the checks do not depend on the order in which the three requests
  // were recorded.
  std::map<std::string, kit_test::RecordedRequest> byPath;
  for (auto& c : calls) {
    byPath[c.path] = c.request;
    EXPECT_EQ(c.authFailure, "") << c.path;
    EXPECT_EQ(c.request.header("User-Agent"), "HarluneConnect") << c.path;
  }

  // The expected multipart body lists the text parts by name, the common login fields included,
  // then the file parts by name. Each part is followed by the separator, and the empty albumid
  // still gets its own part.
  const std::string b = HarluneRequest::kBoundary;
  const std::string sep = "\r\n--" + b + "\r\n";
  std::string expected = "--" + b + "\r\n";
  std::pair<const char*, std::string> texts[] = {
      {"access_token", account().token}, {"albumid", ""},   {"format", "json"},
      {"oauth_consumer_key", account().appId}, {"openid", account().openid},
      {"photodesc", "晴天 & sun"},       {"title", "QV相机 2026_12_14"}};
  for (auto& [name, value] : texts)
    expected += std::string("Content-Disposition: form-data; name=\"") + name + "\"\r\n\r\n" + value + sep;
  kit::Data png = kit::encodePNG(icon);
  expected += "Content-Disposition: form-data; filename=\"icon\"\r\nContent-Type: image/png\r\n\r\n" +
              std::string(png.begin(), png.end()) + sep;
  expected += "Content-Disposition: form-data; filename=\"picture\"\r\nContent-Type: image/jpg\r\n\r\n" +
              std::string(jpeg.begin(), jpeg.end()) + sep;
  const auto& upload = byPath.at("/photo/upload_pic");
  EXPECT_EQ(upload.method, "POST");
  EXPECT_EQ(upload.bodyText(), expected);
  EXPECT_EQ(upload.header("Content-Type"), "multipart/form-data; boundary=" + b);
  EXPECT_EQ(upload.query, "");

  const auto& share = byPath.at("/share/add_share");
  EXPECT_EQ(share.header("Content-Type"), "application/x-www-form-urlencoded");
  // The form body is ordered by key. The token is percent-encoded, so "a b&c" becomes a%20b%26c.
  EXPECT_EQ(share.bodyText(), "access_token=" + kit::percentEncode(account().token) +
                                  "&format=json&oauth_consumer_key=" + account().appId +
                                  "&openid=" + account().openid + "&title=a%20b%26c");

  const auto& photos = byPath.at("/photo/list_photo");
  EXPECT_EQ(photos.method, "GET");
  EXPECT_TRUE(photos.body.empty());
  EXPECT_EQ(photos.queryValue("albumid"), "A 1");
  EXPECT_EQ(photos.queryValue("raw"), std::nullopt);
  EXPECT_TRUE(logContains("E>: HarluneRequest.cpp("));
  EXPECT_TRUE(logContains("can not use GET to upload a file"));
  // No log line may contain the access token.
  for (auto& line : logLines()) EXPECT_EQ(line.find(account().token), std::string::npos) << line;
}

TEST_F(SocialSpaceTest, SequenceNumbersMatchAnswersAndDroppingCancels) {
  client = loggedInClient();
  // Held long enough to be answered last, however loaded the machine.
  fake->enqueueReply(Reply::delayed(2.0, Reply::ok(R"({"ret":0})")));
  ASSERT_TRUE(client->getUserInfo());
  ASSERT_TRUE(fake->server().waitForRequests(1));
  ASSERT_TRUE(client->getListAlbum());
  ASSERT_TRUE(waitForEvents(1));
  // The second call answered first; only its entry left the table.
  EXPECT_EQ(recorder.events, std::vector<std::string>{"albums 1001 0"});
  EXPECT_TRUE(client->hasCallInFlight(1000));
  EXPECT_FALSE(client->hasCallInFlight(1001));
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(recorder.events[1], "user 1000 0");
  EXPECT_EQ(client->callsInFlight(), 0u);

  // Dropping a client with a graph call and a "me" call in flight: no answer follows.
  fake->enqueueReply(Reply::delayed(0.4, Reply::ok(R"({"ret":0})")));
  fake->enqueueReply(Reply::delayed(0.4, Reply::ok(R"({"openid":"x"})")));
  ASSERT_TRUE(client->getUserInfo());
  client->harluneDialogLoginExpirationDate(account().token, kit::Date{kit::Clock::date() + 60});
  ASSERT_TRUE(fake->server().waitForRequests(4));
  // The witness's answer comes later than the 0.4 s replies. Because it is the third and last
  // event, neither call of the dropped client produced one. Its number, 1003, continues the
  // sequence past the dropped client's calls.
  client.reset();
  auto witness = loggedInClient();
  fake->enqueueReply(Reply::delayed(0.7, Reply::ok(R"({"ret":0})")));
  ASSERT_TRUE(witness->getListAlbum());
  ASSERT_TRUE(waitForEvents(3));
  EXPECT_EQ(recorder.events.back(), "albums 1003 0");
  EXPECT_EQ(recorder.events.size(), 3u);
}

TEST_F(SocialSpaceTest, AnExpiredOrMissingLoginSendsNothing) {
  // An expiry equal to now already counts as expired; -1 puts it in the past.
  client = loggedInClient(0);  // expiry equal to now
  EXPECT_FALSE(client->isSessionValid());
  EXPECT_FALSE(client->uploadPicWithParams({{"picture", kit::Data{1}}}));
  client = loggedInClient(-1);
  EXPECT_FALSE(client->uploadPicWithParams({{"picture", kit::Data{1}}}));
  client = loggedInClient();
  client->setOpenId(std::nullopt);
  EXPECT_FALSE(client->getUserInfo());
  client->setOpenId(account().openid);
  client->setExpirationDate(std::nullopt);
  EXPECT_FALSE(client->isSessionValid());
  // The run loop is drained so that any send that had been queued would reach the server before
  // the count is checked.
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(fake->server().requestCount(), 0u);
  EXPECT_TRUE(recorder.events.empty());
}
