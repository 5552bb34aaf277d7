// The small pieces of the Renren interface: the request signature, call ids, addresses
// with parameters, reading parameters back out of an address, and the session lookup
// that turns an OAuth 2.0 token into the REST session secret and key.
#pragma once

#include <map>
#include <optional>
#include <string>

class ROUtility {
 public:
  // MD5 hex of "name=value" of every parameter in name order, joined without separator,
  // followed by the session secret.
  static std::string signature(const std::map<std::string, std::string>& params, const std::string& secret);
  // Milliseconds since 1970, as text.
  static std::string callId();
  // `base` followed by "?" and the encoded parameters (nothing added when there are none).
  static std::string serializeURL(const std::string& base, const std::map<std::string, std::string>& params);
  // The parameters of an address's fragment, or of its query when it has no fragment.
  static std::map<std::string, std::string> parseURLParams(const std::string& address);
  static std::optional<std::string> getValueFromURL(const std::string& address, const std::string& key);
  // Synchronous GET of "renren_api/session_key" with the token; the value of `field`
  // ("session_secret" or "session_key") in the reply's "renren_token", nothing when the
  // lookup fails or the reply has no such value.
  static std::optional<std::string> sessionLookup(const std::string& accessToken, const std::string& field);
};
