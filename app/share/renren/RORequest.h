// One signed call to the Renren REST endpoint: a POST of the parameter object's fields
// (a form body, or a multipart body when the object carries a file), read back as JSON.
// A reply holding "error_response" fails with its "error_code" and "error_msg"; a reply
// that is not JSON, or any other whose status is not 2xx, fails with BadServerResponse
// (-1011); a transport failure keeps its URL error code.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Value.h"

class ROBaseParam;
class RORequest;

struct ROError {
  static constexpr const char* kDomain = "RenrenErrorDomain";
  std::string domain = kDomain;
  int code = 0;
  std::string localizedDescription;
};

struct ROResponse {
  kit::Value rootObject;
};

class RORequestDelegate {
 public:
  virtual ~RORequestDelegate() = default;
  virtual void requestDidLoad(RORequest&, const ROResponse& response) = 0;
  virtual void requestDidFailWithROError(RORequest&, const ROError& error) = 0;
};

class RORequest : public std::enable_shared_from_this<RORequest> {
 public:
  // The POST of `param`'s fields to `url`.
  RORequest(const std::string& url, const ROBaseParam& param, RORequestDelegate* delegate);
  ~RORequest();

  void connect();
  // Cancels; nothing is reported afterwards.
  void disconnect();
  bool isRunning() const { return task_ != nullptr; }

  const kit::HttpRequest& httpRequest() const { return request_; }
  const std::string& method() const { return method_; }
  void setDelegate(RORequestDelegate* delegate) { delegate_ = delegate; }

  // Reads a reply body as the delegate would get it.
  static bool parseReply(const kit::Data& body, ROResponse& response, ROError& error);

 private:
  void finish(const kit::HttpResult& result);

  kit::HttpRequest request_;
  std::string method_;
  RORequestDelegate* delegate_ = nullptr;
  std::shared_ptr<kit::HttpTask> task_;
};
