/*
 * Builds one graph call, sends it and turns its outcome into an APIResponse. The constructor draws
 * the call's number from a file-level counter. openUrlTokenOpenidAppidParams fills the common
 * parameters and replaces any earlier request. The request then calls requestDidLoadDat or
 * requestDidFailWithError. Each of these stamps the response with that number and passes it to the
 * selector through answer.
 */
#include "app/harlune/APIBase.h"

#include "platform/foundation/TextEncoding.h"

namespace {

// Touched on the main thread only.
int nStartSeq = APIBase::kFirstSeq;

}  // namespace

APIBase::APIBase(Selector selector, std::string httpMethod)
    : httpMethod_(std::move(httpMethod)), selector_(std::move(selector)), seq_(nStartSeq++) {}

APIBase::~APIBase() {
  // Clearing the delegate before disconnecting means the request no longer points at this object
  // once it is gone.
  if (request_) {
    request_->setDelegate(nullptr);
    request_->disconnect();
  }
}

void APIBase::resetSeqForTesting() { nStartSeq = kFirstSeq; }

std::shared_ptr<HarluneRequest> APIBase::openUrlTokenOpenidAppidParams(
    const std::string& url, const std::optional<std::string>& token,
    const std::optional<std::string>& openid, const std::string& appid,
    HarluneRequest::Params params) {
  params["format"] = std::string("json");
  params["oauth_consumer_key"] = appid;
  if (token) params["access_token"] = *token;
  else params.erase("access_token");
  if (openid) params["openid"] = *openid;
  else params.erase("openid");
  // The earlier request is not stopped, but it no longer reports here, so only the newest request
  // answers.
  if (request_) request_->setDelegate(nullptr);
  request_ = HarluneRequest::getRequestWithParamsHttpMethodDelegateRequestURL(std::move(params),
                                                                              httpMethod_, this, url);
  request_->connect();
  return request_;
}

void APIBase::requestDidLoadDat(HarluneRequest&, const std::optional<nlohmann::json>& result,
                                const kit::Data& data) {
  auto response = std::make_shared<APIResponse>();
  response->seq = seq_;
  response->message = kit::textFromBytes(data);
  // A reply that is not a non-empty JSON object, for example a bare array or {}, becomes failure
  // 1, and the raw text is still kept in message.
  if (result && result->is_object() && !result->empty()) {
    response->retCode = 0;
    response->jsonResponse = *result;
  } else {
    response->retCode = 1;
    response->errorMsg = "服务器返回内容不正确";
  }
  answer(response);
}

void APIBase::requestDidFailWithError(HarluneRequest&, const HarluneError& error) {
  auto response = std::make_shared<APIResponse>();
  response->seq = seq_;
  response->retCode = error.code;
  response->errorMsg = error.message;
  answer(response);
}

void APIBase::answer(const std::shared_ptr<APIResponse>& response) {
  // The selector may release this call; keep what it needs on the stack.
  if (auto selector = selector_) selector(response);
}
