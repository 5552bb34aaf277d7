/*
 * Runs Facebook's login dialog in a web view and turns its answer into one delegate call. show()
 * slides the page in and loads the dialog. Every navigation passes through webViewShouldStartLoad,
 * which catches the success address, reads the token or error from it, dismisses the page and
 * reports. Load failures either end the login or are ignored. The closing_ flag, set once by
 * dismiss(), makes later callbacks do nothing, so the delegate hears about a page at most once.
 */
#include "app/share/facebook/FacebookLoginPage.h"

#include <cstdlib>

#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Window.h"

namespace {

// The address without its query and fragment.
std::string pageOf(const std::string& address) { return address.substr(0, address.find_first_of("?#")); }

// The value of `name` in the fragment, else in the query.
std::string answerValue(const kit::Url& url, const std::string& name) {
  // The fragment wins: for "…#access_token=a?access_token=b" the fragment's "a" is returned.
  for (const auto& item : url.fragmentItems())
    if (item.name == name) return item.value;
  return url.queryValue(name).value_or(std::string());
}

}  // namespace

FacebookLoginPage::FacebookLoginPage(std::string dialogAddress, std::string successAddress)
    : QVView(QVSkinFactory::getFullScreenBound()),
      dialogAddress_(std::move(dialogAddress)),
      successAddress_(std::move(successAddress)) {
  // The cancel button's action calls cancel() on this page.
  parts_.build(*this, "Facebook", this, [this] { cancel(); }, this, QVLoginPageParts::Indicator::OverPage);
}

FacebookLoginPage::~FacebookLoginPage() {
  // Drops any main-loop work still queued for this page, so none of it runs after destruction.
  kit::RunLoop::main().cancelAll(this);
  parts_.detachWebView();
}

void FacebookLoginPage::show() {
  if (kit::Window* window = QVLoginPageWindow()) window->addSubview(shared_from_this());
  QVSlideInFromBelow(*this, QVSkinFactory::getFullScreenBound(), kSlideDuration);
  kit::HttpRequest request(dialogAddress_);
  request.timeout = kLoadTimeout;
  parts_.webView->loadRequest(std::move(request));
}

void FacebookLoginPage::dismiss() {
  // A second call is a no-op, so the slide-out and stopLoading happen once.
  if (closing_) return;
  closing_ = true;
  parts_.webView->stopLoading();
  // Held weakly so the animation does not keep a released page alive.
  std::weak_ptr<kit::View> weak = shared_from_this();
  QVSlideOutBelow(*this, kSlideDuration, [weak](bool) {
    if (auto self = weak.lock()) self->removeFromSuperview();
  });
}

void FacebookLoginPage::cancel() {
  // The delegate may release its last reference to the page, so a local reference keeps it alive
  // until the method returns.
  auto keep = shared_from_this();
  dismiss();
  if (delegate_) delegate_->fbDialogNotLogin(true);
}

bool FacebookLoginPage::isSuccessAddress(const std::string& address) const {
  return pageOf(address) == pageOf(successAddress_);
}

bool FacebookLoginPage::webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request,
                                               kit::WebNavigationType) {
  // Any other address loads normally, and so does every address once the page is closing.
  if (closing_ || !isSuccessAddress(request.url)) return true;
  // The dialog's answer: read here, never loaded.
  auto keep = shared_from_this();
  auto url = kit::Url::parse(request.url);
  // An address that does not parse gives an empty token and takes the failure path, so the later
  // *url is reached only with a parsed address.
  const std::string token = url ? answerValue(*url, "access_token") : std::string();
  const std::string error = url ? answerValue(*url, "error") : std::string();
  dismiss();
  if (token.empty() || !error.empty()) {
    if (delegate_) delegate_->fbDialogNotLogin(false);
    return false;
  }
  // A lifetime of 0, or none, is a token that does not expire.
  const long long seconds = std::atoll(answerValue(*url, "expires_in").c_str());
  // For "expires_in=3600" the expiry is now plus 3600 s; "0", junk or a missing value makes atoll
  // return 0, which gives distantFuture.
  const kit::Date expiration = seconds > 0 ? kit::Date{kit::Clock::date() + double(seconds)} : kit::distantFuture();
  if (delegate_) delegate_->fbDialogLogin(token, expiration);
  // Returning false keeps the web view from loading the success address.
  return false;
}

void FacebookLoginPage::webViewDidStartLoad(kit::WebView&) { parts_.processView->startProgress(); }

void FacebookLoginPage::webViewDidFinishLoad(kit::WebView&) { parts_.processView->stopProgress(); }

void FacebookLoginPage::webViewDidFailLoad(kit::WebView&, const kit::WebError& error) {
  parts_.processView->stopProgress();
  if (closing_) return;
  KIT_LOG("webview error code :%d", error.code);
  KIT_LOG("webview error domain :%s", error.domain.c_str());
  const bool url = error.domain == kit::WebError::kUrlDomain;
  // A cancelled load ends nothing; the dialog stays up.
  if (url && error.code == kit::HttpError::Cancelled) return;
  if (error.domain == kit::WebError::kFrameLoadDomain && error.code == kit::WebError::kFrameLoadInterrupted) return;
  auto keep = shared_from_this();
  dismiss();
  // Only these three URL-domain codes go to fbDialogNotLoginWithError, which passes the load error
  // itself on.
  if (url && (error.code == kit::HttpError::NotConnectedToInternet || error.code == kit::HttpError::TimedOut ||
              error.code == kit::HttpError::CannotFindHost)) {
    if (error.code == kit::HttpError::NotConnectedToInternet) KIT_LOG("NSURLErrorDomain -1009");
    if (delegate_) delegate_->fbDialogNotLoginWithError(error);
    return;
  }
  if (delegate_) delegate_->fbDialogNotLogin(false);
}
