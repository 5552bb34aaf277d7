/*
 * Drives the Twitter OAuth login page: a full-screen controller whose web view loads the engine's
 * authorisation page and obtains the PIN. The PIN comes either from the finished page, read by
 * script, or from the pasteboard when a numeric text of the PIN length is copied. Either way it
 * goes to the engine, which is asked for the access token and answers through storeTwitterSuccess
 * or storeTwitterFailed. Denial, cancelling, failures and network errors tell the delegate at once
 * and pop the page. Success is reported only from the destructor, on the main loop, after the page
 * is gone.
 */
#include "app/share/twitter/KD_OAuthTwitterController.h"

#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVNavigationAnimation.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/GeneralPasteboard.h"
#include "platform/ui/NavigationController.h"

namespace {

// Text that is all whitespace gives an empty string, and "  1234 \n" gives "1234".
std::string trimmed(const std::string& text) {
  const char* space = " \t\r\n\v\f";
  size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Characters, not bytes: a UTF-8 lead byte starts each one.
size_t characterCount(const std::string& text) {
  // Bytes of the form 10xxxxxx continue a character and are not counted, so "é" (two bytes) counts
  // as one.
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

// Only ASCII digits pass, and an empty text fails.
bool oauthtwitter_isNumeric(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::shared_ptr<KD_OAuthTwitterController> KD_OAuthTwitterController::controllerToEnterCredentialsWithDelegate(
    std::weak_ptr<KD_OAuthTwitterControllerDelegate> delegate) {
  // Builds a fresh engine that has no delegate of its own.
  return controllerToEnterCredentialsWithTwitterEngineDelegateForOrientation(
      KD_OAuthTwitterEngine::initOAuthWithDelegate(nullptr), std::move(delegate), 1);
}

std::shared_ptr<KD_OAuthTwitterController>
KD_OAuthTwitterController::controllerToEnterCredentialsWithTwitterEngineDelegateForOrientation(
    std::shared_ptr<KD_OAuthTwitterEngine> engine, std::weak_ptr<KD_OAuthTwitterControllerDelegate> delegate,
    int orientation) {
  auto page = std::make_shared<KD_OAuthTwitterController>(std::move(engine), orientation);
  page->setDelegate(std::move(delegate));
  return page;
}

KD_OAuthTwitterController::KD_OAuthTwitterController(std::shared_ptr<KD_OAuthTwitterEngine> engine, int orientation)
    : engine_(std::move(engine)), orientation_(orientation) {
  // The engine's save results come here. The destructor clears this link only if it still points
  // at this controller.
  engine_->setSaveDelegate(this);
  pasteboardObservation_ = kit::NotificationCenter::defaultCenter().observe(
      kit::GeneralPasteboard::kChangedNotification, [this](const kit::Notification& n) { pasteboardChanged(n); });
}

KD_OAuthTwitterController::~KD_OAuthTwitterController() {
  // Cancels the main-loop blocks queued with this as owner (the deferred load and the first
  // scroll), so they never run on a freed controller.
  kit::RunLoop::main().cancelAll(this);
  pasteboardObservation_.remove();
  if (engine_->saveDelegate() == this) engine_->setSaveDelegate(nullptr);
  if (parts_.cancelButton) parts_.cancelButton->removeTarget(this);
  parts_.detachWebView();
  // Only success is reported here; failure and cancel were reported when they happened.
  if (!authResult_) return;
  // The page has gone: the notice follows on the main loop, to a delegate still there.
  std::weak_ptr<KD_OAuthTwitterControllerDelegate> delegate = delegate_;
  // The username is copied now because the queued block outlives this controller.
  std::optional<std::string> username = engine_->username();
  kit::MainQueue::async([delegate, username] {
    if (auto d = delegate.lock()) d->OAuthTwitterControllerAuthenticatedWithUsername(username);
  });
}

template <class Call>
void KD_OAuthTwitterController::tell(Call call) {
  // The delegate is held weakly; if it is gone, the call is skipped.
  if (auto d = delegate_.lock()) call(*d);
}

void KD_OAuthTwitterController::viewDidLoad() {
  view()->setFrame(QVSkinFactory::getFullScreenBound());
  titleLabel_ = parts_.addTopBar(*view(), "Login", this, [this] { cancel(); });
  parts_.addWebView(*view(), this, QVLoginPageParts::Indicator::InWebView);
  parts_.webView->setAutoresizingMask(kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight);
  parts_.processView->startProgress();

  // The load is deferred to the next turn of the main loop, after the view's setup finishes.
  kit::RunLoop::main().after(0, [this] { beginLoadData(); }, this);
}

void KD_OAuthTwitterController::beginLoadData() {
  // A request token is fetched only when OAuth is not yet set up. Without an authorisation
  // request, nothing is loaded.
  if (!engine_->OAuthSetup()) engine_->requestRequestToken();
  if (auto request = engine_->authorizeURLRequest()) parts_.webView->loadRequest(std::move(*request));
}

std::optional<std::string> KD_OAuthTwitterController::locateAuthPinInWebView(kit::WebView& web) {
  // kPinScript is tried first, then kPinInCodeScript; the first trimmed result of exactly
  // kPinLength characters wins.
  for (const char* script : {kPinScript, kPinInCodeScript}) {
    std::string pin = trimmed(web.stringByEvaluatingJavaScriptFromString(script));
    if (characterCount(pin) == kPinLength) return pin;
  }
  return std::nullopt;
}

void KD_OAuthTwitterController::pasteboardChanged(const kit::Notification& notification) {
  if (!kit::GeneralPasteboard::typesWereAdded(notification.userInfo)) return;
  auto text = kit::GeneralPasteboard::string();
  // The text is ASCII digits only, so its byte size equals its character count.
  if (text && text->size() == kPinLength && oauthtwitter_isNumeric(*text)) gotPin(*text);
}

void KD_OAuthTwitterController::gotPin(const std::string& pin) {
  // Keeps the controller alive while the engine's token request may call back and release it.
  auto keep = weak_from_this().lock();
  if (parts_.processView) parts_.processView->startProgress();
  engine_->setPin(pin);
  engine_->requestAccessToken();
}

void KD_OAuthTwitterController::storeTwitterSuccess() {
  auto keep = weak_from_this().lock();
  if (parts_.processView) parts_.processView->stopProgress();
  authResult_ = true;
  cancelView();
}

void KD_OAuthTwitterController::storeTwitterFailed() {
  auto keep = weak_from_this().lock();
  if (parts_.processView) parts_.processView->stopProgress();
  tell([this](auto& d) { d.OAuthTwitterControllerFailed(*this); });
  cancelView();
}

void KD_OAuthTwitterController::cancelView() {
  auto* navigation = navigationController();
  if (!navigation || navigation->topViewController() != this) return;  // already on its way out
  auto animation = QVNavigationAnimation::animationWithNavigation(navigation);
  animation->setType(QVNavigationAnimation::kTypeReveal);
  animation->setDirection(0);
  animation->popViewController({});
}

void KD_OAuthTwitterController::denied() {
  auto keep = weak_from_this().lock();
  tell([this](auto& d) { d.OAuthTwitterControllerFailed(*this); });
  cancelView();
}

void KD_OAuthTwitterController::cancel() {
  auto keep = weak_from_this().lock();
  tell([this](auto& d) { d.OAuthTwitterControllerCanceled(*this); });
  cancelView();
}

void KD_OAuthTwitterController::WebViewNetCanntReach() {
  auto keep = weak_from_this().lock();
  parts_.processView->stopProgress();
  tell([this](auto& d) { d.OAuthTwitterControllerNetCanntReach(*this); });
  cancelView();
}

bool KD_OAuthTwitterController::webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request,
                                                       kit::WebNavigationType) {
  parts_.processView->startProgress();
  std::string body(request.body.begin(), request.body.end());
  // A submitted form whose body contains "cancel=" or "deny=" counts as a refusal, and the
  // navigation is stopped.
  if (body.find("cancel=") != std::string::npos || body.find("deny=") != std::string::npos) {
    denied();
    return false;
  }
  return true;
}

void KD_OAuthTwitterController::webViewDidStartLoad(kit::WebView&) {
  parts_.processView->startProgress();
  loading_ = true;
}

void KD_OAuthTwitterController::webViewDidFinishLoad(kit::WebView& web) {
  parts_.processView->stopProgress();
  loading_ = false;
  // The first finished load only scrolls the page and skips the PIN search; later loads are
  // searched.
  if (firstLoad_) {
    kit::RunLoop::main().after(
        0, [this] { parts_.webView->stringByEvaluatingJavaScriptFromString(kFirstScrollScript); }, this);
    firstLoad_ = false;
    return;
  }
  if (auto pin = locateAuthPinInWebView(web)) gotPin(*pin);
}

void KD_OAuthTwitterController::webViewDidFailLoad(kit::WebView&, const kit::WebError& error) {
  // Cancelled loads are ignored entirely, progress included.
  if (error.isUrlError(kit::HttpError::Cancelled)) return;
  auto keep = weak_from_this().lock();
  parts_.processView->stopProgress();
  loading_ = false;
  if (error.isUrlError(kit::HttpError::NotConnectedToInternet)) {
    tell([this](auto& d) { d.OAuthTwitterControllerNetNotWork(*this); });
    cancelView();
  } else if (error.isUrlError(kit::HttpError::TimedOut) || error.isUrlError(kit::HttpError::CannotFindHost)) {
    WebViewNetCanntReach();
  }
}
