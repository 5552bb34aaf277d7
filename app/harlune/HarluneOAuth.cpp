/*
 * Drives the social-space login and the graph calls. Authorization builds the login parameters and
 * either hands the authorize page to the system browser, which returns through `handleOpenURL`, or
 * shows a `HarluneLoginView` with this object as its delegate. Both paths end in
 * `harluneDialogLoginExpirationDate`, which stores the token and sends the "me" request; its reply
 * supplies the open id and completes the login. Graph calls need a valid token and open id, and
 * each is held in `apiRequests_` by sequence number until its answer is routed to the matching
 * session-delegate method. Hosts come from bundle info keys.
 */
#include "app/harlune/HarluneOAuth.h"

#include <cstdlib>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/foundation/Url.h"
#include "platform/services/SystemOpener.h"

namespace {

// The service wraps the "me" reply as a script call: "callback( {…} );".
constexpr const char* kCallbackPrefix = "callback";
constexpr size_t kCallbackHead = 10;  // "callback( "
// The head "callback( " is 10 characters and the tail " );" is 3, so 13 characters are stripped in
// all.
constexpr size_t kCallbackWrap = 13;  // head and " );"

// A parameter counts only when it holds a string; values of other kinds are treated as absent.
std::optional<std::string> text(const HarluneRequest::Params& params, const std::string& name) {
  auto it = params.find(name);
  if (it == params.end()) return std::nullopt;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::nullopt;
}

}  // namespace

std::string HarluneOAuth::appIdSetting() { return kit::Bundle::infoString(kAppIdKey); }
std::string HarluneOAuth::portalHost() { return kit::Bundle::infoString(kPortalHostKey); }
std::string HarluneOAuth::oauthBaseUrl() {
  return "https://" + kit::Bundle::infoString(kOpenHostKey) + "/oauth2.0/";
}
std::string HarluneOAuth::graphBaseUrl() {
  return "https://" + kit::Bundle::infoString(kOpenHostKey) + "/";
}

// The redirect address starts as the portal host from the bundle settings.
HarluneOAuth::HarluneOAuth(std::string appId, HarluneSessionDelegate* delegate)
    : sessionDelegate_(delegate), appId_(std::move(appId)), redirectURI_(portalHost()) {}

HarluneOAuth::~HarluneOAuth() {
  // The pending request and the dialog are detached from this object before being dropped, so
  // neither can call back into it during destruction.
  if (request_) {
    request_->setDelegate(nullptr);
    request_->disconnect();
  }
  apiRequests_.clear();  // each call cancels its request
  if (loginDialog_) {
    loginDialog_->setDelegate(nullptr);
    loginDialog_->removeFromSuperview();
  }
}

void HarluneOAuth::authorizeInSafari(std::vector<std::string> permissions, bool inSafari) {
  authorizeLocalAppIdInSafari(std::move(permissions), std::nullopt, inSafari);
}

void HarluneOAuth::authorizeLocalAppIdInSafari(std::vector<std::string> permissions,
                                               std::optional<std::string> localAppId,
                                               bool inSafari) {
  localAppId_ = std::move(localAppId);
  permissions_ = std::move(permissions);
  authorizeWithHarluneAppAuthInSafari(inSafari);
}

HarluneLoginView::Params HarluneOAuth::loginParams() const {
  // status_os reads the system version as a number and prints it with six decimals: "14.2" gives
  // "14.200000". `atof` stops at the second dot, so "14.2.1" also gives "14.200000".
  HarluneLoginView::Params params{
      {"response_type", "token"},
      {"client_id", appId_},
      {"type", "user_agent"},
      {"redirect_uri", redirectURI_},
      {"display", "mobile"},
      {"status_os", kit::formatString("%.6f", std::atof(kit::Device::systemVersion().c_str()))},
      {"status_machine", kit::Device::deviceName()},
      {"status_version", "v2.0"}};
  if (!permissions_.empty()) {
    std::string scope;
    // Permissions are joined with commas, so {"get_user_info","add_share"} gives
    // "get_user_info,add_share". With no permissions, no scope parameter is sent.
    for (const auto& p : permissions_) scope += (scope.empty() ? "" : ",") + p;
    params["scope"] = scope;
  }
  return params;
}

void HarluneOAuth::authorizeWithHarluneAppAuthInSafari(bool inSafari) {
  auto params = loginParams();
  std::string page = oauthBaseUrl() + "authorize";
  // The browser path is taken only with multitasking. It swaps redirect_uri for the custom-scheme
  // base so the browser returns to the app. If the system does not open the URL, the in-app dialog
  // is used instead.
  if (inSafari && kit::Device::supportsMultitasking()) {
    params["redirect_uri"] = getOwnBaseUrl();
    HarluneRequest::Params query(params.begin(), params.end());
    if (kit::SystemOpener::openURL(HarluneRequest::serializeURLParamsHttpMethod(page, query, "GET")))
      return;
  }
  // An earlier dialog is detached and removed before the new one replaces it, so it cannot report
  // into this login.
  if (loginDialog_) {
    loginDialog_->setDelegate(nullptr);
    loginDialog_->removeFromSuperview();
  }
  loginDialog_ = std::make_shared<HarluneLoginView>(page, params, this);
  loginDialog_->show();
}

bool HarluneOAuth::isSessionValid() const {
  // Valid only with a non-empty token and an expiry still in the future; a token without a date is
  // never valid.
  return accessToken_ && !accessToken_->empty() && expirationDate_ &&
         expirationDate_->secondsSince1970 > kit::Clock::date();
}

std::shared_ptr<HarluneRequest> HarluneOAuth::openUrlParamsHttpMethodDelegate(
    const std::string& url, Params params, const std::string& httpMethod,
    HarluneRequestDelegate* delegate) {
  // Every request carries json format and the consumer key, overwriting any entries the caller
  // gave under those names. The token is added only while the session is valid; the open id is
  // added whenever one is known.
  params["format"] = std::string("json");
  params["oauth_consumer_key"] = appId_;
  if (isSessionValid()) params["access_token"] = *accessToken_;
  if (openId_) params["openid"] = *openId_;
  // Only one raw request is kept. Starting another detaches and disconnects the previous one, so
  // its delegate hears nothing more.
  if (request_) {
    request_->setDelegate(nullptr);
    request_->disconnect();
  }
  request_ = HarluneRequest::getRequestWithParamsHttpMethodDelegateRequestURL(std::move(params),
                                                                              httpMethod, delegate, url);
  request_->connect();
  return request_;
}

std::shared_ptr<HarluneRequest> HarluneOAuth::requestWithGraphPathAndParamsAndHttpMethodAndDelegate(
    const std::string& path, Params params, const std::string& httpMethod,
    HarluneRequestDelegate* delegate) {
  // Graph-path requests go under the OAuth base ".../oauth2.0/"; method-name requests go under the
  // host root.
  return openUrlParamsHttpMethodDelegate(oauthBaseUrl() + path, std::move(params), httpMethod, delegate);
}

std::shared_ptr<HarluneRequest> HarluneOAuth::requestWithMethodNameAndParamsAndHttpMethodAndDelegate(
    const std::string& methodName, Params params, const std::string& httpMethod,
    HarluneRequestDelegate* delegate) {
  return openUrlParamsHttpMethodDelegate(graphBaseUrl() + methodName, std::move(params), httpMethod,
                                         delegate);
}

std::shared_ptr<HarluneRequest> HarluneOAuth::requestWithParamsAndDelegate(
    Params params, HarluneRequestDelegate* delegate) {
  auto method = text(params, "method");
  if (!method) return nullptr;
  params.erase("method");
  return requestWithMethodNameAndParamsAndHttpMethodAndDelegate(*method, std::move(params), "GET",
                                                                delegate);
}

bool HarluneOAuth::graphCall(const std::string& path, const std::string& method, Params params,
                             Answer answer) {
  // Refused before anything is built, so a refused call never enters `apiRequests_`.
  if (!isSessionValid() || !isOpenIdValid()) return false;
  // The answer method is carried as a member pointer; `answerCall` invokes it on whichever session
  // delegate is set when the reply arrives.
  auto call = std::make_shared<APIBase>(
      [this, answer](const std::shared_ptr<APIResponse>& r) { answerCall(r, answer); }, method);
  // The key is the sequence number as decimal text, which is how `answerCall` finds the call again
  // from `response->seq`.
  apiRequests_[std::to_string(call->seq())] = call;
  call->openUrlTokenOpenidAppidParams(graphBaseUrl() + path, accessToken_, openId_, appId_,
                                      std::move(params));
  return true;
}

void HarluneOAuth::answerCall(const std::shared_ptr<APIResponse>& response, Answer answer) {
  if (!response) return;
  auto it = apiRequests_.find(std::to_string(response->seq));
  // The entry is moved into a local before it is erased, so the call object outlives the erase
  // even though the answer runs from inside it.
  std::shared_ptr<APIBase> done;  // released when this answer has been passed on
  if (it != apiRequests_.end()) {
    done = it->second;
    apiRequests_.erase(it);
  }
  // An answer with no matching entry still reaches the delegate.
  if (sessionDelegate_) (sessionDelegate_->*answer)(response);
}

bool HarluneOAuth::getUserInfo() {
  return graphCall("user/get_user_info", "GET", {}, &HarluneSessionDelegate::getUserInfoResponse);
}
bool HarluneOAuth::getListAlbum() {
  return graphCall("photo/list_album", "GET", {}, &HarluneSessionDelegate::getListAlbumResponse);
}
bool HarluneOAuth::getListPhotoWithParams(Params p) {
  return graphCall("photo/list_photo", "GET", std::move(p), &HarluneSessionDelegate::getListPhotoResponse);
}
bool HarluneOAuth::addShareWithParams(Params p) {
  return graphCall("share/add_share", "POST", std::move(p), &HarluneSessionDelegate::addShareResponse);
}
bool HarluneOAuth::uploadPicWithParams(Params p) {
  return graphCall("photo/upload_pic", "POST", std::move(p), &HarluneSessionDelegate::uploadPicResponse);
}
bool HarluneOAuth::addAlbumWithParams(Params p) {
  return graphCall("photo/add_album", "POST", std::move(p), &HarluneSessionDelegate::addAlbumResponse);
}
bool HarluneOAuth::addOneBlogWithParams(Params p) {
  return graphCall("blog/add_one_blog", "POST", std::move(p), &HarluneSessionDelegate::addOneBlogResponse);
}
bool HarluneOAuth::checkPageFansWithParams(Params p) {
  return graphCall("user/check_page_fans", "GET", std::move(p), &HarluneSessionDelegate::checkPageFansResponse);
}
bool HarluneOAuth::addTopicWithParams(Params p) {
  return graphCall("shuoshuo/add_topic", "POST", std::move(p), &HarluneSessionDelegate::addTopicResponse);
}

void HarluneOAuth::closeDialog(bool success) {
  if (loginDialog_) loginDialog_->dismissWithSuccessAnimated(success, true);
}

void HarluneOAuth::harluneDialogLoginExpirationDate(const std::string& token,
                                                    const std::optional<kit::Date>& expirationDate) {
  accessToken_ = token;
  expirationDate_ = expirationDate;
  // The token is passed explicitly because `openUrlParamsHttpMethodDelegate` adds it only while
  // the session is valid, and a token without an expiry never is. The reply comes back to this
  // object in `requestDidLoadDat`.
  requestWithGraphPathAndParamsAndHttpMethodAndDelegate("me", {{"access_token", token}}, "GET", this);
}

void HarluneOAuth::harluneDialogNotLogin(bool cancelled) {
  if (sessionDelegate_) sessionDelegate_->harluneDidNotLogin(cancelled);
}

void HarluneOAuth::harluneDidNotNetWork() {
  if (sessionDelegate_) sessionDelegate_->harluneDidNotNetWork();
}

void HarluneOAuth::harluneLoginTimeOut() {
  if (sessionDelegate_) sessionDelegate_->harluneLoginTimeOut();
}

void HarluneOAuth::requestDidLoadDat(HarluneRequest&, const std::optional<nlohmann::json>&,
                                     const kit::Data& data) {
  std::string reply = kit::textFromBytes(data);
  nlohmann::json json;
  // A wrapped reply such as `callback( {"openid":"A1"} );` loses 10 leading and 3 trailing
  // characters, leaving `{"openid":"A1"}`. Unwrapped replies are parsed as they are.
  bool wrapped = reply.rfind(kCallbackPrefix, 0) == 0;
  // A reply that starts with "callback" but is shorter than 13 characters is never parsed, so json
  // stays null and the failure path below is taken. Parse errors give a discarded value rather
  // than an exception.
  if (!wrapped || reply.size() >= kCallbackWrap) {
    if (wrapped) reply = reply.substr(kCallbackHead, reply.size() - kCallbackWrap);
    json = nlohmann::json::parse(reply, nullptr, /*allow_exceptions=*/false);
  }
  // A reply that is not an object, or is empty, fails the login: the dialog closes as not
  // completed and the delegate hears cancelled false.
  if (!json.is_object() || json.empty()) {
    KIT_LOGE("received didLoad error");
    closeDialog(false);
    if (sessionDelegate_) sessionDelegate_->harluneDidNotLogin(false);
    return;
  }
  auto openid = json.find("openid");
  // A missing or non-string openid still completes the login and leaves any earlier open id in
  // place.
  if (openid != json.end() && openid->is_string()) openId_ = openid->get<std::string>();
  closeDialog(true);
  if (sessionDelegate_) sessionDelegate_->harluneDidLogin();
}

void HarluneOAuth::requestDidFailWithError(HarluneRequest&, const HarluneError& error) {
  KIT_LOGE("social-space login: the open id request failed (%d)", error.code);
  closeDialog(false);
  if (sessionDelegate_) sessionDelegate_->harluneDidNotLogin(false);
}

std::string HarluneOAuth::getOwnBaseUrl() const {
  return kit::formatString("harlune%s://%s", appId_.c_str(), redirectURI_.c_str());
}

bool HarluneOAuth::handleOpenURL(const std::string& url) {
  std::string base = getOwnBaseUrl();
  // Addresses that do not start with this client's base belong to someone else and are left
  // unhandled.
  if (url.rfind(base, 0) != 0) return false;
  std::string part;
  // The fragment is preferred over the query, since the implicit grant returns its values after
  // '#'.
  if (auto hash = url.find('#'); hash != std::string::npos) {
    part = url.substr(hash + 1);
  } else if (auto q = url.find('?'); q != std::string::npos) {
    part = url.substr(q + 1);
  }
  std::map<std::string, std::string> values;
  size_t start = 0;
  // Splits on '&'. Pieces without '=' or whose value fails to percent-decode are dropped, and a
  // repeated name keeps its last value. The <= test also visits an empty final piece, which is
  // dropped. "access_token=abc&expires_in=60" gives two entries.
  while (start <= part.size()) {
    size_t end = part.find('&', start);
    if (end == std::string::npos) end = part.size();
    std::string piece = part.substr(start, end - start);
    if (auto eq = piece.find('='); eq != std::string::npos) {
      if (auto v = kit::percentDecodeUtf8(piece.substr(eq + 1))) values[piece.substr(0, eq)] = *v;
    }
    start = end + 1;
  }
  if (auto token = values.find("access_token"); token != values.end()) {
    long long seconds = values.count("expires_in") ? std::atoll(values["expires_in"].c_str()) : 0;
    // A missing or zero expires_in gives `distantFuture`, so on this path the token always has a
    // date and the session counts as valid.
    kit::Date expiry = seconds != 0 ? kit::Date{kit::Clock::date() + double(seconds)} : kit::distantFuture();
    harluneDialogLoginExpirationDate(token->second, expiry);
    return true;
  }
  auto error = values.find("error");
  // Service-disabled errors restart authorization, in the browser or in the in-app dialog, and
  // still count as handled.
  if (error != values.end() && error->second == "service_disabled_use_browser") {
    authorizeWithHarluneAppAuthInSafari(true);
    return true;
  }
  if (error != values.end() && error->second == "service_disabled") {
    authorizeWithHarluneAppAuthInSafari(false);
    return true;
  }
  // When error_code is present the login failed (cancelled false). Otherwise an error counts as a
  // cancel only when it is "access_denied", and a return with no error at all counts as a cancel.
  bool cancelled;
  if (values.count("error_code")) cancelled = false;
  else if (error != values.end()) cancelled = error->second == "access_denied";
  else cancelled = true;
  if (sessionDelegate_) sessionDelegate_->harluneDidNotLogin(cancelled);
  return true;
}

void HarluneOAuth::disconnect() {
  // Acts only on the request set through `setRequestForCancel`; `request_` and the graph calls are
  // left running.
  if (requestForCancel_) requestForCancel_->disconnect();
}
