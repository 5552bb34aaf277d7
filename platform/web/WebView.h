// kit::WebView: shows web pages inside a screen. It loads a request through the HTTP
// client with the shared cookie store and follows redirects itself, so that its
// delegate is asked before the first load, before every server redirect and before
// every navigation the page makes (link taps, form submissions, history moves), with
// the absolute address (fragment included), the request body and the navigation type;
// a redirect keeps the type of the navigation that caused it. A redirect's headers go on
// by the HTTP client's own rule (HttpRequest::prepareRedirectHop); the request's
// time-out restarts with every sign of progress, its deadline runs over the whole chain.
// Only http and https load, plus "about:blank".
//
// The page is drawn as readable text (headings, paragraphs, lists, links, images,
// preformatted text) with the forms' text and password fields and buttons; it scrolls.
// No page script runs: evaluating a script answers the small DOM queries that callers
// make (see WebScript.h) and records every script it was given.
//
// Callbacks arrive on the main loop: shouldStartLoad synchronously inside the call that
// navigates; didStartLoad right after an accepted navigation; then exactly one of
// didFinishLoad or didFailLoad. A delegate may start another load, or drop the view,
// from inside any callback.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/HttpClient.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/View.h"

namespace kit {

class HtmlDocument;
class HtmlNode;
class ScrollView;
class WebPageView;
class WebView;

// The platform's numbering.
enum class WebNavigationType : int {
  LinkClicked = 0,
  FormSubmitted = 1,
  BackForward = 2,
  Reload = 3,
  FormResubmitted = 4,
  Other = 5,
};

struct WebError {
  // Transport failures carry the URL error codes of HttpError in this domain.
  static constexpr const char* kUrlDomain = "NSURLErrorDomain";
  // A load stopped by policy (the delegate refused a redirect, or the address's scheme
  // cannot be shown) fails in this domain with FrameLoadInterrupted.
  static constexpr const char* kFrameLoadDomain = "WebKitErrorDomain";
  static constexpr int kFrameLoadInterrupted = 102;

  std::string domain;
  int code = 0;
  std::string message;
  std::string failingUrl;

  bool isUrlError(int c) const { return domain == kUrlDomain && code == c; }
};

// Every callback is optional.
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual bool webViewShouldStartLoad(WebView&, const HttpRequest&, WebNavigationType) {
    return true;
  }
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  virtual void webViewDidFailLoad(WebView&, const WebError&) {}
};

class WebView : public View {
 public:
  // Seconds a request may go without progress when it sets no time-out of its own.
  static constexpr double kDefaultTimeout = 60;
  static constexpr int kMaxRedirects = 20;
  // Bounds on what a page may bring in: the bytes of the page itself, how many of its
  // images are loaded, and the bytes and pixels of each image.
  static constexpr int64_t kMaxPageBytes = int64_t(16) << 20;
  static constexpr int kMaxPageImages = 64;
  static constexpr int64_t kMaxImageBytes = int64_t(8) << 20;
  static constexpr int64_t kMaxPageImagePixels = kMaxDownloadedImagePixels;

  explicit WebView(const Rect& frame = {});
  ~WebView() override;

  // Not owned; clear it before the delegate goes away.
  WebViewDelegate* delegate() const { return delegate_; }
  void setDelegate(WebViewDelegate* delegate) { delegate_ = delegate; }

  // --- Loading
  void loadRequest(HttpRequest request);
  // A GET of `address`.
  void loadUrl(const std::string& address);
  // Cancels the load in progress; it fails with -999.
  void stopLoading();
  // Loads the latest page again (also one whose load failed).
  void reload();
  void goBack();
  void goForward();
  bool canGoBack() const;
  bool canGoForward() const;
  bool isLoading() const { return load_ != nullptr; }

  // The request being loaded, or else the one that produced the page shown.
  const HttpRequest& request() const;
  // The address of the page shown (after redirects, with its fragment); empty before
  // the first page.
  std::string currentUrl() const;
  // The shown page's <title>.
  std::string title() const;
  // The HTTP status of the reply that brought the shown page (0 before the first page
  // and for a page no server sent, such as "about:blank"). An error status still shows
  // the server's page and finishes its load.
  int statusCode() const { return statusCode_; }
  // The shown page (null before the first one).
  HtmlDocument* document() const { return document_.get(); }

  // --- Scripts
  // Answers what the supported subset can (the completion value as text), else "".
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
  // Every script evaluated, in order, and those outside the supported subset.
  const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
  const std::vector<std::string>& unansweredScripts() const { return unanswered_; }

  // --- Presentation
  // Pages are laid out at the view's width; this flag is kept for callers that set it.
  bool scalesPageToFit() const { return scalesPageToFit_; }
  void setScalesPageToFit(bool on) { scalesPageToFit_ = on; }
  Point contentOffset() const;
  void setContentOffset(Point offset);
  Size contentSize() const;

  // A link of the shown page: its address (resolved), its text and where it shows, in
  // this view's coordinates (the first line of it).
  struct Link {
    std::string href;
    std::string text;
    Rect frame;
  };
  std::vector<Link> links() const;
  // The view showing the form control or image whose id (else name) is `key`.
  View* viewForElement(const std::string& key) const;

  void layoutSubviews() override;

 private:
  struct Load;
  struct HistoryItem {
    HttpRequest request;  // as finally sent (after redirects)
    std::string url;      // with the fragment
  };
  enum class Placement { Push, Replace, GoTo };

  void navigate(HttpRequest request, WebNavigationType type, Placement placement, int target = -1);
  bool sameDocument(const HttpRequest& request) const;
  void sendHop();
  void armTimer();
  void onHopFinished(uint64_t id, const HttpResult& result);
  void followRedirect(const HttpResult& result);
  void commit(std::unique_ptr<HtmlDocument> document, const std::string& url, const Data* image, int status);
  void fail(WebError error);
  // The address relative links of the shown page resolve against (its <base> or its own).
  std::string baseUrl() const;
  void cancelLoad(bool report);
  void startImageLoads();
  void submitForm(HtmlNode* form, HtmlNode* submitter);
  void followLink(const std::string& href);
  void scrollToFragment(const std::string& url);
  // The scroll range follows the page's size.
  void pageResized();
  static WebError urlError(int code, const std::string& message, const std::string& url);

  WebViewDelegate* delegate_ = nullptr;
  std::unique_ptr<Load> load_;
  uint64_t generation_ = 0;  // bumped by every navigation; stale callbacks check it
  std::vector<HistoryItem> history_;
  int index_ = -1;
  HttpRequest lastRequest_;
  bool lastCommitted_ = true;
  std::unique_ptr<HtmlDocument> document_;
  int statusCode_ = 0;
  std::vector<std::shared_ptr<HttpTask>> imageTasks_;
  std::vector<std::string> scripts_, unanswered_;
  bool scalesPageToFit_ = false;
  std::shared_ptr<ScrollView> scroll_;  // scrolls the page
  std::shared_ptr<WebPageView> page_;
};

}  // namespace kit
