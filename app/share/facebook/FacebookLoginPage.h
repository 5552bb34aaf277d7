// The Facebook client's inline login page: a full-screen view with a top bar ("取消"
// and "Facebook") over a web view showing Facebook's login dialog. The dialog answers
// at the client's success address with the token and its lifetime in the fragment, or
// with "error=…" when the user refused; the page reads that answer, closes and tells
// its delegate, the session. Load failures: network codes are passed on with the load
// error itself (so the session's owner sees them), a cancelled load and an interrupted
// frame load are ignored, anything else is a plain failed login.
#pragma once

#include <memory>
#include <string>

#include "app/frame/QVLoginPageParts.h"
#include "app/frame/QVView.h"
#include "platform/foundation/Dates.h"
#include "platform/web/WebView.h"

// Every operation is optional.
class FacebookLoginPageDelegate {
 public:
  virtual ~FacebookLoginPageDelegate() = default;
  virtual void fbDialogLogin(const std::string& token, const kit::Date& expiration) {}
  virtual void fbDialogNotLogin(bool cancelled) {}
  virtual void fbDialogNotLoginWithError(const kit::WebError& error) {}
};

class FacebookLoginPage : public QVView, public kit::WebViewDelegate {
 public:
  static constexpr double kSlideDuration = 0.3;
  static constexpr double kLoadTimeout = 30;

  // `dialogAddress` is loaded when shown; `successAddress` is where the answer comes.
  FacebookLoginPage(std::string dialogAddress, std::string successAddress);
  ~FacebookLoginPage() override;

  // Slides up over the key window and loads the dialog.
  void show();
  // Slides down and leaves the window; tells nobody.
  void dismiss();
  // "取消": a cancelled login.
  void cancel();

  FacebookLoginPageDelegate* delegate() const { return delegate_; }
  void setDelegate(FacebookLoginPageDelegate* d) { delegate_ = d; }  // not owned
  kit::WebView* webView() const { return parts_.webView.get(); }
  QVTopBar* topBar() const { return parts_.topBar.get(); }
  QVLabelButton* cancelButton() const { return parts_.cancelButton.get(); }
  bool isClosing() const { return closing_; }

  bool webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request, kit::WebNavigationType) override;
  void webViewDidStartLoad(kit::WebView&) override;
  void webViewDidFinishLoad(kit::WebView&) override;
  void webViewDidFailLoad(kit::WebView&, const kit::WebError& error) override;

 private:
  bool isSuccessAddress(const std::string& address) const;

  FacebookLoginPageDelegate* delegate_ = nullptr;
  std::string dialogAddress_, successAddress_;
  QVLoginPageParts parts_;
  bool closing_ = false;
};
