// One call to the Sina Weibo web interface: builds the HTTP request from a URL, a
// method, parameters and a post-data type, sends it on the main loop and reads the JSON
// reply into a result or an error.
//
// Post-data types: 0 puts the parameters in the query, 1 sends them as a form body
// ("application/x-www-form-urlencoded"), 2 as a multipart body in which every byte value
// is a file part ("pic" for a status picture) and every text a field. The access-token
// variant adds the parameter "access_token" the same way.
//
// Errors: a JSON dictionary holding "error_code" other than 200 fails with code 100 and
// the reply itself as user information; a reply that does not read as JSON fails with
// code 101 and "200" under kErrorCodeKey; any other reply whose status is not 2xx fails
// with code 101 and its status under kErrorCodeKey; a transport failure keeps its URL
// error code.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>

#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Value.h"

namespace wb {

constexpr const char* kErrorDomain = "WeiBoSDKErrorDomain";
constexpr const char* kErrorCodeKey = "error_code";
constexpr int kErrorCodeInterface = 100;
constexpr int kErrorCodeSDK = 101;

enum class PostDataType { None = 0, Normal = 1, Multipart = 2 };

struct Error {
  std::string domain = kErrorDomain;
  int code = 0;
  kit::Value userInfo;  // a dictionary
  // The service's error number of a code-100 error ("error_code" of the reply), or the
  // library's own text of a code-101 error read as a number; 0 when there is none.
  int serviceErrorCode() const;
};

}  // namespace wb

class WBRequest;

class WBRequestDelegate {
 public:
  virtual ~WBRequestDelegate() = default;
  virtual void requestDidFinishLoadingWithResult(WBRequest&, const kit::Value& result) {}
  virtual void requestDidFailWithError(WBRequest&, const wb::Error& error) {}
};

class WBRequest : public std::enable_shared_from_this<WBRequest> {
 public:
  using Param = std::variant<std::string, kit::Data>;
  using Params = std::map<std::string, Param>;

  static std::shared_ptr<WBRequest> requestWithURL(std::string url, std::string httpMethod, Params params,
                                                    wb::PostDataType postDataType, kit::HttpHeaders headerFields,
                                                    WBRequestDelegate* delegate);
  // The same with "access_token" = `accessToken` among the parameters.
  static std::shared_ptr<WBRequest> requestWithAccessToken(const std::string& accessToken, std::string url,
                                                            std::string httpMethod, Params params,
                                                            wb::PostDataType postDataType,
                                                            kit::HttpHeaders headerFields, WBRequestDelegate* delegate);
  ~WBRequest();

  // Sends the request; the delegate hears once, on the main loop.
  void connect();
  // Cancels it and drops the delegate: nothing is reported afterwards.
  void disconnect();

  // The HTTP request that connect() sends.
  kit::HttpRequest httpRequest() const;
  const std::string& url() const { return url_; }
  const Params& params() const { return params_; }
  void setDelegate(WBRequestDelegate* delegate) { delegate_ = delegate; }

  // Reads a reply body as the delegate would get it.
  static std::variant<kit::Value, wb::Error> parseReply(const kit::Data& body);
  static wb::Error sdkError(const std::string& code);

 private:
  WBRequest() = default;
  void finish(const kit::HttpResult& result);

  std::string url_;
  std::string httpMethod_;
  Params params_;
  wb::PostDataType postDataType_ = wb::PostDataType::None;
  kit::HttpHeaders headerFields_;
  WBRequestDelegate* delegate_ = nullptr;
  std::shared_ptr<kit::HttpTask> task_;
};
