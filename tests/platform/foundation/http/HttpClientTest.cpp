#include "platform/foundation/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "platform/foundation/Cookie.h"
#include "platform/foundation/Queue.h"
#include "tests/fakes/LoopbackServer.h"
#include "tests/platform/foundation/http/HttpTestFixture.h"
#include "tests/support/TestEnv.h"

using kit::HttpClient;
using kit::HttpError;
using kit::HttpRequest;
using kit::HttpResult;
using kit_test::LoopbackServer;
using kit_test::Reply;

namespace {

class HttpClientTest : public kit_test::HttpTestFixture {
 protected:
  LoopbackServer server;
};

TEST_F(HttpClientTest, DeliversResponseDataThenFinishOnTheMainLoopInOrder) {
  server.on("GET", "/hello", Reply::withStatus(201, "payload").header("X-Kind", "test"));
  std::vector<std::string> events;
  bool allOnMain = true;
  bool finished = false;
  kit::HttpHandlers h;
  h.onResponse = [&](const kit::HttpResponse& r) {
    allOnMain &= kit::RunLoop::main().isMainThread();
    events.push_back("response " + std::to_string(r.status) + " " + r.header("x-kind").value_or("?"));
  };
  h.onData = [&](const kit::Data& d) {
    allOnMain &= kit::RunLoop::main().isMainThread();
    events.push_back("data " + std::string(d.begin(), d.end()));
  };
  h.onFinish = [&] {
    events.push_back("finish");
    finished = true;
  };
  h.onFailure = [&](const HttpError& e) { events.push_back("failure " + std::to_string(e.code)); };
  HttpClient::start(HttpRequest(server.url("/hello?a=1")), h);

  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return finished; }));
  EXPECT_TRUE(allOnMain);
  EXPECT_EQ(events, (std::vector<std::string>{"response 201 test", "data payload", "finish"}));
  ASSERT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(server.requests()[0].query, "a=1");
}

TEST_F(HttpClientTest, SendsExactlyTheCallersBytesAndHeaders) {
  HttpRequest request(server.url("/upload"), "POST");
  request.body = {0x1f, 0x8b, 0x00, 0xff, '\r', '\n'};
  request.setHeader("Content-Encoding", "gzip");
  HttpResult result = fetch(request);
  EXPECT_TRUE(result.succeeded());

  ASSERT_EQ(server.requestCount(), 1u);
  auto seen = server.requests()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.path, "/upload");
  EXPECT_EQ(seen.rawBody, request.body);
  EXPECT_EQ(seen.header("Content-Encoding"), "gzip");
  // No form content type, no 100-continue handshake added behind the caller's back.
  EXPECT_FALSE(seen.header("Content-Type").has_value());
  EXPECT_FALSE(seen.header("Expect").has_value());
}

TEST_F(HttpClientTest, HttpErrorStatusIsAResponseNotAFailure) {
  server.setDefaultReply(Reply::withStatus(500, "oops"));
  HttpResult result = fetch(HttpRequest(server.url("/x")));
  EXPECT_TRUE(result.ok());
  EXPECT_FALSE(result.succeeded());
  EXPECT_EQ(result.response.status, 500);
  EXPECT_EQ(result.text(), "oops");
}

// A request that sends something is never sent again elsewhere behind the caller's
// back (as a GET, or with the same signed header): its redirect comes back as the
// result, for the caller to judge. A read still follows.
TEST_F(HttpClientTest, OnlyAReadFollowsARedirect) {
  for (const char* method : {"GET", "POST", "PUT", "DELETE", "PATCH"}) server.on(method, "/landed", Reply::ok("landed"));
  auto redirect = [&](int status) {
    server.clearRequests();
    server.enqueue(Reply::withStatus(status, "moved").header("Location", "/landed"));
  };
  for (int status : {301, 302, 303, 307, 308}) {
    for (const char* method : {"POST", "PUT", "DELETE", "PATCH"}) {
      SCOPED_TRACE(std::string(method) + " answered " + std::to_string(status));
      redirect(status);
      HttpRequest request(server.url("/send"), method);
      request.body = {'x', '=', '1'};
      request.setHeader("Authorization", "OAuth oauth_nonce=\"once\"");
      HttpResult r = fetch(request);
      EXPECT_TRUE(r.ok());
      EXPECT_FALSE(r.succeeded());
      EXPECT_EQ(r.response.status, status);
      EXPECT_EQ(r.response.header("Location"), "/landed");
      EXPECT_EQ(r.text(), "moved");
      EXPECT_EQ(server.requestCount(), 1u);
    }
    redirect(status);
    HttpResult read = fetch(HttpRequest(server.url("/page")));
    EXPECT_TRUE(read.succeeded()) << status;
    EXPECT_EQ(read.text(), "landed") << status;
    EXPECT_EQ(server.requestCount(), 2u) << status;
  }
  redirect(302);
  HttpRequest waited(server.url("/send"), "POST");
  waited.body = {'x'};
  EXPECT_EQ(HttpClient::sendSynchronous(waited).response.status, 302);
  EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HttpClientTest, EachFailureCodeComesFromARealCase) {
  int refusedPort;
  {
    LoopbackServer gone;
    refusedPort = gone.port();
  }
  server.setDefaultReply(Reply::delayed(5));
  struct Case {
    const char* what;
    std::function<HttpRequest()> make;
    int code;
  };
  std::vector<Case> cases = {
      {"refused port", [&] { return HttpRequest("http://127.0.0.1:" + std::to_string(refusedPort) + "/"); },
       HttpError::CannotConnectToHost},
      {".invalid host", [] { return HttpRequest("http://statistics.invalid/CamLog"); },
       HttpError::CannotFindHost},
      {"reply later than the time-out",
       [&] {
         HttpRequest r(server.url("/slow"));
         r.timeout = 0.3;
         return r;
       },
       HttpError::TimedOut},
      {"not a URL", [] { return HttpRequest("no address at all"); }, HttpError::BadURL},
      {"no host", [] { return HttpRequest("http:///path"); }, HttpError::BadURL},
      {"other scheme", [] { return HttpRequest("ftp://127.0.0.1/file"); }, HttpError::UnsupportedURL},
  };
  for (auto& c : cases) {
    HttpResult r = fetch(c.make());
    ASSERT_TRUE(r.error.has_value()) << c.what;
    EXPECT_EQ(r.error->code, c.code) << c.what << ": " << r.error->message;
  }

  HttpClient::setSimulatesNoConnection(true);
  HttpResult offline = fetch(HttpRequest(server.url("/")));
  EXPECT_EQ(offline.errorCode(), HttpError::NotConnectedToInternet);
  EXPECT_EQ(server.requests().size(), 1u);  // only the slow one reached the server
}

// A server that keeps sending a little never lets the idle time-out run out; the
// deadline ends the request all the same, whether given or taken from the time-out.
// Bodies trickle in 20 pieces 50 ms apart, 1 s in all.
TEST_F(HttpClientTest, ARequestThatTricklesEndsAtItsDeadline) {
  std::string body(20, 'x');
  server.setDefaultReply(Reply::inPieces(Reply::ok(body), 20, 0.05));
  struct Case {
    const char* what;
    double timeout, deadline;
    int code;
  } cases[] = {
      {"a deadline shorter than the trickle", 1, 0.3, HttpError::TimedOut},
      {"the default deadline, four idle time-outs", 0.1, 0, HttpError::TimedOut},
      {"a deadline longer than the trickle", 1, 30, 0},
  };
  for (auto& c : cases) {
    HttpRequest request(server.url("/trickle"));
    request.timeout = c.timeout;
    request.deadline = c.deadline;
    HttpResult r = fetch(request);
    EXPECT_EQ(r.errorCode(), c.code) << c.what;
    if (!c.code) {
      EXPECT_EQ(r.text(), body) << c.what;
    }
  }
  HttpRequest waited(server.url("/trickle"));
  waited.deadline = 0.3;
  EXPECT_EQ(HttpClient::sendSynchronous(waited).errorCode(), HttpError::TimedOut);
}

// A machine whose only routes go through loopback is offline: every request off the
// machine fails as no connection (not as a missing host), loopback still answers.
TEST_F(HttpClientTest, AMachineWithoutARouteOffItIsNotConnected) {
  auto tables = [&](const char* ipv4, const char* ipv6) {
    std::string folder = dirs().file("net");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/route") << "Iface\tDestination\tGateway\tFlags\n" << ipv4;
    std::ofstream(folder + "/ipv6_route") << ipv6;
    HttpClient::setRouteTableFolder(folder);
  };
  const char* lo6 = "00000000000000000000000000000001 80 00000000000000000000000000000000 00 "
                    "00000000000000000000000000000000 00000000 00000001 00000000 80200001       lo\n";
  tables("lo\t0000007F\t00000000\t0001\n", lo6);
  EXPECT_EQ(fetch(HttpRequest("http://statistics.invalid/CamLog")).errorCode(), HttpError::NotConnectedToInternet);
  EXPECT_EQ(fetch(HttpRequest("https://api.example.com/follow")).errorCode(), HttpError::NotConnectedToInternet);
  EXPECT_FALSE(fetch(HttpRequest(server.url("/"))).error.has_value()) << "loopback needs no route";

  // One route off the machine, IPv4 or IPv6, and the request goes on its way.
  tables("eth0\t00000000\t010200C0\t0003\n", lo6);
  EXPECT_EQ(fetch(HttpRequest("http://statistics.invalid/CamLog")).errorCode(), HttpError::CannotFindHost);
  tables("", "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
             "fe800000000000000000000000000001 00000400 00000001 00000000 00000003     wlan0\n");
  EXPECT_EQ(fetch(HttpRequest("http://statistics.invalid/CamLog")).errorCode(), HttpError::CannotFindHost);
}

TEST_F(HttpClientTest, CancelledRequestNeverCallsBack) {
  server.setDefaultReply(Reply::ok("body"));
  int callbacks = 0;
  kit::HttpHandlers counting;
  counting.onResponse = [&](const kit::HttpResponse&) { ++callbacks; };
  counting.onData = [&](const kit::Data&) { ++callbacks; };
  counting.onFinish = [&] { ++callbacks; };
  counting.onFailure = [&](const HttpError&) { ++callbacks; };

  // Cancelled right after the start, and cancelled from inside its first callback.
  auto early = HttpClient::start(HttpRequest(server.url("/early")), counting);
  early->cancel();
  std::shared_ptr<kit::HttpTask> late;
  int lateCallbacks = 0;
  kit::HttpHandlers cancelling;
  cancelling.onResponse = [&](const kit::HttpResponse&) {
    ++lateCallbacks;
    late->cancel();
  };
  cancelling.onData = [&](const kit::Data&) { ++lateCallbacks; };
  cancelling.onFinish = [&] { ++lateCallbacks; };
  late = HttpClient::start(HttpRequest(server.url("/late")), cancelling);

  // A third request through the same worker and loop marks when the others are over.
  HttpResult marker = fetch(HttpRequest(server.url("/marker")));
  EXPECT_TRUE(marker.succeeded());
  kit::RunLoop::main().runUntil([&] { return lateCallbacks > 0; }, 5);
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(lateCallbacks, 1);
  EXPECT_TRUE(early->isCancelled());
}

// A program that ends drops the transfers still waiting for an answer: their handlers are
// let go before it returns, and none of them is called.
TEST_F(HttpClientTest, EndingTheProgramsBackgroundWorkDropsTransfersInFlight) {
  server.on("GET", "/stall", Reply::delayed(30));
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> held = token;
  int callbacks = 0;
  kit::HttpHandlers h;
  h.onResponse = [&callbacks, token](const kit::HttpResponse&) { ++callbacks; };
  h.onFailure = [&callbacks, token](const HttpError&) { ++callbacks; };
  token.reset();
  auto task = HttpClient::start(HttpRequest(server.url("/stall")), h);
  h = {};
  ASSERT_TRUE(server.waitForRequests(1));
  EXPECT_FALSE(held.expired());
  EXPECT_TRUE(kit::finishBackgroundWork(10));
  // The handlers are handed to the main loop, which the program runs until idle last.
  kit::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(held.expired());
  EXPECT_EQ(callbacks, 0);
}

// Handlers often hold the last reference to a screen or a controller: however the request
// ends, they are let go on the main thread, also when their callbacks run on a queue.
TEST_F(HttpClientTest, HandlersAreLetGoOnTheMainThreadHoweverTheRequestEnds) {
  server.on("GET", "/done", Reply::ok("done"));
  server.on("GET", "/held", Reply::heldAfter(Reply::ok("payload"), 3));
  struct Capture {
    std::atomic<int>* offMain;
    ~Capture() {
      if (!kit::RunLoop::main().isMainThread()) ++*offMain;
    }
  };
  struct Way {
    const char* name;
    const char* path;
    std::function<void(kit::HttpTask&)> end;  // after the response came
  };
  const std::vector<Way> ways = {
      {"finished", "/done", [](kit::HttpTask&) {}},
      {"cancelled on another thread", "/held",
       [](kit::HttpTask& task) { std::thread([&task] { task.cancel(); }).join(); }},
      {"dropped when the program quits", "/held", [](kit::HttpTask&) { kit::finishBackgroundWork(10); }},
  };
  kit::SerialQueue queue("http-release");
  for (const auto& way : ways) {
    std::atomic<int> offMain{0};
    std::atomic<bool> answered{false};
    auto capture = std::make_shared<Capture>(Capture{&offMain});
    std::weak_ptr<Capture> held = capture;
    kit::HttpHandlers h;
    h.onResponse = [capture, &answered](const kit::HttpResponse&) { answered = true; };
    auto task = HttpClient::start(HttpRequest(server.url(way.path)), std::move(h), HttpClient::onQueue(queue));
    capture.reset();
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return answered.load(); }, 10)) << way.name;
    way.end(*task);
    EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return held.expired(); }, 10)) << way.name;
    EXPECT_EQ(offMain.load(), 0) << way.name;
  }
}

// Handlers dropped at the end, or by a cancel on the main thread, may own the queue their
// callbacks go to, with a callback still waiting there: they are let go once the task no
// longer holds its lock, so the queue, finishing that callback as it goes down, does not
// wait on whoever dropped them.
TEST_F(HttpClientTest, DroppedHandlersMayTakeDownTheQueueOfACallbackStillWaiting) {
  server.on("GET", "/held", Reply::heldAfter(Reply::ok("payload"), 3));
  struct Owner {
    std::promise<void> open;
    std::unique_ptr<kit::SerialQueue> queue = std::make_unique<kit::SerialQueue>("http-owner");
    // 1 once the queue went down, 0 when it did not in time.
    std::shared_ptr<std::atomic<int>> wentDown = std::make_shared<std::atomic<int>>(-1);
    ~Owner() {
      open.set_value();
      // The queue runs what waits in it first. Should that wait on whoever lets the
      // handlers go, this one gives up after a while, so the case fails instead of
      // hanging: once it returns, the waiting callback goes on and the queue goes down.
      std::promise<void> down;
      auto isDown = down.get_future();
      std::thread teardown([q = std::move(queue), down = std::move(down)]() mutable {
        q.reset();
        down.set_value();
      });
      const bool inTime = isDown.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
      if (inTime) teardown.join();
      else teardown.detach();
      *wentDown = inTime ? 1 : 0;
    }
  };
  const std::vector<std::pair<const char*, std::function<void(kit::HttpTask&)>>> ways = {
      // Not over: the queue waits for its owner, which dies on the main loop afterwards.
      {"dropped when the program quits", [](kit::HttpTask&) { kit::finishBackgroundWork(0); }},
      {"cancelled on the main thread", [](kit::HttpTask& task) { task.cancel(); }},
  };
  for (const auto& [way, drop] : ways) {
    auto owner = std::make_shared<Owner>();
    auto wentDown = owner->wentDown;
    kit::SerialQueue* queue = owner->queue.get();
    // The queue stays busy until its owner goes, so the callbacks wait in it.
    queue->async([gate = owner->open.get_future().share()] { gate.wait(); });
    std::atomic<int> queued{0}, called{0};
    kit::HttpHandlers h;
    h.onResponse = [owner, &called](const kit::HttpResponse&) { ++called; };
    h.onData = [owner, &called](const kit::Data&) { ++called; };
    auto task = HttpClient::start(HttpRequest(server.url("/held")), std::move(h), [queue, &queued](kit::Task t) {
      queue->async(std::move(t));
      ++queued;
    });
    owner.reset();
    // The response and the bytes before the hold wait in the queue.
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return queued.load() >= 2; }, 10)) << way;
    drop(*task);
    EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return wentDown->load() != -1; }, 10)) << way;
    EXPECT_EQ(wentDown->load(), 1) << way;
    EXPECT_EQ(called.load(), 0) << way;
  }
}

TEST_F(HttpClientTest, CallbacksCanRunOnASerialQueue) {
  kit::SerialQueue queue("http-test");
  std::atomic<bool> onQueue{false}, done{false};
  HttpClient::fetch(HttpRequest(server.url("/")),
                    [&](const HttpResult&) {
                      onQueue = queue.isCurrent();
                      done = true;
                    },
                    HttpClient::onQueue(queue));
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return done.load(); }));
  EXPECT_TRUE(onQueue);
}

TEST_F(HttpClientTest, SynchronousRequestReturnsStatusHeadersAndBodyOrTimesOut) {
  server.on("GET", "/sync", Reply::ok("sync body", "text/x-test"));
  HttpResult r = HttpClient::sendSynchronous(HttpRequest(server.url("/sync")));
  EXPECT_EQ(r.response.status, 200);
  EXPECT_EQ(r.response.header("Content-Type"), "text/x-test");
  EXPECT_EQ(r.response.expectedContentLength(), 9);
  EXPECT_EQ(r.text(), "sync body");

  server.on("GET", "/stall", Reply::delayed(5));
  HttpRequest slow(server.url("/stall"));
  slow.timeout = 0.3;
  EXPECT_EQ(HttpClient::sendSynchronous(slow).errorCode(), HttpError::TimedOut);
}

TEST_F(HttpClientTest, HostOverrideSendsToLoopbackWithTheOriginalHostHeader) {
  server.takeOverHost("stats.example.test");
  HttpResult r = fetch(HttpRequest("https://stats.example.test:10000/CamLog?x=1"));
  EXPECT_TRUE(r.succeeded()) << r.errorCode();
  ASSERT_EQ(server.requestCount(), 1u);
  auto seen = server.requests()[0];
  EXPECT_EQ(seen.header("Host"), "stats.example.test:10000");
  EXPECT_EQ(seen.target, "/CamLog?x=1");
  EXPECT_EQ(r.response.url, "https://stats.example.test:10000/CamLog?x=1");
}

TEST_F(HttpClientTest, CookiesReceivedAreStoredAndSentBack) {
  server.on("GET", "/login", Reply::ok().header("Set-Cookie", "sid=abc123; Path=/"));
  fetch(HttpRequest(server.url("/login")));
  fetch(HttpRequest(server.url("/next")));
  HttpRequest noCookies(server.url("/private"));
  noCookies.handleCookies = false;
  fetch(noCookies);

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(seen[0].header("Cookie").has_value());
  EXPECT_EQ(seen[1].header("Cookie"), "sid=abc123");
  EXPECT_FALSE(seen[2].header("Cookie").has_value());
}

TEST_F(HttpClientTest, LoopbackServerRecordsChunkedBodiesAndClosesOnRequest) {
  server.enqueue(Reply::closed());
  HttpRequest post(server.url("/chunks"), "POST");
  post.body = {'a', 'b', 'c'};
  post.setHeader("Transfer-Encoding", "chunked");
  HttpResult r = fetch(post);
  EXPECT_EQ(r.errorCode(), HttpError::NetworkConnectionLost);
  ASSERT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(server.requests()[0].rawBody, post.body);
}

}  // namespace

namespace {

TEST_F(HttpClientTest, ABodyOverTheRequestsMaximumFailsAndOneWithinItArrives) {
  server.on("GET", "/big", Reply::ok(std::string(300000, 'x')));
  HttpRequest request(server.url("/big"));
  request.maxBodySize = 100000;
  HttpResult r = fetch(request);
  EXPECT_EQ(r.errorCode(), HttpError::DataLengthExceedsMaximum);
  EXPECT_LE(r.body.size(), 100000u);

  request.maxBodySize = 300000;
  EXPECT_EQ(fetch(request).body.size(), 300000u);

  // Without a bound of its own a request takes the client's default.
  HttpClient::setDefaultMaxBodySize(1000);
  r = HttpClient::sendSynchronous(HttpRequest(server.url("/big")));
  HttpClient::setDefaultMaxBodySize(0);
  EXPECT_EQ(r.errorCode(), HttpError::DataLengthExceedsMaximum);
  EXPECT_EQ(HttpClient::defaultMaxBodySize(), 32 << 20);
}

}  // namespace
