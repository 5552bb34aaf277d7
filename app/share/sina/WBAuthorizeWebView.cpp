/*
 * Presents the Sina authorisation page full screen and passes what its web view does on to the
 * delegate. The constructor builds the top bar, web view and progress indicator through parts_,
 * and this object receives the web view's callbacks. loadRequestWithURL removes the session
 * cookies of the configured domain before loading, so the page starts without them. A proposed
 * address containing "code=" hands the rest of that address to the delegate. The view must be
 * owned by a shared_ptr, because show, hide and several callbacks call shared_from_this.
 */
#include "app/share/sina/WBAuthorizeWebView.h"

#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Cookie.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Window.h"

WBAuthorizeWebView::WBAuthorizeWebView() : QVView(QVSkinFactory::getFullScreenBound()) {
  // The close button's action calls onCloseButtonTouched, which reports the cancel and slides the
  // page out.
  parts_.build(*this, "登录新浪微博", this, [this] { onCloseButtonTouched(); }, this,
               QVLoginPageParts::Indicator::InWebView);
}

// Detaching the web view in the destructor stops it from calling back into an object that is being
// destroyed.
WBAuthorizeWebView::~WBAuthorizeWebView() { parts_.detachWebView(); }

void WBAuthorizeWebView::loadRequestWithURL(const std::string& url) {
  std::string domain = kit::Bundle::infoValue(kCookieDomainKey).toString();
  // When the Info key is missing the value is empty, no cookie is deleted and the load still goes
  // ahead.
  if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);  // stored without the dot
  if (!domain.empty()) {
    kit::CookieStore::shared().deleteCookies([&](const kit::Cookie& cookie) {
      return cookie.isSessionOnly() && cookie.domain == domain;
    });
  }
  kit::HttpRequest request(url);
  request.timeout = kLoadTimeout;
  request.setHeader("Cache-Control", "no-cache");
  // After clearWebView the web view is gone, so the request is silently dropped.
  if (parts_.webView) parts_.webView->loadRequest(std::move(request));
}

void WBAuthorizeWebView::show(bool animated) {
  // If there is no login-page window, the view is not added, but it is still animated when asked.
  if (kit::Window* window = QVLoginPageWindow()) window->addSubview(shared_from_this());
  if (animated) QVSlideInFromBelow(*this, QVSkinFactory::getFullScreenBound(), kSlideDuration);
}

void WBAuthorizeWebView::hide(bool animated) {
  // hiding_ is never reset, so a view hides only once and later calls do nothing.
  if (hiding_) return;
  hiding_ = true;
  if (!animated) {
    hideAndCleanUp();
    return;
  }
  // The completion holds only a weak reference, so the animation does not keep the view alive; if
  // the view is gone, removal is skipped.
  std::weak_ptr<WBAuthorizeWebView> weak = std::static_pointer_cast<WBAuthorizeWebView>(shared_from_this());
  QVSlideOutBelow(*this, kSlideDuration, [weak](bool) {
    if (auto self = weak.lock()) self->hideAndCleanUp();
  });
}

void WBAuthorizeWebView::hideAndCleanUp() { removeFromSuperview(); }

void WBAuthorizeWebView::clearWebView() { parts_.detachWebView(); }

void WBAuthorizeWebView::onCloseButtonTouched() {
  // Keeps the view alive in case the delegate releases it inside enginCancelLogin; the delegate
  // hears before the slide-out starts.
  auto keep = shared_from_this();
  if (delegate_) delegate_->enginCancelLogin();
  hide(true);
}

bool WBAuthorizeWebView::webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request,
                                                kit::WebNavigationType) {
  auto keep = shared_from_this();
  parts_.processView->startProgress();
  // The code is everything after the marker: "…?code=ab&state=1" gives "ab&state=1". The load is
  // still allowed.
  auto at = request.url.find("code=");
  if (at != std::string::npos && delegate_)
    delegate_->authorizeWebViewDidReceiveAuthorizeCode(*this, request.url.substr(at + 5));
  return true;
}

void WBAuthorizeWebView::webViewDidStartLoad(kit::WebView&) { parts_.processView->startProgress(); }

void WBAuthorizeWebView::webViewDidFinishLoad(kit::WebView&) { parts_.processView->stopProgress(); }

void WBAuthorizeWebView::webViewDidFailLoad(kit::WebView&, const kit::WebError& error) {
  auto keep = shared_from_this();
  parts_.processView->startProgress();
  // Errors outside the URL domain, URL errors other than the three below, or a missing delegate
  // report nothing.
  if (error.domain != kit::WebError::kUrlDomain || !delegate_) return;
  if (error.code == kit::HttpError::NotConnectedToInternet) {
    delegate_->loginDidNotNetWork(*this);
  } else if (error.code == kit::HttpError::TimedOut || error.code == kit::HttpError::CannotFindHost) {
    delegate_->loginDidTimeOut(*this);
  }
}
