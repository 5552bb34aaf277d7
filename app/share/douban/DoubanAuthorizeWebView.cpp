#include "app/share/douban/DoubanAuthorizeWebView.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "app/base/QVSettingManager.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kProgressStyleLoading = 2;
constexpr double kBarHeight = 54;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Scheme, host, port and path: what makes two addresses the same page.
struct Place {
  std::string scheme, host, path;
  int port = -1;
  bool operator==(const Place&) const = default;
};

std::optional<Place> placeOf(const std::string& address) {
  auto url = kit::Url::parse(address);
  if (!url || !url->isHttp()) return std::nullopt;
  return Place{url->scheme, lower(url->host), url->path.empty() ? "/" : url->path, url->effectivePort()};
}

}  // namespace

DoubanAuthorizeWebView::DoubanAuthorizeWebView(std::string redirectURI)
    : QVView(QVSkinFactory::getFullScreenBound()), redirectURI_(std::move(redirectURI)) {
  const double width = QVSkinFactory::getFullScreenWidth();
  const double height = QVSkinFactory::getFullScreenHeight();
  addSubview(QVSkinFactory::getBackgroundView());

  topBar_ = QVTopBar::createTopBarWilthOffset({0, 0}, false);
  cancelButton_ = std::make_shared<QVLabelButton>();
  cancelButton_->setLabelText(kit::Bundle::localizedString("取消"));
  cancelButton_->setLeftCenter({10, 27});
  cancelButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { onCloseButtonTouched(); },
                           kit::ControlEventTouchUpInside);
  topBar_->addSubview(cancelButton_);
  topBar_->creatLabel(kit::Rect(80, 16, 160, 22));
  topBar_->setTitle(kit::Bundle::localizedString("登录豆瓣"));
  addSubview(topBar_);

  webView_ = std::make_shared<kit::WebView>(kit::Rect(0, kBarHeight, width, height - kBarHeight));
  webView_->setBackgroundColor(kit::Color::clear());
  webView_->setDelegate(this);
  addSubview(webView_);

  processView_ = std::make_shared<QVProgressView>();
  processView_->initWithCenterAndStyle(webView_->center(), kProgressStyleLoading);
  addSubview(processView_);
}

DoubanAuthorizeWebView::~DoubanAuthorizeWebView() {
  kit::RunLoop::main().cancelAll(this);
  webView_->setDelegate(nullptr);
  webView_->stopLoading();
}

void DoubanAuthorizeWebView::loadRequest(kit::HttpRequest request) { webView_->loadRequest(std::move(request)); }

void DoubanAuthorizeWebView::showWithAnimation() {
  kit::Rect place = frame();
  kit::Rect below = place;
  below.origin.y += QVSkinFactory::getFullScreenHeight();
  setFrame(below);
  kit::ViewAnimation::animate(kSlideDuration, [this, place] { setFrame(place); });
}

void DoubanAuthorizeWebView::closeWithAnimation(bool animated) {
  if (closing_) return;  // already on its way out
  closing_ = true;
  if (!animated) {
    dismissAndCleanUp();
    return;
  }
  kit::Rect below = frame();
  below.origin.y += QVSkinFactory::getFullScreenHeight();
  // The slide holds the page only weakly: a page that owned its own animation would never
  // be freed if the slide never ended (the window gone first).
  std::weak_ptr<DoubanAuthorizeWebView> weak = std::static_pointer_cast<DoubanAuthorizeWebView>(shared_from_this());
  kit::ViewAnimation::animate(kSlideDuration, [this, below] { setFrame(below); }, [weak](bool) {
    if (auto self = weak.lock()) self->dismissAndCleanUp();
  });
}

void DoubanAuthorizeWebView::dismissAndCleanUp() {
  closing_ = true;
  webView_->stopLoading();
  removeFromSuperview();
}

void DoubanAuthorizeWebView::onCloseButtonTouched() {
  auto keep = shared_from_this();
  if (delegate_) delegate_->DoubanDidNotLogin(*this);
  closeWithAnimation(true);
}

void DoubanAuthorizeWebView::saveToken(const std::string& token, double expirySeconds1970) {
  QVSettingManager::setShareDefaultsWithValue(kExpireKey, kit::Value(kit::Date{expirySeconds1970}));
  QVSettingManager::setShareDefaultsWithStringValue(kTokenKey, token);
}

std::string DoubanAuthorizeWebView::getStringFromUrl(const std::string& url, const std::string& needle) {
  size_t start = url.find(needle);
  if (start == std::string::npos) return {};
  start += needle.size();
  size_t end = url.find('&', start);
  std::string raw = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return kit::percentDecodeUtf8(raw).value_or(std::string());
}

bool DoubanAuthorizeWebView::isRedirect(const std::string& address) const {
  auto expected = placeOf(redirectURI_);
  return expected && placeOf(address) == expected;
}

void DoubanAuthorizeWebView::loginError() {
  auto keep = shared_from_this();
  if (delegate_) delegate_->DoubanDidLoginErr(*this, -1);
  closeWithAnimation(true);
}

bool DoubanAuthorizeWebView::webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request,
                                                    kit::WebNavigationType type) {
  processView_->stopProgress();
  // Only the login form's own answer, arriving at the registered address, can log in:
  // a link or a page elsewhere that carries the same words is an ordinary page.
  if (closing_ || type != kit::WebNavigationType::FormSubmitted || !isRedirect(request.url)) return true;
  const std::string& address = request.url;
  const bool hasToken = address.find("access_token=") != std::string::npos;
  const bool hasLifetime = address.find("expires_in=") != std::string::npos;
  if (hasToken && hasLifetime) {
    const std::string token = getStringFromUrl(address, "access_token=");
    const std::string lifetime = getStringFromUrl(address, "expires_in=");
    if (token.empty() || lifetime.empty()) {
      loginError();
      return false;
    }
    auto keep = shared_from_this();
    saveToken(token, kit::Clock::date() + double(std::atoll(lifetime.c_str())));
    if (delegate_) delegate_->DoubanDidLogin(*this);
    closeWithAnimation(true);
    return true;
  }
  if (address.find("error=access_denied") == std::string::npos) return true;
  loginError();
  return false;
}

void DoubanAuthorizeWebView::webViewDidStartLoad(kit::WebView&) { processView_->startProgress(); }

void DoubanAuthorizeWebView::webViewDidFinishLoad(kit::WebView&) { processView_->stopProgress(); }

void DoubanAuthorizeWebView::webViewDidFailLoad(kit::WebView&, const kit::WebError& error) {
  processView_->stopProgress();
  if (closing_) return;  // a closing page reports nothing more
  if (error.domain == kit::WebError::kFrameLoadDomain && error.code == kit::WebError::kFrameLoadInterrupted)
    return;
  auto keep = shared_from_this();
  closeWithAnimation(true);
  if (!delegate_) return;
  if (error.isUrlError(kit::HttpError::TimedOut) || error.isUrlError(kit::HttpError::CannotFindHost))
    delegate_->DoubanDidTimeOut(*this);
  else
    delegate_->DoubanDidNotNetWork(*this);
}
