/*
 * Builds a POST for a report type from the build's Info settings and sends it asynchronously
 * through kit::HttpClient. The completion runs on the reporter's own operation queue, folds the
 * result into one error code for the caller, and then hands the last strong reference to the main
 * queue. That way the reporter, and the queue it owns, is destroyed on the main thread and not on
 * the queue's own thread.
 */
#include "app/base/QVStatisticsReporter.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"

namespace {

constexpr int kDefaultStatisticsTestPort = 10000;
constexpr int kDefaultBackendTestPort = 28888;

// Returns the host alone when no port key is given. Otherwise it appends the port, falling back to
// the default; for example, host "h" and no "BackendTestPort" gives "h:28888".
std::string hostAndPort(const std::string& hostKey, const std::string& portKey, int defaultPort) {
  std::string host = kit::Bundle::infoString(hostKey);
  if (portKey.empty()) return host;
  int port = int(kit::Bundle::infoValue(portKey).toInt(defaultPort));
  return host + ":" + std::to_string(port);
}

}  // namespace

QVStatisticsReporter::QVStatisticsReporter(kit::Data body)
    : queue_(std::make_unique<kit::OperationQueue>("QVStatisticsReporter")),
      reportData(std::move(body)) {}

QVStatisticsReporter::~QVStatisticsReporter() = default;

std::shared_ptr<QVStatisticsReporter> QVStatisticsReporter::initWithData(const kit::Data& body) {
  return std::shared_ptr<QVStatisticsReporter>(new QVStatisticsReporter(body));
}

void QVStatisticsReporter::reportTypeWithDataWithGZipWhenFinish(int type, const kit::Data& body,
                                                                bool gzip, Finish finish) {
  // The returned pointer is dropped at the end of this function; only the holder made in
  // reportTypeWhenFinish keeps the reporter alive from then on.
  auto reporter = initWithData(body);
  reporter->gzip = gzip;
  reporter->reportTypeWhenFinish(type, std::move(finish));
}

std::string QVStatisticsReporter::urlForType(int type) {
  bool production = kit::Bundle::infoValue("NetServerStype").toBool();
  switch (type) {
    // Feedback ignores the production flag and always uses the production backend.
    case kFeedback:
      return "http://" + hostAndPort("BackendHost", "", 0) + "/feedback";
    case kToken:
      return "http://" +
             (production ? hostAndPort("BackendHost", "", 0)
                         : hostAndPort("BackendTestHost", "BackendTestPort", kDefaultBackendTestPort)) +
             "/Token";
    // Type 0 and every unknown type land here.
    default:
      return "http://" +
             (production ? hostAndPort("StatisticsHost", "", 0)
                         : hostAndPort("StatisticsTestHost", "StatisticsTestPort",
                                       kDefaultStatisticsTestPort)) +
             "/CamLog";
  }
}

kit::HttpRequest QVStatisticsReporter::getURLRequestByType(int type) const {
  kit::HttpRequest request(urlForType(type), "POST");
  if (gzip) request.setHeader("Content-Encoding", "gzip");
  request.body = reportData;
  return request;
}

void QVStatisticsReporter::reportTypeWhenFinish(int type, Finish finish) {
  // The one strong reference that keeps the reporter alive; it is handed to the main loop
  // at the end, because the reporter's queue cannot be torn down from its own thread.
  auto holder = std::make_shared<std::shared_ptr<QVStatisticsReporter>>(shared_from_this());
  kit::OperationQueue* queue = queue_.get();
  kit::HttpClient::fetch(
      getURLRequestByType(type),
      [holder, finish = std::move(finish)](const kit::HttpResult& result) {
        int code = result.errorCode();
        // The transport succeeded but the status was not 2xx, so the reply is reported as -1011.
        if (code == 0 && !result.succeeded()) code = kit::HttpError::BadServerResponse;
        if (finish) finish(code);
        // The empty task only carries the reporter, so its destructor runs on the main loop after
        // `finish` has returned.
        kit::MainQueue::async([reporter = std::move(*holder)] {});
      },
      [queue](kit::Task task) { queue->addOperation(std::move(task)); });
}
