/*
 * Runs a loopback HTTP/1.1 server for tests, one request per connection, along with helpers that
 * read form and multipart bodies back out of recorded requests. The constructor binds the socket
 * and starts acceptLoop, which starts one serve thread per socket. serve reads the head and body
 * through Reader, records the request, asks chooseReply for an answer, writes it and closes the
 * socket. mutex_ guards all scripted and recorded state, and changed_ wakes waiters on new
 * requests, releases and shutdown. The destructor must set stopping_ and shut sockets down before
 * joining, since workers may be blocked in recv or in a hold.
 */
#include "tests/fakes/LoopbackServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <strings.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/foundation/Gzip.h"

namespace kit_test {

namespace {

// Caps on buffered header bytes (1 MiB) and body bytes (64 MiB); a request that goes past them is
// dropped without being recorded or answered.
constexpr size_t kMaxHeaderBytes = 1 << 20;
constexpr size_t kMaxBodyBytes = 64u << 20;

// A status not listed here still gets a status line with the phrase "Status", so 418 gives
// "HTTP/1.1 418 Status".
const char* reasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// Loops because send may write only part of the buffer. MSG_NOSIGNAL makes a peer that has gone
// away yield an error instead of SIGPIPE. Returns false on the first error or zero-byte send;
// serve ignores the result because the socket is closed right after.
bool sendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

// Buffered reads from one connection.
class Reader {
 public:
  explicit Reader(int fd) : fd_(fd) {}

  // Appends one recv worth (up to 16 KiB) to buffer_. Returns false on end of stream, on error, or
  // on the receive time-out that serve sets.
  bool fill() {
    char chunk[16384];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, size_t(n));
    return true;
  }
  // The header block up to and including the blank line.
  std::optional<std::string> readHead() {
    // Bytes after the blank line stay in buffer_ for the body reads that follow. The size cap is
    // checked only after a search has failed.
    for (;;) {
      auto end = buffer_.find("\r\n\r\n");
      if (end != std::string::npos) {
        std::string head = buffer_.substr(0, end + 4);
        buffer_.erase(0, end + 4);
        return head;
      }
      if (buffer_.size() > kMaxHeaderBytes || !fill()) return std::nullopt;
    }
  }
  // Returns one CR LF–terminated line without the terminator, for chunk-size and trailer lines;
  // the header cap also bounds how much may pile up unterminated.
  std::optional<std::string> readLine() {
    for (;;) {
      auto end = buffer_.find("\r\n");
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 2);
        return line;
      }
      if (buffer_.size() > kMaxHeaderBytes || !fill()) return std::nullopt;
    }
  }
  // Blocks until n bytes are buffered, then appends them to out rather than replacing its
  // contents. An n of 0 returns true at once.
  bool readExactly(size_t n, kit::Data& out) {
    while (buffer_.size() < n)
      if (!fill()) return false;
    out.insert(out.end(), buffer_.begin(), buffer_.begin() + long(n));
    buffer_.erase(0, n);
    return true;
  }

 private:
  int fd_;
  std::string buffer_;
};

// Decodes chunked framing into body: a hex size line, that many bytes, then a CR LF that is read
// and discarded, e.g. "1a" followed by 26 bytes. strtoul stops at the first non-hex character, so
// extensions after ";" are ignored, and a line with no leading hex digit reads as 0 and ends the
// body.
bool readChunked(Reader& reader, kit::Data& body) {
  for (;;) {
    auto sizeLine = reader.readLine();
    if (!sizeLine) return false;
    size_t size = std::strtoul(sizeLine->c_str(), nullptr, 16);
    // Returns true only once the empty line after any trailers has been read.
    if (size == 0) {
      // Trailers until the blank line.
      for (;;) {
        auto trailer = reader.readLine();
        if (!trailer) return false;
        if (trailer->empty()) return true;
      }
    }
    // The running total is checked first, so a chunk that would pass the cap fails without being
    // read.
    if (body.size() + size > kMaxBodyBytes || !reader.readExactly(size, body)) return false;
    kit::Data crlf;
    if (!reader.readExactly(2, crlf)) return false;
  }
}

// Splits the request line at its first and last spaces, so a target containing a space stays
// whole: "GET /a b HTTP/1.1" gives target "/a b". A line with fewer than two spaces is rejected.
// path is the target up to the first "?", and query is what follows it.
std::optional<RecordedRequest> parseHead(const std::string& head) {
  RecordedRequest r;
  size_t lineEnd = head.find("\r\n");
  std::string requestLine = head.substr(0, lineEnd);
  auto sp1 = requestLine.find(' ');
  auto sp2 = requestLine.rfind(' ');
  if (sp1 == std::string::npos || sp2 == sp1) return std::nullopt;
  r.method = requestLine.substr(0, sp1);
  r.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  r.version = requestLine.substr(sp2 + 1);
  auto q = r.target.find('?');
  r.path = r.target.substr(0, q);
  if (q != std::string::npos) r.query = r.target.substr(q + 1);

  // Header lines are read up to the blank line. A line without a colon is skipped and names keep
  // their case. Values lose surrounding spaces and tabs, and repeated headers are all kept in
  // order.
  size_t pos = lineEnd + 2;
  while (pos < head.size()) {
    size_t end = head.find("\r\n", pos);
    if (end == std::string::npos || end == pos) break;
    std::string line = head.substr(pos, end - pos);
    pos = end + 2;
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    // An all-blank value ends up empty, since find_first_not_of gives npos and erase(0, npos)
    // clears the string.
    value.erase(0, value.find_first_not_of(" \t"));
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    r.headers.emplace_back(line.substr(0, colon), value);
  }
  return r;
}

}  // namespace

// Takes the text after the first name=" in the header lines, up to the next quote: `form-data;
// name="text"` gives text. Returns nothing when that marker or its closing quote is absent.
std::optional<std::string> MultipartPart::name() const {
  auto at = headers.find("name=\"");
  if (at == std::string::npos) return std::nullopt;
  at += 6;
  auto end = headers.find('"', at);
  if (end == std::string::npos) return std::nullopt;
  return headers.substr(at, end - at);
}

// Copies the body into a string and walks from delimiter to delimiter, each part running from the
// CR LF after "--boundary" to the CR LF before the next one. Only parts with a blank line between
// headers and content are kept. Stops at a "--" closing marker, at a delimiter not followed by CR
// LF, or when no later delimiter exists, so a last part is kept only if another delimiter line
// follows it.
std::vector<MultipartPart> splitMultipart(const kit::Data& body, const std::string& boundary) {
  const std::string all(body.begin(), body.end());
  const std::string delimiter = "--" + boundary;
  std::vector<MultipartPart> parts;
  size_t pos = all.find(delimiter);
  while (pos != std::string::npos) {
    size_t start = pos + delimiter.size();
    if (all.compare(start, 2, "--") == 0) break;  // a closing delimiter, when there is one
    if (all.compare(start, 2, "\r\n") != 0) break;
    start += 2;
    size_t next = all.find("\r\n" + delimiter, start);
    if (next == std::string::npos) break;
    std::string part = all.substr(start, next - start);
    size_t split = part.find("\r\n\r\n");
    if (split != std::string::npos) {
      MultipartPart p;
      p.headers = part.substr(0, split);
      std::string content = part.substr(split + 4);
      p.content = kit::Data(content.begin(), content.end());
      parts.push_back(std::move(p));
    }
    // Steps over the CR LF so that pos lands on the next "--boundary".
    pos = next + 2;
  }
  return parts;
}

// Compares the tail of body with the closing delimiter, comparing each char with its byte as
// unsigned. A body shorter than the delimiter gives false.
bool endsWithClosingDelimiter(const kit::Data& body, const std::string& boundary) {
  const std::string closing = "\r\n--" + boundary + "--\r\n";
  return body.size() >= closing.size() && std::equal(closing.begin(), closing.end(), body.end() - long(closing.size()),
                                                     [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

// The Content-Type must begin with exactly this prefix, with the same case and spacing. The
// boundary is everything after it, including any quotes or later parameters.
std::optional<std::string> RecordedRequest::multipartBoundary() const {
  const std::string type = header("Content-Type").value_or("");
  const std::string prefix = "multipart/form-data; boundary=";
  if (type.rfind(prefix, 0) != 0) return std::nullopt;
  return type.substr(prefix.size());
}

// The URL-encoded branch needs the header to equal the type exactly, so a charset parameter leads
// to the multipart check instead. A repeated name keeps its last value, and if several parts are
// named fileField the last one fills file. Parts without a name are skipped.
FormFields RecordedRequest::formFields(const std::string& fileField) const {
  FormFields fields;
  if (header("Content-Type") == "application/x-www-form-urlencoded") {
    for (auto& item : formItems()) fields.text[item.name] = item.value;
  } else if (auto boundary = multipartBoundary()) {
    for (auto& part : splitMultipart(body, *boundary)) {
      auto name = part.name();
      if (!name) continue;
      if (*name == fileField) {
        fields.file = part.content;
        fields.fileHeaders = part.headers;
      } else {
        fields.text[*name] = std::string(part.content.begin(), part.content.end());
      }
    }
  }
  return fields;
}

std::string jsonQuoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Control characters too: a posted status may span lines.
    if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      out += escaped;
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Returns the first item with a matching name.
std::optional<std::string> RecordedRequest::queryValue(std::string_view name) const {
  for (auto& item : queryItems())
    if (item.name == name) return item.value;
  return std::nullopt;
}

// Status and body come from withStatus, then the content type is appended as a header.
Reply Reply::json(std::string body, int status, std::string contentType) {
  Reply r = withStatus(status, std::move(body));
  r.headers.emplace_back("Content-Type", std::move(contentType));
  return r;
}

// Keeps the default status of 200.
Reply Reply::ok(std::string body, std::string contentType) {
  Reply r;
  r.body.assign(body.begin(), body.end());
  r.headers.emplace_back("Content-Type", std::move(contentType));
  return r;
}

Reply Reply::withStatus(int status, std::string body) {
  Reply r;
  r.status = status;
  r.body.assign(body.begin(), body.end());
  return r;
}

// serve still records the request, but it sends nothing and closes the socket.
Reply Reply::closed() {
  Reply r;
  r.closeConnection = true;
  return r;
}

// Only a count above 1 switches serve to chunked sending.
Reply Reply::inPieces(Reply reply, int count, double holdSeconds) {
  reply.pieces = count;
  reply.pieceHoldSeconds = holdSeconds;
  return reply;
}

// The wait ends early only if the server stops, because the predicate rechecks stopping_ whenever
// changed_ is notified for another reason.
Reply Reply::delayed(double seconds, Reply reply) {
  reply.delaySeconds = seconds;
  return reply;
}

Reply Reply::heldAfter(Reply reply, size_t bytes) {
  reply.holdAfterBytes = long(bytes);
  return reply;
}

// A counter rather than a flag: each held connection compares against the value it read before
// sending. One call therefore frees every connection held at that moment, and a hold that starts
// later waits for the next call.
void LoopbackServer::releaseHeld() {
  {
    std::lock_guard lock(mutex_);
    releases_++;
  }
  changed_.notify_all();
}

// Returns *this so that calls chain, as in withStatus(302).header("Location", …). Headers are
// appended, so a name may repeat.
Reply& Reply::header(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

// Port 0 lets the system choose, and getsockname reads the chosen port back. If bind or listen
// fails, the test is marked failed, port_ stays 0 and no accept thread starts.
LoopbackServer::LoopbackServer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 64) != 0) {
    ADD_FAILURE() << "loopback server cannot listen: " << std::strerror(errno);
    return;
  }
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, so acceptLoop runs against a listening socket with port_ already set.
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

// Host overrides go first, so the client stops routing here. stopping_ is set under mutex_ while
// open connections are shut down, which makes blocked recv calls return and lets holds on changed_
// end. Shutting the listening socket makes accept4 fail, so acceptLoop sees stopping_. Workers are
// joined after the accept thread, so no worker can be added once workers_ is swapped out.
LoopbackServer::~LoopbackServer() {
  for (auto& host : takenHosts_) kit::HttpClient::removeHostOverride(host);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
  }
  changed_.notify_all();
  if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
  if (acceptThread_.joinable()) acceptThread_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (auto& t : workers)
    if (t.joinable()) t.join();
  if (listenFd_ >= 0) ::close(listenFd_);
}

std::string LoopbackServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Each host is remembered so the destructor can remove its override.
void LoopbackServer::takeOverHost(const std::string& host) {
  kit::HttpClient::setHostOverride(host, port_);
  takenHosts_.push_back(host);
}

void LoopbackServer::setDefaultReply(Reply reply) {
  std::lock_guard lock(mutex_);
  defaultReply_ = std::move(reply);
}

// A later call for the same method and path replaces the earlier reply.
void LoopbackServer::on(const std::string& method, const std::string& path, Reply reply) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}] = std::move(reply);
}

void LoopbackServer::setHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void LoopbackServer::enqueue(Reply reply) {
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(reply));
}

void LoopbackServer::setGunzipBodies(bool on) {
  std::lock_guard lock(mutex_);
  gunzip_ = on;
}

// Returns a copy, so the caller can read it while workers keep recording.
std::vector<RecordedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t LoopbackServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

// serve wakes this after each recording. Returns false if the count is not reached within the
// time-out.
bool LoopbackServer::waitForRequests(size_t count, double timeoutSeconds) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                           [&] { return requests_.size() >= count; });
}

// Leaves routes, queued replies and the handler in place.
void LoopbackServer::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

// mutex_ is taken only after accept4 returns. Either the destructor then finds the new fd in
// openFds_ and shuts it down, or this loop sees stopping_ and closes it. EINTR and ECONNABORTED
// retry; any other accept error ends the loop.
void LoopbackServer::acceptLoop() {
  for (;;) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    std::lock_guard lock(mutex_);
    if (stopping_) {
      if (fd >= 0) ::close(fd);
      return;
    }
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    openFds_.push_back(fd);
    // Each connection gets its own thread, which is joined only in the destructor.
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

// Tries the oldest queued reply first (and consumes it), then the handler, then an exact
// method-and-path route, then the default. The handler is copied and called with mutex_ released,
// so it may call locking methods such as requests() without deadlocking.
Reply LoopbackServer::chooseReply(const RecordedRequest& request) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    if (!queued_.empty()) {
      Reply r = std::move(queued_.front());
      queued_.erase(queued_.begin());
      return r;
    }
    handler = handler_;
  }
  if (handler)
    if (auto r = handler(request)) return *r;
  std::lock_guard lock(mutex_);
  auto it = routes_.find({request.method, request.path});
  return it != routes_.end() ? it->second : defaultReply_;
}

// A request that fails to parse or to arrive in full is neither recorded nor answered; its
// connection is simply closed.
void LoopbackServer::serve(int fd) {
  // A stuck client cannot hold the server: reads give up after a while.
  timeval tv{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);

  Reader reader(fd);
  std::optional<RecordedRequest> request;
  if (auto head = reader.readHead()) request = parseHead(*head);
  bool complete = false;
  if (request) {
    auto te = request->header("Transfer-Encoding");
    // The interim 100 Continue goes out before the body is read, so a client waiting for it goes
    // on to send the body.
    if (auto expect = request->header("Expect"); expect && *expect == "100-continue")
      sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
    // Chunked framing takes precedence over Content-Length; with neither, the body is empty.
    if (te && te->find("chunked") != std::string::npos) {
      complete = readChunked(reader, request->rawBody);
    } else {
      size_t length = 0;
      if (auto cl = request->header("Content-Length")) length = std::strtoul(cl->c_str(), nullptr, 10);
      // A declared length over the cap is refused before anything is read.
      complete = length <= kMaxBodyBytes && reader.readExactly(length, request->rawBody);
    }
  }

  if (complete) {
    request->body = request->rawBody;
    // Read once under the lock, so a concurrent setGunzipBodies cannot change the setting partway
    // through this request.
    bool gunzip;
    {
      std::lock_guard lock(mutex_);
      gunzip = gunzip_;
    }
    auto encoding = request->header("Content-Encoding");
    // If inflation fails, body keeps the raw bytes.
    if (gunzip && encoding && *encoding == "gzip")
      if (auto inflated = kit::Gzip::decompress(request->rawBody)) request->body = std::move(*inflated);
    Reply reply;
    {
      std::lock_guard order(orderMutex_);
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(*request);
      }
      // Wakes waitForRequests.
      changed_.notify_all();
      reply = chooseReply(*request);
    }
    // Waits on changed_ with stopping_ as the predicate, so the destructor can cut the delay
    // short.
    if (reply.delaySeconds > 0) {
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, std::chrono::duration<double>(reply.delaySeconds),
                        [&] { return stopping_; });
    }
    if (!reply.closeConnection) {
      // Every reply carries Connection: close, since each connection serves one request.
      std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
      bool hasLength = false;
      for (auto& [k, v] : reply.headers) {
        out += k + ": " + v + "\r\n";
        hasLength = hasLength || ::strcasecmp(k.c_str(), "Content-Length") == 0;
      }
      if (reply.pieces > 1) {
        out += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        sendAll(fd, out);
        // Each piece holds the body size divided by pieces, rounded up: 10 bytes in 3 pieces gives
        // step 4 and chunks of 4, 4 and 2. An empty body sends no data chunk, only the final 0
        // chunk.
        const size_t n = reply.body.size(), step = (n + size_t(reply.pieces) - 1) / size_t(reply.pieces);
        for (size_t at = 0; at < n; at += step) {
          if (at > 0) {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::duration<double>(reply.pieceHoldSeconds),
                              [&] { return stopping_; });
          }
          const size_t len = std::min(step, n - at);
          char size[32];
          // The chunk size is written in lowercase hex, as chunked framing requires.
          std::snprintf(size, sizeof size, "%zx\r\n", len);
          std::string chunk = size;
          chunk.append(reply.body.begin() + long(at), reply.body.begin() + long(at + len));
          chunk += "\r\n";
          sendAll(fd, chunk);
        }
        sendAll(fd, "0\r\n\r\n");
      } else {
        // A Content-Length the reply already sets is kept; otherwise the real body size is added.
        if (!hasLength) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        // The release count is read before anything is sent, so only a releaseHeld() after this
        // point frees the connection. The full Content-Length still goes out, so the client is
        // short of bytes when the socket closes.
        if (reply.holdAfterBytes >= 0) {
          uint64_t released;
          {
            std::lock_guard lock(mutex_);
            released = releases_;
          }
          const size_t cut = std::min(size_t(reply.holdAfterBytes), reply.body.size());
          out.append(reply.body.begin(), reply.body.begin() + long(cut));
          sendAll(fd, out);
          std::unique_lock lock(mutex_);
          changed_.wait(lock, [&] { return stopping_ || releases_ != released; });
        } else {
          out.append(reply.body.begin(), reply.body.end());
          sendAll(fd, out);
        }
      }
    }
  }

  {
    // Removed before the close, so the destructor does not shut down a descriptor number the
    // system may already have reused.
    std::lock_guard lock(mutex_);
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
  }
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

}  // namespace kit_test
