// The program's backend on loopback, for tests. Two servers take over the production
// and the test host of the Info dictionary ("BackendHost", "BackendTestHost"), so a test
// sees which host a request reached. The double speaks exactly what the program must
// send; any other method, path, query shape or body gets 404, so a wrong request fails:
//   GET  /appver?version=<v>&lang=<l>   (query not percent-encoded, no body) -> check reply
//   GET  /active?version=<v>&lang=<l>   (the same)                            -> check reply
//   POST /Token    "Token=<hex>&AppID=1&DeviceID=<uid>&Language=<0|1|2>", no
//                  "Content-Encoding"                                        -> token reply
//   POST /feedback "suggest=...", no "Content-Encoding"                      -> feedback reply
//   GET  /camusages_lastest                 the newest tips of the tips table
//   GET  /camusage?offset=N&limit=M         the tips with ids N .. N+M-1
//   GET  /camusage?id=N                     the tip N (an empty array when there is none)
//   GET  /pictures/<name>                   a picture set with setPicture, as PNG
// Check replies are XML documents of "vistrel" elements (see vistrelDocument); tips
// replies are XML property lists whose root is an array of tips in ascending id order.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/fakes/LoopbackServer.h"
#include "tests/support/Waits.h"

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

  // The tips table (items with an integer "id"); the newest-tips request answers the
  // `newestCount` highest ids.
  void setTips(kit::Value::Array items, int newestCount = 10);
  // A tip item whose picture is "/pictures/<id>.png" on the production host.
  static kit::Value tip(int id, const std::string& title = {});
  // The tips replies go chunked in `pieces` pieces, `holdSeconds` apart (0: at once).
  void setTipsPieces(int pieces, double holdSeconds);
  void setPicture(const std::string& name, const kit::Data& png);
  static std::string pictureAddress(const std::string& name);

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
  bool waitForRequests(size_t count, double timeoutSeconds = kit_test::waitSeconds()) const;
  void clearRequests();

  // Until acceptConnections(), every connection to either host is refused.
  void refuseConnections();
  void acceptConnections();

  LoopbackServer& server(Host host) { return host == Host::Production ? production_ : test_; }

 private:
  Reply answer(Host host, const RecordedRequest& request);
  std::optional<Reply> tipsAnswer(const RecordedRequest& request);  // with mutex_ held

  std::string productionHost_, testHost_;
  int refusingFd_ = -1;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, Reply> checkReplies_;
  Reply tokenReply_;
  Reply feedbackReply_;
  std::vector<Request> requests_;
  kit::Value::Array tips_;
  int newestCount_ = 10;
  int tipsPieces_ = 0;
  double tipsHold_ = 0;
  std::map<std::string, kit::Data> pictures_;
  // Last, so they stop first: their threads answer from the state above until then.
  LoopbackServer production_;
  LoopbackServer test_;
};

}  // namespace kit_test
