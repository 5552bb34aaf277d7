/*
 * Shows a web page between a top bar, holding a back button and a title, and a bottom bar with
 * back, forward and refresh buttons. viewDidLoad builds the bars and the web view and loads any
 * address stored before. The web view's delegate calls then keep the buttons and the spinner in
 * step: a load start shows the spinner in place of refresh, and a finish or idle check hides it
 * and re-reads canGoBack and canGoForward. Links to the app-store host open outside, and HTTP
 * errors and URL failures are reported through loadFailure_.
 */
#include "app/frame/QVWebPageViewController.h"

#include <algorithm>
#include <cctype>

#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/services/SystemOpener.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NavigationController.h"

namespace {

std::string lower(std::string s) {
  // Casts to unsigned char first, as std::tolower needs for bytes above 127.
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct BarButton {
  // x is the button's left edge in the bottom bar; the pictures cover its normal, pressed and
  // disabled states.
  double x;
  const char* normal;
  const char* pressed;
  const char* disabled;
};
constexpr BarButton kBack{7, "webback_normal.png", "webback_pressed.png", "webback_disable.png"};
constexpr BarButton kForward{92, "webforward_normal.png", "webforward_pressed.png", "webforward_disable.png"};
constexpr BarButton kRefresh{263, "webrefresh_normal.png", "webrefresh_pressed.png", "webrefresh_disable.png"};

}  // namespace

QVWebPageViewController::QVWebPageViewController() = default;

QVWebPageViewController::~QVWebPageViewController() {
  // Drops any pending idle check, each of which captures `this`, and detaches the delegate so no
  // callback reaches a freed screen.
  kit::RunLoop::main().cancelAll(this);
  if (webView_) {
    webView_->setDelegate(nullptr);
    webView_->stopLoading();
  }
}

std::string QVWebPageViewController::appStoreHost() {
  // Read from the bundle's info under kAppStoreHostKey, falling back to kDefaultAppStoreHost.
  return kit::Bundle::infoString(kAppStoreHostKey, kDefaultAppStoreHost);
}

void QVWebPageViewController::setUrlString(const std::string& address) {
  urlString_ = address;
  // Before the view has loaded, the address is only stored; viewDidLoad loads it.
  if (webView_) loadUrl(urlString_);
}

void QVWebPageViewController::setTitleString(const std::string& title) {
  titleString_ = title;
  if (qvNavigationBar_) qvNavigationBar_->setTitle(titleString_);
}

void QVWebPageViewController::loadUrl(const std::string& address) {
  if (!webView_) return;
  auto url = kit::Url::parse(address);
  // An empty address, one that does not parse, or one without a scheme, such as a bare host name,
  // loads nothing.
  if (address.empty() || !url || url->scheme.empty()) return;
  webView_->loadRequest(kit::HttpRequest(address));
}

void QVWebPageViewController::viewDidLoad() {
  auto root = view();
  const double screenHeight = QVSkinFactory::getFullScreenHeight();
  root->addSubview(QVSkinFactory::getBackgroundView());

  qvNavigationBar_ = QVTopBar::createTopBarWilthOffset({0, 0}, true);
  backButton_ = std::make_shared<QVLabelButton>();
  backButton_->setLabelText(kit::Bundle::localizedString("返回"));
  // 27 is half the 54-point bar height, so the button is centred vertically.
  backButton_->setLeftCenter({10, 27});
  backButton_->addTarget(this, [this](kit::Control&, const kit::Event*) { webBackButtonPressed(); },
                         kit::ControlEventTouchUpInside);
  qvNavigationBar_->addSubview(backButton_);
  qvNavigationBar_->creatLabel(kit::Rect(80, 16, 160, 22));
  qvNavigationBar_->setTitle(titleString_);
  root->addSubview(qvNavigationBar_);

  qvToolBar_ = QVBottomBar::createBottomBarWilthOffset({0, screenHeight - QVToolBar::kBarHeight});
  auto makeButton = [this](const BarButton& b, void (QVWebPageViewController::*action)(kit::Control*)) {
    QVButton* button = qvToolBar_->createButtonWithImageNormalAndOtherAndEnable(kit::Rect(b.x, 2, 50, 50), b.normal,
                                                                                 b.pressed, b.disabled);
    button->addTarget(this, [this, action](kit::Control& sender, const kit::Event*) { (this->*action)(&sender); },
                      kit::ControlEventTouchUpInside);
    return button;
  };
  webBack_ = makeButton(kBack, &QVWebPageViewController::webViewGoBack);
  webForward_ = makeButton(kForward, &QVWebPageViewController::webViewGoForward);
  webRefresh_ = makeButton(kRefresh, &QVWebPageViewController::webViewRefresh);
  // Back and forward stay disabled until a load settles and checkWebButtonStatus reads the
  // history.
  webBack_->setEnabled(false);
  webForward_->setEnabled(false);

  processView_ = std::make_shared<kit::ActivityIndicator>(kit::ActivityIndicator::Style::White);
  // The spinner takes the refresh button's centre, and showLoading hides refresh while the spinner
  // runs, so the two swap places.
  processView_->setCenter(webRefresh_->center());
  qvToolBar_->addSubview(processView_);
  root->addSubview(qvToolBar_);

  double top = QVToolBar::kBarHeight;
  // On a 480-point screen the bottom bar starts at 426, so the web view spans 54 to 426 and is 372
  // high; the bar must exist before this line.
  webView_ = std::make_shared<kit::WebView>(kit::Rect(0, top, 320, qvToolBar_->frame().y() - top));
  webView_->setBackgroundColor(kit::Color::clear());
  webView_->setScalesPageToFit(true);
  webView_->setDelegate(this);
  // Placed below the bottom bar in the stacking order, so the bar stays on top of the page.
  root->insertSubviewBelow(webView_, qvToolBar_.get());
  loadUrl(urlString_);
}

void QVWebPageViewController::viewDidUnload() {
  if (webView_) {
    webView_->setDelegate(nullptr);
    webView_->stopLoading();
  }
  setQvToolBar(nullptr);
}

void QVWebPageViewController::webBackButtonPressed() {
  auto keep = weak_from_this().lock();  // the pop below may release this screen
  backToFather();
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVWebPageViewController::webViewGoBack(kit::Control*) {
  if (webView_) webView_->goBack();
}

void QVWebPageViewController::webViewGoForward(kit::Control*) {
  if (webView_) webView_->goForward();
}

void QVWebPageViewController::webViewRefresh(kit::Control*) {
  if (webView_) webView_->reload();
}

void QVWebPageViewController::checkWebButtonStatus() {
  if (!webView_) return;
  if (webBack_) webBack_->setEnabled(webView_->canGoBack());
  if (webForward_) webForward_->setEnabled(webView_->canGoForward());
}

void QVWebPageViewController::showLoading(bool loading) {
  if (processView_) {
    if (loading) processView_->startAnimating();
    else processView_->stopAnimating();
  }
  if (webRefresh_) webRefresh_->setHidden(loading);
}

bool QVWebPageViewController::webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& request,
                                                     kit::WebNavigationType type) {
  if (type == kit::WebNavigationType::LinkClicked) {
    auto url = kit::Url::parse(request.url);
    // The host comparison ignores case, and a link without a host never matches. Only clicked
    // links are checked; every other navigation kind loads.
    if (url && !url->host.empty() && lower(url->host) == lower(appStoreHost())) {
      kit::SystemOpener::openURL(request.url);
      return false;
    }
  }
  showLoading(true);
  // A link to another place of the page shown moves there without a load, so neither a
  // finish nor a failure follows; once the web view is not loading the screen is idle.
  kit::RunLoop::main().after(0, [this] {
    if (!webView_ || webView_->isLoading()) return;
    checkWebButtonStatus();
    showLoading(false);
  }, this);
  return true;
}

void QVWebPageViewController::webViewDidStartLoad(kit::WebView&) { showLoading(true); }

void QVWebPageViewController::webViewDidFinishLoad(kit::WebView& web) {
  checkWebButtonStatus();
  showLoading(false);
  // A reply such as 404 loads and finishes normally, so it is reported here with kNoUsableReply
  // rather than an error code.
  if (web.statusCode() >= 400) tellLoadFailure(QVLoadFailureTips::kNoUsableReply);
}

void QVWebPageViewController::webViewDidFailLoad(kit::WebView&, const kit::WebError& error) {
  showLoading(false);
  // A load stopped for another one, or by policy (a store link went to the desktop), is
  // no failure to tell.
  if (error.domain == kit::WebError::kUrlDomain && error.code != kit::HttpError::Cancelled)
    tellLoadFailure(error.code);
}

void QVWebPageViewController::tellLoadFailure(int errorCode) {
  // Shown at the centre of the root view with the given code.
  loadFailure_.show(*view(), view()->bounds().center(), errorCode);
}
