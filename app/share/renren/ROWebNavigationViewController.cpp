/*
 * Implements the Renren login page. A container slides in over the login-page window and owns
 * itself through self_ until its slide-out finishes. On top of it, a web-view page POSTs the
 * authorisation request and inspects each navigation for the outcome: webViewShouldStartLoad()
 * picks success, cancel or an outside link, and load failures become a failure. Every outcome goes
 * through report(), which tells the delegate once and then closes the page. close() detaches the
 * web view before the slide-out, so no later web callbacks reach the page.
 */
#include "app/share/renren/ROWebNavigationViewController.h"

#include <cstdlib>

#include "app/frame/QVImageView.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/share/renren/ROUtility.h"
#include "app/share/renren/RenrenSettings.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/SystemOpener.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

std::string withoutFragmentOrQuery(const std::string& address) {
  return address.substr(0, address.find_first_of("?#"));
}

}  // namespace

// ---- Container ----

ROBaseNavigationViewController::ROBaseNavigationViewController() = default;
ROBaseNavigationViewController::~ROBaseNavigationViewController() = default;

kit::Rect ROBaseNavigationViewController::calcFrameBefore(int) const { return QVSkinFactory::getFullScreenBound(); }

void ROBaseNavigationViewController::loadView() {
  auto view = std::make_shared<kit::View>(calcFrameBefore(0));
  view->addSubview(QVSkinFactory::getBackgroundView());
  // cancelTouched() is virtual, so on the login page this button reports a cancel instead of only
  // closing.
  parts_.addTopBar(*view, "登录人人网", this, [this] { cancelTouched(); });
  setView(view);
}

void ROBaseNavigationViewController::show() {
  // The page must already be owned by a shared_ptr. self_ keeps it alive while shown, even if the
  // caller drops its own reference.
  self_ = std::static_pointer_cast<ROBaseNavigationViewController>(shared_from_this());
  // Without a login-page window the view is not added, but the slide-in still runs.
  if (kit::Window* window = QVLoginPageWindow()) window->addSubview(view());
  orientation_ = 1;
  viewAnimationShow();
}

void ROBaseNavigationViewController::viewAnimationShow() {
  QVSlideInFromBelow(*view(), calcFrameBefore(orientation_), kSlideDuration);
}

void ROBaseNavigationViewController::close() {
  // A second close() does nothing, so the slide-out and the release happen once.
  if (closing_) return;
  closing_ = true;
  closedStatusBarOrientation_ = kit::Application::shared().statusBarOrientation();
  viewAnimationHide();
}

void ROBaseNavigationViewController::viewAnimationHide() {
  auto self = std::static_pointer_cast<ROBaseNavigationViewController>(shared_from_this());
  // The completion holds its own reference, so the page survives until removal even after self_ is
  // cleared inside it.
  QVSlideOutBelow(*view(), kSlideDuration, [self](bool) { self->removeSuperviewFrowWindow(); });
}

void ROBaseNavigationViewController::removeSuperviewFrowWindow() {
  view()->removeFromSuperview();
  // Drops the page's hold on itself; the page is freed once no one else owns it.
  self_.reset();
}

// ---- Login page ----

ROWebNavigationViewController::ROWebNavigationViewController() = default;

ROWebNavigationViewController::~ROWebNavigationViewController() { parts_.detachWebView(); }

void ROWebNavigationViewController::loadView() {
  ROBaseNavigationViewController::loadView();
  // The delegate is set when the page is shown.
  parts_.addWebView(*view(), nullptr, QVLoginPageParts::Indicator::InWebView);
  // Lets the web view follow the container's size.
  parts_.webView->setAutoresizingMask(kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight);
}

// An exact string match against the configured authorisation address.
bool ROWebNavigationViewController::isAuthDialog() const { return serverURL_ == RenrenSettings::authorizeURL(); }

void ROWebNavigationViewController::show() {
  ROBaseNavigationViewController::show();
  // "ua" is written into params_ on every show. Like the other params, serializeURL() places it in
  // the address's query, not in the POST body.
  params_["ua"] = RenrenSettings::uaToken();
  kit::HttpRequest request(ROUtility::serializeURL(serverURL_, params_), "POST");
  request.timeout = kLoadTimeout;
  // The delegate is set only now, after the view exists and just before loading.
  parts_.webView->setDelegate(this);
  parts_.webView->loadRequest(std::move(request));
  parts_.processView->startProgress();
}

void ROWebNavigationViewController::close() {
  if (isClosing()) return;
  // The web view stops here and no longer reports to the page.
  parts_.detachWebView();
  ROBaseNavigationViewController::close();
}

bool ROWebNavigationViewController::isCallback(const std::string& address) const {
  auto redirect = params_.find("redirect_uri");
  return redirect != params_.end() && !redirect->second.empty() &&
         withoutFragmentOrQuery(address) == withoutFragmentOrQuery(redirect->second);
}

bool ROWebNavigationViewController::webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request,
                                                           kit::WebNavigationType type) {
  // The outcome branches can close the page and release self_, so the page is held until this
  // check returns.
  auto keep = shared_from_this();
  parts_.processView->startProgress();
  const std::string& url = request.url;
  auto params = ROUtility::parseURLParams(url);
  // Any "error" parameter, in the fragment or the query, ends the login as cancelled and stops
  // that load.
  if (params.count("error")) {
    dialogDidCancel();
    return false;
  }
  // The token counts only on the registered callback page, whatever led there: the
  // login form's answer, or the service sending an already authorised user straight back.
  if (isCallback(url) && (params["flag"] == "success" || params.count("access_token"))) {
    dialogDidSucceed(url);
    return true;
  }
  if (type == kit::WebNavigationType::LinkClicked) {
    // Clicked links never load in the page: those not starting with serverURL_ go to the system
    // opener, and those under it are dropped.
    if (url.rfind(serverURL_, 0) != 0) kit::SystemOpener::openURL(url);
    return false;
  }
  return true;
}

void ROWebNavigationViewController::webViewDidStartLoad(kit::WebView&) { parts_.processView->startProgress(); }

void ROWebNavigationViewController::webViewDidFinishLoad(kit::WebView&) { parts_.processView->stopProgress(); }

void ROWebNavigationViewController::webViewDidFailLoad(kit::WebView&, const kit::WebError& error) {
  parts_.processView->stopProgress();
  // An interrupted frame load, such as one stopped by a refused navigation, is not a failure.
  if (error.domain == kit::WebError::kFrameLoadDomain && error.code == kit::WebError::kFrameLoadInterrupted) return;
  dismissWithErrorAnimated(error, true);
}

void ROWebNavigationViewController::report(int operateType) {
  auto keep = shared_from_this();
  if (reported_) return;  // one outcome per login
  reported_ = true;
  // With no delegate, the outcome is still marked reported and the page still closes.
  if (delegate_) delegate_->authDialogWithOperateType(response_, operateType);
  close();
}

void ROWebNavigationViewController::dialogDidSucceed(const std::string& url) {
  auto token = ROUtility::getValueFromURL(url, "access_token");
  auto expiresIn = ROUtility::getValueFromURL(url, "expires_in");
  kit::Value root{kit::Value::Dictionary{}};
  if (token) root.set("token", kit::Value(*token));
  if (expiresIn) {
    long long seconds = std::atoll(expiresIn->c_str());
    // expires_in of 3600 gives now plus 3600 s. Zero, or text atoll reads as 0, gives the distant
    // future.
    kit::Date expiry = seconds == 0 ? kit::distantFuture() : kit::Date{kit::Clock::date() + double(seconds)};
    root.set("expirationDate", kit::Value(expiry));
  }
  response_ = {root, std::nullopt};
  // A missing or empty token ends as a cancel, though response_ already holds what was read.
  if (token && !token->empty()) report(RODialogDelegate::Success);
  else dialogDidCancel();
}

void ROWebNavigationViewController::dismissWithErrorAnimated(const kit::WebError& error, bool) {
  // A failure carries a null root object alongside the error.
  response_ = {kit::Value(), error};
  report(RODialogDelegate::Failure);
}

void ROWebNavigationViewController::dialogDidCancel() { report(RODialogDelegate::Cancelled); }
