/*
 * Implements the check and download as a chain of callbacks: getHashCode leads to hashReplied,
 * which ends at once or picks a fresh or resumed download; initDate loads resume bytes and hooks
 * the background and terminate saves; initStuffUrlRequest starts the ranged request; the response,
 * data, finish and failure handlers then feed responseData_ until unpack or a failure calls
 * finish. Every handler holds only a weak pointer, so self_ is the one strong reference while a
 * check runs, and finish drops it. gLive and gCurrent track clients for tests, and the manager's
 * status flags record each outcome.
 */
#include "app/collage/QVCollageCheckNet.h"

#include <cinttypes>
#include <cstdio>

#include "app/collage/DIYFileManager.h"
#include "app/collage/PuzzlePackage.h"
#include "app/collage/QVCollageManager.h"
#include "app/base/QVFileManage.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/TextEncoding.h"

namespace {

constexpr int kDefaultBackendTestPort = 28888;
constexpr int64_t kDefaultMaxPackageBytes = int64_t(64) << 20;

// gLive counts clients made by init and not yet destroyed; gCurrent is the newest one and clears
// when that one is destroyed.
int gLive = 0;
QVCollageCheckNet* gCurrent = nullptr;

std::string resumePath() { return DIYFileManager::LoadTempfilePath(std::string(PuzzlePackage::kResumeName)); }

std::string backendAddress(const char* path) {
  std::string host;
  if (QVCollageCheckNet::isPublishServer()) {
    host = kit::Bundle::infoString("BackendHost");
  } else {
    int port = int(kit::Bundle::infoValue("BackendTestPort").toInt(kDefaultBackendTestPort));
    host = kit::Bundle::infoString("BackendTestHost") + ":" + std::to_string(port);
  }
  return "http://" + host + path;
}

// The first byte of a "Content-Range: bytes first-last/total" header, or -1.
int64_t rangeStart(const std::optional<std::string>& header) {
  // Gives -1 for a missing header, text that does not parse, a negative first byte or last <
  // first; "bytes 1000-4999/5000" gives 1000.
  if (!header) return -1;
  long long first = -1, last = -1;
  if (std::sscanf(header->c_str(), "bytes %lld-%lld", &first, &last) != 2 || first < 0 || last < first) return -1;
  return first;
}

}  // namespace

// The returned pointer is a temporary; self_, set in getHashCode, keeps the client alive after
// this line.
void QVCollageCheckNet::DownLoadPuzzleStuffWhenFinish(Result result) { init()->getHashCode(std::move(result)); }

std::shared_ptr<QVCollageCheckNet> QVCollageCheckNet::init() {
  std::shared_ptr<QVCollageCheckNet> client(new QVCollageCheckNet());
  // The installed tag is read once, when the client is made.
  client->hashCode_ = QVCollageManager::defaultManager().gethashcode();
  gLive++;
  gCurrent = client.get();
  return client;
}

QVCollageCheckNet::~QVCollageCheckNet() {
  // Cancelling here stops a running task from reporting to a client that is gone.
  if (connection_) connection_->cancel();
  gLive--;
  if (gCurrent == this) gCurrent = nullptr;
}

int QVCollageCheckNet::liveCount() { return gLive; }
int64_t QVCollageCheckNet::heldBytesForTesting() { return gCurrent ? int64_t(gCurrent->responseData_.size()) : -1; }

bool QVCollageCheckNet::isPublishServer() { return kit::Bundle::infoValue("NetServerStype").toBool(); }
std::string QVCollageCheckNet::getHashUrl() { return backendAddress("/hashcode"); }
std::string QVCollageCheckNet::getStuffUrl() { return backendAddress("/collage"); }

int64_t QVCollageCheckNet::maxPackageBytes() {
  int64_t cap = kit::Bundle::infoValue("CollagePackageMaxBytes").toInt(kDefaultMaxPackageBytes);
  // A zero or negative setting falls back to 64 MiB.
  return cap > 0 ? cap : kDefaultMaxPackageBytes;
}

void QVCollageCheckNet::getHashCode(Result result) {
  // self_ holds the client until finish; the request's handler holds it only weakly.
  self_ = shared_from_this();
  kit::HttpRequest request(getHashUrl());
  request.timeout = kHashTimeout;
  request.maxBodySize = kMaxTagBytes;
  std::weak_ptr<QVCollageCheckNet> weak = self_;
  // The result block rides in the handler and is stored on the client only once the reply arrives.
  kit::HttpClient::fetch(std::move(request), [weak, result = std::move(result)](const kit::HttpResult& r) mutable {
    auto self = weak.lock();
    if (!self) return;
    self->downlaodResultBlock_ = std::move(result);
    self->hashReplied(r);
  });
}

void QVCollageCheckNet::hashReplied(const kit::HttpResult& r) {
  QVCollageManager& manager = QVCollageManager::defaultManager();
  // The block is taken out first so each ending calls it at most once. A failed request, a status
  // other than 200 or a reply that is not valid UTF-8 reports false and marks the stuff
  // incomplete; a tag equal to the installed one reports false but marks it complete.
  Result result = std::move(downlaodResultBlock_);
  downlaodResultBlock_ = nullptr;
  const std::string tag = r.text();
  if (!r.ok() || r.response.status != 200 || !kit::isValidUtf8(tag)) {
    if (result) result(false);
    manager.setStuffsCompleteStatus(false);
    finish();
    return;
  }
  if (tag == hashCode_) {
    if (result) result(false);
    manager.setStuffsCompleteStatus(true);
    finish();
    return;
  }
  downlaodResultBlock_ = std::move(result);
  // A tag already recorded as the server's resumes from the bytes held; a new tag is recorded and
  // starts from nothing, its old resume file removed.
  if (manager.getServerHashCode() == tag) {
    downLoadStuffContinue();
  } else {
    manager.setServerHashCode(tag);
    downLoadStuffAnew();
  }
}

void QVCollageCheckNet::downLoadStuffAnew() {
  QVFileManage::removeFile(resumePath());
  initDate();
  initStuffUrlRequest();
}

void QVCollageCheckNet::downLoadStuffContinue() {
  initDate();
  initStuffUrlRequest();
}

void QVCollageCheckNet::initDate() {
  responseData_.clear();
  packageSize_ = 0;
  // Resume data as large as a whole package cannot be the prefix of one.
  if (auto held = kit::readFile(resumePath(), size_t(maxPackageBytes() - 1))) {
    responseData_ = std::move(*held);
    // The number of bytes held is where the Range request starts.
    packageSize_ = int64_t(responseData_.size());
  }
  auto& centre = kit::NotificationCenter::defaultCenter();
  auto save = [this](const kit::Notification&) { saveTempFile(); };
  // Both observers save the bytes so far; finish removes them.
  background_ = centre.observe(kit::kAppDidEnterBackground, save, nullptr, true);
  terminate_ = centre.observe(kit::kAppWillTerminate, save, nullptr, true);
}

void QVCollageCheckNet::initStuffUrlRequest() {
  kit::HttpRequest request(getStuffUrl());
  request.timeout = kStuffTimeout;
  request.deadline = kStuffDeadline;
  // Asks from the first byte not held: 1000 bytes held gives "bytes=1000-", none gives "bytes=0-".
  request.setHeader("Range", "bytes=" + std::to_string(packageSize_) + "-");
  request.maxBodySize = maxPackageBytes();
  isDownLoading_ = true;
  std::weak_ptr<QVCollageCheckNet> weak = self_;
  kit::HttpHandlers handlers;
  handlers.onResponse = [weak](const kit::HttpResponse& response) {
    if (auto self = weak.lock()) self->didReceiveResponse(response);
  };
  handlers.onData = [weak](const kit::Data& data) {
    if (auto self = weak.lock()) self->didReceiveData(data);
  };
  handlers.onFinish = [weak] {
    if (auto self = weak.lock()) self->connectionDidFinishLoading();
  };
  handlers.onFailure = [weak](const kit::HttpError& error) {
    if (auto self = weak.lock()) self->didFailWithError(error.message);
  };
  connection_ = kit::HttpClient::start(std::move(request), std::move(handlers));
}

void QVCollageCheckNet::didReceiveResponse(const kit::HttpResponse& response) {
  if (response.status == 200) {
    // The whole package from its first byte: what was held is not a prefix of it.
    responseData_.clear();
    return;
  }
  // A partial reply counts only when its range starts where the held bytes end: with 1000 held,
  // "bytes 1000-4999/5000" is accepted and "bytes 0-4999/5000" fails. Any other status cancels and
  // fails, keeping the saved resume data.
  if (response.status == 206 && rangeStart(response.header("Content-Range")) == packageSize_) return;
  connection_->cancel();
  didFailWithError("package reply " + std::to_string(response.status) + " to a request from byte " +
                   std::to_string(packageSize_));
}

void QVCollageCheckNet::didReceiveData(const kit::Data& data) {
  // Held plus incoming bytes are checked against the cap: with a cap of 100, 90 held and a 20-byte
  // chunk give 110, so the download is cancelled; exactly the cap is allowed.
  if (int64_t(responseData_.size() + data.size()) > maxPackageBytes()) {
    connection_->cancel();
    didFailWithError("package larger than " + std::to_string(maxPackageBytes()) + " bytes");
    return;
  }
  responseData_.insert(responseData_.end(), data.begin(), data.end());
}

void QVCollageCheckNet::saveTempFile() {
  // Saves only while a download runs; the manager is marked incomplete and flushed before the
  // bytes are written.
  if (!isDownLoading_) return;
  QVCollageManager& manager = QVCollageManager::defaultManager();
  manager.setStuffsCompleteStatus(false);
  manager.flush();
  if (!kit::writeFileAtomic(resumePath(), responseData_)) KIT_LOGE("collage resume data could not be saved");
}

// The download stopped: the resume data saved last stays, and the next check asks for
// the rest of the same tag.
void QVCollageCheckNet::didFailWithError(const std::string& why) {
  KIT_LOGE("collage package download failed: %s", why.c_str());
  // With isDownLoading_ false, bytes received since the last save are not written, and the result
  // block is not called on this path.
  isDownLoading_ = false;
  finish();
}

void QVCollageCheckNet::connectionDidFinishLoading() {
  isDownLoading_ = false;
  // The package is unpacked before the status is set and the block hears the outcome.
  const bool ok = unpack();
  QVCollageManager::defaultManager().setStuffsCompleteStatus(ok);
  Result result = std::move(downlaodResultBlock_);
  downlaodResultBlock_ = nullptr;
  if (result) result(ok);
  finish();
}

// The package is checked whole in memory; only a good one replaces what Documents/Temp
// held. Either way the resume data goes: a complete package has nothing to resume, and a
// broken one must be fetched again from its first byte.
bool QVCollageCheckNet::unpack() {
  PuzzlePackage::Limits limits;
  limits.maxBytes = uint64_t(maxPackageBytes());
  std::string error;
  auto contents = PuzzlePackage::read(responseData_, limits, &error);
  // With no name, the path is the temp folder itself.
  const std::string temp = DIYFileManager::LoadTempfilePath(std::nullopt);
  if (!contents) {
    KIT_LOGE("collage package refused: %s", error.c_str());
    QVFileManage::removeFile(resumePath());
    return false;
  }
  // The old folder goes only after the package has been read whole; a failed write removes the
  // partly written folder as well.
  QVFileManage::removeFile(temp);
  if (!PuzzlePackage::writeInto(*contents, temp)) {
    KIT_LOGE("collage package could not be unpacked into %s", temp.c_str());
    QVFileManage::removeFile(temp);
    return false;
  }
  return true;
}

void QVCollageCheckNet::finish() {
  background_.remove();
  terminate_.remove();
  QVCollageManager::defaultManager().setDownLoadStatus(false);
  // Moving self_ into a local keeps the client alive until this function returns; it may be
  // destroyed right after.
  auto keep = std::move(self_);
}
