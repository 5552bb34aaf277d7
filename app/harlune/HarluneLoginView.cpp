/*
 * Runs the login dialog. The constructor builds the bar and web view, and `show()` loads the
 * server address with the parameters as a query and slides the view in. Each navigation passes
 * through `webViewShouldStartLoad`, which stops one to the redirect host that carries
 * "access_token=" and passes the token and its lifetime to the delegate. Load failures, other than
 * cancellations and interrupted frame loads, close the dialog and are reported as a timeout or as
 * no network. Dismissal sets a closing flag first, so failures reported after that are ignored.
 */
#include "app/harlune/HarluneLoginView.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/harlune/OpenSdkBase.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The host of an address, or of a bare host name ("www.example.com" or "host/path").
std::string hostOf(const std::string& address) {
  // Text without a scheme is treated as a bare host, cut at the first '/', '?' or '#':
  // "Host.example/cb?x" gives "host.example". Both sides of a comparison are lowercased, so case
  // does not matter. An address that fails to parse gives an empty host.
  if (address.find("://") == std::string::npos) return lower(address.substr(0, address.find_first_of("/?#")));
  auto url = kit::Url::parse(address);
  return url ? lower(url->host) : std::string();
}

}  // namespace

HarluneLoginView::HarluneLoginView(std::string serverURL, Params params,
                                   HarluneLoginViewDelegate* delegate)
    : QVView(QVSkinFactory::getFullScreenBound()),
      delegate_(delegate),
      serverURL_(std::move(serverURL)),
      params_(std::move(params)) {
  parts_.build(*this, "登录Tessaly", this, [this] { cancel(); }, this, QVLoginPageParts::Indicator::InWebView);
}

HarluneLoginView::~HarluneLoginView() {
  kit::RunLoop::main().cancelAll(this);
  parts_.detachWebView();
}

std::optional<std::string> HarluneLoginView::getStringFromUrlNeedle(const std::string& text,
                                                                    const std::string& needle) {
  return OpenSdkBase::getStringFromUrlNeedle(text, needle);
}

std::string HarluneLoginView::fullAddress() const {
  // The parameters sit in a `std::map`, so they are joined in key order, and only the values are
  // percent-encoded. For example {"display":"mobile","client_id":"42"} gives
  // "<server>?client_id=42&display=mobile".
  if (params_.empty()) return serverURL_;
  std::string pairs;
  for (const auto& [name, value] : params_) {
    if (!pairs.empty()) pairs += '&';
    pairs += name + "=" + kit::percentEncode(value);
  }
  return serverURL_ + "?" + pairs;
}

void HarluneLoginView::show() {
  const double height = QVSkinFactory::getFullScreenHeight();
  loadingURL_ = fullAddress();
  kit::HttpRequest request(*loadingURL_);
  request.timeout = kLoadTimeout;
  parts_.webView->loadRequest(std::move(request));
  // The width is fixed at 320. The web view starts below the bar and fills the rest of the screen
  // height.
  parts_.webView->setFrame(kit::Rect(0, QVLoginPageParts::kBarHeight, 320, height - QVLoginPageParts::kBarHeight));
  parts_.processView->startProgress();

  if (kit::Window* window = QVLoginPageWindow()) window->addSubview(shared_from_this());
  dialogWillAppear();
  QVSlideInFromBelow(*this, QVSkinFactory::getFullScreenBound(), kSlideDuration);
}

void HarluneLoginView::dismiss(bool animated) {
  // The flag is set before the page is stopped, so `webViewDidFailLoad` reports nothing from here
  // on.
  closing_ = true;
  dialogWillDisappear();
  loadingURL_.reset();
  parts_.webView->stopLoading();
  if (!animated) {
    removeFromSuperview();
    return;
  }
  // The slide holds only a weak reference, so the view can be released mid-animation; the
  // completion then does nothing.
  std::weak_ptr<kit::View> weak = shared_from_this();
  QVSlideOutBelow(*this, kSlideDuration, [weak](bool) {
    if (auto self = weak.lock()) self->removeFromSuperview();
  });
}

void HarluneLoginView::dismissWithSuccessAnimated(bool success, bool animated) {
  // The strong reference keeps the view alive while delegate callbacks run, in case one of them
  // drops the last outside owner.
  auto keep = shared_from_this();
  if (delegate_) {
    if (success) delegate_->dialogDidComplete(*this);
    else delegate_->dialogDidNotComplete(*this);
  }
  dismiss(animated);
}

void HarluneLoginView::dismissWithErrorAnimated(const kit::WebError& error, bool animated) {
  auto keep = shared_from_this();
  if (delegate_) delegate_->dialogDidFailWithError(*this, error);
  dismiss(animated);
}

void HarluneLoginView::cancel() {
  auto keep = shared_from_this();
  // On cancel the delegate hears, in order: not completed with no URL, not completed, then not
  // logged in with cancelled true.
  if (delegate_) delegate_->dialogDidNotCompleteWithUrl(std::nullopt);
  dismissWithSuccessAnimated(false, true);
  if (delegate_) delegate_->harluneDialogNotLogin(true);
}

bool HarluneLoginView::isRedirect(const std::string& address) const {
  auto redirect = params_.find("redirect_uri");
  if (redirect == params_.end()) return false;
  std::string expected = hostOf(redirect->second);
  return !expected.empty() && hostOf(address) == expected;
}

bool HarluneLoginView::webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request,
                                              kit::WebNavigationType) {
  auto keep = shared_from_this();
  parts_.processView->startProgress();
  const std::string& address = request.url;
  // Every other navigation loads normally. Only one that contains "access_token=" and goes to the
  // redirect host is intercepted, and it is never loaded.
  if (address.find("access_token=") == std::string::npos || !isRedirect(address)) return true;

  auto token = getStringFromUrlNeedle(address, "access_token=");
  std::optional<kit::Date> expiry;
  if (auto expires = getStringFromUrlNeedle(address, "expires_in=")) {
    long long seconds = std::atoll(expires->c_str());
    // An expires_in of 0, or text `atoll` reads as 0, gives `distantFuture`. "expires_in=3600"
    // gives now plus 3600 seconds. Without expires_in the date stays empty.
    expiry = seconds == 0 ? kit::distantFuture() : kit::Date{kit::Clock::date() + double(seconds)};
  }
  // A redirect with a missing or empty token counts as a failed login and is reported with
  // cancelled false.
  if (token && !token->empty()) {
    if (delegate_) delegate_->harluneDialogLoginExpirationDate(*token, expiry);
    return false;
  }
  if (delegate_) delegate_->dialogDidNotCompleteWithUrl(address);
  dismissWithSuccessAnimated(false, true);
  if (delegate_) delegate_->harluneDialogNotLogin(false);
  return false;
}

void HarluneLoginView::webViewDidStartLoad(kit::WebView&) { parts_.processView->startProgress(); }

void HarluneLoginView::webViewDidFinishLoad(kit::WebView& web) {
  parts_.processView->stopProgress();
  int orientation = kit::Application::shared().statusBarOrientation();
  // Status-bar orientation values 3 and 4 are treated as landscape; the page learns of it through
  // an attribute on body.
  bool landscape = orientation == 3 || orientation == 4;
  web.stringByEvaluatingJavaScriptFromString(
      landscape ? "document.body.setAttribute('orientation', 90);"
                : "document.body.removeAttribute('orientation');");
}

void HarluneLoginView::webViewDidFailLoad(kit::WebView&, const kit::WebError& error) {
  auto keep = shared_from_this();
  parts_.processView->stopProgress();
  // Cancelled loads are not treated as errors. Interrupted frame loads are skipped only outside
  // the URL error domain.
  if (error.code == kit::HttpError::Cancelled) return;
  bool url = error.domain == kit::WebError::kUrlDomain;
  if (!url && error.domain == kit::WebError::kFrameLoadDomain &&
      error.code == kit::WebError::kFrameLoadInterrupted)
    return;
  if (closing_) return;  // a closed dialog reports nothing more
  dismissWithErrorAnimated(error, true);
  if (!delegate_) return;
  // Only URL-domain timeouts and unknown hosts are reported as a timeout; every other failure is
  // reported as no network.
  if (url && (error.code == kit::HttpError::TimedOut || error.code == kit::HttpError::CannotFindHost))
    delegate_->harluneLoginTimeOut();
  else
    delegate_->harluneDidNotNetWork();
}
