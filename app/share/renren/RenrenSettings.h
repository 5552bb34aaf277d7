// The Renren settings of the Info dictionary: the app's key and id, the hosts, the
// widget callback page and the fixed "ua" token of the login page.
#pragma once

#include <string>

struct RenrenSettings {
  static constexpr const char* kApiKeyKey = "RenrenApiKey";
  static constexpr const char* kAppIdKey = "RenrenAppId";
  static constexpr const char* kAuthorizeHostKey = "RenrenAuthorizeHost";
  static constexpr const char* kWidgetHostKey = "RenrenWidgetHost";
  static constexpr const char* kWidgetCallbackKey = "RenrenWidgetCallbackURL";
  static constexpr const char* kApiHostKey = "RenrenApiHost";
  static constexpr const char* kUaTokenKey = "RenrenUaToken";

  static std::string apiKey();
  static std::string appId();
  static std::string authorizeHost();
  static std::string widgetHost();
  static std::string widgetCallbackURL();
  static std::string apiHost();
  static std::string uaToken();
  // "https://<authorisation host>/oauth/authorize"
  static std::string authorizeURL();
  // "https://<API host>/restserver.do"
  static std::string restServerURL();
};
