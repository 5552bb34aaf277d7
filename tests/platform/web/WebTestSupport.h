// A loopback site, a web view in a key window and a delegate that writes down what the
// web view tells it, for the web view's tests and the screens built on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/web/WebView.h"
#include "tests/fakes/LoopbackServer.h"
#include "tests/platform/ui/views/UiTestSupport.h"

namespace kit_test {

// Lines like "should http://host/a 5", "start", "finish", "fail NSURLErrorDomain -1001".
class RecordingWebDelegate : public kit::WebViewDelegate {
 public:
  std::vector<std::string> events;
  std::vector<kit::HttpRequest> asked;
  bool allow = true;
  // Refuses addresses containing this text (when not empty).
  std::string refuseContaining;

  bool webViewShouldStartLoad(kit::WebView&, const kit::HttpRequest& r, kit::WebNavigationType t) override {
    events.push_back("should " + r.url + " " + std::to_string(int(t)));
    asked.push_back(r);
    if (!refuseContaining.empty() && r.url.find(refuseContaining) != std::string::npos) return false;
    return allow;
  }
  void webViewDidStartLoad(kit::WebView&) override { events.push_back("start"); }
  void webViewDidFinishLoad(kit::WebView&) override { events.push_back("finish"); }
  void webViewDidFailLoad(kit::WebView&, const kit::WebError& e) override {
    events.push_back("fail " + e.domain + " " + std::to_string(e.code));
  }
  bool ended() const {
    return !events.empty() && (events.back() == "finish" || events.back().rfind("fail", 0) == 0);
  }
};

class WebTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    web = std::make_shared<kit::WebView>(kit::Rect(0, 54, 320, 460));
    web->setDelegate(&delegate);
    window->addSubview(web);
  }
  void TearDown() override {
    if (web) web->setDelegate(nullptr);
    web.reset();
    UiTest::TearDown();
  }
  // Pumps the loop until the current load has ended (finish or fail).
  bool waitForEnd() {
    return kit::RunLoop::main().runUntil([&] { return !web->isLoading() && delegate.ended(); }, 10);
  }
  void html(const std::string& path, const std::string& body) {
    server.on("GET", path, Reply::ok(body, "text/html; charset=utf-8"));
  }
  static Reply redirect(int status, const std::string& location) {
    return Reply::withStatus(status).header("Location", location);
  }
  // Taps the first link whose text is `text`, through the window.
  void tapLink(const std::string& text) {
    for (auto& link : web->links())
      if (link.text == text) {
        tap(web->convertPointToView(link.frame.center(), window.get()));
        return;
      }
    ADD_FAILURE() << "no link " << text;
  }
  void tapView(kit::View* view) {
    ASSERT_NE(view, nullptr);
    tap(view->convertPointToView(view->bounds().center(), window.get()));
  }

  LoopbackServer server;
  RecordingWebDelegate delegate;
  std::shared_ptr<kit::WebView> web;
};

}  // namespace kit_test
