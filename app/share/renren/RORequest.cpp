/*
 * Builds and runs one POST to the Renren REST endpoint and turns its reply into exactly one
 * delegate callback. The constructor fixes the whole body up front: multipart when the parameter
 * object carries a file, URL-encoded otherwise. connect() starts the fetch, and finish() reads the
 * result through parseReply() before calling the delegate. The fetch callback holds only a weak
 * reference, so a request released before its reply arrives reports nothing; disconnect() cancels
 * the task with the same effect.
 */
#include "app/share/renren/RORequest.h"

#include "app/share/renren/RORequestParam.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Multipart.h"
#include "platform/foundation/Url.h"

namespace {

constexpr double kRequestTimeout = 60;

}  // namespace

RORequest::RORequest(const std::string& url, const ROBaseParam& param, RORequestDelegate* delegate)
    : request_(url, "POST"), method_(param.method()), delegate_(delegate) {
  request_.timeout = kRequestTimeout;
  // A file switches the body to multipart. Every text field becomes a form field, and the file
  // becomes one part named by fileFieldName(), always labelled photo.jpg and image/jpeg.
  if (const kit::Data* file = param.file()) {
    kit::MultipartFormData body;
    for (const auto& [name, value] : param.params()) body.addField(name, value);
    body.addFile(param.fileFieldName(), "photo.jpg", "image/jpeg", *file);
    request_.body = body.finish();
    request_.setHeader("Content-Type", body.contentType());
  } else {
    std::vector<kit::QueryItem> items;
    for (const auto& [name, value] : param.params()) items.push_back({name, value});
    std::string form = kit::buildQuery(items);
    request_.body.assign(form.begin(), form.end());
    request_.setHeader("Content-Type", "application/x-www-form-urlencoded");
  }
}

RORequest::~RORequest() { disconnect(); }

void RORequest::connect() {
  // Cancelling any earlier task first makes a second connect() restart the call rather than run
  // two fetches that both report.
  disconnect();
  // The object must already be owned by a shared_ptr here; otherwise the weak reference is empty
  // and the reply is dropped.
  std::weak_ptr<RORequest> weak = weak_from_this();
  task_ = kit::HttpClient::fetch(request_, [weak](const kit::HttpResult& result) {
    if (auto self = weak.lock()) self->finish(result);
  });
}

void RORequest::disconnect() {
  if (task_) task_->cancel();
  task_.reset();
}

bool RORequest::parseReply(const kit::Data& body, ROResponse& response, ROError& error) {
  auto value = kit::valueFromJson(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  if (!value) {
    error.code = kit::HttpError::BadServerResponse;
    error.localizedDescription = "unreadable reply";
    return false;
  }
  // The service reports errors wrapped in "error_response", and sometimes bare at the
  // top level; both are the same error.
  const bool wrapped = value->isDictionary() && value->contains("error_response");
  if (wrapped || (value->isDictionary() && value->contains("error_code"))) {
    const kit::Value& e = wrapped ? (*value)["error_response"] : *value;
    // error_code may arrive as text ("10" becomes 10 through atoi) or as a number.
    error.code = int(e["error_code"].isString() ? std::atoi(e["error_code"].string()->c_str()) : e["error_code"].toInt());
    error.localizedDescription = e["error_msg"].toString();
    return false;
  }
  response.rootObject = std::move(*value);
  return true;
}

void RORequest::finish(const kit::HttpResult& result) {
  // Keeps the request alive while the delegate runs, since the delegate may drop its last owner.
  // task_ is cleared first so isRunning() is already false inside the callback.
  auto keep = shared_from_this();
  task_.reset();
  RORequestDelegate* delegate = delegate_;
  if (!delegate) return;
  ROError error;
  if (result.error) {
    KIT_LOGE("Renren request %s failed: %d", method_.c_str(), result.error->code);
    // Transport failures replace the default RenrenErrorDomain.
    error.domain = "NSURLErrorDomain";
    error.code = result.error->code;
    error.localizedDescription = result.error->message;
    delegate->requestDidFailWithROError(*this, error);
    return;
  }
  ROResponse response;
  bool read = parseReply(result.body, response, error);
  // The service's own error reply reads as one whatever its status; anything else is
  // data only with a 2xx status.
  if (read && !result.succeeded()) {
    read = false;
    error.code = kit::HttpError::BadServerResponse;
    error.localizedDescription = "reply status " + std::to_string(result.response.status);
  }
  if (read) delegate->requestDidLoad(*this, response);
  else delegate->requestDidFailWithROError(*this, error);
}
