// Redirects the client follows by itself: what each hop sends (cookies, Host) and where
// it goes, and what still bounds the whole chain. What becomes of the caller's headers on
// a hop is the web view's rule too, and is checked through both clients with the web
// view's tests (RedirectRuleTest).
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/Cookie.h"
#include "platform/foundation/HttpClient.h"
#include "tests/fakes/LoopbackServer.h"
#include "tests/platform/foundation/http/HttpTestFixture.h"

using kit::HttpClient;
using kit::HttpError;
using kit::HttpRequest;
using kit::HttpResult;
using kit_test::LoopbackServer;
using kit_test::RecordedRequest;
using kit_test::Reply;

namespace {

class HttpRedirectTest : public kit_test::HttpTestFixture {
 protected:
  static Reply redirect(int status, const std::string& location) {
    return Reply::withStatus(status, "moved").header("Location", location);
  }

  static void storeCookie(const std::string& name, const std::string& host) {
    kit::Cookie cookie;
    cookie.name = name;
    cookie.value = "1";
    cookie.domain = host;
    kit::CookieStore::shared().setCookie(cookie);
  }

  // The names of the cookies a request carried, sorted.
  static std::vector<std::string> cookieNames(const RecordedRequest& request) {
    std::vector<std::string> names;
    std::string header = request.header("Cookie").value_or("");
    for (size_t at = 0; at < header.size();) {
      size_t end = header.find(';', at);
      if (end == std::string::npos) end = header.size();
      std::string pair = header.substr(at, end - at);
      while (!pair.empty() && pair.front() == ' ') pair.erase(0, 1);
      names.push_back(pair.substr(0, pair.find('=')));
      at = end + 1;
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  LoopbackServer a, b;
};

using Names = std::vector<std::string>;

// Cookies belong to a host, whatever its port: a hop to another host is sent that host's
// own cookies, a hop to another port of the same host the same ones, each with what the
// redirect replies before it set.
TEST_F(HttpRedirectTest, EachHopSendsTheCookiesStoredForItsOwnAddress) {
  storeCookie("numeric", "127.0.0.1");
  storeCookie("named", "localhost");
  struct Case {
    const char* what;
    std::string to;
    Names cookies;
  } cases[] = {
      {"another host", "http://localhost:" + std::to_string(b.port()) + "/land", {"named"}},
      {"another port of the same host", b.url("/land"), {"numeric", "set-by-hop"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    b.clearRequests();
    a.enqueue(redirect(302, c.to).header("Set-Cookie", "set-by-hop=1; Path=/"));
    b.enqueue(Reply::ok("landed"));
    HttpResult r = fetch(HttpRequest(a.url("/start")));
    EXPECT_EQ(r.text(), "landed");
    ASSERT_EQ(b.requestCount(), 1u);
    EXPECT_EQ(cookieNames(b.requests()[0]), c.cookies);
  }
}

// Hops between two overridden names, there and back: each goes through its own host's
// override with that host in the Host header, sends that host's cookies, including those
// set by an earlier hop of the chain, and the caller sees the last hop only.
TEST_F(HttpRedirectTest, HopsBetweenOverriddenHostsEachGoThroughTheirOwnOverride) {
  a.takeOverHost("a.example.test");
  b.takeOverHost("b.example.test");
  storeCookie("a-stored", "a.example.test");
  storeCookie("b-stored", "b.example.test");
  a.on("GET", "/start", redirect(302, "http://b.example.test:8080/mid").header("Set-Cookie", "a-hop=1; Path=/"));
  b.on("GET", "/mid", redirect(303, "/back").header("Set-Cookie", "b-hop=1; Path=/"));
  b.on("GET", "/back", redirect(301, "https://a.example.test/end?x=1"));
  a.on("GET", "/end", Reply::ok("end").header("X-Hop", "last"));

  std::vector<std::string> events;
  bool ended = false;
  kit::HttpHandlers h;
  h.onResponse = [&](const kit::HttpResponse& r) {
    events.push_back("response " + std::to_string(r.status) + " " + r.url + " " + r.header("X-Hop").value_or("?"));
  };
  h.onData = [&](const kit::Data& d) { events.push_back("data " + std::string(d.begin(), d.end())); };
  h.onFinish = [&] { ended = true; };
  h.onFailure = [&](const HttpError& e) {
    events.push_back("failure " + std::to_string(e.code) + " " + e.message);
    ended = true;
  };
  HttpClient::start(HttpRequest("http://a.example.test/start"), h);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return ended; }, 10));
  EXPECT_EQ(events, (std::vector<std::string>{"response 200 https://a.example.test/end?x=1 last", "data end"}));

  auto atA = a.requests();
  auto atB = b.requests();
  ASSERT_EQ(atA.size(), 2u);
  ASSERT_EQ(atB.size(), 2u);
  EXPECT_EQ(atA[0].header("Host"), "a.example.test");
  EXPECT_EQ(cookieNames(atA[0]), (Names{"a-stored"}));
  EXPECT_EQ(atB[0].target, "/mid");
  EXPECT_EQ(atB[0].header("Host"), "b.example.test:8080");
  EXPECT_EQ(cookieNames(atB[0]), (Names{"b-stored"}));
  EXPECT_EQ(atB[1].target, "/back");
  EXPECT_EQ(atB[1].header("Host"), "b.example.test:8080");
  EXPECT_EQ(cookieNames(atB[1]), (Names{"b-hop", "b-stored"}));
  EXPECT_EQ(atA[1].target, "/end?x=1");
  EXPECT_EQ(atA[1].header("Host"), "a.example.test");
  EXPECT_EQ(cookieNames(atA[1]), (Names{"a-hop", "a-stored"}));
}

// Ten redirects are followed, the eleventh fails; hops that each answer in time still end
// at the deadline of the whole request.
TEST_F(HttpRedirectTest, AChainKeepsItsLimitOfHopsAndItsDeadline) {
  a.setHandler([&](const RecordedRequest& r) -> std::optional<Reply> {
    int left = std::stoi(r.path.substr(1));
    if (left == 0) return Reply::ok("arrived");
    bool slow = r.query == "slow";
    Reply hop = redirect(302, a.url("/" + std::to_string(left - 1) + (slow ? "?slow" : "")));
    return slow ? Reply::delayed(0.2, hop) : hop;
  });
  struct Case {
    const char* what;
    std::string path;
    double deadline;
    int code;
  } cases[] = {
      {"ten redirects", "/10", 0, 0},
      {"eleven redirects", "/11", 0, HttpError::HTTPTooManyRedirects},
      {"hops slower together than the deadline", "/3?slow", 0.5, HttpError::TimedOut},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    HttpRequest request(a.url(c.path));
    request.timeout = 5;
    request.deadline = c.deadline;
    HttpResult r = fetch(request);
    EXPECT_EQ(r.errorCode(), c.code);
    if (!c.code) {
      EXPECT_EQ(r.text(), "arrived");
      EXPECT_EQ(r.response.url, a.url("/0"));
    }
  }
}

}  // namespace
