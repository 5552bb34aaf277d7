// One call of the microblog open API as an HTTP exchange: credentials checked,
// authorisation added (OAuth 2 parameters, or an OAuth 1.0 HMAC-SHA1 signature), then
// sent synchronously (GET and form POST, answering the reply text) or, for the picture
// post, asynchronously with the outcome going to the delegate on the main loop.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

class OpenSdkOauth;
class OpenSdkRequest;

class OpenSdkRequestDelegate {
 public:
  virtual ~OpenSdkRequestDelegate() = default;
  virtual void OpenSdkRequestSuccess(OpenSdkRequest& request) = 0;
  virtual void OpenSdkRequestFailedAndErrorNo(OpenSdkRequest& request, int errorNo) = 0;
};

class OpenSdkRequest {
 public:
  using Params = std::map<std::string, std::string>;
  // Return codes of a synchronous call.
  static constexpr uint16_t kRetCodeOk = 1;
  static constexpr uint16_t kRetCodeFailed = 2;
  static constexpr double kTimeout = 20;

  OpenSdkRequest() = default;
  // Cancels a picture post in flight: no callback follows.
  ~OpenSdkRequest();
  OpenSdkRequest(const OpenSdkRequest&) = delete;
  OpenSdkRequest& operator=(const OpenSdkRequest&) = delete;

  // The single entry point. GET and POST without a file wait for the reply and answer
  // its text (status 200) or nothing; a POST with a file starts the picture post and
  // answers nothing at once. Missing credentials send nothing and leave `retCode` alone.
  std::optional<std::string> sendApiRequestHttpMethodOauthParamsFilesOauthTypeRetCode(
      const std::string& url, const std::string& httpMethod, const OpenSdkOauth& oauth,
      const Params& params, const std::optional<kit::Data>& files, uint16_t oauthType,
      uint16_t* retCode);
  // Cancels and drops the picture post in flight; no delegate callback follows.
  void disconnect();
  bool isPosting() const { return connection_ != nullptr; }

  // The error number of an XML reply: the integer between the first "<errcode>" and the
  // first "</errcode>" after it; -1 when either is missing.
  static int handleResponseData(const kit::Data& data);

  OpenSdkRequestDelegate* delegate() const { return delegate_; }
  void setDelegate(OpenSdkRequestDelegate* delegate) { delegate_ = delegate; }

  // --- The steps, each on its own (the OAuth builders answer the address to call and
  // hand the query text back through `queryString`).
  static std::string connectParams(const Params& params);
  static std::string getOauth2RequestUrlHttpMethodAppkeyAccessTokenOpenidParamsQueryString(
      const std::string& url, const std::string& httpMethod, const std::string& appkey,
      const std::string& accessToken, const std::string& openid, const Params& params,
      std::string& queryString);
  // Nothing when the address is not an http(s) URL.
  std::optional<std::string> getRequestUrlHttpMethodAppkeyAppSecretAccessTokenAccessSecretParamsQueryString(
      const std::string& url, const std::string& httpMethod, const std::string& appkey,
      const std::string& appSecret, const std::string& accessToken,
      const std::string& accessSecret, const Params& params, std::string& queryString);
  // Signs the set; hands back the normalised address (its port kept when the address
  // names one) and the normalised query.
  static std::string generateRequestSignatureAppSecretAccessSecretHttpMethodParamsNormalUrlNormalQueryString(
      const kit::Url& url, const std::string& appSecret, const std::string& accessSecret,
      const std::string& httpMethod, const Params& params, std::string& normalUrl,
      std::string& normalQueryString);

  // Test hook: the nonce and timestamp of the next OAuth 1.0 signatures (otherwise a
  // random nonce and the clock's whole seconds).
  struct Stamp {
    std::string nonce, timestamp;
  };
  void setStampForTesting(std::optional<Stamp> stamp) { stamp_ = std::move(stamp); }

 private:
  std::optional<std::string> httpGetQueryStringOauthTypeRetCode(
      const std::string& url, const std::optional<std::string>& queryString,
      uint16_t oauthType, uint16_t* retCode);
  std::optional<std::string> httpPostQueryStringRetCode(const std::string& url,
                                                        const std::string& queryString,
                                                        uint16_t* retCode);
  void httpPostWithFileUrlQueryStringRetCode(const kit::Data& file, const std::string& url,
                                             const std::string& queryString);
  static std::optional<std::string> getResponseDataRetCode(std::optional<kit::HttpRequest> request,
                                                           uint16_t* retCode);
  void finishPost(int errorNo);

  std::shared_ptr<kit::HttpTask> connection_;
  OpenSdkRequestDelegate* delegate_ = nullptr;
  kit::Data responseData_;
  int postStatus_ = 0;
  std::optional<Stamp> stamp_;
};
