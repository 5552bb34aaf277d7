/*
 * Builds and sends one graph request on an open session's token. The reply arrives through the
 * caller's completion on a single serial queue. A GET puts the token and the text parameters in
 * the query. Any other method sends a multipart body. Every failure, including a closed session or
 * a picture that cannot be encoded, reaches the completion as kHTTPError. The failure is delivered
 * asynchronously on the same queue, never before startWithGraphPath returns.
 */
#include "app/share/facebook/FacebookRequest.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Multipart.h"
#include "platform/foundation/Queue.h"
#include "platform/foundation/Url.h"
#include "platform/media/ImageCodec.h"

namespace {

// Built on first use and shared by every request, so completions run one at a time, in the order
// they are queued.
kit::SerialQueue& graphQueue() {
  static kit::SerialQueue queue("FacebookGraph");
  return queue;
}

FacebookError exchangeFailed(int inner) {
  FacebookError error;
  error.code = FacebookError::kHTTPError;
  error.innerCode = inner;
  return error;
}

}  // namespace

void FacebookRequestConnection::cancel() {
  if (task_) task_->cancel();
}

std::shared_ptr<FacebookRequestConnection> FacebookRequest::startWithGraphPath(const FacebookSession& session,
                                                                               const std::string& graphPath,
                                                                               const Parameters& parameters,
                                                                               const std::string& method,
                                                                               Completion completion) {
  if (!session.isOpen() || session.accessToken().empty()) {
    // The returned connection holds no task, so cancelling it does nothing.
    graphQueue().async([completion] { completion(kit::Value(), exchangeFailed(0)); });
    return std::make_shared<FacebookRequestConnection>(nullptr);
  }
  const std::string address = "https://" + FacebookSettings::graphHost() + graphPath;
  kit::HttpRequest request;
  if (method == "GET") {
    std::vector<kit::QueryItem> items{{"access_token", session.accessToken()}};
    for (const auto& [name, value] : parameters)
      if (auto* text = std::get_if<std::string>(&value)) items.push_back({name, *text});
    request = kit::HttpRequest(address + "?" + kit::buildQuery(items), "GET");
  } else {
    kit::MultipartFormData form;
    form.addField("access_token", session.accessToken());
    for (const auto& [name, value] : parameters) {
      if (auto* text = std::get_if<std::string>(&value)) {
        form.addField(name, *text);
      } else {
        std::string error;
        // The variant has only these two alternatives, so a value that is not text is an image.
        kit::Data jpeg = kit::encodeJPEG(std::get<kit::Image>(value), kJpegQuality, &error);
        if (jpeg.empty()) {
          KIT_LOGE("facebook: the picture could not be encoded: %s", error.c_str());
          graphQueue().async([completion] { completion(kit::Value(), exchangeFailed(0)); });
          return std::make_shared<FacebookRequestConnection>(nullptr);
        }
        // Each picture is uploaded as "<name>.jpg"; for example, the parameter "source" becomes
        // "source.jpg".
        form.addFile(name, name + ".jpg", "image/jpeg", jpeg);
      }
    }
    request = kit::HttpRequest(address, method);
    request.setHeader("Content-Type", form.contentType());
    request.body = form.finish();
  }
  auto task = kit::HttpClient::fetch(
      std::move(request),
      [completion](const kit::HttpResult& result) {
        if (!result.succeeded()) {
          KIT_LOGE("facebook: graph request failed (status %d, error %d)", result.response.status, result.errorCode());
          // When a response arrived with a bad status, that status becomes the inner code (a 400
          // gives inner code 400); otherwise the transport's error code does.
          completion(kit::Value(), exchangeFailed(result.ok() ? result.response.status : result.errorCode()));
          return;
        }
        // A body that is not JSON still counts as success, with an empty value.
        completion(kit::valueFromJson(result.text()).value_or(kit::Value()), std::nullopt);
      },
      kit::HttpClient::onQueue(graphQueue()));
  return std::make_shared<FacebookRequestConnection>(std::move(task));
}
