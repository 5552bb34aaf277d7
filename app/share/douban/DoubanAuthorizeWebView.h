// The Douban login page: a full-screen view with a top bar ("取消" and "登录豆瓣") over
// a web view showing Douban's authorisation page. The form the user submits redirects
// to the program's redirect address with the access token and its lifetime in the
// fragment; the page stores both in the share settings and reports to its delegate.
// It slides in from below and away again.
#pragma once

#include <memory>
#include <string>

#include "app/frame/QVLoginPageParts.h"
#include "app/frame/QVView.h"
#include "platform/foundation/HttpClient.h"
#include "platform/web/WebView.h"

class DoubanAuthorizeWebView;

// Every operation is optional; the argument is the page.
class DoubanAuthorizeWebViewDelegate {
 public:
  virtual ~DoubanAuthorizeWebViewDelegate() = default;
  virtual void DoubanDidLogin(DoubanAuthorizeWebView&) {}
  virtual void DoubanDidNotLogin(DoubanAuthorizeWebView&) {}
  virtual void DoubanDidNotNetWork(DoubanAuthorizeWebView&) {}
  virtual void DoubanDidTimeOut(DoubanAuthorizeWebView&) {}
  virtual void DoubanDidLoginErr(DoubanAuthorizeWebView&, int errorNo) {}
};

class DoubanAuthorizeWebView : public QVView, public kit::WebViewDelegate {
 public:
  static constexpr double kSlideDuration = 0.3;

  // Laid out over the full screen, not yet shown. `redirectURI` is the only address
  // whose form-submitted navigation is read for a token.
  explicit DoubanAuthorizeWebView(std::string redirectURI);
  ~DoubanAuthorizeWebView() override;

  void loadRequest(kit::HttpRequest request);
  // Slides up from below the screen.
  void showWithAnimation();
  // Slides down and leaves the window; at once without animation.
  void closeWithAnimation(bool animated);
  void dismissAndCleanUp();
  // "取消"
  void onCloseButtonTouched();
  static void saveToken(const std::string& token, double expirySeconds1970);
  // The text after the first `needle` up to the next "&" (or the end), percent escapes
  // undone; empty when the needle does not occur.
  static std::string getStringFromUrl(const std::string& url, const std::string& needle);

  DoubanAuthorizeWebViewDelegate* delegate() const { return delegate_; }
  void setDelegate(DoubanAuthorizeWebViewDelegate* d) { delegate_ = d; }  // not owned
  kit::WebView* webView() const { return parts_.webView.get(); }
  QVProgressView* processView() const { return parts_.processView.get(); }
  QVTopBar* topBar() const { return parts_.topBar.get(); }
  QVLabelButton* cancelButton() const { return parts_.cancelButton.get(); }
  bool isClosing() const { return closing_; }

  // kit::WebViewDelegate
  bool webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request,
                              kit::WebNavigationType type) override;
  void webViewDidStartLoad(kit::WebView&) override;
  void webViewDidFinishLoad(kit::WebView&) override;
  void webViewDidFailLoad(kit::WebView&, const kit::WebError& error) override;

 private:
  bool isRedirect(const std::string& address) const;
  void loginError();

  DoubanAuthorizeWebViewDelegate* delegate_ = nullptr;
  std::string redirectURI_;
  QVLoginPageParts parts_;
  bool closing_ = false;
};
