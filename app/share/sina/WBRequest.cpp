/*
 * Builds and sends one Sina Weibo HTTP call and turns its reply into a value or a wb::Error for
 * the delegate. The factories store the URL, method, parameters and post-data type. httpRequest
 * encodes these according to the type, and connect sends the request with a completion that holds
 * only a weak reference. finish decides the outcome in this order: transport error, the service's
 * error dictionary (through parseReply), an unreadable body, then a non-2xx status.
 */
#include "app/share/sina/WBRequest.h"

#include <cstdlib>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Multipart.h"
#include "platform/foundation/Url.h"

namespace {

// A number or a numeric text; nothing for anything else.
std::optional<long long> numberOf(const kit::Value& v) {
  if (v.isNumber()) return v.toInt();
  if (const std::string* s = v.string()) {
    char* end = nullptr;
    // "12" gives 12, while "12a" gives nothing because end stops at 'a'. An empty text gives
    // nothing.
    long long n = std::strtoll(s->c_str(), &end, 10);
    if (!s->empty() && end && *end == '\0') return n;
  }
  return std::nullopt;
}

std::string formOf(const WBRequest::Params& params) {
  std::vector<kit::QueryItem> items;
  for (const auto& [name, value] : params)
    if (auto* text = std::get_if<std::string>(&value)) items.push_back({name, *text});
  return kit::buildQuery(items);
}

}  // namespace

int wb::Error::serviceErrorCode() const {
  // A missing or non-numeric entry gives 0. A code-101 error holding "404" gives 404.
  auto n = numberOf(userInfo[kErrorCodeKey]);
  return n ? int(*n) : 0;
}

std::shared_ptr<WBRequest> WBRequest::requestWithURL(std::string url, std::string httpMethod, Params params,
                                                     wb::PostDataType postDataType,
                                                     kit::HttpHeaders headerFields, WBRequestDelegate* delegate) {
  // new is used directly because the constructor is private, which make_shared cannot reach.
  std::shared_ptr<WBRequest> request(new WBRequest());
  request->url_ = std::move(url);
  request->httpMethod_ = std::move(httpMethod);
  request->params_ = std::move(params);
  request->postDataType_ = postDataType;
  request->headerFields_ = std::move(headerFields);
  request->delegate_ = delegate;
  return request;
}

std::shared_ptr<WBRequest> WBRequest::requestWithAccessToken(const std::string& accessToken, std::string url,
                                                             std::string httpMethod, Params params,
                                                             wb::PostDataType postDataType,
                                                             kit::HttpHeaders headerFields,
                                                             WBRequestDelegate* delegate) {
  // This overwrites any "access_token" the caller already put in the parameters.
  params["access_token"] = accessToken;
  return requestWithURL(std::move(url), std::move(httpMethod), std::move(params), postDataType,
                        std::move(headerFields), delegate);
}

WBRequest::~WBRequest() { disconnect(); }

kit::HttpRequest WBRequest::httpRequest() const {
  kit::HttpRequest request(url_, httpMethod_);
  for (const auto& [name, value] : headerFields_) request.setHeader(name, value);
  switch (postDataType_) {
    case wb::PostDataType::None: {
      std::string query = formOf(params_);
      // "…/x.json?a=1" gets "&" + query, and an address without '?' gets "?" + query.
      if (!query.empty()) request.url += (url_.find('?') == std::string::npos ? "?" : "&") + query;
      break;
    }
    case wb::PostDataType::Normal: {
      std::string form = formOf(params_);
      request.body.assign(form.begin(), form.end());
      request.setHeader("Content-Type", "application/x-www-form-urlencoded");
      break;
    }
    case wb::PostDataType::Multipart: {
      kit::MultipartFormData body;
      // Every text field is written before any file part. Each file part is named "file" and typed
      // as JPEG.
      for (const auto& [name, value] : params_) {
        if (auto* text = std::get_if<std::string>(&value)) body.addField(name, *text);
      }
      for (const auto& [name, value] : params_) {
        if (auto* bytes = std::get_if<kit::Data>(&value)) body.addFile(name, "file", "image/jpeg", *bytes);
      }
      request.body = body.finish();
      request.setHeader("Content-Type", body.contentType());
      break;
    }
  }
  return request;
}

void WBRequest::connect() {
  // Reconnecting first cancels any earlier task, so only one completion can arrive.
  disconnect();
  std::weak_ptr<WBRequest> weak = weak_from_this();
  // The completion holds only a weak reference, so a destroyed request is never called back.
  task_ = kit::HttpClient::fetch(httpRequest(), [weak](const kit::HttpResult& result) {
    if (auto self = weak.lock()) self->finish(result);
  });
}

void WBRequest::disconnect() {
  if (task_) task_->cancel();
  task_.reset();
}

wb::Error WBRequest::sdkError(const std::string& code) {
  wb::Error error;
  error.code = wb::kErrorCodeSDK;
  error.userInfo.set(wb::kErrorCodeKey, kit::Value(code));
  return error;
}

std::variant<kit::Value, wb::Error> WBRequest::parseReply(const kit::Data& body) {
  auto value = kit::valueFromJson(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  // A body that does not read as JSON fails with code 101 and "200".
  if (!value) return sdkError("200");
  if (value->isDictionary() && value->contains(wb::kErrorCodeKey)) {
    auto code = numberOf((*value)[wb::kErrorCodeKey]);
    // An "error_code" of 200 or "200" counts as success. Any other value, including a non-numeric
    // one, makes the whole reply the error's user information.
    if (!code || *code != 200) {
      wb::Error error;
      error.code = wb::kErrorCodeInterface;
      error.userInfo = *value;
      return error;
    }
  }
  return *value;
}

void WBRequest::finish(const kit::HttpResult& result) {
  auto keep = shared_from_this();  // the delegate may drop the request from its callback
  task_.reset();
  WBRequestDelegate* delegate = delegate_;
  // Without a delegate the result is discarded.
  if (!delegate) return;
  if (result.error) {
    wb::Error error;
    // A transport failure keeps the client's error code, and its user information stays empty.
    error.domain = "NSURLErrorDomain";
    error.code = result.error->code;
    KIT_LOGE("Sina request failed: %d", result.error->code);
    delegate->requestDidFailWithError(*this, error);
    return;
  }
  auto reply = parseReply(result.body);
  // The service's own error reply reads as one whatever its status; anything else is
  // data only with a 2xx status.
  if (!result.succeeded() && std::holds_alternative<kit::Value>(reply))
    reply = sdkError(std::to_string(result.response.status));
  // For example, status 500 with {"a":1} fails as code 101 with "500", and status 400 with
  // {"error_code":21327} fails as code 100.
  if (auto* error = std::get_if<wb::Error>(&reply)) {
    delegate->requestDidFailWithError(*this, *error);
  } else {
    delegate->requestDidFinishLoadingWithResult(*this, std::get<kit::Value>(reply));
  }
}
