/*
 * Runs the Douban login page: the constructor builds the top bar and web view through the login
 * page parts, and the page acts as the web view's delegate. Each navigation is checked against the
 * redirect address. A match that carries a token and a lifetime saves both and reports a login; an
 * access-denied reply or an empty value reports an error. A failed load reports a timeout or no
 * network. Each of these outcomes also starts the page closing, and closing_ makes later callbacks
 * report nothing.
 */
#include "app/share/douban/DoubanAuthorizeWebView.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "app/base/QVSettingManager.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Scheme, host, port and path: what makes two addresses the same page.
struct Place {
  std::string scheme, host, path;
  int port = -1;
  bool operator==(const Place&) const = default;
};

// An address that does not parse or is not HTTP has no place, so it never counts as the redirect.
// The host is lower-cased, and an empty path is taken as "/", so an address with no path matches
// the same host with path "/".
std::optional<Place> placeOf(const std::string& address) {
  auto url = kit::Url::parse(address);
  if (!url || !url->isHttp()) return std::nullopt;
  return Place{url->scheme, lower(url->host), url->path.empty() ? "/" : url->path, url->effectivePort()};
}

}  // namespace

DoubanAuthorizeWebView::DoubanAuthorizeWebView(std::string redirectURI)
    : QVView(QVSkinFactory::getFullScreenBound()), redirectURI_(std::move(redirectURI)) {
  parts_.build(*this, "登录豆瓣", this, [this] { onCloseButtonTouched(); }, this,
               QVLoginPageParts::Indicator::OverPage);
}

DoubanAuthorizeWebView::~DoubanAuthorizeWebView() {
  kit::RunLoop::main().cancelAll(this);
  parts_.detachWebView();
}

void DoubanAuthorizeWebView::loadRequest(kit::HttpRequest request) { parts_.webView->loadRequest(std::move(request)); }

void DoubanAuthorizeWebView::showWithAnimation() {
  QVSlideInFromBelow(*this, frame(), kSlideDuration);
}

void DoubanAuthorizeWebView::closeWithAnimation(bool animated) {
  if (closing_) return;  // already on its way out
  closing_ = true;
  if (!animated) {
    dismissAndCleanUp();
    return;
  }
  // The slide-out completion holds only a weak reference, so it does not keep the page alive; if
  // the page has been released by then, the completion does nothing.
  std::weak_ptr<DoubanAuthorizeWebView> weak = std::static_pointer_cast<DoubanAuthorizeWebView>(shared_from_this());
  QVSlideOutBelow(*this, kSlideDuration, [weak](bool) {
    if (auto self = weak.lock()) self->dismissAndCleanUp();
  });
}

void DoubanAuthorizeWebView::dismissAndCleanUp() {
  closing_ = true;
  parts_.webView->stopLoading();
  removeFromSuperview();
}

void DoubanAuthorizeWebView::onCloseButtonTouched() {
  // Keeps the page alive while the delegate reacts, since the delegate may release it.
  auto keep = shared_from_this();
  if (delegate_) delegate_->DoubanDidNotLogin(*this);
  closeWithAnimation(true);
}

void DoubanAuthorizeWebView::saveToken(const std::string& token, double expirySeconds1970) {
  QVSettingManager::set(setting::kDoubanExpireIn, kit::Value(kit::Date{expirySeconds1970}));
  QVSettingManager::set(setting::kDoubanAccessToken, token);
}

std::string DoubanAuthorizeWebView::getStringFromUrl(const std::string& url, const std::string& needle) {
  size_t start = url.find(needle);
  if (start == std::string::npos) return {};
  start += needle.size();
  size_t end = url.find('&', start);
  // Example: in "access_token=abc&expires_in=3600", the needle "expires_in=" yields "3600", which
  // runs to the end because no "&" follows. An escape that cannot be decoded yields the empty
  // string.
  std::string raw = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return kit::percentDecodeUtf8(raw).value_or(std::string());
}

bool DoubanAuthorizeWebView::isRedirect(const std::string& address) const {
  auto expected = placeOf(redirectURI_);
  return expected && placeOf(address) == expected;
}

void DoubanAuthorizeWebView::loginError() {
  auto keep = shared_from_this();
  if (delegate_) delegate_->DoubanDidLoginErr(*this, -1);
  closeWithAnimation(true);
}

bool DoubanAuthorizeWebView::webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request,
                                                    kit::WebNavigationType) {
  parts_.processView->stopProgress();
  // Only a navigation to the registered address can log in, whatever led there: the
  // login form's answer, or the service sending an already authorised user straight
  // back. A page elsewhere that carries the same words is an ordinary page.
  if (closing_ || !isRedirect(request.url)) return true;
  const std::string& address = request.url;
  // Both names must be present. A redirect with neither, and without access_denied, is let through
  // as an ordinary load.
  const bool hasToken = address.find("access_token=") != std::string::npos;
  const bool hasLifetime = address.find("expires_in=") != std::string::npos;
  if (hasToken && hasLifetime) {
    const std::string token = getStringFromUrl(address, "access_token=");
    const std::string lifetime = getStringFromUrl(address, "expires_in=");
    if (token.empty() || lifetime.empty()) {
      loginError();
      return false;
    }
    auto keep = shared_from_this();
    // The lifetime counts seconds from now: at a clock of 1000 with expires_in=3600, the saved
    // expiry is 4600. A non-numeric lifetime reads as 0 through atoll.
    saveToken(token, kit::Clock::date() + double(std::atoll(lifetime.c_str())));
    if (delegate_) delegate_->DoubanDidLogin(*this);
    closeWithAnimation(true);
    // The redirect load itself goes ahead while the page slides away; because closing_ is already
    // set, later callbacks report nothing.
    return true;
  }
  if (address.find("error=access_denied") == std::string::npos) return true;
  loginError();
  return false;
}

void DoubanAuthorizeWebView::webViewDidStartLoad(kit::WebView&) { parts_.processView->startProgress(); }

void DoubanAuthorizeWebView::webViewDidFinishLoad(kit::WebView&) { parts_.processView->stopProgress(); }

void DoubanAuthorizeWebView::webViewDidFailLoad(kit::WebView&, const kit::WebError& error) {
  parts_.processView->stopProgress();
  if (closing_) return;  // a closing page reports nothing more
  // An interrupted frame load is not treated as a failure, so it neither closes the page nor
  // reports.
  if (error.domain == kit::WebError::kFrameLoadDomain && error.code == kit::WebError::kFrameLoadInterrupted)
    return;
  auto keep = shared_from_this();
  // The close starts before the report, so closing_ is already set while the delegate reacts.
  closeWithAnimation(true);
  if (!delegate_) return;
  if (error.isUrlError(kit::HttpError::TimedOut) || error.isUrlError(kit::HttpError::CannotFindHost))
    delegate_->DoubanDidTimeOut(*this);
  else
    delegate_->DoubanDidNotNetWork(*this);
}
