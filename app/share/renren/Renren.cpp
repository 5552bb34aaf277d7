/*
 * Implements the shared Renren client, a lazily made singleton. It reloads the session from the
 * settings store on every isSessionValid() call, runs the login page, stores what the page
 * returns, and signs and tracks REST calls. Each call sits in requests_ with its caller until the
 * reply returns through requestDidLoad() or requestDidFailWithROError(). There takeDelegateOf()
 * removes the entry and yields the caller to notify. RenrenDelegate's destructor calls
 * forgetDelegate(), which clears the login delegate and cancels and drops that caller's calls.
 */
#include "app/share/renren/Renren.h"

#include <algorithm>

#include "app/base/QVSettingManager.h"
#include "app/share/renren/ROUtility.h"
#include "app/share/renren/RenrenSettings.h"
#include "platform/foundation/Cookie.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/AlertView.h"

namespace {

constexpr const char* kApiVersion = "3.0";

std::unique_ptr<Renren>& instance() {
  static std::unique_ptr<Renren> shared;
  return shared;
}

void deleteCookiesOf(const std::string& host) {
  if (host.empty()) return;
  // Deletes cookies whose domain equals the host, or non-host-only cookies whose domain is a
  // dot-bounded suffix of it. Host "m.site.com" matches "site.com" but not "e.com", because the
  // character before "e.com" is "t".
  kit::CookieStore::shared().deleteCookies([&](const kit::Cookie& cookie) {
    return cookie.domain == host || (!cookie.hostOnly && host.size() > cookie.domain.size() &&
                                     host.compare(host.size() - cookie.domain.size(), std::string::npos,
                                                  cookie.domain) == 0 &&
                                     host[host.size() - cookie.domain.size() - 1] == '.');
  });
}

}  // namespace

RenrenDelegate::~RenrenDelegate() {
  // Checks instance() rather than calling sharedRenren(), so a destructor running with no client
  // never creates one.
  if (instance()) instance()->forgetDelegate(this);
}

Renren& Renren::sharedRenren() {
  auto& shared = instance();
  if (!shared) {
    shared.reset(new Renren());
    // Called only to load the stored fields; its result is not used here.
    shared->isSessionValid();
    shared->appKey_ = RenrenSettings::apiKey();
    shared->appId_ = RenrenSettings::appId();
  }
  return *shared;
}

void Renren::resetForTesting() { instance().reset(); }

Renren::Renren() = default;

bool Renren::isSessionValid() {
  accessToken_ = QVSettingManager::get(setting::kRenRenAccessToken);
  secret_ = QVSettingManager::get(setting::kRenRenSecret);
  sessionKey_ = QVSettingManager::get(setting::kRenRenSessionKey);
  kit::Value expiry = QVSettingManager::get(setting::kRenRenExpirationDate);
  expirationDate_ = expiry.date() ? std::optional<kit::Date>(*expiry.date()) : std::nullopt;
  // Any stored value under kRenRenDelayTime makes the session invalid, whatever the token.
  if (!QVSettingManager::get(setting::kRenRenDelayTime).isNull()) return false;
  if (accessToken_.empty() || !expirationDate_) return false;
  // An expiry equal to now already counts as expired.
  return expirationDate_->secondsSince1970 > kit::Clock::date();
}

// ---- Login ----

void Renren::authorizationInNavigationWithPermissonAndDelegate(const std::vector<std::string>& permissions,
                                                              RenrenDelegate* delegate) {
  // Cookies are cleared even when a valid session makes the call return next.
  deleteCookiesOf(RenrenSettings::authorizeHost());
  deleteCookiesOf(RenrenSettings::widgetHost());
  // A valid session gives no callback at all, and `delegate` is not kept.
  if (isSessionValid()) return;
  renrenDelegate_ = delegate;
  permissions_ = permissions;
  std::string scope;
  // Comma-joined without spaces: {"a","b"} becomes "a,b".
  for (const auto& p : permissions) scope += (scope.empty() ? "" : ",") + p;

  // Unhooking the earlier page's delegate first keeps it from reporting into this login.
  if (auto old = loginPage_.lock()) {
    old->setDelegate(nullptr);
    old->close();
  }
  auto page = std::make_shared<ROWebNavigationViewController>();
  page->setServerURL(RenrenSettings::authorizeURL());
  page->setDelegate(this);
  page->setParams({{"client_id", appKey_},
                   {"redirect_uri", RenrenSettings::widgetCallbackURL()},
                   {"response_type", "token"},
                   {"display", "touch"},
                   {"scope", scope}});
  // Held weakly; the page owns itself while shown.
  loginPage_ = page;
  page->show();
}

void Renren::authDialogWithOperateType(const ROLoginResponse& response, int operateType) {
  RenrenDelegate* delegate = renrenDelegate_;
  switch (operateType) {
    case RODialogDelegate::Success: {
      accessToken_ = response.rootObject["token"].toString();
      const kit::Date* expiry = response.rootObject["expirationDate"].date();
      expirationDate_ = expiry ? std::optional<kit::Date>(*expiry) : std::nullopt;
      // Both lookups block the main thread until they have answered.
      auto secret = ROUtility::sessionLookup(accessToken_, "session_secret");
      auto key = ROUtility::sessionLookup(accessToken_, "session_key");
      // Failed lookups leave empty strings in memory. Only successful ones are written to
      // settings, so a failure keeps the previously stored value.
      secret_ = secret.value_or("");
      sessionKey_ = key.value_or("");
      QVSettingManager::set(setting::kRenRenAccessToken, accessToken_);
      if (secret) QVSettingManager::set(setting::kRenRenSecret, *secret);
      if (key) QVSettingManager::set(setting::kRenRenSessionKey, *key);
      // A null value is stored when there is no expiry, which makes the next isSessionValid()
      // false.
      QVSettingManager::set(setting::kRenRenExpirationDate,
                            expirationDate_ ? kit::Value(*expirationDate_) : kit::Value());
      if (delegate) delegate->renrenDidLogin(*this);
      break;
    }
    case RODialogDelegate::Failure:
      // A failure without an error passes a default-constructed WebError.
      if (delegate) delegate->renrenLoginFailWithError(*this, response.error.value_or(kit::WebError{}));
      break;
    // Cancelled and any unknown operate type both report a cancel.
    default:
      if (delegate) delegate->renrenDialogDidCancel(*this);
      break;
  }
}

// ---- REST calls ----

void Renren::setGeneralRequestArgs(ROBaseParam& param) const {
  auto& p = param.params();
  // The method name goes in as a parameter so it is covered by the signature.
  p["method"] = param.method();
  p["session_key"] = sessionKey_;
  p["api_key"] = appKey_;
  p["call_id"] = ROUtility::callId();
  p["xn_ss"] = "1";
  p["format"] = "json";
  p["v"] = kApiVersion;
  // A stale "sig" is removed so it never enters its own hash.
  p.erase("sig");
  p["sig"] = ROUtility::signature(p, secret_);
}

bool Renren::requestWithParamAndDelegate(const ROBaseParam& param, RenrenDelegate* delegate) {
  // Both checks return false without any callback or stored call.
  if (param.method().empty() || !isSessionValid()) return false;
  // A copy of the base part loses the file; sign a copy of the text fields and keep the
  // file of the original.
  struct Signed : ROBaseParam {
    const ROBaseParam& original;
    // The base copy takes the method and the text fields; the reference serves file() and
    // fileFieldName(). RORequest's constructor reads the file immediately, so the reference is not
    // needed after this call.
    explicit Signed(const ROBaseParam& o) : ROBaseParam(o), original(o) {}
    const kit::Data* file() const override { return original.file(); }
    std::string fileFieldName() const override { return original.fileFieldName(); }
  } request(param);
  setGeneralRequestArgs(request);
  auto running = std::make_shared<RORequest>(RenrenSettings::restServerURL(), request, this);
  // Stored before connect() so the reply can find its caller.
  requests_.push_back({running, delegate});
  running->connect();
  return true;
}

bool Renren::publishPhotoAndDelegate(const ROBaseParam& param, RenrenDelegate* delegate) {
  if (param.method() != "photos.upload") return false;
  return requestWithParamAndDelegate(param, delegate);
}

bool Renren::getFriendsInfoAndDelegate(const ROBaseParam& param, RenrenDelegate* delegate) {
  if (param.method() != "friends.getFriends") return false;
  return requestWithParamAndDelegate(param, delegate);
}

void Renren::disconnect(RenrenDelegate* caller) {
  // A null caller matches the calls that were started with a null delegate.
  auto mine = [caller](const Running& r) { return r.delegate == caller; };
  for (auto& r : requests_)
    if (mine(r)) r.request->disconnect();
  requests_.erase(std::remove_if(requests_.begin(), requests_.end(), mine), requests_.end());
}

void Renren::forgetDelegate(RenrenDelegate* delegate) {
  if (renrenDelegate_ == delegate) renrenDelegate_ = nullptr;
  disconnect(delegate);
}

RenrenDelegate* Renren::takeDelegateOf(RORequest& request) {
  for (auto it = requests_.begin(); it != requests_.end(); ++it) {
    if (it->request.get() != &request) continue;
    RenrenDelegate* delegate = it->delegate;
    // The entry is erased before the caller is notified, so the caller may start new calls from
    // inside its callback.
    requests_.erase(it);
    return delegate;
  }
  return nullptr;
}

void Renren::requestDidLoad(RORequest& request, const ROResponse& response) {
  // takeDelegateOf() may erase the last owning shared_ptr, so the request is held until the
  // callback returns.
  auto keep = request.shared_from_this();
  if (RenrenDelegate* delegate = takeDelegateOf(request)) delegate->renrenRequestDidReturnResponse(*this, response);
}

void Renren::requestDidFailWithROError(RORequest& request, const ROError& error) {
  auto keep = request.shared_from_this();
  RenrenDelegate* delegate = takeDelegateOf(request);
  // With no caller, or one whose answersRequestFailures() is false, an alert shows "Error code:N"
  // and the description.
  if (delegate && delegate->answersRequestFailures()) {
    delegate->renrenRequestFailWithError(*this, error);
    return;
  }
  auto alert = kit::AlertView::make(kit::formatString("Error code:%d", error.code), error.localizedDescription, nullptr,
                                    "ok", {});
  alert->show();
}
