// The status fields of a JSON reply of the microblog open API.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class OpenSdkResponse {
 public:
  // 0 success with data, 1 success whose "data" is JSON null, 2 "ret" other than 0.
  // Text that is not JSON reads as a reply without members (0, no data).
  int parseData(const std::string& text);

  int ret() const { return ret_; }
  int errcode() const { return errcode_; }
  const std::optional<std::string>& msg() const { return msg_; }
  // The reply's "data" member; nothing when absent.
  const std::optional<nlohmann::json>& responseDict() const { return responseDict_; }

  // The integer value of a member that is a number or numeric text (0 otherwise).
  static int integerValue(const nlohmann::json& value);

 private:
  int ret_ = 0;
  int errcode_ = 0;
  std::optional<std::string> msg_;
  std::optional<nlohmann::json> responseDict_;
};
