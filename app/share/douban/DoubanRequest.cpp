/*
 * Posts one Douban status with a picture. The image is encoded as JPEG and placed with the API key
 * and the text into a multipart body, which is sent as an HTTPS POST with the bearer token. The
 * HTTP handlers capture only a weak pointer, so a request that has been released receives nothing.
 * The response, data and finish callbacks collect the status and body, and handleResponseData
 * turns them into the code given to the delegate. disconnect and the destructor cancel both the
 * connection and any report still queued on the main loop.
 */
#include "app/share/douban/DoubanRequest.h"

#include "app/share/douban/Douban.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Multipart.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/media/ImageCodec.h"

namespace {

// The reply of a posted status names its author; a refused token says code 103.
constexpr const char* kSuccessMarker = ",\"screen_name\":";
constexpr const char* kTokenRefusedMarker = "\"code\":103";

}  // namespace

DoubanRequest::~DoubanRequest() {
  kit::RunLoop::main().cancelAll(this);
  if (connection_) connection_->cancel();
}

// Example: a draw of 9876600 folds to 0 + 123400 = 123400, and the largest remainder, 9876598,
// gives 9999998.
uint32_t DoubanRequest::boundaryNumber(uint32_t random) { return random % 9876599u + 123400u; }

kit::HttpRequest DoubanRequest::buildRequest(const ShuoWithImageObject& shuo, const kit::Data& jpeg,
                                             const std::string& apiHost, uint32_t boundary) {
  // The service reads the parts in this order and with exactly these headers.
  kit::MultipartFormData form(std::to_string(boundary));
  form.appendDelimiter();
  form.append("Content-Disposition: form-data; name=\"source\"\r\n\r\n").append(shuo.appID).appendCRLF();
  form.appendDelimiter();
  form.append("Content-Disposition: form-data; name=\"text\"\r\n\r\n").append(shuo.content).appendCRLF();
  form.appendDelimiter();
  form.append("Content-Disposition: form-data; name=\"image\"; filename=\"kelpo.jpg\"\r\n");
  form.append("Content-Type: image/jpeg\r\n\r\n");
  form.append(jpeg);
  form.appendCRLF();
  form.finish(true);

  kit::HttpRequest request("https://" + apiHost + kPath, "POST");
  request.setHeader("Content-Type", form.contentType());
  request.setHeader("Authorization", "Bearer " + shuo.token);
  request.setHeader("Content-Length", std::to_string(form.body().size()));
  request.body = form.body();
  return request;
}

int DoubanRequest::handleResponseData(const kit::Data& reply, int status) {
  const std::string text(reply.begin(), reply.end());
  // Bytes that are not text, or a success marker in an error reply, are no post.
  if (!kit::isValidUtf8(text)) return kFailed;
  // Success needs both the author marker and a 2xx status. The refused-token marker is checked
  // only afterwards, and it counts whatever the status.
  if (text.find(kSuccessMarker) != std::string::npos && status >= 200 && status < 300) return kSuccess;
  if (text.find(kTokenRefusedMarker) != std::string::npos) return kTokenRefused;
  return kFailed;
}

void DoubanRequest::DoubanShuoWithImage(std::unique_ptr<ShuoWithImageObject> shuo) {
  // A new post first cancels any running one, together with its queued report.
  disconnect();
  std::string error;
  // A null object encodes nothing, so it takes the failure path with an empty error text.
  kit::Data jpeg = shuo ? kit::encodeJPEG(shuo->image, kJpegQuality, &error) : kit::Data();
  if (jpeg.empty()) {
    KIT_LOGE("douban: the picture could not be encoded: %s", error.c_str());
    // The failure is reported on a later turn of the main loop, not from inside this call. It is
    // tagged with this request so that disconnect or the destructor can cancel it.
    kit::RunLoop::main().after(0, [this] { report(kFailed); }, this);
    return;
  }
  kit::HttpRequest request =
      buildRequest(*shuo, jpeg, DoubanSettings::apiHost(), boundaryNumber(kit::Random::uint32()));
  shuo.reset();  // the picture is no longer needed once it is in the body

  std::weak_ptr<DoubanRequest> weak = weak_from_this();
  kit::HttpHandlers handlers;
  handlers.onResponse = [weak](const kit::HttpResponse& r) {
    if (auto self = weak.lock()) self->connectionDidReceiveResponse(r);
  };
  handlers.onData = [weak](const kit::Data& d) {
    if (auto self = weak.lock()) self->connectionDidReceiveData(d);
  };
  handlers.onFinish = [weak] {
    if (auto self = weak.lock()) self->connectionDidFinishLoading();
  };
  handlers.onFailure = [weak](const kit::HttpError& e) {
    if (auto self = weak.lock()) self->connectionDidFailWithError(e);
  };
  connection_ = kit::HttpClient::start(std::move(request), std::move(handlers));
}

void DoubanRequest::disconnect() {
  kit::RunLoop::main().cancelAll(this);
  if (connection_) connection_->cancel();
  connection_.reset();
}

void DoubanRequest::connectionDidReceiveResponse(const kit::HttpResponse& response) {
  // Each new response restarts the body, so bytes gathered for an earlier response are dropped.
  responseData_.clear();
  status_ = response.status;
}

void DoubanRequest::connectionDidReceiveData(const kit::Data& data) {
  responseData_.insert(responseData_.end(), data.begin(), data.end());
}

void DoubanRequest::connectionDidFinishLoading() {
  // The connection is cleared before the report, so isRunning is false while the delegate reacts.
  connection_.reset();
  report(handleResponseData(responseData_, status_));
}

void DoubanRequest::connectionDidFailWithError(const kit::HttpError& error) {
  connection_.reset();
  KIT_LOGE("douban: the post failed (%d)", error.code);
  report(kFailed);
}

void DoubanRequest::report(int code) {
  auto keep = shared_from_this();  // the delegate may drop this request while it reacts
  if (!delegate_) return;
  if (code == kSuccess) delegate_->DoubanRequestSuccess(*this);
  else delegate_->DoubanRequestFailed(*this, code);
}
