/*
 * Reads each Renren setting from the Info dictionary afresh on every call, with nothing cached,
 * and builds the two HTTPS addresses from the configured hosts.
 */
#include "app/share/renren/RenrenSettings.h"

#include "platform/foundation/Bundle.h"

namespace {

std::string info(const char* key) { return kit::Bundle::infoValue(key).toString(); }

}  // namespace

std::string RenrenSettings::apiKey() { return info(kApiKeyKey); }
std::string RenrenSettings::appId() { return info(kAppIdKey); }
std::string RenrenSettings::authorizeHost() { return info(kAuthorizeHostKey); }
std::string RenrenSettings::widgetHost() { return info(kWidgetHostKey); }
std::string RenrenSettings::widgetCallbackURL() { return info(kWidgetCallbackKey); }
std::string RenrenSettings::apiHost() { return info(kApiHostKey); }
std::string RenrenSettings::uaToken() { return info(kUaTokenKey); }
std::string RenrenSettings::authorizeURL() { return "https://" + authorizeHost() + "/oauth/authorize"; }
std::string RenrenSettings::restServerURL() { return "https://" + apiHost() + "/restserver.do"; }
