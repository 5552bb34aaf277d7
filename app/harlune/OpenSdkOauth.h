// The microblog client's credentials: app key and secret, and the token the authorize
// page hands back (implicit grant). It loads the authorize page into a caller's web view;
// the caller reads the redirect, which arrives as a navigation of that view.
#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Value.h"

namespace kit {
class WebView;
}

class OpenSdkOauth {
 public:
  // Seconds the authorize page may take to load.
  static constexpr double kAuthorizeTimeout = 30;

  OpenSdkOauth(std::string appKey, std::string appSecret);

  // Loads the authorize page into `webView` (not owned; it must outlive the load).
  void doWebViewAuthorize(kit::WebView& webView);
  // Opens the page in the system browser when the device multitasks and it was not
  // opened already; answers whether it is open.
  bool doSafariAuthorize(bool alreadyOpened);
  // The authorize page's parameters (the system browser's set leaves out "appfrom").
  kit::Value::Dictionary authorizeParams(bool inWebView) const;

  void oauthDidSuccessAccessSecretOpenidOpenkeyExpireIn(const std::string& accessToken,
                                                        const std::string& accessSecret,
                                                        const std::string& openid,
                                                        const std::string& openkey,
                                                        const std::string& expireIn);
  // Hooks of the login page; nothing to do here.
  void oauthDidFailSuccessNetNotWork(uint16_t oauthType, bool success, bool netNotWork) {}
  void refuseOauth(const std::string& url) {}

  const std::string& appKey() const { return appKey_; }
  void setAppKey(std::string v) { appKey_ = std::move(v); }
  const std::string& appSecret() const { return appSecret_; }
  void setAppSecret(std::string v) { appSecret_ = std::move(v); }
  const std::string& redirectURI() const { return redirectURI_; }
  void setRedirectURI(std::string v) { redirectURI_ = std::move(v); }
  const std::string& accessToken() const { return accessToken_; }
  void setAccessToken(std::string v) { accessToken_ = std::move(v); }
  // Empty when the token has no secret (OAuth 2).
  const std::string& accessSecret() const { return accessSecret_; }
  void setAccessSecret(std::string v) { accessSecret_ = std::move(v); }
  const std::string& expireIn() const { return expireIn_; }
  void setExpireIn(std::string v) { expireIn_ = std::move(v); }
  const std::string& openid() const { return openid_; }
  void setOpenid(std::string v) { openid_ = std::move(v); }
  const std::string& openkey() const { return openkey_; }
  void setOpenkey(std::string v) { openkey_ = std::move(v); }
  // 1: OAuth 1.0 signed requests over http; anything else: OAuth 2 over https.
  uint16_t oauthType() const { return oauthType_; }
  void setOauthType(uint16_t v) { oauthType_ = v; }

 private:
  std::string authorizeUrl(bool inWebView) const;

  kit::WebView* webView_ = nullptr;
  std::string appKey_, appSecret_, redirectURI_;
  std::string accessToken_, accessSecret_, expireIn_, openid_, openkey_;
  uint16_t oauthType_ = 0;
};
