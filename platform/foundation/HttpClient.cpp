#include "platform/foundation/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "platform/foundation/Cookie.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThreadRelease.h"
#include "platform/foundation/Queue.h"
#include "platform/foundation/Url.h"

namespace kit {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Process-wide switches.
struct Switches {
  std::atomic<bool> noConnection{false};
  std::atomic<double> defaultTimeout{60};
  std::atomic<int64_t> defaultMaxBodySize{int64_t(32) << 20};
  std::mutex mutex;
  std::map<std::string, int> hostOverrides;  // lower-case host -> loopback port
  std::string routeTables = "/proc/net";      // guarded by mutex

  std::optional<int> overrideFor(const std::string& host) {
    std::lock_guard lock(mutex);
    auto it = hostOverrides.find(lower(host));
    if (it == hostOverrides.end()) return std::nullopt;
    return it->second;
  }
};
Switches& switches() {
  static Switches s;
  return s;
}

// Whether the kernel knows a route off this machine (IPv4 "route" or IPv6 "ipv6_route"
// in `folder`, through any interface but loopback). Without one no name resolves and no
// host answers: that is no connection, which users must be told as such, not a missing
// host. A table that cannot be read says nothing, so the request goes ahead.
bool hasRouteOffMachine(const std::string& folder) {
  bool readAny = false;
  auto scan = [&](const std::string& file, bool interfaceFirst) {
    std::ifstream in(folder + "/" + file);
    if (!in) return false;
    readAny = true;
    std::string line;
    if (interfaceFirst) std::getline(in, line);  // the IPv4 table's header
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string word, interface;
      if (interfaceFirst) {
        words >> interface;
      } else {
        while (words >> word) interface = word;
      }
      if (!interface.empty() && interface != "lo") return true;
    }
    return false;
  };
  if (scan("route", true) || scan("ipv6_route", false)) return true;
  return !readAny;
}

bool isLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

int mapCurlCode(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return HttpError::UnsupportedURL;
    case CURLE_URL_MALFORMAT: return HttpError::BadURL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return HttpError::CannotFindHost;
    case CURLE_COULDNT_CONNECT: return HttpError::CannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT: return HttpError::TimedOut;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return HttpError::NetworkConnectionLost;
    case CURLE_TOO_MANY_REDIRECTS: return HttpError::HTTPTooManyRedirects;
    case CURLE_WEIRD_SERVER_REPLY: return HttpError::BadServerResponse;
    case CURLE_BAD_CONTENT_ENCODING: return HttpError::CannotDecodeRawData;
    case CURLE_SSL_CONNECT_ERROR: return HttpError::SecureConnectionFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM: return HttpError::ServerCertificateUntrusted;
    default: return HttpError::Unknown;
  }
}

// Where a request for `url` goes: its host override, if any, or the failure it meets
// before it reaches the network.
struct Route {
  std::optional<int> loopbackPort;
  std::optional<HttpError> error;
};

Route routeFor(const std::optional<Url>& url) {
  if (!url || url->scheme.empty() || (url->isHttp() && url->host.empty()))
    return {std::nullopt, HttpError{HttpError::BadURL, "bad URL"}};
  if (!url->isHttp()) return {std::nullopt, HttpError{HttpError::UnsupportedURL, "unsupported URL scheme"}};
  // Names under ".invalid" never resolve; answering here keeps them off the network.
  std::string host = lower(url->host);
  while (!host.empty() && host.back() == '.') host.pop_back();
  auto loopbackPort = switches().overrideFor(host);
  if (!loopbackPort && !isLoopbackHost(host)) {
    std::string routeTables;
    {
      std::lock_guard lock(switches().mutex);
      routeTables = switches().routeTables;
    }
    if (!hasRouteOffMachine(routeTables))
      return {std::nullopt, HttpError{HttpError::NotConnectedToInternet, "no network connection"}};
  }
  if (!loopbackPort && (host == "invalid" || (host.size() > 8 && host.ends_with(".invalid"))))
    return {std::nullopt, HttpError{HttpError::CannotFindHost, "host not found"}};
  return {loopbackPort, std::nullopt};
}

bool isRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// `location` resolved against the absolute address `base` as the transport resolves
// a redirect; nothing when it is not an address.
std::optional<std::string> resolveLocation(const std::string& base, const std::string& location) {
  CURLU* url = curl_url();
  if (!url) return std::nullopt;
  std::optional<std::string> resolved;
  const unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE;
  char* text = nullptr;
  if (curl_url_set(url, CURLUPART_URL, base.c_str(), flags) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_URL, location.c_str(), flags) == CURLUE_OK &&
      curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK) {
    resolved = text;
  }
  curl_free(text);
  curl_url_cleanup(url);
  return resolved;
}

}  // namespace

std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name) {
  for (auto& [k, v] : headers)
    if (iequals(k, name)) return v;
  return std::nullopt;
}

void HttpRequest::setHeader(const std::string& name, const std::string& value) {
  removeHeader(name);
  headers.emplace_back(name, value);
}

void HttpRequest::removeHeader(std::string_view name) {
  headers.erase(std::remove_if(headers.begin(), headers.end(),
                               [&](const auto& h) { return iequals(h.first, name); }),
                headers.end());
}

void HttpRequest::prepareRedirectHop(const std::optional<Url>& from, const std::optional<Url>& to) {
  if (from && to && from->sameOrigin(*to)) return;
  for (std::string_view name : {"Authorization", "Proxy-Authorization", "Cookie", "Host"}) removeHeader(name);
}

int64_t HttpResponse::expectedContentLength() const {
  auto v = header("Content-Length");
  if (!v || v->empty()) return -1;
  char* end = nullptr;
  long long n = std::strtoll(v->c_str(), &end, 10);
  return (end && *end == 0 && n >= 0) ? n : -1;
}

// ---- task state and delivery ----------------------------------------------------------

struct HttpTask::State {
  std::recursive_mutex mutex;  // held while a callback runs and while cancelling
  std::atomic<bool> cancelled{false};
  std::atomic<bool> done{false};
  std::shared_ptr<HttpHandlers> handlers;
  HttpExecutor executor;
  uint64_t id = 0;
};

namespace {

using StatePtr = std::shared_ptr<HttpTask::State>;

// Hands one callback to the task's executor. It runs only if the task is neither
// cancelled nor finished by then; the final callback releases the handlers.
void deliver(const StatePtr& st, std::function<void(HttpHandlers&)> call, bool final) {
  st->executor([st, call = std::move(call), final] {
    std::lock_guard lock(st->mutex);
    if (st->cancelled || st->done) return;
    auto handlers = st->handlers;  // keeps them alive if the callback cancels
    if (final) st->done = true;
    if (handlers) call(*handlers);
    if (final) st->handlers.reset();
  });
}

// Marks the task cancelled and lets its handlers go; says whether it was live until now.
// Waits for a callback running elsewhere. The handlers go after the task is let go: what
// they own may wait for a callback of this task still queued (a queue of its own that
// finishes its work as it goes down), and that callback takes the task's lock.
bool cancelState(const StatePtr& st) {
  std::shared_ptr<HttpHandlers> handlers;
  {
    std::lock_guard lock(st->mutex);
    if (st->cancelled) return false;
    st->cancelled = true;
    handlers = std::move(st->handlers);
  }
  return true;
}

void deliverFailure(const StatePtr& st, int code, std::string message) {
  HttpError error{code, std::move(message)};
  deliver(st, [error](HttpHandlers& h) { if (h.onFailure) h.onFailure(error); }, true);
}

// ---- one transfer on the worker -------------------------------------------------------

// A request from its start to its last hop. Redirects are followed here, one easy handle
// per hop, rather than by the transport: each hop must be sent the cookies stored for its
// own address, reach its own host's override, and leave behind what the caller gave for
// another origin, none of which the transport does between the hops it follows.
struct Transfer {
  static constexpr int kMaxRedirects = 10;

  StatePtr state;
  HttpRequest request;              // of the current hop: its address and headers
  Url target;                       // the current hop's address as the caller sees it
  std::optional<int> loopbackPort;  // the current hop's host override
  bool overridden = false;          // sent to loopback instead
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  HttpHeaders blockHeaders;  // headers of the response being read
  int blockStatus = 0;
  bool followsRedirects = false;
  int redirects = 0;                       // hops followed so far
  std::optional<std::string> redirectTo;   // the current hop's Location, when followed
  bool responseDelivered = false;
  const SteadyClock::time_point started = SteadyClock::now();
  SteadyClock::time_point lastActivity = started;
  curl_off_t lastDown = -1, lastUp = -1;
  int64_t bodyBytes = 0;
  bool bodyTooLarge = false;

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
  }

  void touch() { lastActivity = SteadyClock::now(); }

  std::string currentUrl() const {
    if (overridden) return request.url;
    char* eff = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &eff);
    return eff ? std::string(eff) : request.url;
  }

  void deliverResponse() {
    if (responseDelivered) return;
    responseDelivered = true;
    HttpResponse response;
    response.status = blockStatus;
    if (response.status == 0) {
      long code = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
      response.status = int(code);
    }
    response.headers = blockHeaders;
    response.url = currentUrl();
    deliver(state, [response](HttpHandlers& h) { if (h.onResponse) h.onResponse(response); },
            false);
  }

  void endOfHeaderBlock() {
    // A redirect that is followed is read to its end and its body dropped: the caller
    // sees only the last hop.
    if (auto location = findHeader(blockHeaders, "Location");
        followsRedirects && isRedirectStatus(blockStatus) && location && !location->empty())
      redirectTo = *location;
    if (!request.handleCookies) return;
    std::vector<std::string> values;
    for (auto& [k, v] : blockHeaders)
      if (iequals(k, "Set-Cookie")) values.push_back(v);
    if (values.empty()) return;
    if (auto url = Url::parse(currentUrl())) CookieStore::shared().setCookiesFromHeaders(values, *url);
  }

  static size_t onHeader(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    t->touch();
    std::string_view line(buffer, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {
      t->blockHeaders.clear();
      t->redirectTo.reset();
      auto sp = line.find(' ');
      t->blockStatus = sp == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
    } else if (line.empty()) {
      t->endOfHeaderBlock();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      t->blockHeaders.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return t->state->cancelled ? 0 : n;
  }

  static size_t onBody(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->state->cancelled) return 0;
    if (t->redirectTo) {
      t->touch();
      return n;
    }
    if (int64_t(n) > t->request.maxBodySize - t->bodyBytes) {
      t->bodyTooLarge = true;
      return 0;  // stops the transfer
    }
    t->bodyBytes += int64_t(n);
    t->touch();
    t->deliverResponse();
    Data chunk(buffer, buffer + n);
    deliver(t->state, [chunk = std::move(chunk)](HttpHandlers& h) { if (h.onData) h.onData(chunk); },
            false);
    return n;
  }

  static int onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    if (dlnow != t->lastDown || ulnow != t->lastUp) {
      t->lastDown = dlnow;
      t->lastUp = ulnow;
      t->touch();
    }
    return t->state->cancelled ? 1 : 0;
  }

  // Sets up the easy handle of the current hop; false (with the failure delivered) when
  // it cannot start.
  bool configure() {
    easy = curl_easy_init();
    if (!easy) {
      deliverFailure(state, HttpError::Unknown, "cannot create a transfer");
      return false;
    }
    std::string address = request.url;
    if (auto port = loopbackPort) {
      overridden = true;
      address = "http://127.0.0.1:" + std::to_string(*port) + (target.path.empty() ? "/" : target.path);
      if (target.query) address += "?" + *target.query;
      std::string host = target.host + (target.port >= 0 ? ":" + std::to_string(target.port) : "");
      if (!request.header("Host")) headerList = curl_slist_append(headerList, ("Host: " + host).c_str());
    }

    // With the store in use, the caller's cookies go with the stored ones in one header.
    std::string givenCookies;
    for (auto& [name, value] : request.headers) {
      if (request.handleCookies && iequals(name, "Cookie")) {
        givenCookies += (givenCookies.empty() ? "" : "; ") + value;
        continue;
      }
      // "Name;" is how curl sends a header with an empty value.
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      headerList = curl_slist_append(headerList, line.c_str());
    }
    // Send exactly the caller's headers: no 100-continue round trip, no form type guess.
    if (!request.header("Expect")) headerList = curl_slist_append(headerList, "Expect:");
    std::string method = request.method;
    for (auto& c : method) c = char(std::toupper(static_cast<unsigned char>(c)));
    bool sendsBody = method != "HEAD" && (!request.body.empty() || method == "POST");
    if (sendsBody && !request.header("Content-Type"))
      headerList = curl_slist_append(headerList, "Content-Type:");
    if (request.handleCookies) {
      std::string cookies = CookieStore::shared().cookieHeaderForUrl(target, givenCookies);
      if (!cookies.empty()) headerList = curl_slist_append(headerList, ("Cookie: " + cookies).c_str());
    }

    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Only a read is followed: a POST would go on as a GET (301, 302, 303) or send its
    // body again (307, 308), with the same signed header either way, and the page behind
    // the redirect would read as the answer to what was sent.
    const bool reads = (method == "GET" && request.body.empty()) || method == "HEAD";
    followsRedirects = request.followRedirects && reads;
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Loopback never goes through a proxy; an overridden host is loopback too.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    long timeoutMs = long(std::max(0.001, request.timeout) * 1000);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    if (method == "GET" && request.body.empty()) {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method != "POST") {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (sendsBody) {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS,
                       request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
      if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    touch();
    return true;
  }

  // Ends the current hop, its handle already out of the multi handle. True when a
  // redirect is followed: `easy` is then the next hop's, ready to be added.
  bool complete(CURLcode code) {
    if (bodyTooLarge) {
      deliverFailure(state, HttpError::DataLengthExceedsMaximum,
                     "the response is larger than " + std::to_string(request.maxBodySize) + " bytes");
      return false;
    }
    if (code == CURLE_OK && redirectTo) return follow(*redirectTo);
    if (code == CURLE_OK) {
      deliverResponse();
      deliver(state, [](HttpHandlers& h) { if (h.onFinish) h.onFinish(); }, true);
      return false;
    }
    std::string message = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    deliverFailure(state, mapCurlCode(code), message);
    return false;
  }

  // Readies the next hop, to `location`; false (with the failure delivered) when there is
  // none to send. The time-out and the deadline run on over the whole chain.
  bool follow(const std::string& location) {
    if (++redirects > kMaxRedirects) {
      deliverFailure(state, HttpError::HTTPTooManyRedirects,
                     "more than " + std::to_string(kMaxRedirects) + " redirects");
      return false;
    }
    auto address = resolveLocation(request.url, location);
    auto next = address ? Url::parse(*address) : std::nullopt;
    auto route = routeFor(next);
    if (route.error) {
      deliverFailure(state, route.error->code, route.error->message);
      return false;
    }
    request.prepareRedirectHop(target, next);
    request.url = *address;
    target = std::move(*next);
    loopbackPort = route.loopbackPort;
    overridden = false;
    redirectTo.reset();
    blockHeaders.clear();
    blockStatus = 0;
    lastDown = lastUp = -1;
    errorBuffer[0] = 0;
    curl_easy_cleanup(easy);
    easy = nullptr;
    curl_slist_free_all(headerList);
    headerList = nullptr;
    return configure();
  }
};

// ---- the worker -----------------------------------------------------------------------

// libcurl's global set-up is not thread-safe and leaves the TLS library's per-thread state
// in the thread that runs it, so it runs once at load time, on the main thread, before any
// worker can make the first request.
const bool gCurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

class Engine {
 public:
  static Engine& get() {
    static Engine engine;
    return engine;
  }

  void submit(std::shared_ptr<Transfer> t) {
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(t));
    }
    curl_multi_wakeup(multi_);
  }

  void wake() { curl_multi_wakeup(multi_); }

 private:
  Engine() {
    if (!gCurlReady) curl_global_init(CURL_GLOBAL_DEFAULT);  // a request made during static set-up
    multi_ = curl_multi_init();
    // Bounded: all transfers share one thread and at most this many connections.
    curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, 16L);
    thread_ = std::thread([this] { loop(); });
    // A program that ends drops what is still in flight while its globals still stand: a
    // transfer's handlers let go on this thread during the exit could free what the exit
    // frees too.
    addBackgroundWorkFinisher([this] { dropAll(); });
  }

  void dropAll() {
    std::unique_lock lock(mutex_);
    const uint64_t asked = ++dropsAsked_;
    curl_multi_wakeup(multi_);
    dropped_.wait_for(lock, std::chrono::seconds(5), [&] { return dropsDone_ >= asked || stop_; });
  }

  ~Engine() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    curl_multi_wakeup(multi_);
    if (thread_.joinable()) thread_.join();
    curl_multi_cleanup(multi_);
  }

  void add(const std::shared_ptr<Transfer>& t) {
    curl_multi_add_handle(multi_, t->easy);
    active_.emplace(t.get(), t);
  }

  void remove(Transfer* t) {
    curl_multi_remove_handle(multi_, t->easy);
    active_.erase(t);
  }

  void loop() {
    for (;;) {
      std::deque<std::shared_ptr<Transfer>> fresh;
      uint64_t drops = 0;
      {
        std::lock_guard lock(mutex_);
        if (stop_) break;
        fresh.swap(incoming_);
        drops = dropsAsked_;
      }
      if (drops != dropsSeen_) {
        dropsSeen_ = drops;
        for (auto& t : fresh) cancelState(t->state);
        fresh.clear();
        for (auto& [raw, t] : active_) {
          curl_multi_remove_handle(multi_, t->easy);
          cancelState(t->state);
        }
        active_.clear();
        {
          std::lock_guard lock(mutex_);
          dropsDone_ = drops;
        }
        dropped_.notify_all();
      }
      for (auto& t : fresh) {
        if (t->state->cancelled || !t->configure()) continue;
        add(t);
      }

      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        auto it = active_.find(raw);
        if (it == active_.end()) continue;
        auto keep = it->second;
        CURLcode result = msg->data.result;
        remove(raw);
        // A followed redirect goes on as the same transfer with its next hop's handle.
        if (!keep->state->cancelled && keep->complete(result)) add(keep);
      }

      // Cancelled transfers are dropped; stalled ones, and those past their deadline,
      // time out.
      auto now = SteadyClock::now();
      long waitMs = 200;
      std::vector<std::shared_ptr<Transfer>> expired;
      auto after = [](SteadyClock::time_point from, double seconds) {
        auto limit = std::chrono::duration<double>(std::max(0.001, seconds));
        return from + std::chrono::duration_cast<SteadyClock::duration>(limit);
      };
      for (auto& [raw, t] : active_) {
        auto deadline = std::min(after(t->lastActivity, t->request.timeout),
                                 after(t->started, t->request.deadline));
        if (t->state->cancelled || now >= deadline) {
          expired.push_back(t);
        } else {
          auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
          waitMs = std::min<long>(waitMs, long(ms) + 1);
        }
      }
      for (auto& t : expired) {
        remove(t.get());
        if (!t->state->cancelled) deliverFailure(t->state, HttpError::TimedOut, "the request timed out");
      }

      long curlTimeout = -1;
      curl_multi_timeout(multi_, &curlTimeout);
      if (curlTimeout >= 0) waitMs = std::min(waitMs, curlTimeout);
      if (waitMs > 0) curl_multi_poll(multi_, nullptr, 0, int(waitMs), nullptr);
    }
    for (auto& [raw, t] : active_) curl_multi_remove_handle(multi_, t->easy);
    active_.clear();
  }

  std::mutex mutex_;
  std::condition_variable dropped_;
  uint64_t dropsAsked_ = 0, dropsDone_ = 0;
  uint64_t dropsSeen_ = 0;  // worker thread only
  std::deque<std::shared_ptr<Transfer>> incoming_;
  bool stop_ = false;
  CURLM* multi_ = nullptr;
  std::unordered_map<Transfer*, std::shared_ptr<Transfer>> active_;  // worker thread only
  std::thread thread_;
};

std::atomic<uint64_t> gNextTaskId{1};

}  // namespace

// ---- HttpTask -------------------------------------------------------------------------

void HttpTask::cancel() {
  if (cancelState(state_)) Engine::get().wake();
}

bool HttpTask::isCancelled() const { return state_->cancelled; }

bool HttpTask::isDone() const { return state_->done || state_->cancelled; }

// ---- HttpClient -----------------------------------------------------------------------

HttpExecutor HttpClient::mainLoop() {
  return [](Task task) { RunLoop::main().post(std::move(task)); };
}

HttpExecutor HttpClient::onQueue(SerialQueue& queue) {
  return [&queue](Task task) { queue.async(std::move(task)); };
}

std::shared_ptr<HttpTask> HttpClient::start(HttpRequest request, HttpHandlers handlers,
                                            HttpExecutor executor) {
  auto state = std::make_shared<HttpTask::State>();
  state->id = gNextTaskId++;
  // Handlers often hold the last reference to a screen or a controller: they are let go on
  // the main thread whether the request finished (its callbacks perhaps on a queue of
  // their own), was cancelled from any thread, or was dropped when the program quits.
  state->handlers = makeMainThreadReleased<HttpHandlers>(std::move(handlers));
  state->executor = executor ? std::move(executor) : mainLoop();
  auto task = std::make_shared<HttpTask>(state);

  if (switches().noConnection) {
    deliverFailure(state, HttpError::NotConnectedToInternet, "no network connection");
    return task;
  }
  auto url = Url::parse(request.url);
  auto route = routeFor(url);
  if (route.error) {
    deliverFailure(state, route.error->code, route.error->message);
    return task;
  }

  if (request.timeout <= 0) request.timeout = switches().defaultTimeout;
  if (request.deadline <= 0) request.deadline = request.timeout * HttpRequest::kDefaultDeadlineFactor;
  if (request.maxBodySize <= 0) request.maxBodySize = switches().defaultMaxBodySize;
  auto transfer = std::make_shared<Transfer>();
  transfer->state = state;
  transfer->request = std::move(request);
  transfer->target = std::move(*url);
  transfer->loopbackPort = route.loopbackPort;
  Engine::get().submit(std::move(transfer));
  return task;
}

std::shared_ptr<HttpTask> HttpClient::fetch(HttpRequest request,
                                            std::function<void(const HttpResult&)> completion,
                                            HttpExecutor executor) {
  auto result = std::make_shared<HttpResult>();
  HttpHandlers h;
  h.onResponse = [result](const HttpResponse& r) { result->response = r; };
  h.onData = [result](const Data& d) { result->body.insert(result->body.end(), d.begin(), d.end()); };
  h.onFinish = [result, completion] { if (completion) completion(*result); };
  h.onFailure = [result, completion](const HttpError& e) {
    result->error = e;
    if (completion) completion(*result);
  };
  return start(std::move(request), std::move(h), std::move(executor));
}

HttpResult HttpClient::sendSynchronous(HttpRequest request) {
  auto promise = std::make_shared<std::promise<HttpResult>>();
  auto future = promise->get_future();
  // The callbacks run inline on the worker; they only hand the result over.
  fetch(std::move(request), [promise](const HttpResult& r) { promise->set_value(r); },
        [](Task task) { task(); });
  return future.get();
}

double HttpClient::defaultTimeout() { return switches().defaultTimeout; }

void HttpClient::setDefaultTimeout(double seconds) {
  switches().defaultTimeout = seconds > 0 ? seconds : 60;
}

int64_t HttpClient::defaultMaxBodySize() { return switches().defaultMaxBodySize; }

void HttpClient::setDefaultMaxBodySize(int64_t bytes) {
  switches().defaultMaxBodySize = bytes > 0 ? bytes : int64_t(32) << 20;
}

void HttpClient::setSimulatesNoConnection(bool on) { switches().noConnection = on; }

bool HttpClient::simulatesNoConnection() { return switches().noConnection; }

void HttpClient::setRouteTableFolder(const std::string& folder) {
  std::lock_guard lock(switches().mutex);
  switches().routeTables = folder.empty() ? "/proc/net" : folder;
}

void HttpClient::setHostOverride(const std::string& host, int port) {
  std::lock_guard lock(switches().mutex);
  switches().hostOverrides[lower(host)] = port;
}

void HttpClient::removeHostOverride(const std::string& host) {
  std::lock_guard lock(switches().mutex);
  switches().hostOverrides.erase(lower(host));
}

void HttpClient::clearHostOverrides() {
  std::lock_guard lock(switches().mutex);
  switches().hostOverrides.clear();
}

}  // namespace kit
