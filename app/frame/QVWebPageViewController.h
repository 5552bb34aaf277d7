// The in-app browser screen: a top bar with "返回" and a title, a web view that loads one
// address, and a bottom bar with back, forward and reload buttons and a spinner that
// stands in for the reload button while a page loads. A base class: subclasses give it
// the address and title, add buttons to the bottom bar and hook the leaving.
//
// Links the user taps to the app store's web host are handed to the desktop instead of
// being loaded; the host is the Info.plist setting "AppStoreWebHost". A load that fails,
// or brings a server's error page, ends the spinner and tells the user why with a toast
// that fades by itself; the reload button is the way to try again.
#pragma once

#include <memory>
#include <string>

#include "app/frame/QVLoadFailureTips.h"
#include "app/frame/QVViewController.h"
#include "platform/web/WebView.h"

class QVBottomBar;
class QVButton;
class QVLabelButton;
class QVSquareTips;
class QVTopBar;

namespace kit {
class ActivityIndicator;
class Control;
}  // namespace kit

class QVWebPageViewController : public QVViewController, public kit::WebViewDelegate {
 public:
  static constexpr const char* kAppStoreHostKey = "AppStoreWebHost";
  static constexpr const char* kDefaultAppStoreHost = "appstore.example.com";

  QVWebPageViewController();
  ~QVWebPageViewController() override;

  // The address; setting it loads it at once when the view is built, else when it is.
  const std::string& urlString() const { return urlString_; }
  void setUrlString(const std::string& address);
  // The title of the top bar.
  const std::string& titleString() const { return titleString_; }
  void setTitleString(const std::string& title);
  // Loads an address into the web view; text that is no address loads nothing.
  void loadUrl(const std::string& address);

  // Run when the user leaves by the top bar's back button; subclasses record there.
  virtual void backToFather() {}
  // backToFather, then the screen leaves its navigation stack with animation.
  void webBackButtonPressed();
  void webViewGoBack(kit::Control* sender);
  void webViewGoForward(kit::Control* sender);
  void webViewRefresh(kit::Control* sender);
  // Back enabled exactly when the page can go back; forward likewise.
  void checkWebButtonStatus();

  // The bottom bar; subclasses add their buttons to it.
  const std::shared_ptr<QVBottomBar>& qvToolBar() const { return qvToolBar_; }
  void setQvToolBar(std::shared_ptr<QVBottomBar> bar) { qvToolBar_ = std::move(bar); }

  // The app store's web host compared with tapped links.
  static std::string appStoreHost();

  // Parts of the built screen (null before viewDidLoad).
  kit::WebView* webView() const { return webView_.get(); }
  QVButton* webBack() const { return webBack_; }
  QVButton* webForward() const { return webForward_; }
  QVButton* webRefresh() const { return webRefresh_; }
  kit::ActivityIndicator* processView() const { return processView_.get(); }
  // The toast telling a failed load, while it shows.
  QVSquareTips* loadFailureToast() const { return loadFailure_.toast(); }
  QVTopBar* qvNavigationBar() const { return qvNavigationBar_.get(); }
  QVLabelButton* backButton() const { return backButton_.get(); }

  void viewDidLoad() override;
  void viewDidUnload() override;

  bool webViewShouldStartLoad(kit::WebView& view, const kit::HttpRequest& request,
                              kit::WebNavigationType type) override;
  void webViewDidStartLoad(kit::WebView& view) override;
  void webViewDidFinishLoad(kit::WebView& view) override;
  void webViewDidFailLoad(kit::WebView& view, const kit::WebError& error) override;

 private:
  void showLoading(bool loading);
  void tellLoadFailure(int errorCode);

  std::shared_ptr<kit::WebView> webView_;
  QVButton* webBack_ = nullptr;
  QVButton* webForward_ = nullptr;
  QVButton* webRefresh_ = nullptr;
  std::shared_ptr<QVTopBar> qvNavigationBar_;
  std::shared_ptr<QVLabelButton> backButton_;
  std::shared_ptr<kit::ActivityIndicator> processView_;
  QVLoadFailureTips loadFailure_;
  std::shared_ptr<QVBottomBar> qvToolBar_;
  std::string titleString_;
  std::string urlString_;
};
