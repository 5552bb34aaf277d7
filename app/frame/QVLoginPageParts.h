// The look every sign-in page shares: the skin's background, a top bar with "取消" at its
// left and the page's title in the middle, and below the bar a web view, to the bottom of
// the screen, with a loading indicator at its centre. Each page keeps its own behaviour
// (what it reads from the web view, how it reports and closes) and builds these parts
// with the helpers here, so that they look and slide the same everywhere.
//
//   parts_.build(*this, "登录豆瓣", this, [this] { onCloseButtonTouched(); }, this,
//                QVLoginPageParts::Indicator::OverPage);
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"

class QVLabel;
class QVLabelButton;
class QVProgressView;
class QVTopBar;

namespace kit {
class WebView;
class WebViewDelegate;
class Window;
}  // namespace kit

struct QVLoginPageParts {
  // Where the loading indicator stands: on the page over the web view's centre, or inside
  // the web view at its centre (the same place on the screen).
  enum class Indicator { OverPage, InWebView };
  static constexpr double kBarHeight = 54;

  std::shared_ptr<QVTopBar> topBar;
  std::shared_ptr<QVLabelButton> cancelButton;
  std::shared_ptr<kit::WebView> webView;
  std::shared_ptr<QVProgressView> processView;

  // Adds the top bar to `page`: "取消" calls `onCancel` (registered under `target`, so that
  // removeTarget(target) detaches it) and `title`, localised, stands in the middle. Gives
  // the title label.
  QVLabel* addTopBar(kit::View& page, const std::string& title, const void* target, std::function<void()> onCancel);
  // Adds the web view below the bar, clear and reporting to `delegate` (none: null), and
  // the loading indicator, stopped.
  void addWebView(kit::View& page, kit::WebViewDelegate* delegate, Indicator indicator);
  // The whole page: the skin's background, the top bar and the web view.
  void build(kit::View& page, const std::string& title, const void* target, std::function<void()> onCancel,
             kit::WebViewDelegate* delegate, Indicator indicator);
  // Stops the web view, which reports to nobody any more (nothing without a web view).
  void detachWebView() const;
};

// The window a sign-in page goes over: the key window, else the first one; null when the
// program has none.
kit::Window* QVLoginPageWindow();
// Puts `page` just below the screen and slides it up to `place`.
void QVSlideInFromBelow(kit::View& page, const kit::Rect& place, double duration);
// Slides `page` down by the screen's height; `done` runs when the slide has ended. The
// slide keeps what `done` holds until then: a page that holds itself there is not freed
// while a slide that never ends (its window gone first) waits.
void QVSlideOutBelow(kit::View& page, double duration, kit::ViewAnimation::Completion done = nullptr);
