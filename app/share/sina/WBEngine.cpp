/*
 * Holds one Sina Weibo login and makes API calls with it. Construction reads any stored login from
 * the keychain under a service name built from the app key. logIn starts a WBAuthorize whose
 * callbacks, implemented here, store the token, user and absolute expiry, then pass each outcome
 * to the delegate. Every API call goes through loadRequestWithMethodName, which refuses calls when
 * there is no login or it has expired, and keeps at most one WBRequest in flight by cancelling the
 * previous one.
 */
#include "app/share/sina/WBEngine.h"

#include <cstdio>
#include <cstdlib>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Keychain.h"

namespace {

constexpr const char* kUserIDAccount = "WeiBoUserID";
constexpr const char* kAccessTokenAccount = "WeiBoAccessToken";
constexpr const char* kExpireTimeAccount = "WeiBoExpireTime";
constexpr const char* kDefaultRedirectURI = "http://";

}  // namespace

WBEngine::WBEngine(std::string appKey, std::string appSecret)
    : appKey_(std::move(appKey)), appSecret_(std::move(appSecret)) {
  readAuthorizeDataFromKeychain();
}

// Delegates are cleared before teardown, so a pending authorisation or request cannot call back
// into a destroyed engine.
WBEngine::~WBEngine() {
  if (request_) {
    request_->setDelegate(nullptr);
    request_->disconnect();
  }
  if (authorize_) authorize_->setDelegate(nullptr);
}

std::string WBEngine::appKeySetting() { return kit::Bundle::infoValue(kAppKeyKey).toString(); }
std::string WBEngine::appSecretSetting() { return kit::Bundle::infoValue(kAppSecretKey).toString(); }

// ---- Keychain record ----

void WBEngine::saveAuthorizeDataToKeychain() {
  const std::string service = keychainServiceName();
  char expiry[64];
  // The expiry is kept as text; readAuthorizeDataFromKeychain parses it back with atof.
  std::snprintf(expiry, sizeof expiry, "%lf", expireTime_);
  kit::Keychain::setPassword(service, kUserIDAccount, userID_);
  kit::Keychain::setPassword(service, kAccessTokenAccount, accessToken_);
  kit::Keychain::setPassword(service, kExpireTimeAccount, expiry);
}

void WBEngine::readAuthorizeDataFromKeychain() {
  const std::string service = keychainServiceName();
  // Missing items read as empty strings and an expiry of 0, so isLoggedIn reports false.
  userID_ = kit::Keychain::password(service, kUserIDAccount).value_or("");
  accessToken_ = kit::Keychain::password(service, kAccessTokenAccount).value_or("");
  auto expiry = kit::Keychain::password(service, kExpireTimeAccount);
  expireTime_ = expiry ? std::atof(expiry->c_str()) : 0;
}

void WBEngine::deleteAuthorizeDataInKeychain() {
  userID_.clear();
  accessToken_.clear();
  expireTime_ = 0;
  const std::string service = keychainServiceName();
  kit::Keychain::deletePassword(service, kUserIDAccount);
  kit::Keychain::deletePassword(service, kAccessTokenAccount);
  kit::Keychain::deletePassword(service, kExpireTimeAccount);
}

// ---- Login ----

bool WBEngine::isLoggedIn() const { return !userID_.empty() && !accessToken_.empty() && expireTime_ > 0; }

bool WBEngine::isAuthorizeExpired() {
  // expireTime_ is absolute seconds on the same clock. An expiry of 0 counts as passed, so
  // checking with no login also wipes the keychain record.
  if (kit::Clock::date() > expireTime_) {
    deleteAuthorizeDataInKeychain();
    return true;
  }
  return false;
}

void WBEngine::logIn() {
  // Even when a login exists, a new authorisation starts unless isUserExclusive_ is set; the
  // delegate hears engineAlreadyLoggedIn either way.
  if (isLoggedIn()) {
    if (delegate_) delegate_->engineAlreadyLoggedIn(*this);
    if (isUserExclusive_) return;
  }
  // The old authorisation loses its delegate before it is replaced and destroyed, so it cannot
  // report late.
  if (authorize_) authorize_->setDelegate(nullptr);
  authorize_ = std::make_unique<WBAuthorize>(appKey_, appSecret_);
  authorize_->setRedirectURI(redirectURI_.empty() ? kDefaultRedirectURI : redirectURI_);
  authorize_->setRootViewController(rootViewController_);
  authorize_->setDelegate(this);
  authorize_->startAuthorize();
}

void WBEngine::authorizeDidSucceedWithAccessToken(WBAuthorize&, const std::string& accessToken,
                                                  const std::string& userID, long long expiresIn) {
  accessToken_ = accessToken;
  userID_ = userID;
  // expiresIn is relative. For example, 86400 at clock 1000 stores an expiry of 87400.
  expireTime_ = kit::Clock::date() + double(expiresIn);
  saveAuthorizeDataToKeychain();
  if (delegate_) delegate_->engineDidLogIn(*this);
}

void WBEngine::authorizeDidFailWithError(WBAuthorize&, const wb::Error& error) {
  if (delegate_) delegate_->engineDidFailToLogInWithError(*this, error);
}

void WBEngine::authorizeNetNotWork(WBAuthorize&) {
  if (delegate_) delegate_->engineDidNotNetWork(*this);
}

void WBEngine::authorizeTimeOut(WBAuthorize&) {
  if (delegate_) delegate_->engineDidTimeOut(*this);
}

void WBEngine::engineCancelLoginIn(WBAuthorize&) {
  if (delegate_) delegate_->engineDidCancelLoginIn(*this);
}

// ---- API ----

void WBEngine::loadRequestWithMethodName(const std::string& methodName, const std::string& httpMethod,
                                         WBRequest::Params params, wb::PostDataType postDataType,
                                         kit::HttpHeaders headerFields) {
  // The login check comes first, so a present but expired login reaches the expiry check, which
  // then deletes the record.
  if (!isLoggedIn()) {
    if (delegate_) delegate_->engineNotAuthorized(*this);
    return;
  }
  if (isAuthorizeExpired()) {
    if (delegate_) delegate_->engineAuthorizeExpired(*this);
    return;
  }
  // A request still in flight is cancelled and disowned; only the newest one reports.
  if (request_) {
    request_->setDelegate(nullptr);
    request_->disconnect();
  }
  // For example, "statuses/update.json" becomes apiBase() + "2/statuses/update.json", with
  // access_token added to the parameters.
  request_ = WBRequest::requestWithAccessToken(accessToken_, WBAuthorize::apiBase() + "2/" + methodName,
                                               httpMethod, std::move(params), postDataType,
                                               std::move(headerFields), this);
  request_->connect();
}

void WBEngine::sendWeiBoWithText(const std::string& text, const kit::Data& image) {
  // A non-empty image switches to the upload method, where "pic" goes as a file part of a
  // multipart body.
  if (!image.empty()) {
    loadRequestWithMethodName("statuses/upload.json", "POST", {{"status", text}, {"pic", image}},
                              wb::PostDataType::Multipart, {});
  } else {
    loadRequestWithMethodName("statuses/update.json", "POST", {{"status", text}}, wb::PostDataType::Normal, {});
  }
}

void WBEngine::addFriendWithNameAndId(const std::string& name, const std::string& userId) {
  loadRequestWithMethodName("friendships/create.json", "POST", {{"uid", userId}, {"screen_name", name}},
                            wb::PostDataType::Normal, {});
}

void WBEngine::getFriendlist() {
  // The cursor is read before it advances, so the first call sends cursor 0 and count 200, and the
  // next sends cursor 200. It advances even when the gate refuses the call.
  WBRequest::Params params{{"uid", userID_},
                           {"count", std::to_string(friendOffset_)},
                           {"cursor", std::to_string(friendStart_)}};
  friendStart_ += friendOffset_;
  loadRequestWithMethodName("friendships/friends.json", "GET", std::move(params), wb::PostDataType::None, {});
}

void WBEngine::requestDidFinishLoadingWithResult(WBRequest&, const kit::Value& result) {
  // The callback runs inside the request's own finish, so keep holds the request alive while
  // request_ is cleared for the next call.
  auto keep = request_;
  request_.reset();
  if (delegate_) delegate_->engineRequestDidSucceedWithResult(*this, result);
}

void WBEngine::requestDidFailWithError(WBRequest&, const wb::Error& error) {
  auto keep = request_;
  request_.reset();
  if (delegate_) delegate_->engineRequestDidFailWithError(*this, error);
}
