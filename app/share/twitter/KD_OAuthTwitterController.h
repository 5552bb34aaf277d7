// The Twitter login page: a skinned page with "取消" and the title "Login" over a web
// view that shows the service's authorise page. It gets the request token, loads the
// page, and finds the PIN the service shows after the user allowed the program, either
// in the page or as a 7-digit number the user copied anywhere; then the engine trades
// it for the access token and saves the system account, and the page pops itself.
//
// The delegate is held weakly. The success notice is sent once the popped page has
// gone (from the main loop, after its release), so it carries no page.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/frame/QVLoginPageParts.h"
#include "app/frame/QVViewController.h"
#include "app/share/twitter/KD_OAuthTwitterEngine.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/web/WebView.h"

class KD_OAuthTwitterController;
class QVLabel;

// Every callback is optional.
class KD_OAuthTwitterControllerDelegate {
 public:
  virtual ~KD_OAuthTwitterControllerDelegate() = default;
  // The login worked; the page has already gone. The user name is not known here.
  virtual void OAuthTwitterControllerAuthenticatedWithUsername(const std::optional<std::string>& username) {}
  virtual void OAuthTwitterControllerFailed(KD_OAuthTwitterController&) {}
  virtual void OAuthTwitterControllerCanceled(KD_OAuthTwitterController&) {}
  virtual void OAuthTwitterControllerNetNotWork(KD_OAuthTwitterController&) {}
  virtual void OAuthTwitterControllerNetCanntReach(KD_OAuthTwitterController&) {}
};

// Whether `text` is made of the digits 0 to 9 only (and is not empty).
bool oauthtwitter_isNumeric(const std::string& text);

class KD_OAuthTwitterController : public QVViewController,
                                  public kit::WebViewDelegate,
                                  public KD_OAuthTwitterSaveToSysDelegate {
 public:
  static constexpr int kPinLength = 7;
  static constexpr double kWebViewTop = QVLoginPageParts::kBarHeight;
  static constexpr const char* kFirstScrollScript = "window.scrollBy(0,200)";
  static constexpr const char* kPinScript =
      "var d = document.getElementById('oauth-pin'); if (d == null) d = "
      "document.getElementById('oauth_pin'); if (d) d = d.innerHTML; d;";
  static constexpr const char* kPinInCodeScript =
      "var d = document.getElementById('oauth-pin'); if (d == null) d = "
      "document.getElementById('oauth_pin'); if (d) { var d2 = d.getElementsByTagName('code'); if "
      "(d2.length > 0) d2[0].innerHTML; }";

  // The photo viewer's entry: a page over a new engine, portrait; the caller pushes it.
  static std::shared_ptr<KD_OAuthTwitterController> controllerToEnterCredentialsWithDelegate(
      std::weak_ptr<KD_OAuthTwitterControllerDelegate> delegate);
  static std::shared_ptr<KD_OAuthTwitterController> controllerToEnterCredentialsWithTwitterEngineDelegateForOrientation(
      std::shared_ptr<KD_OAuthTwitterEngine> engine, std::weak_ptr<KD_OAuthTwitterControllerDelegate> delegate,
      int orientation);

  // initWithEngine:andOrientation:
  KD_OAuthTwitterController(std::shared_ptr<KD_OAuthTwitterEngine> engine, int orientation);
  ~KD_OAuthTwitterController() override;

  void viewDidLoad() override;

  // --- Actions
  // "取消": the user left.
  void cancel();
  // Trades `pin` for the access token.
  void gotPin(const std::string& pin);
  // The user refused on the page.
  void denied();
  // Pops the page with the reveal animation.
  void cancelView();
  void WebViewNetCanntReach();
  // The request token, then the authorise page.
  void beginLoadData();
  // The PIN the page shows, when it shows one of kPinLength characters.
  std::optional<std::string> locateAuthPinInWebView(kit::WebView& webView);
  void pasteboardChanged(const kit::Notification& notification);

  // --- kit::WebViewDelegate
  bool webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request, kit::WebNavigationType) override;
  void webViewDidStartLoad(kit::WebView&) override;
  void webViewDidFinishLoad(kit::WebView&) override;
  void webViewDidFailLoad(kit::WebView&, const kit::WebError& error) override;

  // --- KD_OAuthTwitterSaveToSysDelegate
  void storeTwitterSuccess() override;
  void storeTwitterFailed() override;

  const std::shared_ptr<KD_OAuthTwitterEngine>& engine() const { return engine_; }
  std::weak_ptr<KD_OAuthTwitterControllerDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<KD_OAuthTwitterControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  kit::WebView* webView() const { return parts_.webView.get(); }
  QVProgressView* processView() const { return parts_.processView.get(); }
  QVTopBar* topBar() const { return parts_.topBar.get(); }
  QVLabelButton* cancelButton() const { return parts_.cancelButton.get(); }
  QVLabel* titleLabel() const { return titleLabel_; }
  int orientation() const { return orientation_; }
  bool loading() const { return loading_; }
  bool firstLoad() const { return firstLoad_; }
  bool AuthResult() const { return authResult_; }

 private:
  template <class Call>
  void tell(Call call);

  std::shared_ptr<KD_OAuthTwitterEngine> engine_;
  std::weak_ptr<KD_OAuthTwitterControllerDelegate> delegate_;
  QVLoginPageParts parts_;
  QVLabel* titleLabel_ = nullptr;
  int orientation_;
  bool loading_ = false;
  bool firstLoad_ = true;
  bool authResult_ = false;
  kit::Observation pasteboardObservation_;
};
