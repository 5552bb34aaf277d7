/*
 * Builds and runs one HTTP call for the service and sorts its reply into data or an error for a
 * delegate. The factory gives a request holding URL, method, parameters and a delegate it does not
 * own. connect puts the text parameters in the query for GET, or builds a form or multipart body
 * for POST, then starts a task whose handlers fill a byte buffer. On finish the buffer goes
 * through parseJsonResponse and handleResponseData, which choose the delegate callbacks; transport
 * failures go to failWithError.
 */
#include "app/harlune/HarluneRequest.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Multipart.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/foundation/Url.h"
#include "platform/media/ImageCodec.h"

namespace {

// Code given to service errors whose reply carries no number of its own: a bare "false", an
// "error" key, or an "error_msg"/"error_reason" key.
constexpr int kServiceErrorCode = 10000;

// Data and Image parameters both count as files; only the string alternative is text.
bool isFile(const HarluneRequest::Param& p) { return !std::holds_alternative<std::string>(p); }

// Joins the text parameters as name=value pairs with '&', in the map's key order, skipping files.
// Only values are percent-encoded, names go in as they are. {"format":"json","reqnum":"5"} gives
// "format=json&reqnum=5", and no text parameters give an empty string.
std::string pairs(const HarluneRequest::Params& params) {
  std::string out;
  for (const auto& [name, value] : params) {
    if (isFile(value)) continue;
    if (!out.empty()) out += '&';
    out += name + "=" + kit::percentEncode(std::get<std::string>(value));
  }
  return out;
}

// Reads a reply number leniently. Numbers truncate through double (2.9 gives 2), strings go
// through atoi ("12abc" gives 12, "abc" gives 0), booleans give 1 or 0, anything else 0.
int integerValue(const nlohmann::json& v) {
  if (v.is_number()) return static_cast<int>(v.get<double>());
  if (v.is_string()) return std::atoi(v.get_ref<const std::string&>().c_str());
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  return 0;
}

}  // namespace

std::shared_ptr<HarluneRequest> HarluneRequest::getRequestWithParamsHttpMethodDelegateRequestURL(
    Params params, std::string httpMethod, HarluneRequestDelegate* delegate, std::string url) {
  // The constructor is private, so this factory is the only way to get a request; the delegate
  // pointer is stored, not owned.
  std::shared_ptr<HarluneRequest> request(new HarluneRequest());
  request->params_ = std::move(params);
  request->httpMethod_ = std::move(httpMethod);
  request->delegate_ = delegate;
  request->url_ = std::move(url);
  return request;
}

// The handlers set up in connect capture this request by raw pointer, so its task is cancelled
// here.
HarluneRequest::~HarluneRequest() { disconnect(); }

std::string HarluneRequest::serializeURLParamsHttpMethod(const std::string& url,
                                                         const Params& params,
                                                         const std::string& httpMethod) {
  auto parsed = kit::Url::parse(url);
  bool hasQuery = parsed ? parsed->query.has_value() : url.find('?') != std::string::npos;
  // File parameters are only logged under GET; pairs drops them either way.
  for (const auto& [name, value] : params)
    if (isFile(value) && httpMethod == "GET") KIT_LOGE("can not use GET to upload a file");
  return url + (hasQuery ? "&" : "?") + pairs(params);
}

kit::Data HarluneRequest::generatePostBody() const {
  const std::string separator = std::string("\r\n--") + kBoundary + "\r\n";
  kit::MultipartFormData body(kBoundary);
  // The body opens with a boundary line and every part is followed by separator, so the last part
  // also ends with a boundary line.
  body.append(std::string("--") + kBoundary + "\r\n");
  // Text parts come first and file parts after, each group in key order.
  for (const auto& [name, value] : params_) {
    if (isFile(value)) continue;
    body.append("Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n");
    body.append(std::get<std::string>(value));
    body.append(separator);
  }
  for (const auto& [name, value] : params_) {
    if (!isFile(value)) continue;
    body.append("Content-Disposition: form-data; filename=\"" + name + "\"\r\n");
    // Images are encoded to PNG here; raw bytes go out as they are, under an image/jpg type.
    if (auto* image = std::get_if<kit::Image>(&value)) {
      body.append("Content-Type: image/png\r\n\r\n");
      body.append(kit::encodePNG(*image));
    } else {
      body.append("Content-Type: image/jpg\r\n\r\n");
      body.append(std::get<kit::Data>(value));
    }
    body.append(separator);
  }
  return body.finish(false);
}

kit::Data HarluneRequest::generateOtherPostBody() const {
  // The form body is the same pair string that a GET puts in its query.
  std::string text = pairs(params_);
  return kit::Data(text.begin(), text.end());
}

void HarluneRequest::connect() {
  if (delegate_) delegate_->requestLoading(*this);
  // Only GET carries parameters in the address and only POST gets a body, so any other method
  // sends the bare URL with no parameters.
  kit::HttpRequest request(httpMethod_ == "GET" ? serializeURLParamsHttpMethod(url_, params_, "GET") : url_,
                           httpMethod_);
  request.timeout = kTimeout;
  request.setHeader("User-Agent", kUserAgent);
  if (httpMethod_ == "POST") {
    // Any URL containing "upload_pic" gets the multipart body; every other POST gets a urlencoded
    // form with files left out.
    if (url_.find("upload_pic") != std::string::npos) {
      request.setHeader("Content-Type", std::string("multipart/form-data; boundary=") + kBoundary);
      request.body = generatePostBody();
    } else {
      // The service expects the form type that the phone platform put on bodies.
      request.setHeader("Content-Type", "application/x-www-form-urlencoded");
      request.body = generateOtherPostBody();
    }
  }
  kit::HttpHandlers handlers;
  handlers.onResponse = [this](const kit::HttpResponse& response) {
    // Each response head empties the buffer, so bytes received before it are not kept.
    responseText_.clear();
    status_ = response.status;
  };
  handlers.onData = [this](const kit::Data& d) {
    responseText_.insert(responseText_.end(), d.begin(), d.end());
  };
  handlers.onFinish = [this] {
    // The buffer is moved out and connection_ dropped before the reply is handled, so loading()
    // reads false while the delegate runs.
    kit::Data data = std::move(responseText_);
    responseText_.clear();
    connection_.reset();
    handleResponseData(data, status_);
  };
  handlers.onFailure = [this](const kit::HttpError& e) {
    responseText_.clear();
    connection_.reset();
    failWithError(HarluneError{HarluneError::kUrlDomain, e.code, e.message, nullptr});
  };
  // Cancelling a call still in flight first keeps its handlers from writing into the buffer the
  // new call uses.
  disconnect();
  connection_ = kit::HttpClient::start(std::move(request), std::move(handlers));
}

void HarluneRequest::disconnect() {
  responseText_.clear();
  if (connection_) connection_->cancel();
  connection_.reset();
}

HarluneError HarluneRequest::formErrorUserInfo(int code, nlohmann::json userInfo) {
  // Code 10000 gives "The operation couldn’t be completed. (harluneErrDomain error 10000.)";
  // userInfo keeps the whole reply object.
  return HarluneError{HarluneError::kDomain, code,
                      "The operation couldn’t be completed. (harluneErrDomain error " +
                          std::to_string(code) + ".)",
                      std::move(userInfo)};
}

HarluneRequest::Parsed HarluneRequest::parseJsonResponse(const kit::Data& data) {
  std::string text = kit::textFromBytes(data);
  // Bare "true" and "false" are checked before JSON parsing: "true" becomes the result
  // {"result":"true"}, "false" a service error.
  if (text == "true") return {nlohmann::json{{"result", "true"}}, std::nullopt};
  if (text == "false")
    return {std::nullopt,
            formErrorUserInfo(kServiceErrorCode,
                              {{"error_msg", "This operation can not be completed"}})};
  auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_array()) return {json, std::nullopt};
  if (!json.is_object()) return {};  // not JSON (or a bare value): no result, no error
  // An "error" or "error_code" key makes a pure error with no result; {"error_code":"7"} gives
  // code 7.
  if (json.contains("error")) return {std::nullopt, formErrorUserInfo(kServiceErrorCode, json)};
  if (json.contains("error_code"))
    return {std::nullopt, formErrorUserInfo(integerValue(json["error_code"]), json)};
  Parsed parsed{json, std::nullopt};
  if (json.contains("error_msg") || json.contains("error_reason"))
    parsed.error = formErrorUserInfo(kServiceErrorCode, json);
  // "ret" is checked last and replaces an error from "error_msg", so {"error_msg":"x","ret":0}
  // ends with a code 0 error, which handleResponseData treats as success.
  if (json.contains("ret")) parsed.error = formErrorUserInfo(integerValue(json["ret"]), json);
  return parsed;
}

void HarluneRequest::handleResponseData(const kit::Data& data, int status) {
  // Without a delegate the reply is not even parsed.
  if (!delegate_) return;
  // The delegate is read once, so both calls below reach the same object even if the first changes
  // delegate_.
  HarluneRequestDelegate* delegate = delegate_;
  // A 500 reply carrying {"error_code":5} goes on and fails with code 5; a 404 HTML page fails
  // with BadServerResponse and "reply status 404"; a 200 reply that is not JSON reaches
  // requestDidLoadDat with no result.
  Parsed parsed = parseJsonResponse(data);
  // The service's own error reply reads as one whatever its status; anything else is
  // data only with a 2xx status.
  if ((status < 200 || status >= 300) && !(parsed.error && parsed.error->code != 0)) {
    failWithError(HarluneError{HarluneError::kUrlDomain, kit::HttpError::BadServerResponse,
                               "reply status " + std::to_string(status), nullptr});
    return;
  }
  // The raw bytes go out before either the error or the data callback.
  delegate->requestDidLoadRawResponse(*this, data);
  if (parsed.error && parsed.error->code != 0)
    delegate->requestDidFailWithError(*this, *parsed.error);
  else
    delegate->requestDidLoadDat(*this, parsed.result, data);
}

void HarluneRequest::failWithError(const HarluneError& error) {
  // With no delegate the error is dropped.
  if (delegate_) delegate_->requestDidFailWithError(*this, error);
}
