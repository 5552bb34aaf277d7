#include "tests/fakes/BackendDouble.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <regex>

#include "platform/foundation/Bundle.h"

namespace kit_test {
namespace {

std::string xmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

bool hasNoBody(const RecordedRequest& r) { return r.rawBody.empty(); }

}  // namespace

BackendDouble::BackendDouble()
    : productionHost_(kit::Bundle::infoString("BackendHost")),
      testHost_(kit::Bundle::infoString("BackendTestHost")) {
  checkReplies_["/appver"] = Reply::ok(vistrelDocument({}), "text/xml");
  checkReplies_["/active"] = Reply::ok(vistrelDocument({}), "text/xml");
  production_.takeOverHost(productionHost_);
  test_.takeOverHost(testHost_);
  production_.setHandler([this](const RecordedRequest& r) { return answer(Host::Production, r); });
  test_.setHandler([this](const RecordedRequest& r) { return answer(Host::Test, r); });
}

BackendDouble::~BackendDouble() {
  if (refusingFd_ >= 0) ::close(refusingFd_);
}

Reply BackendDouble::answer(Host host, const RecordedRequest& r) {
  static const std::regex checkQuery("version=[^&=%]+&lang=[^&=%]+");
  static const std::regex tokenBody("Token=[0-9a-f]+&AppID=1&DeviceID=[^&=]+&Language=[012]");
  std::lock_guard lock(mutex_);
  std::optional<Reply> reply;
  const bool encoded = r.header("Content-Encoding").has_value();
  if (r.method == "GET" && checkReplies_.count(r.path) && std::regex_match(r.query, checkQuery) &&
      hasNoBody(r)) {
    reply = checkReplies_[r.path];
  } else if (r.method == "POST" && r.path == "/Token" && r.query.empty() && !encoded &&
             std::regex_match(r.bodyText(), tokenBody)) {
    reply = tokenReply_;
  } else if (r.method == "POST" && r.path == "/feedback" && r.query.empty() && !encoded &&
             r.bodyText().rfind("suggest=", 0) == 0) {
    reply = feedbackReply_;
  }
  requests_.push_back(Request{host, r, reply.has_value()});
  changed_.notify_all();
  return reply ? *reply : Reply::withStatus(404, "<html><body>404 Not Found</body></html>");
}

void BackendDouble::setCheckReply(const std::string& path, Reply reply) {
  std::lock_guard lock(mutex_);
  checkReplies_[path] = std::move(reply);
}

void BackendDouble::setTokenReply(Reply reply) {
  std::lock_guard lock(mutex_);
  tokenReply_ = std::move(reply);
}

void BackendDouble::setFeedbackReply(Reply reply) {
  std::lock_guard lock(mutex_);
  feedbackReply_ = std::move(reply);
}

std::string BackendDouble::vistrelDocument(const std::vector<Attributes>& elements) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vistrels>";
  for (const auto& attributes : elements) {
    xml += "<vistrel";
    for (const auto& [name, value] : attributes) xml += " " + name + "=\"" + xmlEscape(value) + "\"";
    xml += "/>";
  }
  return xml + "</vistrels>\n";
}

std::vector<BackendDouble::Request> BackendDouble::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t BackendDouble::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

bool BackendDouble::waitForRequests(size_t count, double timeoutSeconds) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                           [&] { return requests_.size() >= count; });
}

void BackendDouble::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

void BackendDouble::refuseConnections() {
  if (refusingFd_ < 0) {
    // A bound socket that never listens: connecting to its port is refused, and holding
    // it keeps the port from going to anyone else.
    refusingFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(refusingFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  }
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  ::getsockname(refusingFd_, reinterpret_cast<sockaddr*>(&bound), &len);
  int port = ntohs(bound.sin_port);
  kit::HttpClient::setHostOverride(productionHost_, port);
  kit::HttpClient::setHostOverride(testHost_, port);
}

void BackendDouble::acceptConnections() {
  kit::HttpClient::setHostOverride(productionHost_, production_.port());
  kit::HttpClient::setHostOverride(testHost_, test_.port());
}

}  // namespace kit_test
