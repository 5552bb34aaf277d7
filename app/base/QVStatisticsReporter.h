// One-shot POST of statistics, feedback or a push token to the backend. The result is
// an error code: 0 when the backend took the data (a 2xx reply), the transport's URL
// error code otherwise, or -1011 (bad server response) for any other HTTP status.
//
// The hosts are settings of the build, in the Info dictionary:
//   "StatisticsHost"                      production statistics host (type 0)
//   "StatisticsTestHost", "StatisticsTestPort" (10000)  test statistics server
//   "BackendHost"                         production backend host (types 1 and 2)
//   "BackendTestHost", "BackendTestPort" (28888)        test backend server
// "NetServerStype" YES selects production, NO the test servers (feedback always goes to
// the production backend).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Queue.h"

class QVStatisticsReporter : public std::enable_shared_from_this<QVStatisticsReporter> {
 public:
  enum Type { kStatistics = 0, kFeedback = 1, kToken = 2 };
  using Finish = std::function<void(int errorCode)>;

  // Sends `body` as `type`; with `gzip` the header "Content-Encoding: gzip" is added (the
  // caller compresses). `finish` runs once on the reporter's own queue.
  static void reportTypeWithDataWithGZipWhenFinish(int type, const kit::Data& body, bool gzip,
                                                   Finish finish);

  static std::shared_ptr<QVStatisticsReporter> initWithData(const kit::Data& body);
  // The address of a type: "/CamLog" (0 and any unknown type), "/feedback" (1), "/Token" (2).
  static std::string urlForType(int type);
  // POST to the type's address with the body; no header but the gzip one.
  kit::HttpRequest getURLRequestByType(int type) const;
  // Sends asynchronously; keeps itself alive until `finish` has run.
  void reportTypeWhenFinish(int type, Finish finish);

  bool gzip = false;

  ~QVStatisticsReporter();

 private:
  explicit QVStatisticsReporter(kit::Data body);
  std::unique_ptr<kit::OperationQueue> queue_;
  kit::Data reportData;
};
