/*
 * Drives one OAuth 2.0 code grant against the Sina API host named in the Info dictionary.
 * startAuthorize shows the page, the code the page catches goes to
 * requestAccessTokenWithAuthorizeCode, and the token or any failure is passed to the delegate. The
 * object holds at most one page and one token request, and each is detached before it is replaced
 * or let go.
 */
#include "app/share/sina/WBAuthorize.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Url.h"

namespace {

constexpr const char* kApiHostKey = "SinaApiHost";

}  // namespace

WBAuthorize::WBAuthorize(std::string appKey, std::string appSecret)
    : appKey_(std::move(appKey)), appSecret_(std::move(appSecret)) {}

WBAuthorize::~WBAuthorize() {
  if (request_) {
    request_->setDelegate(nullptr);
    request_->disconnect();
  }
  if (webView_) webView_->setDelegate(nullptr);
}

std::string WBAuthorize::apiBase() {
  return "https://" + kit::Bundle::infoValue(kApiHostKey).toString() + "/";
}

std::string WBAuthorize::authorizeURL() const {
  return apiBase() + "oauth2/authorize?" +
         kit::buildQuery({{"client_id", appKey_},
                          {"response_type", "code"},
                          {"redirect_uri", redirectURI_},
                          {"display", "mobile"}});
}

void WBAuthorize::startAuthorize() {
  // A page from an earlier run is detached and hidden without animation before the new page
  // replaces it.
  if (webView_) {
    webView_->setDelegate(nullptr);
    webView_->hide(false);
  }
  webView_ = std::make_shared<WBAuthorizeWebView>();
  webView_->setDelegate(this);
  webView_->loadRequestWithURL(authorizeURL());
  webView_->show(true);
}

void WBAuthorize::closePage() {
  if (!webView_) return;
  auto page = std::move(webView_);
  page->setDelegate(nullptr);
  page->hide(true);
}

void WBAuthorize::authorizeWebViewDidReceiveAuthorizeCode(WBAuthorizeWebView&, const std::string& code) {
  // The page passes kRefusedCode instead of a real code, and that run ends as a cancelled login.
  if (code == kRefusedCode) {
    closePage();
    enginCancelLogin();
    return;
  }
  requestAccessTokenWithAuthorizeCode(code);
}

void WBAuthorize::requestAccessTokenWithAuthorizeCode(const std::string& code) {
  // A running exchange is detached and cut, so only the newest code's answer is reported.
  if (request_) {
    request_->setDelegate(nullptr);
    request_->disconnect();
  }
  request_ = WBRequest::requestWithURL(apiBase() + "oauth2/access_token", "POST",
                                       {{"client_id", appKey_},
                                        {"client_secret", appSecret_},
                                        {"grant_type", "authorization_code"},
                                        {"redirect_uri", redirectURI_},
                                        {"code", code}},
                                       wb::PostDataType::Normal, {}, this);
  request_->connect();
}

void WBAuthorize::enginCancelLogin() {
  // A token exchange still running would add a second outcome.
  if (request_) {
    request_->setDelegate(nullptr);
    request_->disconnect();
    request_.reset();
  }
  if (webView_) {
    webView_->setDelegate(nullptr);
    webView_.reset();  // the page hides itself
  }
  if (delegate_) delegate_->engineCancelLoginIn(*this);
}

void WBAuthorize::loginDidNotNetWork(WBAuthorizeWebView&) {
  closePage();
  if (delegate_) delegate_->authorizeNetNotWork(*this);
}

void WBAuthorize::loginDidTimeOut(WBAuthorizeWebView&) {
  closePage();
  if (delegate_) delegate_->authorizeTimeOut(*this);
}

void WBAuthorize::requestDidFinishLoadingWithResult(WBRequest&, const kit::Value& result) {
  // The local copy keeps the request alive through the rest of its own callback after the member
  // is cleared.
  auto keep = request_;
  request_.reset();
  if (result.isDictionary() && result.contains("access_token") && result.contains("uid")) {
    std::string token = result["access_token"].toString();
    const kit::Value& uid = result["uid"];
    // uid may come as a number or as a string; the number 12345 becomes "12345".
    std::string userID = uid.isNumber() ? std::to_string(uid.toInt()) : uid.toString();
    const kit::Value& expires = result["expires_in"];
    // A string expires_in is parsed with atoll; any other kind goes through toInt.
    long long expiresIn = expires.isString() ? std::atoll(expires.string()->c_str()) : expires.toInt();
    // Without a delegate, the page stays up and nothing is reported.
    if (!delegate_) return;
    closePage();
    delegate_->authorizeDidSucceedWithAccessToken(*this, token, userID, expiresIn);
    return;
  }
  // A response without the token or uid is reported as the SDK error "203".
  if (delegate_) delegate_->authorizeDidFailWithError(*this, WBRequest::sdkError("203"));
}

void WBAuthorize::requestDidFailWithError(WBRequest&, const wb::Error& error) {
  auto keep = request_;
  request_.reset();
  if (delegate_) delegate_->authorizeDidFailWithError(*this, error);
}
