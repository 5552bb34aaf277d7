// An HTTP/1.1 server on 127.0.0.1 for tests. It binds port 0 (the system picks a free
// port; read it with port()), records every request exactly as received (method, target,
// path, query, headers, raw body bytes), and answers with scripted replies: a status,
// headers and body, a reply held back for a while (to run past a client's time-out), or a
// connection closed without any reply.
//
// Replies are chosen in this order: the next one-shot reply queued with enqueue(); the
// handler set with setHandler(); a route set with on(method, path); the default reply
// (200, empty body).
//
// Each connection carries one request and is closed after the reply. A held reply waits
// on a condition variable, bounded by its delay, and is released early when the server
// stops, so no test thread ever sleeps and destruction never hangs.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"
#include "tests/support/Waits.h"

namespace kit_test {

// One part of a multipart/form-data body.
struct MultipartPart {
  std::string headers;  // the header lines as sent, CR LF between them
  kit::Data content;
  std::optional<std::string> name() const;  // the name="…" of Content-Disposition
};

// Parts between "--boundary" lines; a body without a closing delimiter is accepted.
std::vector<MultipartPart> splitMultipart(const kit::Data& body, const std::string& boundary);
// Whether `body` ends with the closing delimiter "\r\n--boundary--\r\n".
bool endsWithClosingDelimiter(const kit::Data& body, const std::string& boundary);

// The fields of a form body as a service reads them: the text fields of a URL-encoded or
// multipart body, decoded, and the one file part the service expects by name.
struct FormFields {
  std::map<std::string, std::string> text;
  std::optional<kit::Data> file;
  std::string fileHeaders;  // the file part's header lines
};

struct RecordedRequest {
  std::string method;
  std::string target;  // as on the request line: path and query, raw
  std::string path;    // raw, without the query
  std::string query;   // raw, without "?"
  std::string version;
  kit::HttpHeaders headers;
  kit::Data rawBody;  // the bytes on the wire (chunked framing removed)
  kit::Data body;     // rawBody, or its inflated form when the server gunzips bodies

  std::optional<std::string> header(std::string_view name) const {
    return kit::findHeader(headers, name);
  }
  std::string bodyText() const { return std::string(body.begin(), body.end()); }
  std::vector<kit::QueryItem> queryItems() const { return kit::parseQuery(query); }
  std::optional<std::string> queryValue(std::string_view name) const;
  // Items of an application/x-www-form-urlencoded body.
  std::vector<kit::QueryItem> formItems() const { return kit::parseQuery(bodyText(), true); }
  // The boundary of a "multipart/form-data; boundary=…" body; nothing for another type.
  std::optional<std::string> multipartBoundary() const;
  // The fields of a URL-encoded or multipart body, `fileField` being the file part (none
  // for another content type).
  FormFields formFields(const std::string& fileField) const;
};

struct Reply {
  int status = 200;
  kit::HttpHeaders headers;
  kit::Data body;
  double delaySeconds = 0;     // hold the reply this long (real time, server thread)
  bool closeConnection = false;  // close without sending anything
  // When above 1, the body goes chunked in this many pieces, each flushed, with
  // `pieceHoldSeconds` (real time) between them.
  int pieces = 0;
  double pieceHoldSeconds = 0;
  // When not negative: the headers (with the full Content-Length) and this many body
  // bytes go out, then the connection is held until releaseHeld() or the server stops,
  // and closed without the rest.
  long holdAfterBytes = -1;

  static Reply ok(std::string body = {}, std::string contentType = "text/plain");
  // A JSON body with the status and content type given.
  static Reply json(std::string body, int status = 200, std::string contentType = "application/json");
  static Reply withStatus(int status, std::string body = {});
  static Reply closed();
  // `reply`, held back for `seconds`.
  static Reply delayed(double seconds, Reply reply);
  static Reply delayed(double seconds) { return delayed(seconds, Reply()); }
  // `reply`'s body sent chunked in `count` pieces, `holdSeconds` apart.
  static Reply inPieces(Reply reply, int count, double holdSeconds);
  // `reply` cut after `bytes` body bytes and held (see holdAfterBytes).
  static Reply heldAfter(Reply reply, size_t bytes);
  Reply& header(std::string name, std::string value);
};

// `text` as a JSON string literal (quotes and backslashes escaped).
std::string jsonQuoted(const std::string& text);

class LoopbackServer {
 public:
  using Handler = std::function<std::optional<Reply>(const RecordedRequest&)>;

  // Binds 127.0.0.1:0 and starts serving.
  LoopbackServer();
  // Releases held replies, closes connections and joins the threads.
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string baseUrl() const;
  std::string url(const std::string& pathAndQuery) const { return baseUrl() + pathAndQuery; }

  // Routes every request for `host` (any scheme and port) of the HTTP client here, until
  // the server goes away.
  void takeOverHost(const std::string& host);

  void setDefaultReply(Reply reply);
  // A sticky reply for one method and path (path without the query).
  void on(const std::string& method, const std::string& path, Reply reply);
  // A handler consulted for every request; returning nothing falls through to the routes.
  void setHandler(Handler handler);
  // One-shot replies, used in order before anything else.
  void enqueue(Reply reply);

  // With this on, a body sent with "Content-Encoding: gzip" is recorded inflated in
  // `body` (rawBody keeps the wire bytes). A body that does not inflate is left as is.
  void setGunzipBodies(bool on);

  // Closes every connection held by a heldAfter() reply.
  void releaseHeld();

  std::vector<RecordedRequest> requests() const;
  size_t requestCount() const;
  // Waits (real time, on a condition) until at least `count` requests were recorded.
  bool waitForRequests(size_t count, double timeoutSeconds = kit_test::waitSeconds()) const;
  void clearRequests();

 private:
  void acceptLoop();
  void serve(int fd);
  Reply chooseReply(const RecordedRequest& request);

  int listenFd_ = -1;
  int port_ = 0;
  std::vector<std::string> takenHosts_;

  mutable std::mutex mutex_;
  // Held from a request's recording to the choice of its reply, so requests take the
  // queued replies (the server's and a double's own) in the order they were recorded,
  // even when connections arrive together.
  std::mutex orderMutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  bool gunzip_ = false;
  uint64_t releases_ = 0;
  Reply defaultReply_;
  std::map<std::pair<std::string, std::string>, Reply> routes_;
  std::vector<Reply> queued_;
  Handler handler_;
  std::vector<RecordedRequest> requests_;
  std::vector<int> openFds_;
  std::vector<std::thread> workers_;
  std::thread acceptThread_;
};

}  // namespace kit_test
