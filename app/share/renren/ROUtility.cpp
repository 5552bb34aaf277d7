/*
 * Stateless helpers for the Renren REST and login code: the request signature, call ids, building
 * and reading addresses, and the blocking session lookup. signature() and serializeURL() both walk
 * a std::map, so parameters always appear in name order.
 */
#include "app/share/renren/ROUtility.h"

#include <cmath>

#include "app/share/renren/RenrenSettings.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"

namespace {

constexpr double kLookupTimeout = 30;

}  // namespace

std::string ROUtility::signature(const std::map<std::string, std::string>& params, const std::string& secret) {
  std::string text;
  // Neither names nor values are encoded. {"a":"1","b":"2"} with secret "s" hashes "a=1b=2s".
  for (const auto& [name, value] : params) text += name + "=" + value;  // a map iterates in name order
  return kit::Crypto::md5Hex(text + secret);
}

std::string ROUtility::callId() {
  // Clock::date() is in seconds, so 1.5 s becomes "1500" after scaling and flooring.
  return std::to_string(static_cast<long long>(std::floor(kit::Clock::date() * 1000)));
}

std::string ROUtility::serializeURL(const std::string& base, const std::map<std::string, std::string>& params) {
  if (params.empty()) return base;
  std::vector<kit::QueryItem> items;
  for (const auto& [name, value] : params) items.push_back({name, value});
  // "&" is used instead when `base` already has a query, so existing parameters stay.
  return base + (base.find('?') == std::string::npos ? "?" : "&") + kit::buildQuery(items);
}

std::map<std::string, std::string> ROUtility::parseURLParams(const std::string& address) {
  std::string part;
  // A fragment wins over a query: "cb?x=1#access_token=t" yields only {access_token: t}. Through
  // emplace, the first of duplicate names is kept.
  if (auto hash = address.find('#'); hash != std::string::npos) {
    part = address.substr(hash + 1);
  } else if (auto mark = address.find('?'); mark != std::string::npos) {
    part = address.substr(mark + 1);
  }
  std::map<std::string, std::string> params;
  for (auto& item : kit::parseQuery(part, true)) params.emplace(item.name, item.value);
  return params;
}

std::optional<std::string> ROUtility::getValueFromURL(const std::string& address, const std::string& key) {
  auto params = parseURLParams(address);
  auto it = params.find(key);
  if (it == params.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> ROUtility::sessionLookup(const std::string& accessToken, const std::string& field) {
  kit::HttpRequest request(serializeURL("https://" + RenrenSettings::authorizeHost() + "/renren_api/session_key",
                                        {{"oauth_token", accessToken}}));
  request.timeout = kLookupTimeout;
  // Blocks the calling thread for up to kLookupTimeout seconds.
  kit::HttpResult result = kit::HttpClient::sendSynchronous(std::move(request));
  if (!result.succeeded()) {
    KIT_LOGE("Renren session lookup failed: error %d, status %d", result.errorCode(), result.response.status);
    return std::nullopt;
  }
  auto reply = kit::valueFromJson(result.text());
  if (!reply || !reply->isDictionary()) return std::nullopt;
  const kit::Value& value = (*reply)["renren_token"][field];
  if (value.isString()) return *value.string();
  // A numeric value passes through toInt() before becoming text.
  if (value.isNumber()) return std::to_string(value.toInt());
  return std::nullopt;
}
