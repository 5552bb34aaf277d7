// One check of the backend for a new collage resource package, and its download. It asks
// "/hashcode" for the current package's tag; a tag other than the installed one starts
// (or resumes, when the same tag was being fetched before) a download of "/collage" with
// a "Range" header from the bytes already held. Going to the background or quitting
// saves the bytes received so far as resume data. A finished download is checked and
// unpacked into Documents/Temp; the result block then hears whether that worked.
//
// The client keeps itself alive until the path that ends it (tag error, tag current,
// download failed, download finished); everything it touches lives on the main thread.
//
// Hosts come from the Info dictionary: "NetServerStype" YES picks "BackendHost" (default
// port), NO picks "BackendTestHost" on "BackendTestPort" (28888). "CollagePackageMaxBytes"
// bounds a package, downloaded and unpacked (64 MiB when absent).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/HttpClient.h"
#include "platform/foundation/NotificationCenter.h"

class QVCollageCheckNet : public std::enable_shared_from_this<QVCollageCheckNet> {
 public:
  using Result = std::function<void(bool)>;

  static constexpr double kHashTimeout = 20;
  static constexpr double kStuffTimeout = 60;
  // The whole package download may take this long (tens of megabytes on a slow line).
  static constexpr double kStuffDeadline = 900;
  // A tag is a short text; a longer reply is not a tag.
  static constexpr size_t kMaxTagBytes = 256;

  // Starts a check; `result` runs on the main thread when a download ended.
  static void DownLoadPuzzleStuffWhenFinish(Result result);
  static std::shared_ptr<QVCollageCheckNet> init();
  ~QVCollageCheckNet();

  void getHashCode(Result result);
  static bool isPublishServer();
  static std::string getHashUrl();
  static std::string getStuffUrl();
  static int64_t maxPackageBytes();

  // Clients alive, and the bytes the live one holds (tests wait on these).
  static int liveCount();
  static int64_t heldBytesForTesting();

 private:
  QVCollageCheckNet() = default;
  void hashReplied(const kit::HttpResult& result);
  void initDate();
  void initStuffUrlRequest();
  void downLoadStuffAnew();
  void downLoadStuffContinue();
  void saveTempFile();
  void didReceiveResponse(const kit::HttpResponse& response);
  void didReceiveData(const kit::Data& data);
  void connectionDidFinishLoading();
  void didFailWithError(const std::string& why);
  bool unpack();
  // Ends the operation: the download flag goes back, the client lets itself go.
  void finish();

  bool isDownLoading_ = false;
  int64_t packageSize_ = 0;
  std::string hashCode_;
  std::shared_ptr<kit::HttpTask> connection_;
  kit::Data responseData_;
  Result downlaodResultBlock_;
  std::shared_ptr<QVCollageCheckNet> self_;
  kit::Observation background_;
  kit::Observation terminate_;
};
