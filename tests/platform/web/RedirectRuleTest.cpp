// The rule both clients follow on a redirect, checked through each of them: the HTTP
// client following a read by itself and the web view following a page load hop by hop.
// What the caller's headers do on a hop to the same or another origin, and which
// cookies a hop carries when the caller gave some of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>

#include "platform/foundation/Cookie.h"
#include "platform/foundation/HttpClient.h"
#include "tests/platform/web/WebTestSupport.h"

namespace {

using kit::HttpRequest;
using kit_test::LoopbackServer;
using kit_test::RecordedRequest;
using kit_test::Reply;

enum class Client { Http, Web };

void PrintTo(Client client, std::ostream* out) { *out << (client == Client::Http ? "HttpClient" : "WebView"); }

class RedirectRuleTest : public kit_test::WebTest, public ::testing::WithParamInterface<Client> {
 protected:
  void TearDown() override {
    kit::CookieStore::shared().removeAll();
    kit_test::WebTest::TearDown();
  }

  // Sends `request` through the client under test and waits until its chain has ended
  // with the last hop's page.
  void send(const HttpRequest& request) {
    if (GetParam() == Client::Web) {
      delegate.events.clear();
      web->loadRequest(request);
      ASSERT_TRUE(waitForEnd());
      ASSERT_EQ(delegate.events.back(), "finish");
      return;
    }
    std::optional<kit::HttpResult> result;
    kit::HttpClient::fetch(request, [&](const kit::HttpResult& r) { result = r; });
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return result.has_value(); }, 10));
    ASSERT_TRUE(result->succeeded()) << result->errorCode() << " " << result->response.status;
  }

  // The "name=value" pairs of a request's Cookie header, sorted.
  static std::vector<std::string> cookiePairs(const RecordedRequest& request) {
    std::vector<std::string> pairs;
    std::string header = request.header("Cookie").value_or("");
    for (size_t at = 0; at < header.size();) {
      size_t end = std::min(header.find(';', at), header.size());
      std::string pair = header.substr(at, end - at);
      pair.erase(0, pair.find_first_not_of(' '));
      if (!pair.empty()) pairs.push_back(pair);
      at = end + 1;
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }

  LoopbackServer other;
};

INSTANTIATE_TEST_SUITE_P(BothClients, RedirectRuleTest, ::testing::Values(Client::Http, Client::Web),
                         ::testing::PrintToStringParamName());

// The caller's credentials, Cookie and Host header are for the origin it named: a hop to
// another scheme, host or port goes without them, a hop on the same origin keeps them.
// Every other header goes on either way.
TEST_P(RedirectRuleTest, AHopToAnotherOriginLeavesTheCallersOriginHeadersBehind) {
  server.takeOverHost("a.example.test");
  other.takeOverHost("b.example.test");
  struct Case {
    const char* what;
    int status;
    std::string from, to;
    LoopbackServer* lands;
    std::string host;  // the Host header the last hop is sent on another origin
    bool sameOrigin;
  } cases[] = {
      {"a path of the same origin", 302, "http://a.example.test/start", "/next", &server, "", true},
      {"the default port written out", 301, "http://a.example.test/start", "http://a.example.test:80/next", &server,
       "", true},
      {"the host in capitals", 307, "http://a.example.test/start", "http://A.EXAMPLE.TEST/next", &server, "", true},
      {"another port", 308, "http://a.example.test/start", "http://a.example.test:8080/next", &server,
       "a.example.test:8080", false},
      {"another scheme", 303, "http://a.example.test/start", "https://a.example.test/next", &server, "a.example.test",
       false},
      {"another host", 302, "http://a.example.test/start", "http://b.example.test/next", &other, "b.example.test",
       false},
      {"another loopback port", 307, server.url("/start"), other.url("/next"), &other,
       "127.0.0.1:" + std::to_string(other.port()), false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.status));
    server.clearRequests();
    other.clearRequests();
    server.enqueue(redirect(c.status, c.to));
    c.lands->on("GET", "/next", Reply::ok("next"));
    HttpRequest request(c.from);
    request.setHeader("Authorization", "Bearer secret");
    request.setHeader("Proxy-Authorization", "Basic c2VjcmV0");
    request.setHeader("Cookie", "given=1");
    request.setHeader("Host", "a.example.test");
    request.setHeader("X-Trace", "t-1");
    request.setHeader("Accept-Language", "zh-Hans");
    send(request);

    ASSERT_FALSE(c.lands->requests().empty());
    auto hop = c.lands->requests().back();
    EXPECT_EQ(hop.target, "/next");
    EXPECT_EQ(hop.header("X-Trace"), "t-1");
    EXPECT_EQ(hop.header("Accept-Language"), "zh-Hans");
    if (c.sameOrigin) {
      EXPECT_EQ(hop.header("Authorization"), "Bearer secret");
      EXPECT_EQ(hop.header("Proxy-Authorization"), "Basic c2VjcmV0");
      EXPECT_EQ(hop.header("Cookie"), "given=1");
      EXPECT_EQ(hop.header("Host"), "a.example.test");
    } else {
      EXPECT_FALSE(hop.header("Authorization").has_value());
      EXPECT_FALSE(hop.header("Proxy-Authorization").has_value());
      EXPECT_FALSE(hop.header("Cookie").has_value());
      EXPECT_EQ(hop.header("Host"), c.host);
    }
  }
}

// Every hop is sent the cookies stored for its address together with the caller's own,
// each name once: the first hop those stored before it, a same-origin hop also those its
// redirect just set. A cookie the redirect set goes with the server's new value, not the
// caller's older one.
TEST_P(RedirectRuleTest, AHopCarriesTheCallersCookiesWithThoseStoredAndThoseTheRedirectSet) {
  kit::Cookie stored;
  stored.name = "stored";
  stored.value = "1";
  stored.domain = "127.0.0.1";
  kit::CookieStore::shared().setCookie(stored);
  server.on("GET", "/start",
            redirect(302, "/next").header("Set-Cookie", "fresh=1; Path=/").header("Set-Cookie", "shared=server; Path=/"));
  server.on("GET", "/next", Reply::ok("next"));
  HttpRequest request(server.url("/start"));
  request.setHeader("Cookie", "given=1; shared=caller");
  send(request);

  auto hops = server.requests();
  ASSERT_EQ(hops.size(), 2u);
  EXPECT_EQ(cookiePairs(hops[0]), (std::vector<std::string>{"given=1", "shared=caller", "stored=1"}));
  EXPECT_EQ(hops[1].target, "/next");
  EXPECT_EQ(cookiePairs(hops[1]), (std::vector<std::string>{"fresh=1", "given=1", "shared=server", "stored=1"}));
}

}  // namespace
