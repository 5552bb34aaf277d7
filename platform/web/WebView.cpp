/*
 * Loads web pages over HTTP into a scrolling page view and keeps a back/forward history. navigate
 * vets an address and asks the delegate, then sendHop sends one request at a time with redirects
 * off; onHopFinished either hands a redirect to followRedirect, which loops back into sendHop, or
 * parses the body and calls commit. fail ends the load with an error instead. The in-flight state
 * lives in load_, and generation_, bumped by every navigate, lets each step notice that a delegate
 * callback started or stopped another load. After a commit, images of the page are fetched
 * separately and links, forms and scripts lead back into navigate.
 */
#include "platform/web/WebView.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "platform/foundation/Log.h"
#include "platform/foundation/Multipart.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/foundation/Url.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/ScrollView.h"
#include "platform/web/HtmlDocument.h"
#include "platform/web/WebPageView.h"
#include "platform/web/WebScript.h"
#include "platform/web/WebUrl.h"

namespace kit {

namespace {

// Compared against the lowercased request address, so "ABOUT:BLANK" matches too.
constexpr const char* kBlank = "about:blank";

std::string lower(std::string s) {
  // The cast keeps bytes above 0x7F from reaching tolower as negative values.
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool isRedirect(int status) {
  // Only these five statuses are followed; other 3xx responses, such as 304, are shown as pages.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// "http://" or "https://" followed by no host ("http://?code=1"): such an address cannot
// load, but apps use it as a callback address they catch when it is proposed.
bool isHostlessWebAddress(const std::string& address) {
  std::string l = lower(address);
  size_t start = l.rfind("http://", 0) == 0 ? 7 : l.rfind("https://", 0) == 0 ? 8 : 0;
  return start != 0 && (start == l.size() || l[start] == '?' || l[start] == '#' || l[start] == '/');
}

// The charset named by a Content-Type value or a <meta> near the start of the page.
std::string charsetOf(const std::string& contentType, const Data& body) {
  // Skips quotes and spaces after "charset=" and takes the run of letters, digits, "-" and "_", so
  // `text/html; charset="UTF-8"` gives "utf-8".
  auto find = [](const std::string& text) -> std::string {
    std::string l = lower(text);
    auto at = l.find("charset=");
    if (at == std::string::npos) return {};
    size_t b = at + 8;
    while (b < l.size() && (l[b] == '"' || l[b] == '\'' || l[b] == ' ')) ++b;
    size_t e = b;
    while (e < l.size() && (std::isalnum(static_cast<unsigned char>(l[e])) || l[e] == '-' || l[e] == '_')) ++e;
    return l.substr(b, e - b);
  };
  std::string named = find(contentType);
  if (!named.empty()) return named;
  // Without a charset in the header, any "charset=" within the first 1024 bytes of the body is
  // used.
  return find(std::string(body.begin(), body.begin() + std::min<size_t>(body.size(), 1024)));
}

// Pages in the Chinese national encodings are shown as UTF-8; others are taken as UTF-8.
std::string decodeText(const Data& body, const std::string& charset) {
  std::string text(body.begin(), body.end());
  // The charset arrives lowercased from charsetOf, so these exact comparisons cover any spelling
  // in the page.
  if (charset != "gbk" && charset != "gb2312" && charset != "gb18030") return text;
  return gb18030ToUtf8(text);
}

}  // namespace

// The navigation in flight: one request after another along the redirects.
struct WebView::Load {
  // Set to the navigation's generation, so callbacks of a replaced load see a different id and do
  // nothing.
  uint64_t id = 0;
  HttpRequest request;
  WebNavigationType type = WebNavigationType::Other;
  Placement placement = Placement::Push;
  // The history index a GoTo load lands on; -1 otherwise.
  int target = -1;
  int redirects = 0;
  // On the real clock, as the HTTP client's deadline runs.
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::shared_ptr<HttpTask> task;
  // 0 means no timer is scheduled.
  RunLoop::CallId timer = 0;
};

// Scripts reach the view through this.
class WebViewScriptHost : public WebScriptHost {
 public:
  explicit WebViewScriptHost(WebView& view) : view_(view) {}
  // The host keeps a reference, so it must not outlive the view; it lives only for one evaluation
  // call.
  std::string locationHref() const override { return view_.currentUrl(); }
  void scrollBy(double dx, double dy) override {
    Point o = view_.contentOffset();
    view_.setContentOffset({o.x + dx, o.y + dy});
  }
  void scrollTo(double x, double y) override { view_.setContentOffset({x, y}); }

 private:
  WebView& view_;
};

WebView::WebView(const Rect& frame) : View(frame) {
  scroll_ = std::make_shared<ScrollView>(Rect(0, 0, frame.width(), frame.height()));
  scroll_->setShowsHorizontalScrollIndicator(false);
  addSubview(scroll_);
  WebPageView::Hooks hooks;
  hooks.linkTapped = [this](const std::string& href) { followLink(href); };
  hooks.submit = [this](HtmlNode* form, HtmlNode* submitter) { submitForm(form, submitter); };
  page_ = std::make_shared<WebPageView>(std::move(hooks));
  // Stays hidden until the first commit gives it a document.
  page_->setHidden(true);
  scroll_->addSubview(page_);
}

WebView::~WebView() {
  // Cleared first so nothing said while tearing down reaches the delegate.
  delegate_ = nullptr;
  cancelLoad(false);
  for (auto& t : imageTasks_) t->cancel();
  // Drops any timers still scheduled with this view as their owner.
  RunLoop::main().cancelAll(this);
}

// ---- loading --------------------------------------------------------------------------

void WebView::loadRequest(HttpRequest request) {
  navigate(std::move(request), WebNavigationType::Other, Placement::Push);
}

void WebView::loadUrl(const std::string& address) { loadRequest(HttpRequest(address)); }

void WebView::stopLoading() { cancelLoad(true); }

void WebView::reload() {
  if (lastRequest_.url.empty()) return;
  HttpRequest request = lastRequest_;
  // A request with a body is reported as a resubmitted form; it replaces the current entry only
  // when the last load committed and an entry exists, otherwise it is pushed.
  auto type = request.body.empty() ? WebNavigationType::Reload : WebNavigationType::FormResubmitted;
  navigate(std::move(request), type, lastCommitted_ && index_ >= 0 ? Placement::Replace : Placement::Push);
}

void WebView::goBack() {
  // index_ itself moves only when the load commits, to the target recorded in the Load.
  if (canGoBack())
    navigate(history_[size_t(index_ - 1)].request, WebNavigationType::BackForward, Placement::GoTo, index_ - 1);
}

void WebView::goForward() {
  if (canGoForward())
    navigate(history_[size_t(index_ + 1)].request, WebNavigationType::BackForward, Placement::GoTo, index_ + 1);
}

bool WebView::canGoBack() const { return index_ > 0; }

// index_ is -1 while the history is empty.
bool WebView::canGoForward() const { return index_ >= 0 && index_ + 1 < int(history_.size()); }

const HttpRequest& WebView::request() const { return load_ ? load_->request : lastRequest_; }

std::string WebView::currentUrl() const {
  return index_ >= 0 ? history_[size_t(index_)].url : std::string();
}

std::string WebView::title() const { return document_ ? document_->title() : std::string(); }

WebError WebView::urlError(int code, const std::string& message, const std::string& url) {
  return WebError{WebError::kUrlDomain, code, message, url};
}

bool WebView::sameDocument(const HttpRequest& request) const {
  if (!document_ || index_ < 0 || request.method != "GET" || !request.body.empty()) return false;
  const std::string& shown = history_[size_t(index_)].url;
  return request.url.find('#') != std::string::npos && withoutFragment(request.url) == withoutFragment(shown);
}

void WebView::navigate(HttpRequest request, WebNavigationType type, Placement placement, int target) {
  auto self = shared_from_this();  // a delegate may drop the view from a callback
  uint64_t generation = ++generation_;

  auto url = Url::parse(request.url);
  bool blank = lower(request.url) == kBlank;
  // Hostless web addresses pass this check so the delegate still sees them before they fail.
  bool hostless = !blank && ((url && url->isHttp() && url->host.empty()) || isHostlessWebAddress(request.url));
  // An address that does not parse or has no scheme fails without asking the delegate.
  if (!blank && !hostless && (!url || url->scheme.empty())) {
    cancelLoad(true);
    // cancelLoad(true) reports through the delegate, which may already have started another
    // navigation; each generation check below stops this one in that case.
    if (generation != generation_) return;
    if (delegate_) delegate_->webViewDidFailLoad(*this, urlError(HttpError::BadURL, "bad URL", request.url));
    return;
  }
  // A veto returns quietly, before anything is cancelled, so a load already running goes on.
  if (delegate_ && !delegate_->webViewShouldStartLoad(*this, request, type)) return;
  if (generation != generation_) return;
  if (hostless) {
    // The delegate has seen the address; it still cannot load.
    cancelLoad(true);
    if (generation != generation_) return;
    if (delegate_) delegate_->webViewDidFailLoad(*this, urlError(HttpError::BadURL, "bad URL", request.url));
    return;
  }

  // A link to another place of the page shown scrolls there without loading.
  if ((type == WebNavigationType::LinkClicked || type == WebNavigationType::Other) &&
      placement == Placement::Push && sameDocument(request)) {
    cancelLoad(true);
    if (generation != generation_) return;
    // Forward entries are dropped and the new address pushed; no request is sent and lastRequest_
    // keeps the last real load.
    history_.resize(size_t(index_ + 1));
    history_.push_back({request, request.url});
    index_ = int(history_.size()) - 1;
    scrollToFragment(request.url);
    return;
  }

  cancelLoad(true);
  if (generation != generation_) return;
  // Recorded even for a non-web scheme, so reload asks for that address again.
  lastRequest_ = request;
  lastCommitted_ = false;

  // url is set here: a blank address skips this, and an unparsed one returned above.
  if (!blank && !url->isHttp()) {
    // Only web addresses are shown here; other schemes are for their own handlers.
    if (delegate_)
      delegate_->webViewDidFailLoad(*this, WebError{WebError::kFrameLoadDomain, WebError::kFrameLoadInterrupted,
                                                    "frame load interrupted", request.url});
    return;
  }

  load_ = std::make_unique<Load>();
  load_->id = generation;
  load_->request = std::move(request);
  load_->type = type;
  load_->placement = placement;
  load_->target = target;
  if (delegate_) delegate_->webViewDidStartLoad(*this);
  // didStartLoad may have navigated again or stopped loading, leaving load_ empty or replaced.
  if (generation != generation_ || !load_) return;

  if (blank) {
    // Finishes on the next turn of the loop, like any other load.
    std::weak_ptr<View> weak = self;
    // Tied to this view as owner so the destructor's cancelAll removes it; the weak pointer and id
    // check guard a view that is gone or has moved on.
    load_->timer = RunLoop::main().after(0, [weak, generation] {
      auto view = std::static_pointer_cast<WebView>(weak.lock());
      if (!view || !view->load_ || view->load_->id != generation) return;
      view->load_->timer = 0;
      view->commit(HtmlDocument::parse(""), kBlank, nullptr, 0);
    }, this);
    return;
  }
  sendHop();
}

void WebView::sendHop() {
  Load& load = *load_;
  HttpRequest hop = load.request;
  // Off so that each redirect goes through followRedirect, where the delegate can refuse it and
  // the request is updated.
  hop.followRedirects = false;
  // The client sends the stored cookies with any the load gave, as it does on its own hops.
  hop.handleCookies = true;
  if (hop.timeout <= 0) hop.timeout = kDefaultTimeout;
  if (hop.maxBodySize <= 0) hop.maxBodySize = kMaxPageBytes;
  // The deadline bounds the whole chain, as in the HTTP client: each hop has what is left
  // of it, and a chain that used it all up between hops has timed out.
  double deadline = hop.deadline > 0 ? hop.deadline : hop.timeout * HttpRequest::kDefaultDeadlineFactor;
  // With a deadline of 60 s and 45 s gone since the Load began, this hop gets 15 s.
  hop.deadline = deadline - std::chrono::duration<double>(std::chrono::steady_clock::now() - load.started).count();
  if (hop.deadline <= 0) {
    fail(urlError(HttpError::TimedOut, "the request timed out", load.request.url));
    return;
  }
  // The fragment stays on this side.
  hop.url = withoutFragment(hop.url);

  uint64_t id = load.id;
  std::weak_ptr<View> weak = shared_from_this();
  // Shared by the handlers, which gather the response and body into it before finished passes it
  // on.
  auto result = std::make_shared<HttpResult>();
  auto finished = [weak, id, result] {
    if (auto view = std::static_pointer_cast<WebView>(weak.lock())) view->onHopFinished(id, *result);
  };
  auto progressed = [weak, id] {
    auto view = std::static_pointer_cast<WebView>(weak.lock());
    // Only activity of the current load re-arms its timer.
    if (view && view->load_ && view->load_->id == id) view->armTimer();
  };
  HttpHandlers handlers;
  handlers.onResponse = [result, progressed](const HttpResponse& r) {
    result->response = r;
    progressed();
  };
  handlers.onData = [result, progressed](const Data& d) {
    result->body.insert(result->body.end(), d.begin(), d.end());
    progressed();
  };
  handlers.onFinish = finished;
  handlers.onFailure = [result, finished](const HttpError& e) {
    result->error = e;
    finished();
  };
  // Kept so fail and cancelLoad can stop the request.
  load.task = HttpClient::start(std::move(hop), std::move(handlers));
  armTimer();
}

// The time-out runs on the loop's clock and restarts with every sign of progress.
void WebView::armTimer() {
  if (!load_) return;
  if (load_->timer) RunLoop::main().cancel(load_->timer);
  // An idle timer of timeout seconds, separate from the chain's deadline; each call replaces the
  // timer that was running.
  double seconds = load_->request.timeout > 0 ? load_->request.timeout : kDefaultTimeout;
  uint64_t id = load_->id;
  std::weak_ptr<View> weak = shared_from_this();
  load_->timer = RunLoop::main().after(seconds, [weak, id] {
    auto view = std::static_pointer_cast<WebView>(weak.lock());
    if (!view || !view->load_ || view->load_->id != id) return;
    view->load_->timer = 0;
    view->fail(urlError(HttpError::TimedOut, "the request timed out", view->load_->request.url));
  }, this);
}

void WebView::onHopFinished(uint64_t id, const HttpResult& result) {
  // Results of a replaced or cancelled load are dropped.
  if (!load_ || load_->id != id) return;
  auto self = shared_from_this();
  if (result.error) {
    fail(urlError(result.error->code, result.error->message, load_->request.url));
    return;
  }
  // A redirect status without Location is shown as an ordinary page.
  if (isRedirect(result.response.status) && result.response.header("Location")) {
    followRedirect(result);
    return;
  }

  // A missing Content-Type is taken as HTML.
  std::string contentType = lower(result.response.header("Content-Type").value_or("text/html"));
  const std::string& url = load_->request.url;
  if (contentType.rfind("image/", 0) == 0) {
    // The address goes in as an attribute value, never as markup.
    auto page = HtmlDocument::parse("<html><body><img></body></html>");
    page->elementsByTag("img").front()->setAttribute("src", withoutFragment(url));
    // The body goes along so commit sets the decoded image under the same address as the src.
    commit(std::move(page), url, &result.body, result.response.status);
    return;
  }
  std::string text = decodeText(result.body, charsetOf(contentType, result.body));
  // Any type naming html or xml, such as application/xhtml+xml, is parsed as markup; everything
  // else becomes a plain-text page.
  bool html = contentType.find("html") != std::string::npos || contentType.find("xml") != std::string::npos;
  std::string error;
  auto document = html ? HtmlDocument::parse(text, &error) : HtmlDocument::fromPlainText(text, &error);
  // A document that cannot be built fails the load with the parser's message.
  if (!document) {
    fail(urlError(HttpError::CannotDecodeRawData, error, url));
    return;
  }
  commit(std::move(document), url, nullptr, result.response.status);
}

void WebView::followRedirect(const HttpResult& result) {
  Load& load = *load_;
  uint64_t id = load.id;
  // Counted before the check: with a limit of N, N redirects are followed and the next one fails.
  if (++load.redirects > kMaxRedirects) {
    fail(urlError(HttpError::HTTPTooManyRedirects, "too many redirects", load.request.url));
    return;
  }
  std::string location = *result.response.header("Location");
  // Resolved against the current hop's address, fragment included.
  auto next = resolveUrl(load.request.url, location);
  if (!next && isHostlessWebAddress(location)) next = location;  // asked as given, then fails
  if (!next) {
    fail(urlError(HttpError::BadURL, "bad redirect address", load.request.url));
    return;
  }
  HttpRequest request = load.request;
  // A redirect without a fragment of its own keeps the one of the address it left.
  if (next->find('#') == std::string::npos && load.request.url.find('#') != std::string::npos)
    *next += load.request.url.substr(load.request.url.find('#'));
  request.url = *next;
  // The headers go on by the rule the HTTP client follows too: what was given for one
  // origin does not follow the page to another. A 307 or 308 sends a POST on there with
  // its body and other headers, but without them.
  request.prepareRedirectHop(Url::parse(load.request.url), Url::parse(request.url));
  int status = result.response.status;
  // 303 always becomes a GET; 301 and 302 turn any method other than GET and HEAD into GET; 307
  // and 308 keep method and body.
  if (status == 303 || ((status == 301 || status == 302) && request.method != "GET" && request.method != "HEAD")) {
    request.method = "GET";
    request.body.clear();
    request.headers.erase(std::remove_if(request.headers.begin(), request.headers.end(),
                                         [](const auto& h) {
                                           std::string n = lower(h.first);
                                           return n == "content-type" || n == "content-length";
                                         }),
                          request.headers.end());
  }

  auto self = shared_from_this();
  if (delegate_ && !delegate_->webViewShouldStartLoad(*this, request, load.type)) {
    // The failure is reported only if the delegate did not start another load meanwhile.
    if (load_ && load_->id == id)
      fail(WebError{WebError::kFrameLoadDomain, WebError::kFrameLoadInterrupted, "frame load interrupted", request.url});
    return;
  }
  if (!load_ || load_->id != id) return;
  auto url = Url::parse(request.url);
  // A hostless target fails only after the delegate has seen it.
  if (isHostlessWebAddress(request.url) || (url && url->isHttp() && url->host.empty())) {
    fail(urlError(HttpError::BadURL, "bad redirect address", request.url));
    return;
  }
  if (!url || !url->isHttp()) {
    fail(WebError{WebError::kFrameLoadDomain, WebError::kFrameLoadInterrupted, "frame load interrupted", request.url});
    return;
  }
  load_->request = std::move(request);
  // Keeps reload and request() on the latest hop.
  lastRequest_ = load_->request;
  sendHop();
}

void WebView::commit(std::unique_ptr<HtmlDocument> document, const std::string& url, const Data* image, int status) {
  auto self = shared_from_this();
  // load_ must be set on entry; it is emptied here so the view shows no load while the delegate
  // hears about the finish.
  std::unique_ptr<Load> load = std::move(load_);
  if (load->timer) RunLoop::main().cancel(load->timer);

  HistoryItem item{load->request, url};
  // GoTo overwrites its target entry; Replace overwrites the current one; otherwise forward
  // entries go, so history [A,B,C] at index 0 plus D gives [A,D] at index 1.
  if (load->placement == Placement::GoTo && load->target >= 0 && load->target < int(history_.size())) {
    index_ = load->target;
    history_[size_t(index_)] = item;
  } else if (load->placement == Placement::Replace && index_ >= 0) {
    history_[size_t(index_)] = item;
  } else {
    history_.resize(size_t(index_ + 1));
    history_.push_back(item);
    index_ = int(history_.size()) - 1;
  }
  lastRequest_ = load->request;
  lastCommitted_ = true;

  // Image requests of the previous page are stopped before its document is replaced.
  for (auto& t : imageTasks_) t->cancel();
  imageTasks_.clear();
  document_ = std::move(document);
  statusCode_ = status;
  page_->show(document_.get(), bounds().width(), bounds().height());
  page_->setHidden(false);
  if (image) page_->setImage(withoutFragment(url), decodeImage(*image, 1.0, nullptr, kMaxPageImagePixels));
  // Sets the scroll content to the new page size before scrolling to the top and then to any
  // fragment.
  pageResized();
  setContentOffset({0, 0});
  scrollToFragment(url);

  uint64_t generation = generation_;
  if (delegate_) delegate_->webViewDidFinishLoad(*this);
  // If didFinishLoad began another navigation, the images of this page are not requested.
  if (generation == generation_) startImageLoads();
}

std::string WebView::baseUrl() const {
  std::string base = currentUrl();
  // A <base href> is resolved against the current address; one that does not resolve is ignored.
  if (auto href = document_ ? document_->baseHref() : std::nullopt)
    if (auto resolved = resolveUrl(base, *href)) return *resolved;
  return base;
}

void WebView::fail(WebError error) {
  auto self = shared_from_this();
  if (load_) {
    if (load_->task) load_->task->cancel();
    if (load_->timer) RunLoop::main().cancel(load_->timer);
    // Fills in the failing address when the caller gave none.
    if (error.failingUrl.empty()) error.failingUrl = load_->request.url;
    load_.reset();
  }
  // Reported even with no load in flight, as for addresses refused before a load starts.
  if (delegate_) delegate_->webViewDidFailLoad(*this, error);
}

void WebView::cancelLoad(bool report) {
  if (!load_) return;
  std::string url = load_->request.url;
  // With report, the cancellation reaches the delegate through fail; without it, the load is
  // dropped silently.
  if (report) {
    fail(urlError(HttpError::Cancelled, "cancelled", url));
    return;
  }
  if (load_->task) load_->task->cancel();
  if (load_->timer) RunLoop::main().cancel(load_->timer);
  load_.reset();
}

void WebView::startImageLoads() {
  std::string base = baseUrl();
  std::weak_ptr<View> weak = shared_from_this();
  int started = 0;
  for (const std::string& src : page_->imageSources()) {
    if (page_->hasImage(src)) continue;
    // started counts sources not yet loaded, including ones skipped below, so at most
    // kMaxPageImages of them are tried.
    if (started++ == kMaxPageImages) break;  // the rest stay as their placeholders
    auto address = resolveUrl(base, src);
    if (!address || !Url::parse(*address) || !Url::parse(*address)->isHttp()) continue;
    HttpRequest request(withoutFragment(*address));
    request.timeout = kDefaultTimeout;
    request.maxBodySize = kMaxImageBytes;
    imageTasks_.push_back(HttpClient::fetch(std::move(request), [weak, src](const HttpResult& r) {
      auto view = std::static_pointer_cast<WebView>(weak.lock());
      if (!view || !r.succeeded()) return;
      Image image = decodeImage(r.body, 1.0, nullptr, kMaxPageImagePixels);
      if (image.isEmpty()) return;
      // Stored under src as written in the page, not the resolved address; failed or undecodable
      // responses leave the placeholder.
      view->page_->setImage(src, image);
      view->pageResized();
    }));
  }
}

// ---- page navigations -----------------------------------------------------------------

void WebView::followLink(const std::string& href) {
  auto address = resolveUrl(baseUrl(), href);
  // A link that does not resolve is ignored.
  if (!address) return;
  if (lower(*address).rfind("javascript:", 0) == 0) {
    // javascript: links are recorded in scripts_ and unanswered_ but not run.
    scripts_.push_back(*address);
    unanswered_.push_back(*address);
    return;
  }
  navigate(HttpRequest(*address), WebNavigationType::LinkClicked, Placement::Push);
}

void WebView::submitForm(HtmlNode* form, HtmlNode* submitter) {
  if (!form) return;
  std::vector<std::pair<std::string, std::string>> fields;
  for (HtmlNode* e : form->elementsByTag("*")) {
    const std::string& tag = e->tag();
    if (tag != "input" && tag != "select" && tag != "textarea" && tag != "button") continue;
    auto name = e->attribute("name");
    // Unnamed or disabled controls contribute nothing.
    if (!name || name->empty() || e->hasAttribute("disabled")) continue;
    std::string type = lower(e->attributeOr("type"));
    // Buttons contribute only when they made the submission, and button or reset types never do.
    if (tag == "button" || type == "submit" || type == "image" || type == "button" || type == "reset") {
      if (e == submitter && type != "button" && type != "reset") fields.emplace_back(*name, e->value());
      continue;
    }
    if (type == "file") continue;
    if (type == "checkbox" || type == "radio") {
      // A checked box without a value attribute sends "on".
      if (e->isChecked()) fields.emplace_back(*name, e->hasAttribute("value") ? e->value() : "on");
      continue;
    }
    fields.emplace_back(*name, e->value());
  }

  std::string base = currentUrl();
  std::string actionText = submitter && submitter->hasAttribute("formaction") ? submitter->attributeOr("formaction")
                                                                               : form->attributeOr("action");
  // An empty action submits to the current address without its fragment; otherwise the action
  // resolves against the base address.
  auto action = actionText.empty() ? std::optional<std::string>(withoutFragment(base)) : resolveUrl(baseUrl(), actionText);
  if (!action) return;
  // Any method other than post, including a missing one, submits as GET.
  std::string method = lower(form->attributeOr("method", "get"));
  std::string enctype = lower(form->attributeOr("enctype"));

  HttpRequest request;
  if (method == "post") {
    request.method = "POST";
    request.url = *action;
    // Any enctype other than multipart, text/plain included, is sent URL-encoded.
    if (enctype == "multipart/form-data") {
      MultipartFormData body;
      for (auto& [n, v] : fields) body.addField(n, v);
      request.body = body.finish();
      request.setHeader("Content-Type", body.contentType());
    } else {
      std::string body = formUrlEncode(fields);
      request.body.assign(body.begin(), body.end());
      request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    }
  } else {
    // GET puts the fields in the query, in place of the action's own.
    std::string fragment;
    std::string address = *action;
    if (auto hash = address.find('#'); hash != std::string::npos) {
      fragment = address.substr(hash);
      address.resize(hash);
    }
    address = address.substr(0, address.find('?')) + "?" + formUrlEncode(fields) + fragment;
    request.url = address;
  }
  navigate(std::move(request), WebNavigationType::FormSubmitted, Placement::Push);
}

void WebView::scrollToFragment(const std::string& url) {
  auto hash = url.find('#');
  if (hash == std::string::npos) return;
  // The fragment is percent-decoded before lookup; an unknown anchor leaves the offset as it is.
  if (auto y = page_->offsetOfAnchor(percentDecode(url.substr(hash + 1)))) setContentOffset({0, *y});
}

// ---- scripts --------------------------------------------------------------------------

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  // Every script is recorded, and the ones not understood also go to unanswered_.
  scripts_.push_back(script);
  WebViewScriptHost host(*this);
  WebScriptResult result = evaluateWebScript(script, document_.get(), host);
  if (!result.understood) {
    unanswered_.push_back(script);
    KIT_LOG("web view: script not run (%s)", result.problem.c_str());
  }
  // Runs after evaluation so form controls show values a script may have changed.
  page_->refreshControls();
  return result.value;
}

// ---- presentation ---------------------------------------------------------------------

Point WebView::contentOffset() const { return scroll_->contentOffset(); }

void WebView::setContentOffset(Point offset) {
  // Kept inside the page, as a page scrolled by a script is.
  Size content = page_->frame().size, shown = scroll_->bounds().size;
  double maxX = std::max(0.0, content.width - shown.width);
  double maxY = std::max(0.0, content.height - shown.height);
  // Content 1000 high in a 600-high view limits y to 0…400; content smaller than the view pins the
  // offset at 0.
  scroll_->setContentOffset({std::clamp(offset.x, 0.0, maxX), std::clamp(offset.y, 0.0, maxY)});
}

Size WebView::contentSize() const { return page_->frame().size; }

void WebView::pageResized() {
  scroll_->setContentSize(page_->frame().size);
  // Re-clamps the current offset once the content size has changed, for example after an image
  // arrives.
  setContentOffset(contentOffset());
}

std::vector<WebView::Link> WebView::links() const {
  std::vector<Link> out;
  std::string base = baseUrl();
  for (auto& box : page_->links()) {
    auto href = resolveUrl(base, box.href);
    // An href that does not resolve is kept as written; frames are converted into this view's
    // coordinates.
    out.push_back({href ? *href : box.href, box.text, page_->convertRectToView(box.frame, this)});
  }
  return out;
}

View* WebView::viewForElement(const std::string& key) const { return page_->viewForElement(key); }

void WebView::layoutSubviews() {
  // Taken before the resize so the previous position is kept, clamped to the new layout.
  Point offset = contentOffset();
  scroll_->setFrame(Rect(0, 0, bounds().width(), bounds().height()));
  page_->relayout(bounds().width(), bounds().height());
  scroll_->setContentSize(page_->frame().size);
  setContentOffset(offset);
}

}  // namespace kit
