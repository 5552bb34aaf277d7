#include "app/share/sina/WBAuthorizeWebView.h"

#include "app/frame/QVImageView.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Cookie.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kProgressStyleLoading = 2;

}  // namespace

WBAuthorizeWebView::WBAuthorizeWebView() : QVView(QVSkinFactory::getFullScreenBound()) {
  const double width = QVSkinFactory::getFullScreenWidth();
  const double height = QVSkinFactory::getFullScreenHeight();
  addSubview(QVSkinFactory::getBackgroundView());

  topBar_ = std::make_shared<QVToolBar>(kit::Rect(0, 0, 320, 54), "top_background.png");
  cancelButton_ = std::make_shared<QVLabelButton>();
  cancelButton_->setLabelText(kit::Bundle::localizedString("取消"));
  cancelButton_->setLeftCenter({10, 27});
  cancelButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { onCloseButtonTouched(); },
                           kit::ControlEventTouchUpInside);
  topBar_->addSubview(cancelButton_);
  topBar_->creatLabel(kit::Rect(80, 16, 160, 22));
  topBar_->setTitle(kit::Bundle::localizedString("登录新浪微博"));
  addSubview(topBar_);

  webView_ = std::make_shared<kit::WebView>(kit::Rect(0, 54, width, height - 54));
  webView_->setBackgroundColor(kit::Color::clear());
  webView_->setDelegate(this);
  addSubview(webView_);

  processView_ = std::make_shared<QVProgressView>();
  processView_->initWithCenterAndStyle(webView_->bounds().center(), kProgressStyleLoading);
  webView_->addSubview(processView_);
}

WBAuthorizeWebView::~WBAuthorizeWebView() { clearWebView(); }

void WBAuthorizeWebView::loadRequestWithURL(const std::string& url) {
  std::string domain = kit::Bundle::infoValue(kCookieDomainKey).toString();
  if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);  // stored without the dot
  if (!domain.empty()) {
    kit::CookieStore::shared().deleteCookies([&](const kit::Cookie& cookie) {
      return cookie.isSessionOnly() && cookie.domain == domain;
    });
  }
  kit::HttpRequest request(url);
  request.timeout = kLoadTimeout;
  request.setHeader("Cache-Control", "no-cache");
  if (webView_) webView_->loadRequest(std::move(request));
}

void WBAuthorizeWebView::show(bool animated) {
  auto& app = kit::Application::shared();
  kit::Window* window = app.keyWindow();
  if (!window && !app.windows().empty()) window = app.windows().front();
  if (window) window->addSubview(shared_from_this());
  if (!animated) return;
  kit::Rect place = QVSkinFactory::getFullScreenBound();
  kit::Rect below = place;
  below.origin.y += QVSkinFactory::getFullScreenHeight();
  setFrame(below);
  kit::ViewAnimation::animate(kSlideDuration, [this, place] { setFrame(place); });
}

void WBAuthorizeWebView::hide(bool animated) {
  if (hiding_) return;
  hiding_ = true;
  if (!animated) {
    hideAndCleanUp();
    return;
  }
  kit::Rect below = frame();
  below.origin.y += QVSkinFactory::getFullScreenHeight();
  // The slide holds the page only weakly: a page that owned its own animation would never
  // be freed if the slide never ended (the window gone first).
  std::weak_ptr<WBAuthorizeWebView> weak = std::static_pointer_cast<WBAuthorizeWebView>(shared_from_this());
  kit::ViewAnimation::animate(kSlideDuration, [this, below] { setFrame(below); }, [weak](bool) {
    if (auto self = weak.lock()) self->hideAndCleanUp();
  });
}

void WBAuthorizeWebView::hideAndCleanUp() { removeFromSuperview(); }

void WBAuthorizeWebView::clearWebView() {
  if (!webView_) return;
  webView_->setDelegate(nullptr);
  webView_->stopLoading();
}

void WBAuthorizeWebView::onCloseButtonTouched() {
  auto keep = shared_from_this();
  if (delegate_) delegate_->enginCancelLogin();
  hide(true);
}

bool WBAuthorizeWebView::webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request,
                                                kit::WebNavigationType) {
  auto keep = shared_from_this();
  processView_->startProgress();
  auto at = request.url.find("code=");
  if (at != std::string::npos && delegate_)
    delegate_->authorizeWebViewDidReceiveAuthorizeCode(*this, request.url.substr(at + 5));
  return true;
}

void WBAuthorizeWebView::webViewDidStartLoad(kit::WebView&) { processView_->startProgress(); }

void WBAuthorizeWebView::webViewDidFinishLoad(kit::WebView&) { processView_->stopProgress(); }

void WBAuthorizeWebView::webViewDidFailLoad(kit::WebView&, const kit::WebError& error) {
  auto keep = shared_from_this();
  processView_->startProgress();
  if (error.domain != kit::WebError::kUrlDomain || !delegate_) return;
  if (error.code == kit::HttpError::NotConnectedToInternet) {
    delegate_->loginDidNotNetWork(*this);
  } else if (error.code == kit::HttpError::TimedOut || error.code == kit::HttpError::CannotFindHost) {
    delegate_->loginDidTimeOut(*this);
  }
}
