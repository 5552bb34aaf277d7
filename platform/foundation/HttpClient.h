// HTTP(S) requests on libcurl. Asynchronous requests run on one shared worker thread
// (a curl multi handle) and report through callbacks that arrive on the main run loop or
// on a caller's serial queue, in order: response, data (zero or more), then finish or
// failure. Cancelling guarantees that no callback starts afterwards.
//
// Failures carry the platform's URL error codes (HttpError::Code). The mapping from the
// transport's own failures:
//   no connection (switch below), or no route off -> -1009 NotConnectedToInternet
//   this machine (loopback hosts excepted)
//   no progress for the request's time-out        -> -1001 TimedOut
//   not done by the request's deadline            -> -1001 TimedOut
//   host name cannot be resolved, or ".invalid"   -> -1003 CannotFindHost
//   text that is not a URL, no host               -> -1000 BadURL
//   scheme other than http/https                  -> -1002 UnsupportedURL
//   connection refused / unreachable              -> -1004 CannotConnectToHost
//   cancel()                                      -> -999  Cancelled (never delivered)
//   connection dropped mid-exchange, empty reply  -> -1005 NetworkConnectionLost
//   redirect loop                                 -> -1007 HTTPTooManyRedirects
//   TLS handshake failure                         -> -1200 SecureConnectionFailed
//   server certificate not trusted                -> -1202 ServerCertificateUntrusted
//   content that cannot be decoded                -> -1015 CannotDecodeRawData
//   body larger than the request's maximum        -> -1103 DataLengthExceedsMaximum
//   anything else                                 -> -1    Unknown
// An HTTP error status (4xx, 5xx) is not a failure here: callers read the status. Nor is
// a redirect that is not followed (see followRedirects).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

namespace kit {

class SerialQueue;

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Case-insensitive lookup of the first header of that name.
std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name);

struct HttpError {
  enum Code : int {
    Unknown = -1,
    Cancelled = -999,
    BadURL = -1000,
    TimedOut = -1001,
    UnsupportedURL = -1002,
    CannotFindHost = -1003,
    CannotConnectToHost = -1004,
    NetworkConnectionLost = -1005,
    HTTPTooManyRedirects = -1007,
    NotConnectedToInternet = -1009,
    BadServerResponse = -1011,
    CannotDecodeRawData = -1015,
    DataLengthExceedsMaximum = -1103,
    SecureConnectionFailed = -1200,
    ServerCertificateUntrusted = -1202,
  };
  int code = Unknown;
  std::string message;
};

struct HttpRequest {
  std::string url;
  std::string method = "GET";
  HttpHeaders headers;
  Data body;
  // Seconds without any progress (connecting, sending or receiving) before the request
  // fails with TimedOut; 0 takes HttpClient::defaultTimeout().
  double timeout = 0;
  // Seconds the whole request may take from its start, however steadily bytes come (a
  // server trickling a byte now and then must not hold it for ever), before it fails
  // with TimedOut; 0 takes kDefaultDeadlineFactor times the time-out. A large download
  // sets its own.
  double deadline = 0;
  static constexpr double kDefaultDeadlineFactor = 4;
  // Send cookies from, and store received cookies into, the shared cookie store. A Cookie
  // header given here goes out with the stored cookies, each name once (see
  // CookieStore::cookieHeaderForUrl); off, it goes out alone, as given.
  bool handleCookies = true;
  // Follow redirects (301, 302, 303, 307, 308; at most 10) of a GET or HEAD inside the
  // request: each hop is sent with the cookies stored for its own address and through
  // its own host's override, and with the headers given here as prepareRedirectHop
  // leaves them; only the last hop's response is delivered. Off, and always for any
  // other method, a redirect reply is delivered as it is (status and Location header) for
  // the caller to judge: a 3xx is not a 2xx, so succeeded() is false.
  bool followRedirects = true;
  // Most body bytes (after content decoding) accepted before the request fails with
  // DataLengthExceedsMaximum; 0 takes HttpClient::defaultMaxBodySize(). A download of
  // something large (a package) sets its own.
  int64_t maxBodySize = 0;

  HttpRequest() = default;
  HttpRequest(std::string u, std::string m = "GET") : url(std::move(u)), method(std::move(m)) {}
  // Replaces any header of that name (case-insensitive).
  void setHeader(const std::string& name, const std::string& value);
  // Removes every header of that name (case-insensitive).
  void removeHeader(std::string_view name);
  // The rule for the headers of a redirect hop from `from` to `to`, which this client and
  // the web view both follow. A hop to another origin (scheme, host or port; an address
  // that does not parse counts as another) leaves behind what the caller gave for the
  // origin it named: the credentials that speak for it there (Authorization,
  // Proxy-Authorization) and the Cookie and Host headers that stood for that origin's
  // own; the hop is sent its own cookies and Host. Every other header goes on, and on the
  // same origin all of them do. The method and body are each client's to decide.
  void prepareRedirectHop(const std::optional<Url>& from, const std::optional<Url>& to);
  std::optional<std::string> header(std::string_view name) const {
    return findHeader(headers, name);
  }
};

struct HttpResponse {
  int status = 0;
  std::string url;      // final address, after redirects
  HttpHeaders headers;  // of the final response, in the order received
  std::optional<std::string> header(std::string_view name) const {
    return findHeader(headers, name);
  }
  // The Content-Length header, or -1.
  int64_t expectedContentLength() const;
  // A 2xx status: only then is the body the data asked for (an error page is not).
  bool succeeded() const { return status >= 200 && status < 300; }
};

struct HttpResult {
  HttpResponse response;
  Data body;
  std::optional<HttpError> error;
  bool ok() const { return !error; }
  // No transport failure and a 2xx status.
  bool succeeded() const { return !error && response.succeeded(); }
  // 0 when there was no transport failure, else the error code.
  int errorCode() const { return error ? error->code : 0; }
  std::string text() const { return std::string(body.begin(), body.end()); }
};

// What the handlers capture is let go on the main thread, however the request ends.
struct HttpHandlers {
  std::function<void(const HttpResponse&)> onResponse;
  std::function<void(const Data&)> onData;
  std::function<void()> onFinish;
  std::function<void(const HttpError&)> onFailure;
};

// Runs a callback somewhere: the main loop (default), a serial queue, or any executor.
using HttpExecutor = std::function<void(Task)>;

// A started request. Dropping the handle does not cancel it.
class HttpTask {
 public:
  // Stops the request; once this returns no callback of it starts (a callback already
  // running on another thread is waited for). Safe from any thread, also from inside
  // one of its own callbacks.
  void cancel();
  bool isCancelled() const;
  // True once the finish or failure callback has run (or the task was cancelled).
  bool isDone() const;

  struct State;
  explicit HttpTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

 private:
  std::shared_ptr<State> state_;
};

class HttpClient {
 public:
  static HttpExecutor mainLoop();
  static HttpExecutor onQueue(SerialQueue& queue);

  // Starts a request; callbacks run through `executor` (main loop when empty).
  static std::shared_ptr<HttpTask> start(HttpRequest request, HttpHandlers handlers,
                                         HttpExecutor executor = {});
  // Starts a request and collects its body; `completion` runs once with the result.
  static std::shared_ptr<HttpTask> fetch(HttpRequest request,
                                         std::function<void(const HttpResult&)> completion,
                                         HttpExecutor executor = {});
  // Sends and waits (up to the request's time-out without progress, and no longer than
  // its deadline). Do not call it from
  // an executor that the worker waits on.
  static HttpResult sendSynchronous(HttpRequest request);

  // The time-out of requests that set none (60 s unless changed).
  static double defaultTimeout();
  static void setDefaultTimeout(double seconds);
  // The body bound of requests that set none (32 MB unless changed).
  static int64_t defaultMaxBodySize();
  static void setDefaultMaxBodySize(int64_t bytes);

  // Test and diagnostics switches (process-wide, thread-safe).
  // While on, every new request fails with NotConnectedToInternet without touching the net.
  static void setSimulatesNoConnection(bool on);
  static bool simulatesNoConnection();
  // The folder with the kernel's route tables ("route", "ipv6_route") read to tell
  // whether the machine is connected at all; "" is the system's /proc/net.
  static void setRouteTableFolder(const std::string& folder);
  // Requests to `host` (any scheme and port) go as plain http to 127.0.0.1:`port`; the
  // Host header keeps the original host and port.
  static void setHostOverride(const std::string& host, int port);
  static void removeHostOverride(const std::string& host);
  static void clearHostOverrides();
};

}  // namespace kit
