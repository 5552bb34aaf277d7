// The Renren login pages. ROBaseNavigationViewController is a skinned page container
// ("取消" and the title "登录人人网" on a top bar) that slides in over the key window and
// out again, owning itself while shown. ROWebNavigationViewController adds the web view
// that loads the authorisation page by POST and reports one outcome: success with the
// token caught on the widget callback page, failure of a load, or cancel (a refusal, a
// callback without a token, or "取消").
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/frame/QVLoginPageParts.h"
#include "app/frame/QVViewController.h"
#include "platform/foundation/Value.h"
#include "platform/web/WebView.h"

// What the login page hands back: a root dictionary ("token", "expirationDate") or an
// error of a failed load.
struct ROLoginResponse {
  kit::Value rootObject;
  std::optional<kit::WebError> error;
};

class RODialogDelegate {
 public:
  virtual ~RODialogDelegate() = default;
  enum OperateType { Success = 0, Failure = 1, Cancelled = 2 };
  virtual void authDialogWithOperateType(const ROLoginResponse& response, int operateType) = 0;
};

class ROBaseNavigationViewController : public QVViewController {
 public:
  static constexpr double kSlideDuration = 0.4;

  ROBaseNavigationViewController();
  ~ROBaseNavigationViewController() override;

  void loadView() override;
  // Adds the page to the key window and slides it in; the page keeps itself until closed.
  virtual void show();
  // Slides the page out, removes it from the window and lets it go.
  virtual void close();
  kit::Rect calcFrameBefore(int orientation) const;
  // The "取消" button's action: closes the page.
  virtual void cancelTouched() { close(); }
  int orientation() const { return orientation_; }

  QVTopBar* topBar() const { return parts_.topBar.get(); }
  QVLabelButton* cancelButton() const { return parts_.cancelButton.get(); }
  bool isClosing() const { return closing_; }

 protected:
  void viewAnimationShow();
  void viewAnimationHide();
  void removeSuperviewFrowWindow();

  // The bar here; the login page adds the web view.
  QVLoginPageParts parts_;

 private:
  int orientation_ = 0;
  int closedStatusBarOrientation_ = 1;
  bool closing_ = false;
  std::shared_ptr<ROBaseNavigationViewController> self_;  // between show and close
};

class ROWebNavigationViewController : public ROBaseNavigationViewController, public kit::WebViewDelegate {
 public:
  static constexpr double kLoadTimeout = 30;

  ROWebNavigationViewController();
  ~ROWebNavigationViewController() override;

  void loadView() override;
  void show() override;
  void close() override;

  const std::string& serverURL() const { return serverURL_; }
  void setServerURL(std::string url) { serverURL_ = std::move(url); }
  std::map<std::string, std::string>& params() { return params_; }
  void setParams(std::map<std::string, std::string> params) { params_ = std::move(params); }
  RODialogDelegate* delegate() const { return delegate_; }
  void setDelegate(RODialogDelegate* delegate) { delegate_ = delegate; }
  const ROLoginResponse& response() const { return response_; }
  bool isAuthDialog() const;

  void dialogDidSucceed(const std::string& url);
  void dismissWithErrorAnimated(const kit::WebError& error, bool animated);
  void dialogDidCancel();
  // "取消" ends the login as cancelled, so every login has an outcome.
  void cancelTouched() override { dialogDidCancel(); }

  kit::WebView* webView() const { return parts_.webView.get(); }
  QVProgressView* processView() const { return parts_.processView.get(); }

  bool webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request, kit::WebNavigationType type) override;
  void webViewDidStartLoad(kit::WebView&) override;
  void webViewDidFinishLoad(kit::WebView&) override;
  void webViewDidFailLoad(kit::WebView&, const kit::WebError& error) override;

 private:
  // The token is taken only from the widget callback page.
  bool isCallback(const std::string& address) const;
  void report(int operateType);

  std::string serverURL_;
  std::map<std::string, std::string> params_;
  ROLoginResponse response_;
  RODialogDelegate* delegate_ = nullptr;
  bool reported_ = false;
};
