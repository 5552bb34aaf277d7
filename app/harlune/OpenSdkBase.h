// What the whole microblog open-API client shares: the deployment's app key, app secret,
// redirect address and host (Info settings), and the text utilities for building and
// reading addresses.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

class OpenSdkBase {
 public:
  // Info keys of the deployment settings.
  static constexpr const char* kAppKeyKey = "MicroblogAppKey";
  static constexpr const char* kAppSecretKey = "MicroblogAppSecret";
  static constexpr const char* kRedirectUriKey = "MicroblogRedirectURI";
  static constexpr const char* kOpenHostKey = "MicroblogOpenHost";
  static constexpr const char* kOfficialAccountKey = "MicroblogOfficialAccount";

  static std::string getAppKey();
  static std::string getAppSecret();
  static std::string getRedirectUri();
  // Sent where the API asks for the client's address.
  static std::string getClientIp() { return "CLIENTIP"; }
  // The open-platform host, and the page base of the authorize page on it.
  static std::string getOpenHost();
  static std::string getOauth2BaseUrl();
  // The official account that the follow-us action follows.
  static std::string getOfficialAccount();

  // The value after the first `needle` in `text`, up to the next "&" or the end, with
  // escapes decoded; nothing when the needle is absent or the value is not UTF-8.
  static std::optional<std::string> getStringFromUrlNeedle(std::string_view text,
                                                           std::string_view needle);
  // `base`, then "&" (when it has a query already) or "?", then name=value pairs with
  // the values encoded. Images and bytes never travel in an address: only text and
  // numbers are written. The method is not used.
  static std::string generateURLParamsHttpMethod(const std::string& base,
                                                 const kit::Value::Dictionary& params,
                                                 const std::string& httpMethod = {});
  // An alert titled "提示" with one button "确定" (tag 101).
  static void showMessageBox(const std::string& message);

  // Percent-encoding of everything but ASCII letters, digits and "-._~".
  static std::string URLEncodedString(std::string_view text);
  static std::string base64EncodedString(const kit::Data& bytes);
  // "a=1&b=2" as name -> decoded value; pieces that do not split into exactly two parts
  // at "=" (or whose value is not UTF-8) are left out; a later name replaces an earlier.
  static std::map<std::string, std::string> getQueryDict(std::string_view query);
  // The http(s) URL of the text: "http://" is put before text without a scheme; blank
  // text and other schemes (logged) give nothing.
  static std::optional<kit::Url> generateUrlWithType(const std::optional<std::string>& text);
};
