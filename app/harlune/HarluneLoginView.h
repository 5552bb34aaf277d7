// The social-space login dialog: a full-screen view with a top bar ("取消" and the
// title) over a web view that shows the service's OAuth 2 login page. It catches the
// redirect to the app's redirect host that carries the access token, classifies load
// failures and reports to its delegate; it slides in from the bottom and out again.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/frame/QVLoginPageParts.h"
#include "app/frame/QVView.h"
#include "platform/foundation/Value.h"
#include "platform/web/WebView.h"

class HarluneLoginView;

// Every callback is optional.
class HarluneLoginViewDelegate {
 public:
  virtual ~HarluneLoginViewDelegate() = default;
  // A token came back; the date is nothing when the page gave no lifetime.
  virtual void harluneDialogLoginExpirationDate(const std::string& token,
                                                const std::optional<kit::Date>& expirationDate) {}
  virtual void harluneDialogNotLogin(bool cancelled) {}
  virtual void harluneDidNotNetWork() {}
  virtual void harluneLoginTimeOut() {}
  virtual void dialogDidNotCompleteWithUrl(const std::optional<std::string>& url) {}
  virtual void dialogDidComplete(HarluneLoginView&) {}
  virtual void dialogDidNotComplete(HarluneLoginView&) {}
  virtual void dialogDidFailWithError(HarluneLoginView&, const kit::WebError&) {}
};

class HarluneLoginView : public QVView, public kit::WebViewDelegate {
 public:
  static constexpr double kSlideDuration = 0.4;
  static constexpr double kLoadTimeout = 30;
  using Params = std::map<std::string, std::string>;

  // Laid out at once, not yet shown. The token is taken only from a navigation to the
  // host of the "redirect_uri" parameter.
  HarluneLoginView(std::string serverURL, Params params, HarluneLoginViewDelegate* delegate);
  ~HarluneLoginView() override;

  // Loads the page and slides the dialog in over the key window.
  void show();
  void dismissWithSuccessAnimated(bool success, bool animated);
  void dismissWithErrorAnimated(const kit::WebError& error, bool animated);
  // The cancel button's action.
  void cancel();

  static std::optional<std::string> getStringFromUrlNeedle(const std::string& text,
                                                           const std::string& needle);
  virtual void dialogWillAppear() {}
  virtual void dialogWillDisappear() {}

  HarluneLoginViewDelegate* delegate() const { return delegate_; }
  void setDelegate(HarluneLoginViewDelegate* delegate) { delegate_ = delegate; }
  const Params& params() const { return params_; }
  QVProgressView* processView() const { return parts_.processView.get(); }
  kit::WebView* webView() const { return parts_.webView.get(); }
  QVTopBar* topBar() const { return parts_.topBar.get(); }
  QVLabelButton* cancelButton() const { return parts_.cancelButton.get(); }
  const std::optional<std::string>& loadingURL() const { return loadingURL_; }

  bool webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request,
                              kit::WebNavigationType type) override;
  void webViewDidStartLoad(kit::WebView&) override;
  void webViewDidFinishLoad(kit::WebView&) override;
  void webViewDidFailLoad(kit::WebView&, const kit::WebError& error) override;

 private:
  void dismiss(bool animated);
  bool isRedirect(const std::string& address) const;
  std::string fullAddress() const;

  HarluneLoginViewDelegate* delegate_ = nullptr;
  std::string serverURL_;
  Params params_;
  std::optional<std::string> loadingURL_;
  QVLoginPageParts parts_;
  bool closing_ = false;
};
