#include "app/harlune/HarluneLoginView.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "app/frame/QVImageView.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "app/harlune/OpenSdkBase.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kProgressStyleLoading = 2;

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The host of an address, or of a bare host name ("www.example.com" or "host/path").
std::string hostOf(const std::string& address) {
  if (address.find("://") == std::string::npos) return lower(address.substr(0, address.find_first_of("/?#")));
  auto url = kit::Url::parse(address);
  return url ? lower(url->host) : std::string();
}

}  // namespace

HarluneLoginView::HarluneLoginView(std::string serverURL, Params params,
                                   HarluneLoginViewDelegate* delegate)
    : QVView(QVSkinFactory::getFullScreenBound()),
      delegate_(delegate),
      serverURL_(std::move(serverURL)),
      params_(std::move(params)) {
  const double width = QVSkinFactory::getFullScreenWidth();
  const double height = QVSkinFactory::getFullScreenHeight();
  addSubview(QVSkinFactory::getBackgroundView());

  topBar_ = QVTopBar::createTopBarWilthOffset({0, 0}, false);
  cancelButton_ = std::make_shared<QVLabelButton>();
  cancelButton_->setLabelText(kit::Bundle::localizedString("取消"));
  cancelButton_->setLeftCenter({10, 27});
  cancelButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { cancel(); },
                           kit::ControlEventTouchUpInside);
  topBar_->addSubview(cancelButton_);
  topBar_->creatLabel(kit::Rect(80, 16, 160, 22));
  topBar_->setTitle(kit::Bundle::localizedString("登录Tessaly"));
  addSubview(topBar_);

  webView_ = std::make_shared<kit::WebView>(kit::Rect(0, 54, width, height - 54));
  webView_->setBackgroundColor(kit::Color::clear());
  webView_->setDelegate(this);
  addSubview(webView_);

  processView_ = std::make_shared<QVProgressView>();
  processView_->initWithCenterAndStyle({width / 2, (height - 54) / 2}, kProgressStyleLoading);
  webView_->addSubview(processView_);
}

HarluneLoginView::~HarluneLoginView() {
  kit::RunLoop::main().cancelAll(this);
  webView_->setDelegate(nullptr);
  webView_->stopLoading();
}

std::optional<std::string> HarluneLoginView::getStringFromUrlNeedle(const std::string& text,
                                                                    const std::string& needle) {
  return OpenSdkBase::getStringFromUrlNeedle(text, needle);
}

std::string HarluneLoginView::fullAddress() const {
  if (params_.empty()) return serverURL_;
  std::string pairs;
  for (const auto& [name, value] : params_) {
    if (!pairs.empty()) pairs += '&';
    pairs += name + "=" + kit::percentEncode(value);
  }
  return serverURL_ + "?" + pairs;
}

void HarluneLoginView::show() {
  const double height = QVSkinFactory::getFullScreenHeight();
  loadingURL_ = fullAddress();
  kit::HttpRequest request(*loadingURL_);
  request.timeout = kLoadTimeout;
  webView_->loadRequest(std::move(request));
  webView_->setFrame(kit::Rect(0, 54, 320, height - 54));
  processView_->startProgress();

  auto& app = kit::Application::shared();
  kit::Window* window = app.keyWindow();
  if (!window && !app.windows().empty()) window = app.windows().front();
  if (window) window->addSubview(shared_from_this());
  dialogWillAppear();

  kit::Rect place = QVSkinFactory::getFullScreenBound();
  kit::Rect below = place;
  below.origin.y += height;
  setFrame(below);
  kit::ViewAnimation::animate(kSlideDuration, [this, place] { setFrame(place); });
}

void HarluneLoginView::dismiss(bool animated) {
  closing_ = true;
  dialogWillDisappear();
  loadingURL_.reset();
  webView_->stopLoading();
  if (!animated) {
    removeFromSuperview();
    return;
  }
  kit::Rect below = frame();
  below.origin.y += QVSkinFactory::getFullScreenHeight();
  // The slide holds the dialog only weakly: a dialog that owned its own animation would
  // never be freed if the slide never ended (the window gone first).
  std::weak_ptr<kit::View> weak = shared_from_this();
  kit::ViewAnimation::animate(kSlideDuration, [this, below] { setFrame(below); }, [weak](bool) {
    if (auto self = weak.lock()) self->removeFromSuperview();
  });
}

void HarluneLoginView::dismissWithSuccessAnimated(bool success, bool animated) {
  auto keep = shared_from_this();
  if (delegate_) {
    if (success) delegate_->dialogDidComplete(*this);
    else delegate_->dialogDidNotComplete(*this);
  }
  dismiss(animated);
}

void HarluneLoginView::dismissWithErrorAnimated(const kit::WebError& error, bool animated) {
  auto keep = shared_from_this();
  if (delegate_) delegate_->dialogDidFailWithError(*this, error);
  dismiss(animated);
}

void HarluneLoginView::cancel() {
  auto keep = shared_from_this();
  if (delegate_) delegate_->dialogDidNotCompleteWithUrl(std::nullopt);
  dismissWithSuccessAnimated(false, true);
  if (delegate_) delegate_->harluneDialogNotLogin(true);
}

bool HarluneLoginView::isRedirect(const std::string& address) const {
  auto redirect = params_.find("redirect_uri");
  if (redirect == params_.end()) return false;
  std::string expected = hostOf(redirect->second);
  return !expected.empty() && hostOf(address) == expected;
}

bool HarluneLoginView::webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request,
                                              kit::WebNavigationType) {
  auto keep = shared_from_this();
  processView_->startProgress();
  const std::string& address = request.url;
  if (address.find("access_token=") == std::string::npos || !isRedirect(address)) return true;

  auto token = getStringFromUrlNeedle(address, "access_token=");
  std::optional<kit::Date> expiry;
  if (auto expires = getStringFromUrlNeedle(address, "expires_in=")) {
    long long seconds = std::atoll(expires->c_str());
    expiry = seconds == 0 ? kit::distantFuture() : kit::Date{kit::Clock::date() + double(seconds)};
  }
  if (token && !token->empty()) {
    if (delegate_) delegate_->harluneDialogLoginExpirationDate(*token, expiry);
    return false;
  }
  if (delegate_) delegate_->dialogDidNotCompleteWithUrl(address);
  dismissWithSuccessAnimated(false, true);
  if (delegate_) delegate_->harluneDialogNotLogin(false);
  return false;
}

void HarluneLoginView::webViewDidStartLoad(kit::WebView&) { processView_->startProgress(); }

void HarluneLoginView::webViewDidFinishLoad(kit::WebView& web) {
  processView_->stopProgress();
  int orientation = kit::Application::shared().statusBarOrientation();
  bool landscape = orientation == 3 || orientation == 4;
  web.stringByEvaluatingJavaScriptFromString(
      landscape ? "document.body.setAttribute('orientation', 90);"
                : "document.body.removeAttribute('orientation');");
}

void HarluneLoginView::webViewDidFailLoad(kit::WebView&, const kit::WebError& error) {
  auto keep = shared_from_this();
  processView_->stopProgress();
  if (error.code == kit::HttpError::Cancelled) return;
  bool url = error.domain == kit::WebError::kUrlDomain;
  if (!url && error.domain == kit::WebError::kFrameLoadDomain &&
      error.code == kit::WebError::kFrameLoadInterrupted)
    return;
  if (closing_) return;  // a closed dialog reports nothing more
  dismissWithErrorAnimated(error, true);
  if (!delegate_) return;
  if (url && (error.code == kit::HttpError::TimedOut || error.code == kit::HttpError::CannotFindHost))
    delegate_->harluneLoginTimeOut();
  else
    delegate_->harluneDidNotNetWork();
}
