#include "app/share/facebook/FacebookLoginPage.h"

#include <cstdlib>

#include "app/frame/QVImageView.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kProgressStyleLoading = 2;
constexpr double kBarHeight = 54;

// The address without its query and fragment.
std::string pageOf(const std::string& address) { return address.substr(0, address.find_first_of("?#")); }

// The value of `name` in the fragment, else in the query.
std::string answerValue(const kit::Url& url, const std::string& name) {
  for (const auto& item : url.fragmentItems())
    if (item.name == name) return item.value;
  return url.queryValue(name).value_or(std::string());
}

}  // namespace

FacebookLoginPage::FacebookLoginPage(std::string dialogAddress, std::string successAddress)
    : QVView(QVSkinFactory::getFullScreenBound()),
      dialogAddress_(std::move(dialogAddress)),
      successAddress_(std::move(successAddress)) {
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
  topBar_->setTitle(kit::Bundle::localizedString("Facebook"));
  addSubview(topBar_);

  webView_ = std::make_shared<kit::WebView>(kit::Rect(0, kBarHeight, width, height - kBarHeight));
  webView_->setBackgroundColor(kit::Color::clear());
  webView_->setDelegate(this);
  addSubview(webView_);
  processView_ = std::make_shared<QVProgressView>();
  processView_->initWithCenterAndStyle(webView_->center(), kProgressStyleLoading);
  addSubview(processView_);
}

FacebookLoginPage::~FacebookLoginPage() {
  kit::RunLoop::main().cancelAll(this);
  webView_->setDelegate(nullptr);
  webView_->stopLoading();
}

void FacebookLoginPage::show() {
  auto& app = kit::Application::shared();
  kit::Window* window = app.keyWindow();
  if (!window && !app.windows().empty()) window = app.windows().front();
  if (window) window->addSubview(shared_from_this());
  const kit::Rect place = QVSkinFactory::getFullScreenBound();
  kit::Rect below = place;
  below.origin.y += place.size.height;
  setFrame(below);
  kit::ViewAnimation::animate(kSlideDuration, [this, place] { setFrame(place); });
  kit::HttpRequest request(dialogAddress_);
  request.timeout = kLoadTimeout;
  webView_->loadRequest(std::move(request));
}

void FacebookLoginPage::dismiss() {
  if (closing_) return;
  closing_ = true;
  webView_->stopLoading();
  kit::Rect below = frame();
  below.origin.y += QVSkinFactory::getFullScreenHeight();
  // The slide holds the page only weakly: a page that owned its own animation would never
  // be freed if the slide never ended (the window gone first).
  std::weak_ptr<kit::View> weak = shared_from_this();
  kit::ViewAnimation::animate(kSlideDuration, [this, below] { setFrame(below); }, [weak](bool) {
    if (auto self = weak.lock()) self->removeFromSuperview();
  });
}

void FacebookLoginPage::cancel() {
  auto keep = shared_from_this();
  dismiss();
  if (delegate_) delegate_->fbDialogNotLogin(true);
}

bool FacebookLoginPage::isSuccessAddress(const std::string& address) const {
  return pageOf(address) == pageOf(successAddress_);
}

bool FacebookLoginPage::webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request,
                                               kit::WebNavigationType) {
  if (closing_ || !isSuccessAddress(request.url)) return true;
  // The dialog's answer: read here, never loaded.
  auto keep = shared_from_this();
  auto url = kit::Url::parse(request.url);
  const std::string token = url ? answerValue(*url, "access_token") : std::string();
  const std::string error = url ? answerValue(*url, "error") : std::string();
  dismiss();
  if (token.empty() || !error.empty()) {
    if (delegate_) delegate_->fbDialogNotLogin(false);
    return false;
  }
  // A lifetime of 0, or none, is a token that does not expire.
  const long long seconds = std::atoll(answerValue(*url, "expires_in").c_str());
  const kit::Date expiration = seconds > 0 ? kit::Date{kit::Clock::date() + double(seconds)} : kit::distantFuture();
  if (delegate_) delegate_->fbDialogLogin(token, expiration);
  return false;
}

void FacebookLoginPage::webViewDidStartLoad(kit::WebView&) { processView_->startProgress(); }

void FacebookLoginPage::webViewDidFinishLoad(kit::WebView&) { processView_->stopProgress(); }

void FacebookLoginPage::webViewDidFailLoad(kit::WebView&, const kit::WebError& error) {
  processView_->stopProgress();
  if (closing_) return;
  KIT_LOG("webview error code :%d", error.code);
  KIT_LOG("webview error domain :%s", error.domain.c_str());
  const bool url = error.domain == kit::WebError::kUrlDomain;
  if (url && error.code == kit::HttpError::Cancelled) return;
  if (error.domain == kit::WebError::kFrameLoadDomain && error.code == kit::WebError::kFrameLoadInterrupted) return;
  auto keep = shared_from_this();
  dismiss();
  if (url && (error.code == kit::HttpError::NotConnectedToInternet || error.code == kit::HttpError::TimedOut ||
              error.code == kit::HttpError::CannotFindHost)) {
    if (error.code == kit::HttpError::NotConnectedToInternet) KIT_LOG("NSURLErrorDomain -1009");
    if (delegate_) delegate_->fbDialogNotLoginWithError(error);
    return;
  }
  if (delegate_) delegate_->fbDialogNotLogin(false);
}
