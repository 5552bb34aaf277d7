/*
 * Turns one API call into an HTTP request. Credentials are checked first. Then either the OAuth 2
 * builder adds the token parameters to the address, or the OAuth 1.0 builder signs the parameters
 * with HMAC-SHA1. GET and plain POST block on HttpClient::sendSynchronous and return the reply
 * text. A picture post is sent as multipart through HttpClient::start, its chunks gathered in
 * responseData_, and its <errcode> and status reported once to the delegate. connection_ is the
 * one piece of state shared across calls: starting a post, disconnect and finishPost each drop it.
 */
#include "app/harlune/OpenSdkRequest.h"

#include <cmath>
#include <cstdlib>

#include "app/harlune/OpenSdkBase.h"
#include "app/harlune/OpenSdkOauth.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Multipart.h"
#include "platform/foundation/OAuth1.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"

namespace {

// Characters an address may carry as they are; everything else is escaped.
constexpr const char* kAddressCharacters = ":/?#[]@!$&'()*+,;=%";

std::string text(const kit::Data& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Round-trips the address through generateUrlWithType, so non-http(s) text gives nothing.
std::optional<std::string> urlText(const std::string& address) {
  auto url = OpenSdkBase::generateUrlWithType(address);
  if (!url) return std::nullopt;
  return url->toString();
}

}  // namespace

// The post handlers capture this, so the task is cancelled before the object goes away.
OpenSdkRequest::~OpenSdkRequest() { disconnect(); }

std::optional<std::string> OpenSdkRequest::sendApiRequestHttpMethodOauthParamsFilesOauthTypeRetCode(
    const std::string& url, const std::string& httpMethod, const OpenSdkOauth& oauth,
    const Params& params, const std::optional<kit::Data>& files, uint16_t oauthType,
    uint16_t* retCode) {
  if (url.empty() || httpMethod.empty() || oauth.accessToken().empty()) return std::nullopt;
  std::string address, queryString;
  // Type 1 needs the access secret, and every other type needs the openid. A missing one returns
  // before any request is made.
  if (oauthType == 1) {
    if (oauth.accessSecret().empty()) return std::nullopt;
    auto built = getRequestUrlHttpMethodAppkeyAppSecretAccessTokenAccessSecretParamsQueryString(
        url, httpMethod, oauth.appKey(), oauth.appSecret(), oauth.accessToken(),
        oauth.accessSecret(), params, queryString);
    if (!built) return std::nullopt;
    address = *built;
  } else {
    if (oauth.openid().empty()) return std::nullopt;
    address = getOauth2RequestUrlHttpMethodAppkeyAccessTokenOpenidParamsQueryString(
        url, httpMethod, oauth.appKey(), oauth.accessToken(), oauth.openid(), params,
        queryString);
  }
  // queryString is always filled by this point, so GET always appends it.
  if (httpMethod == "GET")
    return httpGetQueryStringOauthTypeRetCode(address, queryString, oauthType, retCode);
  if (!files) return httpPostQueryStringRetCode(address, queryString, retCode);
  // The outcome arrives later through the delegate; retCode is not written on this path.
  httpPostWithFileUrlQueryStringRetCode(*files, address, queryString);
  return std::nullopt;
}

// Names are written as they are and only values are encoded. std::map orders by name, so {b: "x
// y", a: "1"} gives "a=1&b=x%20y".
std::string OpenSdkRequest::connectParams(const Params& params) {
  std::string out;
  for (const auto& [name, value] : params) {
    if (!out.empty()) out += '&';
    out += name + "=" + OpenSdkBase::URLEncodedString(value);
  }
  return out;
}

std::string OpenSdkRequest::getOauth2RequestUrlHttpMethodAppkeyAccessTokenOpenidParamsQueryString(
    const std::string& url, const std::string& /*httpMethod*/, const std::string& appkey,
    const std::string& accessToken, const std::string& openid, const Params& params,
    std::string& queryString) {
  // The authorisation pairs go into the address, while the caller's params go into queryString for
  // the GET suffix or the POST body.
  Params authorisation{{"oauth_consumer_key", appkey}, {"access_token", accessToken},
                       {"openid", openid},           {"clientip", OpenSdkBase::getClientIp()},
                       {"oauth_version", "2.a"},      {"scope", "all"}};
  queryString = connectParams(params);
  return url + "?" + connectParams(authorisation);
}

std::optional<std::string>
OpenSdkRequest::getRequestUrlHttpMethodAppkeyAppSecretAccessTokenAccessSecretParamsQueryString(
    const std::string& url, const std::string& httpMethod, const std::string& appkey,
    const std::string& appSecret, const std::string& accessToken,
    const std::string& accessSecret, const Params& params, std::string& queryString) {
  std::string full = url;
  // The call's params are joined in only to check the address. The signed address later keeps just
  // scheme, host, port and path.
  if (!params.empty()) full += "?" + connectParams(params);
  // '%' is an allowed character here, so escapes already in place are not encoded a second time.
  auto parsed = OpenSdkBase::generateUrlWithType(kit::percentEncode(full, kAddressCharacters));
  if (!parsed) return std::nullopt;

  std::string nonce, timestamp;
  if (stamp_) {
    nonce = stamp_->nonce;
    timestamp = stamp_->timestamp;
  } else {
    // The nonce falls between 123456 and 10123454.
    nonce = std::to_string(kit::Random::uint32() % 9999999u + 123456u);
    timestamp = std::to_string(static_cast<long long>(std::floor(kit::Clock::date())));
  }
  // A caller's parameter with one of these oauth_* names is overwritten by the value below.
  Params signing = params;
  signing["oauth_nonce"] = nonce;
  signing["oauth_timestamp"] = timestamp;
  signing["oauth_version"] = "1.0";
  signing["oauth_signature_method"] = "HMAC-SHA1";
  signing["oauth_consumer_key"] = appkey;
  signing["oauth_token"] = accessToken;

  std::string normalUrl, normalQuery;
  std::string signature =
      generateRequestSignatureAppSecretAccessSecretHttpMethodParamsNormalUrlNormalQueryString(
          *parsed, appSecret, accessSecret, httpMethod, signing, normalUrl, normalQuery);
  // The signature is percent-encoded once more here, because it is base64 and can contain '+', '/'
  // and '='.
  queryString = normalQuery + "&oauth_signature=" + OpenSdkBase::URLEncodedString(signature);
  return normalUrl;
}

std::string
OpenSdkRequest::generateRequestSignatureAppSecretAccessSecretHttpMethodParamsNormalUrlNormalQueryString(
    const kit::Url& url, const std::string& appSecret, const std::string& accessSecret,
    const std::string& httpMethod, const Params& params, std::string& normalUrl,
    std::string& normalQueryString) {
  normalUrl = url.scheme + "://" + url.host;
  if (url.port >= 0) normalUrl += ":" + std::to_string(url.port);
  normalUrl += url.path;
  kit::OAuth1::Params pairs(params.begin(), params.end());
  normalQueryString = kit::OAuth1::normalizedParameters(pairs);
  std::string base = kit::OAuth1::signatureBaseString(httpMethod, normalUrl, pairs);
  return kit::OAuth1::hmacSha1Signature(base, kit::OAuth1::signingKey(appSecret, accessSecret));
}

std::optional<std::string> OpenSdkRequest::httpGetQueryStringOauthTypeRetCode(
    const std::string& url, const std::optional<std::string>& queryString, uint16_t oauthType,
    uint16_t* retCode) {
  std::string address = url;
  // A type 1 address is the bare normalised URL, so the query opens with "?". The OAuth 2 address
  // already carries "?" and its token pairs, so "&" is used.
  if (queryString) address += (oauthType == 1 ? "?" : "&") + *queryString;
  std::optional<kit::HttpRequest> request;
  // An address that is not http(s) leaves the request empty. getResponseDataRetCode then reports
  // failure without logging.
  if (auto target = urlText(address)) {
    request.emplace(*target, "GET");
    request->timeout = kTimeout;
  }
  return getResponseDataRetCode(std::move(request), retCode);
}

std::optional<std::string> OpenSdkRequest::httpPostQueryStringRetCode(
    const std::string& url, const std::string& queryString, uint16_t* retCode) {
  std::optional<kit::HttpRequest> request;
  if (auto target = urlText(url)) {
    request.emplace(*target, "POST");
    request->timeout = kTimeout;
    request->setHeader("Content-Type", "application/x-www-form-urlencoded");
    request->body = kit::Data(queryString.begin(), queryString.end());
  }
  return getResponseDataRetCode(std::move(request), retCode);
}

std::optional<std::string> OpenSdkRequest::getResponseDataRetCode(
    std::optional<kit::HttpRequest> request, uint16_t* retCode) {
  std::optional<kit::HttpResult> result;
  if (request) result = kit::HttpClient::sendSynchronous(std::move(*request));
  // Any status other than 200, including other 2xx codes, counts as failure.
  bool ok = result && result->ok() && result->response.status == 200;
  if (retCode) *retCode = ok ? kRetCodeOk : kRetCodeFailed;
  if (!ok) {
    if (result && result->error)
      KIT_LOGE("microblog request failed: error %d", result->error->code);
    else if (result)
      KIT_LOGE("microblog request failed: status %d", result->response.status);
    return std::nullopt;
  }
  return result->text();
}

void OpenSdkRequest::httpPostWithFileUrlQueryStringRetCode(const kit::Data& file,
                                                           const std::string& url,
                                                           const std::string& queryString) {
  // The boundary number falls between 123400 and 9876598.
  std::string boundary = "Boundary-" + std::to_string(kit::Random::uint32() % 9876599u + 123400u);
  kit::MultipartFormData body(boundary);
  // Every pair of the signed query, oauth_signature included, becomes a decoded form field. Pieces
  // that getQueryDict rejects are not sent.
  for (const auto& [name, value] : OpenSdkBase::getQueryDict(queryString)) {
    body.append("\r\n--" + boundary + "\r\n");
    body.append("Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n");
    body.append(value);
  }
  body.append("\r\n--" + boundary + "\r\n");
  body.append("Content-Disposition: form-data; name=\"pic\"; filename=\"yomiweibo.jpg\"\r\n");
  body.append("Content-Type: \"application/octet-stream\"\r\n\r\n");
  body.append(file);
  body.append("\r\n--" + boundary + "\r\n");

  // Cancels any earlier post, so at most one is in flight and its handlers never fire.
  disconnect();
  auto target = urlText(url);
  // Falls back to the raw text when it is not an http(s) URL.
  kit::HttpRequest request(target.value_or(url), "POST");
  request.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
  request.setHeader("Content-Length", std::to_string(body.body().size()));
  request.body = body.finish(false);

  kit::HttpHandlers handlers;
  handlers.onResponse = [this](const kit::HttpResponse& response) {
    // Each response resets the buffer, so only the body after the last response is parsed.
    responseData_.clear();
    postStatus_ = response.status;
  };
  handlers.onData = [this](const kit::Data& data) {
    responseData_.insert(responseData_.end(), data.begin(), data.end());
  };
  handlers.onFinish = [this] {
    // A reply whose status is not 2xx never counts as posted, whatever its body says.
    int errorNo = handleResponseData(responseData_);
    if (errorNo == 0 && (postStatus_ < 200 || postStatus_ >= 300)) errorNo = -1;
    finishPost(errorNo);
  };
  handlers.onFailure = [this](const kit::HttpError& error) {
    KIT_LOGE("microblog picture post failed: error %d", error.code);
    finishPost(error.code);
  };
  responseData_.clear();
  connection_ = kit::HttpClient::start(std::move(request), std::move(handlers));
}

// connection_ is cleared before the callback, so isPosting() is false inside it and the delegate
// can start another post. Without a delegate, the outcome is dropped.
void OpenSdkRequest::finishPost(int errorNo) {
  connection_.reset();
  responseData_.clear();
  if (!delegate_) return;
  if (errorNo == 0)
    delegate_->OpenSdkRequestSuccess(*this);
  else
    delegate_->OpenSdkRequestFailedAndErrorNo(*this, errorNo);
}

void OpenSdkRequest::disconnect() {
  if (connection_) connection_->cancel();
  connection_.reset();
}

// "<r><errcode>0</errcode></r>" gives 0. atoi gives 0 for text that does not start with digits.
int OpenSdkRequest::handleResponseData(const kit::Data& data) {
  std::string reply = text(data);
  const std::string open = "<errcode>", close = "</errcode>";
  size_t start = reply.find(open);
  if (start == std::string::npos) return -1;
  start += open.size();
  size_t end = reply.find(close, start);
  if (end == std::string::npos) return -1;
  return std::atoi(reply.substr(start, end - start).c_str());
}
