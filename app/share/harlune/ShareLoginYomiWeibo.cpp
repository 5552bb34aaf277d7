#include "app/share/harlune/ShareLoginYomiWeibo.h"

#include <cctype>
#include <cstdlib>

#include "app/base/QVSettingManager.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "app/harlune/OpenSdkBase.h"
#include "app/share/ShareServices.h"
#include "app/share/harlune/SharePublishYomiWeibo.h"
#include "app/share/harlune/SharePublishYomiWeiboShareToFriend.h"
#include "app/share/harlune/SharePublishYomiWeiboSuggestToFriend.h"
#include "app/share/harlune/YomiWeiboFriends.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kProgressStyleLoading = 2;

std::string lowerHost(const std::string& address) {
  auto url = kit::Url::parse(address.find("://") == std::string::npos ? "http://" + address : address);
  std::string host = url ? url->host : std::string();
  for (auto& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return host;
}

}  // namespace

void ShareLoginYomiWeibo::registerService() {
  ShareServices::registerLogin(kShareCode, [] { return std::make_shared<ShareLoginYomiWeibo>(); });
}

ShareLoginYomiWeibo::ShareLoginYomiWeibo() {
  const double width = QVSkinFactory::getFullScreenWidth();
  const double height = QVSkinFactory::getFullScreenHeight();
  viewControl_ = std::make_shared<QVView>(QVSkinFactory::getFullScreenBound());
  viewControl_->addSubview(QVSkinFactory::getBackgroundView());

  topBar_ = QVTopBar::createTopBarWilthOffset({0, 0}, false);
  cancelButton_ = std::make_shared<QVLabelButton>();
  cancelButton_->setLabelText(kit::Bundle::localizedString("取消"));
  cancelButton_->setLeftCenter({10, 27});
  cancelButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { onCloseButtonTouched(); },
                           kit::ControlEventTouchUpInside);
  topBar_->addSubview(cancelButton_);
  topBar_->creatLabel(kit::Rect(80, 16, 160, 22));
  topBar_->setTitle(kit::Bundle::localizedString("登录Harlune微博"));
  viewControl_->addSubview(topBar_);

  webView_ = std::make_shared<kit::WebView>(kit::Rect(0, 54, width, height - 54));
  webView_->setBackgroundColor(kit::Color::clear());
  webView_->setDelegate(this);
  viewControl_->addSubview(webView_);

  processView_ = std::make_shared<QVProgressView>();
  processView_->initWithCenterAndStyle({width / 2, (height - 54) / 2}, kProgressStyleLoading);
  webView_->addSubview(processView_);
}

ShareLoginYomiWeibo::~ShareLoginYomiWeibo() {
  webView_->setDelegate(nullptr);
  webView_->stopLoading();
  cancelButton_->removeTarget(this);
  viewControl_->removeFromSuperview();
}

void ShareLoginYomiWeibo::shareLogin() {
  if (resumeDelayedLogin(kDelayTimeKey)) return;
  openSdkOauth_ = std::make_unique<OpenSdkOauth>(OpenSdkBase::getAppKey(), OpenSdkBase::getAppSecret());
  // The page serves every login of this object: a previous redirect left it detached.
  closing_ = false;
  webView_->setDelegate(this);
  webView_->setHidden(false);
  show(true);
  openSdkOauth_->doWebViewAuthorize(*webView_);
}

void ShareLoginYomiWeibo::shareLoginOut() { stampLogout(kDelayTimeKey); }

std::shared_ptr<SharePublishBase> ShareLoginYomiWeibo::createSharePhotoBase() {
  return std::make_shared<SharePublishYomiWeibo>();
}

std::shared_ptr<SharePublishBase> ShareLoginYomiWeibo::createShareToFriendPhotoBase() {
  return std::make_shared<SharePublishYomiWeiboShareToFriend>();
}

std::shared_ptr<SharePublishBase> ShareLoginYomiWeibo::createSuggestToFriendPhotoBase() {
  return std::make_shared<SharePublishYomiWeiboSuggestToFriend>();
}

void ShareLoginYomiWeibo::show(bool animated) {
  auto& app = kit::Application::shared();
  kit::Window* window = app.keyWindow();
  if (!window && !app.windows().empty()) window = app.windows().front();
  if (window) window->addSubview(viewControl_);
  kit::Rect place = QVSkinFactory::getFullScreenBound();
  if (!animated) {
    viewControl_->setFrame(place);
    return;
  }
  kit::Rect below = place;
  below.origin.y += QVSkinFactory::getFullScreenHeight();
  viewControl_->setFrame(below);
  auto page = viewControl_;
  kit::ViewAnimation::animate(kSlideDuration, [page, place] { page->setFrame(place); });
}

void ShareLoginYomiWeibo::cancelLogin(bool animated) {
  closing_ = true;
  processView_->stopProgress();
  if (!animated) {
    removeWebView();
    return;
  }
  kit::Rect below = QVSkinFactory::getFullScreenBound();
  below.origin.y += QVSkinFactory::getFullScreenHeight();
  auto page = viewControl_;
  kit::ViewAnimation::animate(kSlideDuration, [page, below] { page->setFrame(below); },
                              [page](bool) { page->removeFromSuperview(); });
}

void ShareLoginYomiWeibo::removeWebView() { viewControl_->removeFromSuperview(); }

void ShareLoginYomiWeibo::onCloseButtonTouched() {
  cancelLogin(true);
  webView_->stopLoading();
  if (auto* d = delegate()) d->shareDidNotLogin(*this);
}

bool ShareLoginYomiWeibo::isRedirect(const std::string& address) {
  std::string expected = lowerHost(OpenSdkBase::getRedirectUri());
  return !expected.empty() && lowerHost(address) == expected;
}

bool ShareLoginYomiWeibo::storeAccount(const std::string& address) {
  auto value = [&](const char* needle) { return OpenSdkBase::getStringFromUrlNeedle(address, needle).value_or(""); };
  std::string token = value("access_token="), openid = value("openid="), openkey = value("openkey=");
  std::string expiresIn = value("expires_in=");
  if (token.empty() || openid.empty() || openkey.empty()) {
    openSdkOauth_->oauthDidFailSuccessNetNotWork(openSdkOauth_->oauthType(), false, false);
    return false;
  }
  openSdkOauth_->oauthDidSuccessAccessSecretOpenidOpenkeyExpireIn(token, "", openid, openkey, expiresIn);
  QVSettingManager::setShareDefaultsWithStringValue("share_YomiWeiboName", value("name="));
  QVSettingManager::setShareDefaultsWithStringValue("share_YomiWeiboNick", value("nick="));
  QVSettingManager::setShareDefaultsWithStringValue("share_YomiAccessToken", openSdkOauth_->accessToken());
  QVSettingManager::setShareDefaultsWithStringValue("share_YomiOpenId", openSdkOauth_->openid());
  QVSettingManager::setShareDefaultsWithStringValue("share_YomiOpenKey", openSdkOauth_->openkey());
  const std::string& secret = openSdkOauth_->accessSecret();
  QVSettingManager::setShareDefaultsWithStringValue(
      "share_YomiAccessSecret", secret.empty() ? std::nullopt : std::optional<std::string>(secret));
  QVSettingManager::setShareDefaultsWithValue("share_YomiWeiboFriendlist", kit::Value());
  double lifetime = static_cast<double>(std::atoll(expiresIn.c_str()));
  QVSettingManager::setShareDefaultsWithValue("share_YomiExpireIn", kit::Value(kit::Date{kit::Clock::date() + lifetime}));
  if (auto& refresh = YomiWeiboFriends::refreshFriendList()) refresh();
  return true;
}

bool ShareLoginYomiWeibo::webViewShouldStartLoad(kit::WebView& web, const kit::HttpRequest& request,
                                                 kit::WebNavigationType) {
  processView_->startProgress();
  const std::string& address = request.url;
  if (address.find("access_token=") == std::string::npos || !isRedirect(address)) {
    if (address.find("code=") != std::string::npos && openSdkOauth_) openSdkOauth_->refuseOauth(address);
    return true;
  }
  bool stored = openSdkOauth_ && storeAccount(address);
  web.setDelegate(nullptr);
  web.setHidden(true);
  cancelLogin(true);
  if (auto* d = delegate()) {
    if (stored) d->shareDidLogin(*this);
    else d->shareDidLoginErr(*this);
  }
  return false;
}

void ShareLoginYomiWeibo::webViewDidStartLoad(kit::WebView&) { processView_->startProgress(); }

void ShareLoginYomiWeibo::webViewDidFinishLoad(kit::WebView&) { processView_->stopProgress(); }

void ShareLoginYomiWeibo::webViewDidFailLoad(kit::WebView&, const kit::WebError& error) {
  processView_->stopProgress();
  if (error.isUrlError(kit::HttpError::Cancelled)) return;
  if (error.domain == kit::WebError::kFrameLoadDomain && error.code == kit::WebError::kFrameLoadInterrupted) return;
  if (closing_) return;  // a page on its way out reports nothing more
  cancelLogin(true);
  auto* d = delegate();
  if (!d) return;
  if (error.isUrlError(kit::HttpError::TimedOut) || error.isUrlError(kit::HttpError::CannotFindHost))
    d->shareDidLoginTimeOut(*this);
  else
    d->shareDidNotNetWork(*this);
}
