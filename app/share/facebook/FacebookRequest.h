// Requests to Facebook's graph service on a session's token. A POST goes as a multipart
// body: "access_token" first, then the parameters by name, texts as fields and pictures
// as JPEG file parts. The completion runs on the client's own queue, not on the main
// thread; every failed exchange (a status outside 200..299 or a transport failure)
// comes back as error 5, the transport's code kept as the inner code.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/share/facebook/FacebookSession.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Value.h"
#include "platform/media/Image.h"

// A running request; cancelling means no completion starts afterwards.
class FacebookRequestConnection {
 public:
  explicit FacebookRequestConnection(std::shared_ptr<kit::HttpTask> task) : task_(std::move(task)) {}
  void cancel();

 private:
  std::shared_ptr<kit::HttpTask> task_;
};

class FacebookRequest {
 public:
  using Parameter = std::variant<std::string, kit::Image>;
  using Parameters = std::map<std::string, Parameter>;
  using Completion = std::function<void(const kit::Value& result, const std::optional<FacebookError>& error)>;
  static constexpr double kJpegQuality = 0.9;

  // Starts the request on the session's token. A session that is not open fails with
  // error 5 without asking the service.
  static std::shared_ptr<FacebookRequestConnection> startWithGraphPath(const FacebookSession& session,
                                                                       const std::string& graphPath,
                                                                       const Parameters& parameters,
                                                                       const std::string& method,
                                                                       Completion completion);
};
