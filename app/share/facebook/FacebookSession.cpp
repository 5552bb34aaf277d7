/*
 * Keeps one process-wide active session and takes each session through its states. A session
 * starts Created, or CreatedTokenLoaded if the token cache has a live token. It then opens either
 * straight from that token or through the inline login page, whose delegate calls end in
 * openWithToken or loginFailed. Every state change goes through transition(), which calls the
 * stored handler. In a closed state, transition() also lets the handler go.
 */
#include "app/share/facebook/FacebookSession.h"

#include <cstdlib>

#include "app/share/facebook/FacebookTokenCache.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace {

// Function-local static, so the slot is empty until first use and is never copied.
std::shared_ptr<FacebookSession>& activeSlot() {
  static std::shared_ptr<FacebookSession> session;
  return session;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  // For {"user_likes","publish_actions"} this gives "user_likes,publish_actions".
  for (const auto& item : items) out += (out.empty() ? "" : ",") + item;
  return out;
}

}  // namespace

std::string FacebookSettings::appId() { return kit::Bundle::infoString(kAppIdKey); }
std::string FacebookSettings::dialogHost() { return kit::Bundle::infoString(kDialogHostKey); }
std::string FacebookSettings::graphHost() { return kit::Bundle::infoString(kGraphHostKey); }
std::string FacebookSettings::successAddress() { return "https://" + dialogHost() + "/login/success"; }

FacebookSession::FacebookSession(std::vector<std::string> permissions) : permissions_(std::move(permissions)) {
  // load() already discards an expired token, so a session that starts CreatedTokenLoaded holds a
  // live token and its expiry.
  if (auto cached = FacebookTokenCache::load()) {
    state_ = FacebookSessionState::CreatedTokenLoaded;
    accessToken_ = cached->token;
    expirationDate_ = cached->expiration;
  }
}

FacebookSession::~FacebookSession() {
  if (loginPage_) {
    loginPage_->setDelegate(nullptr);
    loginPage_->removeFromSuperview();
  }
}

std::shared_ptr<FacebookSession> FacebookSession::activeSession() {
  auto& slot = activeSlot();
  // Created lazily. After resetForTesting, the next call makes a fresh session with no
  // permissions.
  if (!slot) slot = std::make_shared<FacebookSession>();
  return slot;
}

void FacebookSession::setActiveSession(std::shared_ptr<FacebookSession> session) { activeSlot() = std::move(session); }

void FacebookSession::resetForTesting() { activeSlot().reset(); }

// The behavior argument is not read; every login that is not from the cache uses the inline page.
void FacebookSession::openWithBehavior(int, StateHandler handler) {
  if (state_ == FacebookSessionState::CreatedTokenLoaded) {
    handler_ = std::move(handler);
    // The constructor sets the token and the expiry together with this state, so the dereference
    // has a value.
    openWithToken(accessToken_, *expirationDate_);
    return;
  }
  if (state_ != FacebookSessionState::Created) {
    KIT_LOGE("facebook: a session opens only once");
    // A session already open, opening or closed keeps its old handler, and the new handler is
    // never called.
    return;
  }
  handler_ = std::move(handler);
  state_ = FacebookSessionState::CreatedOpening;
  const std::string dialog = "https://" + FacebookSettings::dialogHost() + "/dialog/oauth?client_id=" +
                             kit::percentEncode(FacebookSettings::appId()) +
                             "&redirect_uri=" + kit::percentEncode(FacebookSettings::successAddress()) +
                             "&type=user_agent&display=touch&scope=" + kit::percentEncode(joined(permissions_), ",");
  // The page compares the dialog's redirects against the same success address used as
  // redirect_uri.
  loginPage_ = std::make_shared<FacebookLoginPage>(dialog, FacebookSettings::successAddress());
  loginPage_->setDelegate(this);
  loginPage_->show();
}

void FacebookSession::openFromCache(StateHandler handler) {
  // In any other state the handler is dropped without being called.
  if (state_ != FacebookSessionState::Created && state_ != FacebookSessionState::CreatedTokenLoaded) return;
  handler_ = std::move(handler);
  if (state_ == FacebookSessionState::CreatedTokenLoaded) openWithToken(accessToken_, *expirationDate_);
  else loginFailed(FacebookError{FacebookError::kDomain, FacebookError::kLoginFailed});
}

void FacebookSession::openWithToken(const std::string& token, const kit::Date& expiration) {
  accessToken_ = token;
  expirationDate_ = expiration;
  // The token is cached before the handler hears Open.
  FacebookTokenCache::save({token, expiration});
  transition(FacebookSessionState::Open, std::nullopt);
}

void FacebookSession::loginFailed(FacebookError error) {
  accessToken_.clear();
  expirationDate_.reset();
  transition(FacebookSessionState::ClosedLoginFailed, error);
}

void FacebookSession::close() {
  // Closing twice calls the handler only once.
  if (state_ == FacebookSessionState::Closed || state_ == FacebookSessionState::ClosedLoginFailed) return;
  dropLoginPage();
  accessToken_.clear();
  expirationDate_.reset();
  transition(FacebookSessionState::Closed, std::nullopt);
}

void FacebookSession::closeAndClearTokenInformation() {
  // The cache is cleared before close, so a session made later cannot reload this token.
  FacebookTokenCache::clear();
  close();
}

void FacebookSession::transition(FacebookSessionState state, const std::optional<FacebookError>& error) {
  auto keep = shared_from_this();  // the handler may let the session go
  state_ = state;
  const bool closing = state == FacebookSessionState::Closed || state == FacebookSessionState::ClosedLoginFailed;
  // A closing session lets its handler go; the call runs on a copy either way, so the
  // handler may replace or drop what the session holds.
  StateHandler handler = handler_;
  // The handler is released before it runs, so it may open a new session or set another handler
  // without its own call being undone.
  if (closing) handler_ = nullptr;
  if (handler) handler(*this, state, error);
}

void FacebookSession::dropLoginPage() {
  if (!loginPage_) return;
  // Detached before dismissing, so the page's later callbacks cannot reach this session.
  loginPage_->setDelegate(nullptr);
  loginPage_->dismiss();
  loginPage_.reset();
}

bool FacebookSession::handleOpenURL(const kit::Url& url) {
  if (url.host != "authorize" || url.scheme != "fb" + FacebookSettings::appId()) return false;
  if (state_ != FacebookSessionState::CreatedOpening) return false;  // nobody asked for a login
  std::string token, error;
  long long seconds = 0;
  for (const auto& item : url.fragmentItems()) {
    if (item.name == "access_token") token = item.value;
    if (item.name == "expires_in") seconds = std::atoll(item.value.c_str());
    if (item.name == "error") error = item.value;
  }
  if (!error.empty() || token.empty()) {
    fbDialogNotLogin(false);
    return true;
  }
  // A lifetime of 0 or none gives distantFuture, as on the inline page.
  fbDialogLogin(token, seconds > 0 ? kit::Date{kit::Clock::date() + double(seconds)} : kit::distantFuture());
  return true;
}

void FacebookSession::handleDidBecomeActive() {
  // A login is only ever waited for on the inline page; without it nothing will answer.
  if (state_ == FacebookSessionState::CreatedOpening && !loginPage_)
    loginFailed(FacebookError{FacebookError::kDomain, FacebookError::kLoginFailed});
}

void FacebookSession::fbDialogLogin(const std::string& token, const kit::Date& expiration) {
  // dropLoginPage releases the page that is calling, and the handler may drop this session, so
  // both stay alive until the method returns.
  auto keep = shared_from_this();
  dropLoginPage();
  openWithToken(token, expiration);
}

void FacebookSession::fbDialogNotLogin(bool cancelled) {
  auto keep = shared_from_this();
  dropLoginPage();
  FacebookError error{FacebookError::kDomain, FacebookError::kLoginFailed};
  error.cancelled = cancelled;
  loginFailed(error);
}

void FacebookSession::fbDialogNotLoginWithError(const kit::WebError& webError) {
  auto keep = shared_from_this();
  dropLoginPage();
  // The web error's domain and code become the session error's domain and code.
  loginFailed(FacebookError{webError.domain, webError.code});
}
