// The Sina login page: a full-screen view in the program's skin ("取消" and the title
// "登录新浪微博" on the top bar) over a web view showing the service's authorisation
// page. It catches the authorisation code in any address proposed to the web view and
// reports load failures; it slides in from the bottom and out again.
#pragma once

#include <memory>
#include <string>

#include "app/frame/QVLoginPageParts.h"
#include "app/frame/QVToolBar.h"
#include "app/frame/QVView.h"
#include "platform/web/WebView.h"

class WBAuthorizeWebView;

// Every callback is optional.
class WBAuthorizeWebViewDelegate {
 public:
  virtual ~WBAuthorizeWebViewDelegate() = default;
  virtual void authorizeWebViewDidReceiveAuthorizeCode(WBAuthorizeWebView&, const std::string& code) {}
  virtual void enginCancelLogin() {}
  virtual void loginDidNotNetWork(WBAuthorizeWebView&) {}
  virtual void loginDidTimeOut(WBAuthorizeWebView&) {}
};

class WBAuthorizeWebView : public QVView, public kit::WebViewDelegate {
 public:
  static constexpr double kSlideDuration = 0.4;
  static constexpr double kLoadTimeout = 30;
  // The Info key of the cookie domain whose session cookies each login forgets.
  static constexpr const char* kCookieDomainKey = "SinaCookieDomain";

  WBAuthorizeWebView();
  ~WBAuthorizeWebView() override;

  WBAuthorizeWebViewDelegate* delegate() const { return delegate_; }
  void setDelegate(WBAuthorizeWebViewDelegate* delegate) { delegate_ = delegate; }

  // Forgets the session cookies of the Sina cookie domain, then loads the address
  // bypassing every cache, with a 30 s time-out.
  void loadRequestWithURL(const std::string& url);
  void show(bool animated);
  void hide(bool animated);
  // The web view stops and no longer reports here.
  void clearWebView();
  void onCloseButtonTouched();

  kit::WebView* webView() const { return parts_.webView.get(); }
  QVProgressView* processView() const { return parts_.processView.get(); }
  QVToolBar* topBar() const { return parts_.topBar.get(); }
  QVLabelButton* cancelButton() const { return parts_.cancelButton.get(); }

  bool webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request, kit::WebNavigationType type) override;
  void webViewDidStartLoad(kit::WebView&) override;
  void webViewDidFinishLoad(kit::WebView&) override;
  void webViewDidFailLoad(kit::WebView&, const kit::WebError& error) override;

 private:
  void hideAndCleanUp();

  WBAuthorizeWebViewDelegate* delegate_ = nullptr;
  QVLoginPageParts parts_;
  bool hiding_ = false;
};
