/*
 * Holds the app's credentials and the token the authorize page returns, and builds the
 * implicit-grant authorize address from OpenSdkBase's host and redirect settings. The caller picks
 * the web-view path or the system-browser path; the reply is stored through oauthDidSuccess…, and
 * OpenSdkRequest later reads those values.
 */
#include "app/harlune/OpenSdkOauth.h"

#include "app/harlune/OpenSdkBase.h"
#include "platform/foundation/Device.h"
#include "platform/services/SystemOpener.h"
#include "platform/web/WebView.h"

// The redirect address is read from the bundle once, here; setRedirectURI replaces it later.
OpenSdkOauth::OpenSdkOauth(std::string appKey, std::string appSecret)
    : appKey_(std::move(appKey)),
      appSecret_(std::move(appSecret)),
      redirectURI_(OpenSdkBase::getRedirectUri()) {}

kit::Value::Dictionary OpenSdkOauth::authorizeParams(bool inWebView) const {
  kit::Value::Dictionary params{{"client_id", appKey_},
                                {"response_type", "token"},
                                {"wap", "2"},
                                {"redirect_uri", redirectURI_}};
  // Only the web-view set gets "appfrom"; otherwise both sets are the same.
  if (inWebView) params["appfrom"] = "ios";
  return params;
}

std::string OpenSdkOauth::authorizeUrl(bool inWebView) const {
  return OpenSdkBase::generateURLParamsHttpMethod(OpenSdkBase::getOauth2BaseUrl() + "authorize",
                                                  authorizeParams(inWebView));
}

// Only the pointer is kept; nothing here reads it back.
void OpenSdkOauth::doWebViewAuthorize(kit::WebView& webView) {
  webView_ = &webView;
  kit::HttpRequest request(authorizeUrl(true));
  request.timeout = kAuthorizeTimeout;
  webView.loadRequest(std::move(request));
}

bool OpenSdkOauth::doSafariAuthorize(bool alreadyOpened) {
  // Already opened gives true without reopening. A device without multitasking gives false and
  // opens nothing.
  if (alreadyOpened || !kit::Device::supportsMultitasking()) return alreadyOpened;
  return kit::SystemOpener::openURL(authorizeUrl(false));
}

// Stores the five values as given, empty ones included; oauthType is left unchanged.
void OpenSdkOauth::oauthDidSuccessAccessSecretOpenidOpenkeyExpireIn(
    const std::string& accessToken, const std::string& accessSecret, const std::string& openid,
    const std::string& openkey, const std::string& expireIn) {
  setAccessToken(accessToken);
  setAccessSecret(accessSecret);
  setOpenid(openid);
  setOpenkey(openkey);
  setExpireIn(expireIn);
}
