// One graph call of the social-space client: numbered from a process-wide counter,
// sent through a HarluneRequest, its outcome turned into an APIResponse for the caller.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/harlune/HarluneRequest.h"

struct APIResponse {
  int retCode = 0;  // 0 success, otherwise the failure number
  int seq = 0;
  std::string errorMsg;
  std::optional<nlohmann::json> jsonResponse;
  std::string message;  // the reply as text
};

class APIBase : public HarluneRequestDelegate {
 public:
  static constexpr int kFirstSeq = 1000;
  using Selector = std::function<void(const std::shared_ptr<APIResponse>&)>;

  // Takes the next sequence number. `selector` receives the answer (it stands for the
  // target's operation).
  APIBase(Selector selector, std::string httpMethod);
  ~APIBase() override;

  // Sets "format", "oauth_consumer_key", "access_token" and "openid" (nothing removes the
  // entry), then sends a new request for the address and this call's method.
  std::shared_ptr<HarluneRequest> openUrlTokenOpenidAppidParams(
      const std::string& url, const std::optional<std::string>& token,
      const std::optional<std::string>& openid, const std::string& appid,
      HarluneRequest::Params params);

  int seq() const { return seq_; }
  const std::string& httpMethod() const { return httpMethod_; }
  HarluneRequest* request() const { return request_.get(); }

  void requestDidLoadDat(HarluneRequest&, const std::optional<nlohmann::json>& result,
                         const kit::Data& data) override;
  void requestDidFailWithError(HarluneRequest&, const HarluneError& error) override;

  // The counter back at its start (tests).
  static void resetSeqForTesting();

 private:
  void answer(const std::shared_ptr<APIResponse>& response);

  std::shared_ptr<HarluneRequest> request_;
  std::string httpMethod_;
  Selector selector_;
  int seq_ = 0;
};
