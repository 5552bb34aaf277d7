// One asynchronous call of the social-space open platform and the classification of its
// JSON reply. GET carries the parameters in the address; POST sends a form body, or, to
// an "upload_pic" address, a multipart body with a fixed boundary in which images and
// bytes are file parts. Callbacks arrive on the main loop; disconnect (or dropping the
// request) means none follows.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Value.h"
#include "platform/media/Image.h"

class HarluneRequest;

// An error of a call: the platform's URL errors, or the service's own in this domain.
struct HarluneError {
  static constexpr const char* kDomain = "harluneErrDomain";
  static constexpr const char* kUrlDomain = "NSURLErrorDomain";
  std::string domain;
  int code = 0;
  std::string message;     // the localised description
  nlohmann::json userInfo;  // the reply dictionary of a service error
};

// Every callback is optional.
class HarluneRequestDelegate {
 public:
  virtual ~HarluneRequestDelegate() = default;
  virtual void requestLoading(HarluneRequest&) {}
  virtual void requestDidFailWithError(HarluneRequest&, const HarluneError&) {}
  // `result` is the parsed reply, or nothing when the reply was no JSON (then `data`).
  virtual void requestDidLoadDat(HarluneRequest&, const std::optional<nlohmann::json>& result,
                                 const kit::Data& data) {}
  virtual void requestDidLoadRawResponse(HarluneRequest&, const kit::Data&) {}
};

class HarluneRequest {
 public:
  using Param = std::variant<std::string, kit::Data, kit::Image>;
  using Params = std::map<std::string, Param>;
  static constexpr const char* kBoundary = "od2ER5ioefd682HE14eh2n82n9M7rEu2nH85XQY1";
  static constexpr const char* kUserAgent = "HarluneConnect";
  static constexpr double kTimeout = 180;

  static std::shared_ptr<HarluneRequest> getRequestWithParamsHttpMethodDelegateRequestURL(
      Params params, std::string httpMethod, HarluneRequestDelegate* delegate, std::string url);
  // Cancels a call in flight.
  ~HarluneRequest();
  HarluneRequest(const HarluneRequest&) = delete;
  HarluneRequest& operator=(const HarluneRequest&) = delete;

  void connect();
  bool loading() const { return connection_ != nullptr; }
  // Drops the reply so far and the connection; no callback follows.
  void disconnect();

  // The address with the text parameters as a query (values percent-encoded); images and
  // bytes are left out, with a log line for a GET.
  static std::string serializeURLParamsHttpMethod(const std::string& url, const Params& params,
                                                  const std::string& httpMethod = "GET");

  kit::Data generatePostBody() const;
  kit::Data generateOtherPostBody() const;

  struct Parsed {
    std::optional<nlohmann::json> result;
    std::optional<HarluneError> error;
  };
  static Parsed parseJsonResponse(const kit::Data& data);
  static HarluneError formErrorUserInfo(int code, nlohmann::json userInfo);

  HarluneRequestDelegate* delegate() const { return delegate_; }
  void setDelegate(HarluneRequestDelegate* delegate) { delegate_ = delegate; }
  const std::string& url() const { return url_; }
  const std::string& httpMethod() const { return httpMethod_; }
  const Params& params() const { return params_; }

 private:
  HarluneRequest() = default;
  void handleResponseData(const kit::Data& data, int status);
  void failWithError(const HarluneError& error);

  HarluneRequestDelegate* delegate_ = nullptr;
  std::string url_;
  std::string httpMethod_;
  Params params_;
  std::shared_ptr<kit::HttpTask> connection_;
  kit::Data responseText_;
  int status_ = 0;
};
