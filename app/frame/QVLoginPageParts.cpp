/*
 * Assembles the shared sign-in page. build adds the skin background, then the top bar, then the
 * web view, in that order so each stacks above the one before. The struct's pointers keep every
 * part for the page, which calls detachWebView to cut the web view off from its delegate. Free
 * helpers pick the window for a page and slide a page up from, or down past, the screen bottom by
 * the full-screen height.
 */
#include "app/frame/QVLoginPageParts.h"

#include "app/frame/QVImageView.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

namespace {

// Style 2 of QVProgressView, which puts the loading caption under the spinner.
constexpr int kProgressStyleLoading = 2;

}  // namespace

QVLabel* QVLoginPageParts::addTopBar(kit::View& page, const std::string& title, const void* target,
                                     std::function<void()> onCancel) {
  topBar = QVTopBar::createTopBarWilthOffset({0, 0}, false);
  cancelButton = std::make_shared<QVLabelButton>();
  cancelButton->setLabelText(kit::Bundle::localizedString("取消"));
  // This is set after setLabelText, so the left anchor pins the button's left edge at x 10,
  // centred vertically on the 54-point bar.
  cancelButton->setLeftCenter({10, kBarHeight / 2});
  cancelButton->addTarget(target, [onCancel = std::move(onCancel)](kit::Control&, const kit::Event*) { onCancel(); },
                          kit::ControlEventTouchUpInside);
  topBar->addSubview(cancelButton);
  QVLabel* label = topBar->creatLabel(kit::Rect(80, 16, 160, 22));
  topBar->setTitle(kit::Bundle::localizedString(title));
  page.addSubview(topBar);
  return label;
}

void QVLoginPageParts::addWebView(kit::View& page, kit::WebViewDelegate* delegate, Indicator indicator) {
  const double width = QVSkinFactory::getFullScreenWidth();
  const double height = QVSkinFactory::getFullScreenHeight();
  // The web view fills from the bar's bottom to the screen's bottom; for example, a 568-point
  // screen gives a web view 514 high at y 54.
  webView = std::make_shared<kit::WebView>(kit::Rect(0, kBarHeight, width, height - kBarHeight));
  webView->setBackgroundColor(kit::Color::clear());
  webView->setDelegate(delegate);
  page.addSubview(webView);

  processView = std::make_shared<QVProgressView>();
  if (indicator == Indicator::OverPage) {
    processView->initWithCenterAndStyle(webView->center(), kProgressStyleLoading);
    page.addSubview(processView);
  } else {
    processView->initWithCenterAndStyle(webView->bounds().center(), kProgressStyleLoading);
    webView->addSubview(processView);
  }
}

void QVLoginPageParts::build(kit::View& page, const std::string& title, const void* target,
                             std::function<void()> onCancel, kit::WebViewDelegate* delegate, Indicator indicator) {
  page.addSubview(QVSkinFactory::getBackgroundView());
  addTopBar(page, title, target, std::move(onCancel));
  addWebView(page, delegate, indicator);
}

void QVLoginPageParts::detachWebView() const {
  if (!webView) return;
  // The delegate is cleared before stopLoading, so nothing the stop reports reaches the old
  // delegate.
  webView->setDelegate(nullptr);
  webView->stopLoading();
}

kit::Window* QVLoginPageWindow() {
  auto& app = kit::Application::shared();
  kit::Window* window = app.keyWindow();
  if (!window && !app.windows().empty()) window = app.windows().front();
  return window;
}

void QVSlideInFromBelow(kit::View& page, const kit::Rect& place, double duration) {
  kit::Rect below = place;
  // Starting one full screen height lower places the page off screen below its destination.
  below.origin.y += QVSkinFactory::getFullScreenHeight();
  page.setFrame(below);
  // The raw pointer capture means the animation block does not keep the page alive.
  kit::View* moving = &page;
  kit::ViewAnimation::animate(duration, [moving, place] { moving->setFrame(place); });
}

void QVSlideOutBelow(kit::View& page, double duration, kit::ViewAnimation::Completion done) {
  kit::Rect below = page.frame();
  below.origin.y += QVSkinFactory::getFullScreenHeight();
  kit::View* moving = &page;
  kit::ViewAnimation::animate(duration, [moving, below] { moving->setFrame(below); }, std::move(done));
}
