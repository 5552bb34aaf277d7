// The program's backend on loopback, for tests. Two servers take over the production
// and the test host of the Info dictionary ("BackendHost", "BackendTestHost"), so a test
// sees which host a request reached. The double speaks exactly what the program must
// send; any other method, path, query shape or body gets 404, so a wrong request fails:
//   GET  /appver?version=<v>&lang=<l>   (query not percent-encoded, no body) -> check reply
//   GET  /active?version=<v>&lang=<l>   (the same)                            -> check reply
//   POST /Token    "Token=<hex>&AppID=1&DeviceID=<uid>&Language=<0|1|2>", no
//                  "Content-Encoding"                                        -> token reply
//   POST /feedback "suggest=...", no "Content-Encoding"                      -> feedback reply
// Check replies are XML documents of "vistrel" elements (see vistrelDocument).
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/fakes/LoopbackServer.h"

namespace kit_test {

class BackendDouble {
 public:
  enum class Host { Production, Test };
  using Attributes = std::vector<std::pair<std::string, std::string>>;

  BackendDouble();
  ~BackendDouble();
  BackendDouble(const BackendDouble&) = delete;
  BackendDouble& operator=(const BackendDouble&) = delete;

  // The reply to "/appver" or "/active" (default: a document without announcements).
  void setCheckReply(const std::string& path, Reply reply);
  void setCheckReply(const std::string& path, const std::string& xml) { setCheckReply(path, Reply::ok(xml, "text/xml")); }
  void setTokenReply(Reply reply);     // default 200, empty
  void setFeedbackReply(Reply reply);  // default 200, empty

  // A reply document with one "vistrel" element per entry, attributes as given.
  static std::string vistrelDocument(const std::vector<Attributes>& elements);

  struct Request {
    Host host;
    RecordedRequest request;
    bool understood;  // false when the double answered 404
  };
  // Every request either host received, in the order of arrival.
  std::vector<Request> requests() const;
  size_t requestCount() const;
  bool waitForRequests(size_t count, double timeoutSeconds = 5) const;
  void clearRequests();

  // Until acceptConnections(), every connection to either host is refused.
  void refuseConnections();
  void acceptConnections();

  LoopbackServer& server(Host host) { return host == Host::Production ? production_ : test_; }

 private:
  Reply answer(Host host, const RecordedRequest& request);

  LoopbackServer production_;
  LoopbackServer test_;
  std::string productionHost_, testHost_;
  int refusingFd_ = -1;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, Reply> checkReplies_;
  Reply tokenReply_;
  Reply feedbackReply_;
  std::vector<Request> requests_;
};

}  // namespace kit_test
