/*
 * Reads a reply's JSON text into ret, errcode, msg and data, and each call replaces what the
 * previous one stored; integerValue turns boolean, number or text members into ints.
 */
#include "app/harlune/OpenSdkResponse.h"

#include <cstdlib>

int OpenSdkResponse::integerValue(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  // Fractions are cut toward zero: 2.9 gives 2, and -2.9 gives -2.
  if (value.is_number()) return static_cast<int>(value.get<double>());
  if (value.is_string()) return std::atoi(value.get_ref<const std::string&>().c_str());
  return 0;
}

int OpenSdkResponse::parseData(const std::string& text) {
  auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) json = nlohmann::json::object();
  auto member = [&](const char* name) -> const nlohmann::json* {
    auto it = json.find(name);
    return it == json.end() ? nullptr : &*it;
  };
  ret_ = member("ret") ? integerValue(*member("ret")) : 0;
  errcode_ = member("errcode") ? integerValue(*member("errcode")) : 0;
  msg_.reset();
  if (auto m = member("msg"); m && m->is_string()) msg_ = m->get<std::string>();
  responseDict_.reset();
  // Data is already cleared at this point, so a reply whose ret is not 0 never keeps an earlier
  // reply's data.
  if (ret_ != 0) return 2;
  auto data = member("data");
  if (data && data->is_null()) return 1;
  if (data) responseDict_ = *data;
  return 0;
}
