/*
 * Tests drive the microblog client's request builder and API wrapper against a fake service on
 * loopback. OpenApi and OpenSdkRequest send through HttpClient to the double. The double records
 * each request as a call, with its own check of the authorization, and the tests read those calls
 * back through calls() and server().requests(). Scripted random values feed the seqid and the
 * multipart boundary, in the order they are drawn. The cases cover OAuth 1.0 signing with an
 * injected nonce and timestamp, where OAuth 2 parameters are placed, refusal when credentials are
 * missing, the exact picture body, the mapping of replies to error numbers, and posts that are
 * stopped or dropped mid-flight.
 */
#include <gtest/gtest.h>

#include "app/harlune/OpenApi.h"
#include "app/harlune/OpenSdkOauth.h"
#include "app/harlune/OpenSdkRequest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"
#include "tests/app/harlune/microblog/MicroblogFixture.h"
#include "tests/support/Waits.h"

using kit_test::FakeMicroblog;
using kit_test::MicroblogTest;
using kit_test::Reply;

namespace {

// Copies one account's keys, token, token secret and open id into an OpenSdkOauth, for tests that
// call OpenSdkRequest directly rather than through OpenApi.
OpenSdkOauth credentials(const FakeMicroblog::Account& a) {
  OpenSdkOauth oauth(a.appKey, a.appSecret);
  oauth.setAccessToken(a.token);
  oauth.setAccessSecret(a.tokenSecret);
  oauth.setOpenid(a.openid);
  return oauth;
}

// Keeps only the names, in their original order, so assertions check which parameters appear and
// in what order, regardless of their values.
std::vector<std::string> names(const std::vector<kit::QueryItem>& items) {
  std::vector<std::string> out;
  for (auto& i : items) out.push_back(i.name);
  return out;
}

// Shared by every API in a test. Outcomes are appended in the order the callbacks arrive, so a
// list holding one entry proves exactly one callback fired.
class Recorder : public OpenApiDelegate {
 public:
  std::vector<int> outcomes;  // 0 for success, else the error number
  void YomiWeiBoDidSuccess(OpenApi&) override { outcomes.push_back(0); }
  void YomiWeiBoDidFailedWithErrorcode(OpenApi&, int code) override { outcomes.push_back(code); }
};

}  // namespace


class MicroblogRequestTest : public MicroblogTest {};

TEST_F(MicroblogRequestTest, OAuth1GetOfTheCoreExampleCarriesItsSignature) {
  // The values of the OAuth Core 1.0 example, nonce and timestamp injected.
  FakeMicroblog::Account a;
  a.host = "photos.example.net";
  a.appKey = "dpx95u4j0o4d8s18";
  a.appSecret = "kd24iq12o263ja94";
  a.token = "nnpp935s01sl7vtp";
  a.tokenSecret = "pfsferu6ol9j7j98";
  useAccount(a);
  OpenSdkRequest request;
  // A fixed nonce and timestamp make the HMAC-SHA1 signature deterministic, so the whole target
  // string can be compared literally.
  request.setStampForTesting(OpenSdkRequest::Stamp{"kllo9940pd9333jh", "1191242096"});
  uint16_t ret = 0;
  // Type 1 selects OAuth 1.0: the signed oauth_ parameters travel in the query string of the GET.
  request.sendApiRequestHttpMethodOauthParamsFilesOauthTypeRetCode(
      "http://photos.example.net/photos", "GET", credentials(a),
      {{"file", "vacation.jpg"}, {"size", "original"}}, std::nullopt, 1, &ret);
  auto requests = fake().server().requests();
  ASSERT_EQ(requests.size(), 1u);
  // The parameters are sorted by name, with the call's own params mixed in among the oauth_ ones.
  // oauth_signature is appended last, with its base64 characters percent-encoded.
  EXPECT_EQ(requests[0].target,
            "/photos?file=vacation.jpg&oauth_consumer_key=dpx95u4j0o4d8s18&oauth_nonce=kllo9940pd9333jh"
            "&oauth_signature_method=HMAC-SHA1&oauth_timestamp=1191242096&oauth_token=nnpp935s01sl7vtp"
            "&oauth_version=1.0&size=original&oauth_signature=tR3%2BTy81lMeYAr%2FFid0kMTYa%2FWM%3D");
  EXPECT_EQ(ret, OpenSdkRequest::kRetCodeFailed);  // the double knows no such path

  // A signed API call passes the double's own check of the signature.
  OpenApi api(a.appKey, a.appSecret, a.token, a.tokenSecret, "", 1);
  EXPECT_EQ(api.getUserInfo("xml"), a.name);
  auto calls = fake().calls();
  ASSERT_EQ(calls.size(), 1u);
  // An empty authFailure means the double recomputed the signature and it matched.
  EXPECT_TRUE(calls[0].oauth1);
  EXPECT_EQ(calls[0].authFailure, "");
}

TEST_F(MicroblogRequestTest, OAuth1SigningSetOrderAndPort) {
  OpenSdkRequest request;
  request.setStampForTesting(OpenSdkRequest::Stamp{"1", "2"});
  std::string query;
  // The result is the address without a query; the signed query is filled into the out-parameter
  // instead, even for a POST.
  auto address = request.getRequestUrlHttpMethodAppkeyAppSecretAccessTokenAccessSecretParamsQueryString(
      "http://open.test:8080/api/t/add", "POST", "k", "s", "t", "ts",
      {{"format", "xml"}, {"content", "a b"}}, query);
  EXPECT_EQ(address, "http://open.test:8080/api/t/add");
  // Sorted parameters first, then oauth_signature last. "content" comes before "format" because
  // the sort is by name, not by the order the caller passed them.
  EXPECT_EQ(names(kit::parseQuery(query)),
            (std::vector<std::string>{"content", "format", "oauth_consumer_key", "oauth_nonce",
                                      "oauth_signature_method", "oauth_timestamp", "oauth_token",
                                      "oauth_version", "oauth_signature"}));
  // The port stays even when it is the scheme's own; the query never enters the address.
  std::string normalUrl, normalQuery;
  // The static signer takes the parsed Url. normalUrl keeps the explicit ":80" and drops "?x=1",
  // and normalQuery holds only the params that were passed, "a=1".
  OpenSdkRequest::generateRequestSignatureAppSecretAccessSecretHttpMethodParamsNormalUrlNormalQueryString(
      *kit::Url::parse("http://open.test:80/p?x=1"), "s", "", "GET", {{"a", "1"}}, normalUrl, normalQuery);
  EXPECT_EQ(normalUrl, "http://open.test:80/p");
  EXPECT_EQ(normalQuery, "a=1");
}

TEST_F(MicroblogRequestTest, OAuth2CallsCarryTheSixParametersInTheAddress) {
  // The final argument 0 selects OAuth 2. The token secret is empty, and the open id is required
  // in this mode.
  OpenApi api(account().appKey, account().appSecret, account().token, "", account().openid, 0);
  kit::Random::scriptForTesting({5});
  EXPECT_EQ(api.getUserInfo("xml"), account().name);
  EXPECT_EQ(api.retCode(), OpenSdkRequest::kRetCodeOk);
  EXPECT_TRUE(api.addFriendWithID("xml", "official"));
  auto calls = fake().calls();
  ASSERT_EQ(calls.size(), 2u);
  std::vector<std::string> six{"access_token",  "clientip", "oauth_consumer_key",
                               "oauth_version", "openid",   "scope"};
  // GET: the six, then the call's own after "&".
  auto get = names(calls[0].request.queryItems());
  // The first six names arrive sorted. "clientip" appears both among the six and among the call's
  // own parameters, so the name list holds it twice.
  EXPECT_EQ(std::vector<std::string>(get.begin(), get.begin() + 6), six);
  EXPECT_EQ(std::vector<std::string>(get.begin() + 6, get.end()),
            (std::vector<std::string>{"appfrom", "clientip", "format", "seqid"}));
  EXPECT_EQ(calls[0].request.queryValue("seqid"), std::to_string(5 + 123456));
  EXPECT_EQ(calls[0].authFailure, "");
  // POST: the six in the address, its own in a form body.
  EXPECT_EQ(calls[1].request.method, "POST");
  // For a POST the address carries only the six. The call's own parameters, including the friend's
  // "name", move into the url-encoded form body.
  EXPECT_EQ(names(calls[1].request.queryItems()), six);
  EXPECT_EQ(calls[1].request.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(names(calls[1].request.formItems()),
            (std::vector<std::string>{"appfrom", "clientip", "format", "name", "seqid"}));
  EXPECT_EQ(calls[1].authFailure, "");
  // An rfind at position 0 tests for a prefix: the target must start with the friend-add path
  // followed by a query.
  EXPECT_EQ(calls[1].request.target.rfind("/api/friends/add?", 0), 0u);
}

TEST_F(MicroblogRequestTest, MissingCredentialsSendNothing) {
  struct Case {
    const char* what;
    std::string token, secret, openid;
    uint16_t type;
  } cases[] = {
      {"OAuth 1.0 without a token secret", "t", "", "o", 1},
      {"OAuth 2 without an open id", "t", "", "", 0},
      {"no token", "", "s", "o", 0},
  };
  for (auto& c : cases) {
    OpenSdkOauth oauth("k", "s");
    oauth.setAccessToken(c.token);
    oauth.setAccessSecret(c.secret);
    oauth.setOpenid(c.openid);
    OpenSdkRequest request;
    // The 77 sentinel proves that a refused request leaves the caller's return code untouched.
    uint16_t ret = 77;
    EXPECT_EQ(request.sendApiRequestHttpMethodOauthParamsFilesOauthTypeRetCode(
                  "https://" + account().host + "/api/user/info", "GET", oauth, {}, std::nullopt,
                  c.type, &ret),
              std::nullopt)
        << c.what;
    EXPECT_EQ(ret, 77) << c.what;
  }
  // The picture post without an open id: no traffic, no callback.
  Recorder recorder;
  OpenApi api(account().appKey, account().appSecret, account().token, "", "", 0);
  api.setDelegate(&recorder);
  // The picture upload uses OAuth 2 with an empty open id, so it has to be refused before anything
  // is sent.
  api.publishWeiboWithImageWeiboContentJingWeiFormatClientipSyncflag({1, 2}, "x", "", "", "xml", "CLIENTIP", "1");
  EXPECT_FALSE(api.openSdkRequest().isPosting());
  // Draining the run loop gives any queued delegate callback a chance to fire before the test
  // asserts that none came.
  kit::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(recorder.outcomes.empty());
  EXPECT_EQ(fake().server().requestCount(), 0u);
}

class MicroblogPictureTest : public MicroblogTest {
 protected:
  // Builds an OAuth 2 API that reports to the fixture's shared recorder. Each test creates new
  // instances, so every post starts from a fresh request object.
  std::unique_ptr<OpenApi> newApi() {
    auto api = std::make_unique<OpenApi>(account().appKey, account().appSecret, account().token, "",
                                         account().openid, 0);
    api->setDelegate(&recorder);
    return api;
  }
  // By default it posts a tiny four-byte payload. The content mixes non-ASCII text with "&" so
  // that encoding shows up in the body.
  void post(OpenApi& api, const kit::Data& jpeg = {0xFF, 0xD8, 0xFF, 0xD9}) {
    api.publishWeiboWithImageWeiboContentJingWeiFormatClientipSyncflag(jpeg, "好天气 & sun", "", "",
                                                                       "xml", "CLIENTIP", "1");
  }
  // Returns waitUntil's result. nodiscard forces callers to assert on it instead of running on
  // after a wait that failed.
  [[nodiscard]] bool waitForOutcome() {
    return kit_test::waitUntil([&] { return !recorder.outcomes.empty(); });
  }
  Recorder recorder;
};

TEST_F(MicroblogPictureTest, SendsTheBodyByteForByte) {
  kit::Image image = kit::Image::filled(4, 3, {200, 40, 10, 255});
  kit::Data jpeg = kit::encodeJPEG(image, 0.8);
  ASSERT_FALSE(jpeg.empty());
  kit::Random::scriptForTesting({10, 20});  // seqid, then the boundary
  auto api = newApi();
  post(*api, jpeg);
  ASSERT_TRUE(waitForOutcome());
  EXPECT_EQ(recorder.outcomes, std::vector<int>{0});

  // The second scripted value, 20, becomes the boundary: 20 + 123400 gives "Boundary-123420".
  std::string boundary = "Boundary-" + std::to_string(20 + 123400);
  std::string expected;
  // All eight text fields are in name order, and the empty jing and wei are sent as empty parts
  // rather than left out.
  std::pair<const char*, std::string> fields[] = {
      {"appfrom", "ios-sdk1.2"}, {"clientip", "CLIENTIP"}, {"content", "好天气 & sun"},
      {"format", "xml"},         {"jing", ""},             {"seqid", std::to_string(10 + 123456)},
      {"syncflag", "1"},         {"wei", ""}};
  // Each part starts with CRLF followed by "--" and the boundary, so the body itself begins with
  // CRLF.
  for (auto& [name, value] : fields)
    expected += "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value;
  expected += "\r\n--" + boundary + "\r\n";
  expected += "Content-Disposition: form-data; name=\"pic\"; filename=\"yomiweibo.jpg\"\r\n";
  expected += "Content-Type: \"application/octet-stream\"\r\n\r\n";
  expected += std::string(jpeg.begin(), jpeg.end());
  expected += "\r\n--" + boundary + "\r\n";

  auto calls = fake().calls();
  ASSERT_EQ(calls.size(), 1u);
  const auto& r = calls[0].request;
  EXPECT_EQ(r.path, "/api/t/add_pic");
  EXPECT_EQ(r.bodyText(), expected);
  EXPECT_EQ(r.header("Content-Type"), "multipart/form-data; boundary=" + boundary);
  // Content-Length counts bytes of the expected body, so the UTF-8 content and the raw JPEG bytes
  // count byte by byte.
  EXPECT_EQ(r.header("Content-Length"), std::to_string(expected.size()));
  // The double parses the multipart body back out, so the picture and the params are checked from
  // the server's side too.
  EXPECT_EQ(calls[0].picture, jpeg);
  EXPECT_EQ(calls[0].params.at("content"), "好天气 & sun");
  EXPECT_EQ(calls[0].authFailure, "");
}

TEST_F(MicroblogPictureTest, ReportsTheServicesErrorNumber) {
  struct Case {
    Reply reply;
    int outcome;
  } cases[] = {
      {Reply::ok(FakeMicroblog::xmlReply(0, 0, "ok", "")), 0},
      {Reply::ok(FakeMicroblog::xmlReply(4, 36, "bad token", "")), 36},
      {Reply::ok(R"({"ret":0,"errcode":0})"), -1},
      {Reply::withStatus(500, FakeMicroblog::xmlReply(0, 0, "ok", "")), -1},  // only 2xx is data
      {Reply::withStatus(403, FakeMicroblog::xmlReply(4, 36, "bad token", "")), 36},
  };
  for (auto& c : cases) {
    // The handler is replaced on every iteration. It captures c by reference, which is valid
    // because each iteration waits for its outcome before the loop moves on.
    fake().onApi("t/add_pic", [&](const kit_test::MicroblogCall&) { return c.reply; });
    recorder.outcomes.clear();
    auto api = newApi();
    post(*api);
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(recorder.outcomes, std::vector<int>{c.outcome});
    // The posting flag is already cleared by the time the outcome reaches the delegate.
    EXPECT_FALSE(api->openSdkRequest().isPosting());
  }
  recorder.outcomes.clear();
  kit::HttpClient::setSimulatesNoConnection(true);
  auto api = newApi();
  post(*api);
  ASSERT_TRUE(waitForOutcome());
  EXPECT_EQ(recorder.outcomes, std::vector<int>{-1009});
  // No log line written during these posts, including the failed ones, may contain the access
  // token.
  for (auto& line : logLines()) EXPECT_EQ(line.find(account().token), std::string::npos) << line;
}

TEST_F(MicroblogPictureTest, StoppingOrDroppingThePostGivesNoCallback) {
  fake().onApi("t/add_pic", [](const kit_test::MicroblogCall&) {
    // A 0.5 s delay keeps both replies pending while one post is stopped and the other is dropped.
    return Reply::delayed(0.5, Reply::ok(FakeMicroblog::xmlReply(0, 0, "ok", "")));
  });
  auto stopped = newApi();
  post(*stopped);
  auto dropped = newApi();
  post(*dropped);
  // The test waits until both requests have reached the server, so the stop and the drop happen
  // mid-flight rather than before sending.
  ASSERT_TRUE(fake().server().waitForRequests(2));
  stopped->disconnect();
  dropped.reset();
  // A third post shows when the held replies would have arrived.
  fake().onApi("t/add_pic", [](const kit_test::MicroblogCall&) {
    // The 0.8 s delay outlasts the 0.5 s hold. By the time the witness reports, the other two
    // replies were due, so a single outcome of 0 shows that neither of them called back.
    return Reply::delayed(0.8, Reply::ok(FakeMicroblog::xmlReply(0, 0, "ok", "")));
  });
  auto witness = newApi();
  post(*witness);
  ASSERT_TRUE(waitForOutcome());
  EXPECT_EQ(recorder.outcomes, std::vector<int>{0});
  EXPECT_FALSE(stopped->openSdkRequest().isPosting());
}
