// One Sina authorisation run (OAuth 2.0 authorisation code grant): shows the login page
// with the authorisation address, takes the code the page catches and exchanges it for
// an access token, and reports one outcome to its delegate (the engine).
#pragma once

#include <memory>
#include <string>

#include "app/share/sina/WBAuthorizeWebView.h"
#include "app/share/sina/WBRequest.h"

namespace kit {
class ViewController;
}

class WBAuthorize;

class WBAuthorizeDelegate {
 public:
  virtual ~WBAuthorizeDelegate() = default;
  virtual void authorizeDidSucceedWithAccessToken(WBAuthorize&, const std::string& accessToken,
                                                  const std::string& userID, long long expiresIn) {}
  virtual void authorizeDidFailWithError(WBAuthorize&, const wb::Error& error) {}
  virtual void authorizeNetNotWork(WBAuthorize&) {}
  virtual void authorizeTimeOut(WBAuthorize&) {}
  virtual void engineCancelLoginIn(WBAuthorize&) = 0;
};

class WBAuthorize : public WBAuthorizeWebViewDelegate, public WBRequestDelegate {
 public:
  static constexpr const char* kRefusedCode = "21330";

  WBAuthorize(std::string appKey, std::string appSecret);
  ~WBAuthorize() override;

  const std::string& redirectURI() const { return redirectURI_; }
  void setRedirectURI(std::string uri) { redirectURI_ = std::move(uri); }
  WBAuthorizeDelegate* delegate() const { return delegate_; }
  void setDelegate(WBAuthorizeDelegate* delegate) { delegate_ = delegate; }
  kit::ViewController* rootViewController() const { return rootViewController_; }
  void setRootViewController(kit::ViewController* controller) { rootViewController_ = controller; }

  // Shows the login page on the authorisation address.
  void startAuthorize();
  void requestAccessTokenWithAuthorizeCode(const std::string& code);

  // The page while it is up.
  WBAuthorizeWebView* webView() const { return webView_.get(); }
  // The "https://<Sina API host>/" every address starts with.
  static std::string apiBase();
  // The authorisation address the page loads.
  std::string authorizeURL() const;

  void authorizeWebViewDidReceiveAuthorizeCode(WBAuthorizeWebView&, const std::string& code) override;
  void enginCancelLogin() override;
  void loginDidNotNetWork(WBAuthorizeWebView&) override;
  void loginDidTimeOut(WBAuthorizeWebView&) override;
  void requestDidFinishLoadingWithResult(WBRequest&, const kit::Value& result) override;
  void requestDidFailWithError(WBRequest&, const wb::Error& error) override;

 private:
  // Hides the page animated and lets it go.
  void closePage();

  std::string appKey_, appSecret_, redirectURI_;
  std::shared_ptr<WBRequest> request_;
  kit::ViewController* rootViewController_ = nullptr;
  WBAuthorizeDelegate* delegate_ = nullptr;
  std::shared_ptr<WBAuthorizeWebView> webView_;
};
