// One Douban status ("shuo") with a picture, posted as a multipart HTTPS POST with the
// bearer token, and the reading of the service's reply as a result code: 0 success,
// 103 the token was refused, -1 any other failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/HttpClient.h"
#include "platform/media/Image.h"

class DoubanRequest;

// What one status carries.
class ShuoWithImageObject {
 public:
  std::string content;  // the status text
  kit::Image image;     // the picture
  std::string appID;    // the program's API key, sent as "source"
  std::string token;    // the access token
};

// Both operations are optional; the argument is the request.
class DoubanRequestDelegate {
 public:
  virtual ~DoubanRequestDelegate() = default;
  virtual void DoubanRequestSuccess(DoubanRequest&) {}
  virtual void DoubanRequestFailed(DoubanRequest&, int errorNo) {}
};

class DoubanRequest : public std::enable_shared_from_this<DoubanRequest> {
 public:
  static constexpr int kSuccess = 0;
  static constexpr int kTokenRefused = 103;
  static constexpr int kFailed = -1;
  static constexpr double kJpegQuality = 0.8;
  static constexpr const char* kPath = "/shuo/statuses/";

  ~DoubanRequest();

  // Builds the request and starts it; the outcome arrives on the main loop. A picture
  // that cannot be encoded fails (-1) on the next turn of the loop.
  void DoubanShuoWithImage(std::unique_ptr<ShuoWithImageObject> shuo);
  // Cancels the post; no callback follows.
  void disconnect();

  // The boundary number of a post: a random value folded into 123400 ... 9999998.
  static uint32_t boundaryNumber(uint32_t random);
  // The POST of one status to `apiHost` with the picture already encoded.
  static kit::HttpRequest buildRequest(const ShuoWithImageObject& shuo, const kit::Data& jpeg,
                                       const std::string& apiHost, uint32_t boundary);
  // The result code of a finished exchange.
  static int handleResponseData(const kit::Data& reply, int status);

  DoubanRequestDelegate* delegate() const { return delegate_; }
  void setDelegate(DoubanRequestDelegate* delegate) { delegate_ = delegate; }  // not owned
  bool isRunning() const { return connection_ != nullptr; }

 private:
  void connectionDidReceiveResponse(const kit::HttpResponse& response);
  void connectionDidReceiveData(const kit::Data& data);
  void connectionDidFinishLoading();
  void connectionDidFailWithError(const kit::HttpError& error);
  void report(int code);

  DoubanRequestDelegate* delegate_ = nullptr;
  std::shared_ptr<kit::HttpTask> connection_;
  kit::Data responseData_;
  int status_ = 0;
};
