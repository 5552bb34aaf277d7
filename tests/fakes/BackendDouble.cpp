/*
 * Runs two loopback servers that both hand each request to answer, which matches it under mutex_
 * against a fixed set of request shapes, records it and wakes any waiter. The setters change the
 * replies and the tips table under that same mutex, so a test may change them while the servers
 * answer. refuseConnections and acceptConnections only move the HTTP client's host overrides
 * between a bound socket that never listens and the two servers' ports.
 */
#include "tests/fakes/BackendDouble.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <regex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Plist.h"

namespace kit_test {
namespace {

// Attribute values are written inside double quotes, so these four characters are the ones that
// could end a value or start markup.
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

// Until setCheckReply says otherwise, both check paths answer a document with no elements. Each
// server then takes over its host and answers through answer, tagged with that host.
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

// The branches are tried in order, and a request that fits none of them gets 404. A check path
// with a bad query falls through to tipsAnswer, which has no route for it, so it also gets 404. An
// encoded POST matches no branch. Every request is recorded, 404s included, with understood set to
// whether a reply was found.
Reply BackendDouble::answer(Host host, const RecordedRequest& r) {
  static const std::regex checkQuery("version=[^&=%]+&lang=[^&=%]+");
  static const std::regex tokenBody("Token=[0-9a-f]+&AppID=1&DeviceID=[^&=]+&Language=[012]");
  std::lock_guard lock(mutex_);
  std::optional<Reply> reply;
  const bool encoded = r.header("Content-Encoding").has_value();
  if (r.method == "GET" && checkReplies_.count(r.path) && std::regex_match(r.query, checkQuery) &&
      hasNoBody(r)) {
    // The count test above keeps this lookup from inserting a new path.
    reply = checkReplies_[r.path];
  } else if (r.method == "POST" && r.path == "/Token" && r.query.empty() && !encoded &&
             std::regex_match(r.bodyText(), tokenBody)) {
    reply = tokenReply_;
  } else if (r.method == "POST" && r.path == "/feedback" && r.query.empty() && !encoded &&
             r.bodyText().rfind("suggest=", 0) == 0) {
    reply = feedbackReply_;
  } else if (r.method == "GET" && hasNoBody(r)) {
    reply = tipsAnswer(r);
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

// Runs with mutex_ held by answer. A picture path drops its first 10 characters ("/pictures/"), so
// "/pictures/3.png" looks up "3.png", and an unknown name gets 404.
std::optional<Reply> BackendDouble::tipsAnswer(const RecordedRequest& r) {
  static const std::regex range("offset=([0-9]+)&limit=([0-9]+)");
  static const std::regex one("id=([0-9]+)");
  if (r.path.rfind("/pictures/", 0) == 0 && r.query.empty()) {
    auto it = pictures_.find(r.path.substr(10));
    if (it == pictures_.end()) return std::nullopt;
    Reply reply;
    reply.body = it->second;
    reply.header("Content-Type", "image/png");
    return reply;
  }
  // The range starts empty (0 .. -1), so a request matching no tips route selects nothing.
  long low = 0, high = -1;  // ids answered, inclusive
  std::smatch m;
  // setTips keeps the table sorted, so the last item holds the highest id. With ids 1..25 and
  // newestCount 10, the newest request answers ids 16..25. offset=5&limit=3 answers 5..7, and
  // limit=0 gives an empty array.
  const long top = tips_.empty() ? -1 : long(tips_.back()["id"].toInt());
  if (r.path == "/camusages_lastest" && r.query.empty()) {
    low = top - newestCount_ + 1;
    high = top;
  } else if (r.path == "/camusage" && std::regex_match(r.query, m, range)) {
    low = std::stol(m[1]);
    high = low + std::stol(m[2]) - 1;
  } else if (r.path == "/camusage" && std::regex_match(r.query, m, one)) {
    low = high = std::stol(m[1]);
  } else {
    return std::nullopt;
  }
  kit::Value::Array answer;
  for (const auto& item : tips_) {
    long id = long(item["id"].toInt());
    if (id >= low && id <= high) answer.push_back(item);
  }
  // If writing the list fails, the reply is still 200, but with an empty body.
  auto xml = kit::Plist::writeXml(kit::Value(answer));
  Reply reply = Reply::ok(xml.value_or(""), "text/xml");
  // Zero or one piece sends the body whole.
  if (tipsPieces_ > 1) reply = Reply::inPieces(reply, tipsPieces_, tipsHold_);
  return reply;
}

void BackendDouble::setTips(kit::Value::Array items, int newestCount) {
  // items is the caller's copy, so it is sorted before the lock is taken. This sorted order is
  // what tipsAnswer depends on.
  std::sort(items.begin(), items.end(),
            [](const kit::Value& a, const kit::Value& b) { return a["id"].toInt() < b["id"].toInt(); });
  std::lock_guard lock(mutex_);
  tips_ = std::move(items);
  newestCount_ = newestCount;
}

// The day of the month is 10 + id % 20, which keeps it within 10..29. For example, id 25 gives day
// 15. The HTML link always names the production host.
kit::Value BackendDouble::tip(int id, const std::string& title) {
  kit::Value item = kit::Value::Dictionary{};
  item.set("id", kit::Value(id));
  item.set("title", kit::Value(title.empty() ? "技巧 " + std::to_string(id) : title));
  item.set("date", kit::Value("2013-08-" + std::to_string(10 + id % 20)));
  item.set("desc", kit::Value("第" + std::to_string(id) + "个小技巧的简介"));
  item.set("imageUrl", kit::Value(pictureAddress(std::to_string(id) + ".png")));
  item.set("htmlUrl", kit::Value("http://" + kit::Bundle::infoString("BackendHost") + "/tips/" + std::to_string(id)));
  return item;
}

void BackendDouble::setTipsPieces(int pieces, double holdSeconds) {
  std::lock_guard lock(mutex_);
  tipsPieces_ = pieces;
  tipsHold_ = holdSeconds;
}

void BackendDouble::setPicture(const std::string& name, const kit::Data& png) {
  std::lock_guard lock(mutex_);
  pictures_[name] = png;
}

std::string BackendDouble::pictureAddress(const std::string& name) {
  return "http://" + kit::Bundle::infoString("BackendHost") + "/pictures/" + name;
}

std::vector<BackendDouble::Request> BackendDouble::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t BackendDouble::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

// Counts every request recorded since the last clearRequests. It returns false if the count is not
// reached before the timeout.
bool BackendDouble::waitForRequests(size_t count, double timeoutSeconds) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                           [&] { return requests_.size() >= count; });
}

void BackendDouble::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

// The socket is made once and then reused by later calls. Binding to port 0 lets the system pick a
// free port, and getsockname reads back which port it chose. Both hosts are then pointed at that
// port.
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

// The refusing socket stays open until destruction, so a later refuseConnections points the hosts
// at the same port again.
void BackendDouble::acceptConnections() {
  kit::HttpClient::setHostOverride(productionHost_, production_.port());
  kit::HttpClient::setHostOverride(testHost_, test_.port());
}

}  // namespace kit_test
