/*
 * Runs the microblog OAuth login in a web view on a full-screen page that is built once and
 * reused. shareLogin makes a new OpenSdkOauth, attaches the web view and slides the page up.
 * webViewShouldStartLoad inspects every navigation. Once a navigation goes to the redirect host
 * with access_token=, it stores the account, hides the page and reports success or error to the
 * share delegate. cancelLogin sets closing_ and shareLogin clears it, so load failures from a
 * departing page stay silent.
 */
#include "app/share/harlune/ShareLoginYomiWeibo.h"

#include <cctype>
#include <cstdlib>

#include "app/base/QVSettingManager.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/harlune/OpenSdkBase.h"
#include "app/share/ShareServices.h"
#include "app/share/harlune/SharePublishYomiWeibo.h"
#include "app/share/harlune/SharePublishYomiWeiboShareToFriend.h"
#include "app/share/harlune/SharePublishYomiWeiboSuggestToFriend.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace {

std::string lowerHost(const std::string& address) {
  auto url = kit::Url::parse(address.find("://") == std::string::npos ? "http://" + address : address);
  std::string host = url ? url->host : std::string();
  for (auto& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return host;
}

}  // namespace

void ShareLoginYomiWeibo::registerService(ShareFriendHooks friends) {
  // friends is captured by value, so each login made under code 3 gets its own copy of the hooks.
  ShareServices::registerLogin(kShareCode, [friends] { return std::make_shared<ShareLoginYomiWeibo>(friends); });
}

ShareLoginYomiWeibo::ShareLoginYomiWeibo(ShareFriendHooks friends) : friends_(std::move(friends)) {
  viewControl_ = std::make_shared<QVView>(QVSkinFactory::getFullScreenBound());
  // The page is built once, with the close button wired to onCloseButtonTouched; each later login
  // reuses it.
  parts_.build(*viewControl_, "登录Harlune微博", this, [this] { onCloseButtonTouched(); }, this,
               QVLoginPageParts::Indicator::InWebView);
}

ShareLoginYomiWeibo::~ShareLoginYomiWeibo() {
  // The web view is detached and the button's target removed, so the page's parts stop referring
  // to this object as it is destroyed.
  parts_.detachWebView();
  parts_.cancelButton->removeTarget(this);
  viewControl_->removeFromSuperview();
}

void ShareLoginYomiWeibo::shareLogin() {
  if (resumeDelayedLogin(setting::kYomiDelayTime)) return;
  // A new client for each attempt, so no token from an earlier attempt stays in it.
  openSdkOauth_ = std::make_unique<OpenSdkOauth>(OpenSdkBase::getAppKey(), OpenSdkBase::getAppSecret());
  // The page serves every login of this object: a previous redirect left it detached.
  closing_ = false;
  parts_.webView->setDelegate(this);
  parts_.webView->setHidden(false);
  show(true);
  openSdkOauth_->doWebViewAuthorize(*parts_.webView);
}

void ShareLoginYomiWeibo::shareLoginOut() { stampLogout(setting::kYomiDelayTime); }

std::shared_ptr<SharePublishBase> ShareLoginYomiWeibo::createSharePhotoBase() {
  return SharePublishWithFriends::makeWithFriends<SharePublishYomiWeibo>(friends_);
}

std::shared_ptr<SharePublishBase> ShareLoginYomiWeibo::createShareToFriendPhotoBase() {
  return SharePublishWithFriends::makeWithFriends<SharePublishYomiWeiboShareToFriend>(friends_);
}

std::shared_ptr<SharePublishBase> ShareLoginYomiWeibo::createSuggestToFriendPhotoBase() {
  return SharePublishWithFriends::makeWithFriends<SharePublishYomiWeiboSuggestToFriend>(friends_);
}

void ShareLoginYomiWeibo::show(bool animated) {
  // The page is added only when a login window exists; its frame is set in either case.
  if (kit::Window* window = QVLoginPageWindow()) window->addSubview(viewControl_);
  kit::Rect place = QVSkinFactory::getFullScreenBound();
  if (animated) QVSlideInFromBelow(*viewControl_, place, kSlideDuration);
  else viewControl_->setFrame(place);
}

// closing_ is set before anything else, so failures reported while the page leaves are ignored.
void ShareLoginYomiWeibo::cancelLogin(bool animated) {
  closing_ = true;
  parts_.processView->stopProgress();
  if (!animated) {
    removeWebView();
    return;
  }
  kit::Rect below = QVSkinFactory::getFullScreenBound();
  // Moving the origin down by one screen height places the page just below the visible area.
  below.origin.y += QVSkinFactory::getFullScreenHeight();
  // The shared pointer captured here keeps the view alive until the completion block removes it,
  // even if this object is gone by then.
  auto page = viewControl_;
  kit::ViewAnimation::animate(kSlideDuration, [page, below] { page->setFrame(below); },
                              [page](bool) { page->removeFromSuperview(); });
}

void ShareLoginYomiWeibo::removeWebView() { viewControl_->removeFromSuperview(); }

// The page slides away first, then loading stops, and the delegate hears shareDidNotLogin.
void ShareLoginYomiWeibo::onCloseButtonTouched() {
  cancelLogin(true);
  parts_.webView->stopLoading();
  if (auto* d = delegate()) d->shareDidNotLogin(*this);
}

// When the configured redirect has no host, nothing counts as the redirect.
bool ShareLoginYomiWeibo::isRedirect(const std::string& address) {
  std::string expected = lowerHost(OpenSdkBase::getRedirectUri());
  return !expected.empty() && lowerHost(address) == expected;
}

bool ShareLoginYomiWeibo::storeAccount(const std::string& address) {
  // Each value is what getStringFromUrlNeedle finds after its needle in the address, or an empty
  // string when the needle is absent.
  auto value = [&](const char* needle) { return OpenSdkBase::getStringFromUrlNeedle(address, needle).value_or(""); };
  std::string token = value("access_token="), openid = value("openid="), openkey = value("openkey=");
  std::string expiresIn = value("expires_in=");
  // Token, open id and open key are required; expires_in, name and nick may be empty.
  if (token.empty() || openid.empty() || openkey.empty()) {
    // The client is told of the failure, and nothing is written to the settings.
    openSdkOauth_->oauthDidFailSuccessNetNotWork(openSdkOauth_->oauthType(), false, false);
    return false;
  }
  openSdkOauth_->oauthDidSuccessAccessSecretOpenidOpenkeyExpireIn(token, "", openid, openkey, expiresIn);
  QVSettingManager::set(setting::kYomiWeiboName, value("name="));
  QVSettingManager::set(setting::kYomiWeiboNick, value("nick="));
  QVSettingManager::set(setting::kYomiAccessToken, openSdkOauth_->accessToken());
  QVSettingManager::set(setting::kYomiOpenId, openSdkOauth_->openid());
  QVSettingManager::set(setting::kYomiOpenKey, openSdkOauth_->openkey());
  const std::string& secret = openSdkOauth_->accessSecret();
  // An empty secret is stored as no value rather than as an empty string.
  QVSettingManager::set(setting::kYomiAccessSecret, secret.empty() ? std::nullopt : std::optional<std::string>(secret));
  // The cached friend list is cleared before the refresh hook runs for the new account.
  QVSettingManager::set(setting::kYomiWeiboFriendlist, kit::Value());
  // atoll gives 0 for an empty or non-numeric text. So "7200" adds 7200 to the current clock
  // value, and an empty expires_in stores the current time.
  double lifetime = static_cast<double>(std::atoll(expiresIn.c_str()));
  QVSettingManager::set(setting::kYomiExpireIn, kit::Value(kit::Date{kit::Clock::date() + lifetime}));
  if (friends_.refreshFriendList) friends_.refreshFriendList();
  return true;
}

bool ShareLoginYomiWeibo::webViewShouldStartLoad(kit::WebView& web, const kit::HttpRequest& request,
                                                 kit::WebNavigationType) {
  // Every navigation starts the progress indicator, including those allowed to load.
  parts_.processView->startProgress();
  const std::string& address = request.url;
  // Only a navigation to the redirect host that carries access_token= ends the login. Any other
  // navigation loads normally, but one containing code= is first passed to the client's
  // refuseOauth.
  if (address.find("access_token=") == std::string::npos || !isRedirect(address)) {
    if (address.find("code=") != std::string::npos && openSdkOauth_) openSdkOauth_->refuseOauth(address);
    return true;
  }
  // Without a client, because no shareLogin has run, the redirect counts as a failed store.
  bool stored = openSdkOauth_ && storeAccount(address);
  // The web view is detached and hidden before the page leaves, so its later loads no longer reach
  // this object.
  web.setDelegate(nullptr);
  web.setHidden(true);
  cancelLogin(true);
  if (auto* d = delegate()) {
    if (stored) d->shareDidLogin(*this);
    else d->shareDidLoginErr(*this);
  }
  // Returning false stops the web view from loading the redirect address itself.
  return false;
}

void ShareLoginYomiWeibo::webViewDidStartLoad(kit::WebView&) { parts_.processView->startProgress(); }

void ShareLoginYomiWeibo::webViewDidFinishLoad(kit::WebView&) { parts_.processView->stopProgress(); }

void ShareLoginYomiWeibo::webViewDidFailLoad(kit::WebView&, const kit::WebError& error) {
  parts_.processView->stopProgress();
  // Cancelled loads and interrupted frame loads are not treated as login failures.
  if (error.isUrlError(kit::HttpError::Cancelled)) return;
  if (error.domain == kit::WebError::kFrameLoadDomain && error.code == kit::WebError::kFrameLoadInterrupted) return;
  if (closing_) return;  // a page on its way out reports nothing more
  cancelLogin(true);
  auto* d = delegate();
  if (!d) return;
  // A timeout or an unknown host is reported as a login timeout; every other failure is reported
  // as no network.
  if (error.isUrlError(kit::HttpError::TimedOut) || error.isUrlError(kit::HttpError::CannotFindHost))
    d->shareDidLoginTimeOut(*this);
  else
    d->shareDidNotNetWork(*this);
}
