/*
 * Exercises WebView loading against a LoopbackServer through the WebTest fixture: what the
 * delegate is asked and told, and in what order, for first loads, redirects, forms, refusals,
 * failures, time-outs, history, cookies, images and delegates that call back into the view.
 * RecordingWebDelegate turns each callback into a string, and the tests compare the whole list.
 * server.requests() shows what actually reached the wire. waitForEnd pumps the main loop until the
 * view is idle and the last event is a finish or a fail.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform/foundation/Cookie.h"
#include "platform/media/ImageCodec.h"
#include "platform/web/HtmlDocument.h"
#include "platform/ui/TextField.h"
#include "tests/platform/web/WebTestSupport.h"
#include "tests/support/Waits.h"

using namespace kit;
using kit_test::Reply;

namespace {

// An empty subclass, so these tests run under their own fixture name.
class WebViewTest : public kit_test::WebTest {};

using Events = std::vector<std::string>;

}  // namespace

TEST_F(WebViewTest, FirstLoadIsAskedStartedAndFinishedAndShowsThePage) {
  html("/a", "<html><head><title> Hello  page </title></head><body><h1>Head</h1><p>Text</p></body></html>");
  web->loadUrl(server.url("/a"));
  // Asking and starting happen at once; the page arrives later.
  EXPECT_EQ(delegate.events, (Events{"should " + server.url("/a") + " 5", "start"}));
  // The view counts as loading from "start" until the response is handled.
  EXPECT_TRUE(web->isLoading());
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(delegate.events.back(), "finish");
  // Leading and trailing spaces are trimmed and the inner run is collapsed: " Hello  page "
  // becomes "Hello page".
  EXPECT_EQ(web->title(), "Hello page");
  EXPECT_EQ(web->currentUrl(), server.url("/a"));
  EXPECT_FALSE(web->canGoBack());
  EXPECT_FALSE(web->canGoForward());
  EXPECT_EQ(web->contentSize(), web->bounds().size);  // a short page still fills the view
}

TEST_F(WebViewTest, RedirectsAreAskedWithAbsoluteAddressesAndKeepTheFragment) {
  // The first hop is a relative Location, resolved against the server; the second is absolute. The
  // original #top is carried onto each hop, giving /next?x=1#top.
  server.on("GET", "/start", redirect(302, "/next?x=1"));
  server.on("GET", "/next", redirect(301, server.url("/end")));
  html("/end", "<p>end</p>");
  web->loadUrl(server.url("/start#top"));
  ASSERT_TRUE(waitForEnd());
  // Each redirect hop is asked with the same navigation type (5) as the load itself, and "start"
  // comes only once, after the first ask.
  EXPECT_EQ(delegate.events, (Events{"should " + server.url("/start#top") + " 5", "start",
                                     "should " + server.url("/next?x=1#top") + " 5",
                                     "should " + server.url("/end#top") + " 5", "finish"}));
  EXPECT_EQ(web->currentUrl(), server.url("/end#top"));
  // One history entry for the whole chain; the fragment never goes to the server.
  EXPECT_FALSE(web->canGoBack());
  for (auto& r : server.requests()) EXPECT_EQ(r.target.find('#'), std::string::npos);
}

// A load's credentials stay with the origin they were given for: a redirect to another
// port (another origin) goes on without them, a 307 or 308 still with its method, body
// and other headers; a redirect on the same origin keeps them. The delegate is asked
// about the request as it will go.
TEST_F(WebViewTest, ARedirectToAnotherOriginGoesWithoutTheLoadsCredentials) {
  // A second server on another port counts as another origin.
  kit_test::LoopbackServer other;
  struct Case {
    int status;
    const char* method;
    bool toOtherPort;
  } cases[] = {
      {302, "GET", false}, {302, "GET", true}, {307, "POST", true}, {308, "POST", true}, {307, "POST", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.method + (c.toOtherPort ? " to another port" : " same origin"));
    kit_test::LoopbackServer& lands = c.toOtherPort ? other : server;
    // Both servers are reused across the cases, so only this case's requests are kept.
    lands.clearRequests();
    server.enqueue(redirect(c.status, lands.url("/land")));
    // The handler is registered for the case's own method, because every case expects that method
    // to reach /land.
    lands.on(c.method, "/land", Reply::ok("<p>landed</p>", "text/html"));
    HttpRequest request(server.url("/start"), c.method);
    if (request.method == "POST") {
      // A POST gets a body so that keeping the body across a 307 or 308 can be checked.
      request.body = {'x', '=', '1'};
      request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    }
    request.setHeader("Authorization", "Bearer secret");
    request.setHeader("Proxy-Authorization", "Basic c2VjcmV0");
    request.setHeader("X-Trace", "t-1");
    // After this, asked[0] is the load itself and asked[1] is the redirect hop.
    delegate.asked.clear();
    web->loadRequest(request);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(delegate.events.back(), "finish");

    ASSERT_FALSE(lands.requests().empty());
    auto hop = lands.requests().back();
    EXPECT_EQ(hop.target, "/land");
    EXPECT_EQ(hop.method, c.method);
    // For the GET case both bodies are empty, so the same check holds.
    EXPECT_EQ(hop.rawBody, request.body);
    EXPECT_EQ(hop.header("Content-Type"), request.header("Content-Type"));
    EXPECT_EQ(hop.header("X-Trace"), "t-1");
    // The credential headers arrive exactly when the landing server is the same origin.
    EXPECT_EQ(hop.header("Authorization").has_value(), !c.toOtherPort);
    EXPECT_EQ(hop.header("Proxy-Authorization").has_value(), !c.toOtherPort);
    ASSERT_EQ(delegate.asked.size(), 2u);
    // The delegate is shown the hop as it will be sent, so a dropped header is already missing
    // when it is asked.
    EXPECT_EQ(delegate.asked[1].header("Authorization").has_value(), !c.toOtherPort);
  }
}

TEST_F(WebViewTest, PostedFormRedirectingToAFragmentReportsItAsFormSubmitted) {
  // Of the two checkboxes only the checked one is sent, and of the two submit buttons only the
  // tapped one. The expected body at the POST shows this, along with a space sent as '+' and '&'
  // and '=' percent-escaped.
  html("/login", R"(<form method="post" action="/auth">
      <input type="hidden" name="client" value="cam">
      <input id="u" name="user" value="a b"><input id="p" type="password" name="pass">
      <input type="checkbox" name="keep" checked><input type="checkbox" name="spam">
      <input id="go" type="submit" name="act" value="Log in"><input type="submit" name="other" value="No">
    </form>)");
  server.on("POST", "/auth", redirect(302, "/cb#access_token=T%2B1&expires_in=3600"));
  html("/cb", "<p>done</p>");
  web->loadUrl(server.url("/login"));
  ASSERT_TRUE(waitForEnd());
  // The password is typed into its field.
  auto* password = dynamic_cast<TextField*>(web->viewForElement("p"));
  ASSERT_NE(password, nullptr);
  tapView(password);
  ASSERT_TRUE(password->isFirstResponder());
  password->insertText("pw&=1");
  // Text typed into the field becomes the element's value as scripts read it.
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.getElementById('p').value"), "pw&=1");
  // Cleared so that only the submission's events and asks remain.
  delegate.events.clear();
  delegate.asked.clear();

  tapView(web->viewForElement("go"));
  ASSERT_TRUE(waitForEnd());
  std::string body = "client=cam&user=a+b&pass=pw%26%3D1&keep=on&act=Log+in";
  ASSERT_GE(delegate.asked.size(), 2u);
  EXPECT_EQ(delegate.asked[0].method, "POST");
  EXPECT_EQ(std::string(delegate.asked[0].body.begin(), delegate.asked[0].body.end()), body);
  // A form submission is asked with type 1, and so is the redirect it leads to.
  EXPECT_EQ(delegate.events, (Events{"should " + server.url("/auth") + " 1", "start",
                                     "should " + server.url("/cb#access_token=T%2B1&expires_in=3600") + " 1",
                                     "finish"}));
  auto requests = server.requests();
  // The three requests are GET /login, POST /auth and GET /cb.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].bodyText(), body);
  EXPECT_EQ(requests[1].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[2].method, "GET");  // 302 after a POST continues as GET
  EXPECT_EQ(requests[2].target, "/cb");
}

TEST_F(WebViewTest, GetFormPutsTheFieldsInTheQuery) {
  // The action's own query "old=1" is replaced by the fields. The selected option has no value, so
  // its text "two" is sent. The newline in the textarea becomes %0A, and the non-ASCII character
  // goes as its UTF-8 bytes, percent-escaped.
  html("/s", R"(<form action="find?old=1"><input name="q" value="猫 cat"><select name="n">
      <option value="1">one</option><option selected>two</option></select>
      <textarea name="t">hi
there</textarea><button id="b">Go</button></form>)");
  html("/find", "ok");
  web->loadUrl(server.url("/s"));
  ASSERT_TRUE(waitForEnd());
  tapView(web->viewForElement("b"));
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(web->currentUrl(), server.url("/find?q=%E7%8C%AB+cat&n=two&t=hi%0Athere"));
  EXPECT_EQ(delegate.asked.back().method, "GET");
}

TEST_F(WebViewTest, DelegateRefusalOfTheFirstLoadDoesNothingAndOfARedirectInterrupts) {
  delegate.allow = false;
  web->loadUrl(server.url("/a"));
  // Nothing will end this load, so the loop is run until idle instead of waiting for an end.
  kit::RunLoop::main().runUntilIdle();
  // A refused first load is only asked about: there is no start, no fail and no request.
  EXPECT_EQ(delegate.events, (Events{"should " + server.url("/a") + " 5"}));
  EXPECT_FALSE(web->isLoading());
  EXPECT_EQ(server.requestCount(), 0u);

  delegate.allow = true;
  delegate.refuseContaining = "myapp";
  // The refused address is never contacted: the server sees only /r, and the load ends with a fail
  // event.
  server.on("GET", "/r", redirect(302, "http://127.0.0.1:1/myapp?code=9"));
  web->loadUrl(server.url("/r"));
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(delegate.events.back(), "fail WebKitErrorDomain 102");
  EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(WebViewTest, HostlessCallbackAddressIsAskedAsGivenAndThenFails) {
  // Services redirect to a bare "http://" callback; the app catches its code when asked.
  server.on("GET", "/authorize", redirect(302, "http://?code=C123"));
  web->loadUrl(server.url("/authorize"));
  ASSERT_TRUE(waitForEnd());
  // The hostless callback is asked exactly as given, so a delegate can read its code before the
  // load fails.
  EXPECT_EQ(delegate.events, (Events{"should " + server.url("/authorize") + " 5", "start",
                                     "should http://?code=C123 5", "fail NSURLErrorDomain -1000"}));
  delegate.events.clear();
  web->loadUrl("http://?code=C9");
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(delegate.events, (Events{"should http://?code=C9 5", "fail NSURLErrorDomain -1000"}));
}

TEST_F(WebViewTest, FailuresCarryThePlatformCodes) {
  struct Case {
    std::string address;
    std::string expected;  // last event
    bool asked;            // whether the delegate was asked first
  };
  server.on("GET", "/custom", redirect(302, "ftp://files.example/x"));
  std::string deep;  // 100 KB that would hold the window for seconds and take gigabytes
  // Twenty thousand nested divs are expected to end in a failure rather than be shown.
  for (int i = 0; i < 20000; ++i) deep += "<div>";
  html("/deep", deep + "x");
  // Only the case that is not an address at all fails without asking first. An ftp address fails
  // with the same code whether it is loaded directly or reached by a redirect.
  std::vector<Case> cases = {
      {server.url("/deep"), "fail NSURLErrorDomain -1015", true},
      {"http:///nohost", "fail NSURLErrorDomain -1000", true},  // asked, then fails
      {"no address at all", "fail NSURLErrorDomain -1000", false},
      {"http://nowhere.invalid/", "fail NSURLErrorDomain -1003", true},
      {"http://127.0.0.1:1/", "fail NSURLErrorDomain -1004", true},
      {"ftp://files.example/x", "fail WebKitErrorDomain 102", true},
      {server.url("/custom"), "fail WebKitErrorDomain 102", true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.address);
    delegate.events.clear();
    web->loadUrl(c.address);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(delegate.events.back(), c.expected);
    EXPECT_EQ(delegate.events.front().rfind("should", 0) == 0, c.asked);
    // No failed load leaves a document behind.
    EXPECT_EQ(web->document(), nullptr);  // nothing was shown
  }

  delegate.events.clear();
  HttpClient::setSimulatesNoConnection(true);
  web->loadUrl(server.url("/a"));
  ASSERT_TRUE(waitForEnd());
  // Switched back at once, so later loads can connect.
  HttpClient::setSimulatesNoConnection(false);
  EXPECT_EQ(delegate.events.back(), "fail NSURLErrorDomain -1009");
}

TEST_F(WebViewTest, TimeOutRunsOnTheClockAndStopOrANewLoadCancels) {
  // The reply is held back 30 seconds, past the request's 20-second time-out.
  server.on("GET", "/slow", Reply::delayed(30, Reply::ok("late")));
  HttpRequest request(server.url("/slow"));
  request.timeout = 20;
  web->loadRequest(request);
  // The request must reach the server and its work be drained from the loop before manual time is
  // advanced. The load is still running at 19 seconds and fails once the total passes 20.
  ASSERT_TRUE(server.waitForRequests(1));
  kit::RunLoop::main().runUntilIdle();
  advance(19);
  EXPECT_TRUE(web->isLoading());
  advance(1.5);
  EXPECT_EQ(delegate.events.back(), "fail NSURLErrorDomain -1001");
  EXPECT_FALSE(web->isLoading());

  web->loadUrl(server.url("/slow"));
  web->stopLoading();
  // Stopping reports its failure immediately, without running the loop.
  EXPECT_EQ(delegate.events.back(), "fail NSURLErrorDomain -999");

  // A new navigation cancels the one in flight before it starts.
  html("/a", "a");
  web->loadUrl(server.url("/slow"));
  delegate.events.clear();
  web->loadUrl(server.url("/a"));
  // The new load is asked first, then the one in flight fails with the same code stopLoading
  // reports, and only then does the new one start.
  EXPECT_EQ(delegate.events, (Events{"should " + server.url("/a") + " 5", "fail NSURLErrorDomain -999", "start"}));
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(delegate.events.back(), "finish");
}

// The deadline bounds the whole chain of redirects, not each hop: four hops that each
// answer well within it end the load with the time-out once together they pass it,
// instead of running the chain to its end (1.6 s). Measured on the real clock, as the
// deadline runs.
TEST_F(WebViewTest, TheDeadlineRunsOverTheWholeRedirectChain) {
  // "/N" answers after 0.4 seconds with a redirect to "/N-1", and "/0" with the page. From /3 the
  // hops answer at 0.4, 0.8, 1.2 and 1.6 seconds, so the 1-second deadline passes during the third
  // hop, well inside the 5-second time-out of any one hop.
  server.setHandler([&](const kit_test::RecordedRequest& r) -> std::optional<Reply> {
    int left = std::stoi(r.path.substr(1));
    return Reply::delayed(0.4, left == 0 ? Reply::ok("<p>end</p>", "text/html")
                                         : redirect(302, "/" + std::to_string(left - 1)));
  });
  HttpRequest request(server.url("/3"));
  request.timeout = 5;
  request.deadline = 1;
  auto started = std::chrono::steady_clock::now();
  web->loadRequest(request);
  ASSERT_TRUE(waitForEnd());
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(delegate.events.back(), "fail NSURLErrorDomain -1001");
  EXPECT_GE(took, 0.95);
  EXPECT_LT(took, 1.6);
  EXPECT_LT(server.requestCount(), 4u);  // the last hop was never asked for
}

TEST_F(WebViewTest, HistoryFollowsLinksBackForwardAndReload) {
  html("/a", R"(<p>Go to <a href="b">page B</a> or <a href="#low">below</a></p><p id="low">low</p>)");
  html("/b", R"(<p><a href="/c">C</a></p>)");
  html("/c", "<p>C</p>");
  web->loadUrl(server.url("/a"));
  ASSERT_TRUE(waitForEnd());

  delegate.events.clear();
  tapLink("page B");
  ASSERT_TRUE(waitForEnd());
  // A tapped link is asked with navigation type 0.
  EXPECT_EQ(delegate.events.front(), "should " + server.url("/b") + " 0");
  EXPECT_TRUE(web->canGoBack());
  EXPECT_FALSE(web->canGoForward());

  delegate.events.clear();
  web->goBack();
  ASSERT_TRUE(waitForEnd());
  // Going back is asked with type 2, and it makes a forward entry available.
  EXPECT_EQ(delegate.events.front(), "should " + server.url("/a") + " 2");
  EXPECT_EQ(web->currentUrl(), server.url("/a"));
  EXPECT_FALSE(web->canGoBack());
  EXPECT_TRUE(web->canGoForward());

  web->goForward();
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(web->currentUrl(), server.url("/b"));

  delegate.events.clear();
  web->reload();
  ASSERT_TRUE(waitForEnd());
  // A reload is asked with type 3 and leaves the history as it was.
  EXPECT_EQ(delegate.events.front(), "should " + server.url("/b") + " 3");
  EXPECT_TRUE(web->canGoBack());
  EXPECT_FALSE(web->canGoForward());

  // A new page after going back drops the forward list.
  web->goBack();
  ASSERT_TRUE(waitForEnd());
  // Loading a new page from /a, after going back, drops /b from the forward list.
  web->loadUrl(server.url("/c"));
  ASSERT_TRUE(waitForEnd());
  EXPECT_FALSE(web->canGoForward());
  // Back from /c lands on /a, because /b is gone.
  web->goBack();
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(web->currentUrl(), server.url("/a"));

  // A link within the page is asked about but loads nothing.
  size_t before = server.requestCount();
  delegate.events.clear();
  tapLink("below");
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(delegate.events, (Events{"should " + server.url("/a#low") + " 0"}));
  EXPECT_EQ(server.requestCount(), before);
  // The fragment link changes the address without a request and adds a history entry, so going
  // back becomes possible from /a.
  EXPECT_EQ(web->currentUrl(), server.url("/a#low"));
  EXPECT_TRUE(web->canGoBack());
}

TEST_F(WebViewTest, ReloadRetriesAFailedLoadAndBlankPageLoads) {
  HttpClient::setSimulatesNoConnection(true);
  web->loadUrl(server.url("/a"));
  ASSERT_TRUE(waitForEnd());
  HttpClient::setSimulatesNoConnection(false);
  html("/a", "<p>back again</p>");
  delegate.events.clear();
  // Reload retries the address that failed, with type 3, and this time it finishes.
  web->reload();
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(delegate.events, (Events{"should " + server.url("/a") + " 3", "start", "finish"}));
  EXPECT_EQ(web->currentUrl(), server.url("/a"));

  delegate.events.clear();
  web->loadUrl("about:blank");
  ASSERT_TRUE(waitForEnd());
  // about:blank goes through ask, start and finish like any page, and adds a history entry.
  EXPECT_EQ(delegate.events, (Events{"should about:blank 5", "start", "finish"}));
  EXPECT_EQ(web->currentUrl(), "about:blank");
  EXPECT_TRUE(web->canGoBack());
}

TEST_F(WebViewTest, CookiesGoBothWaysAndImagesAreFetched) {
  server.on("GET", "/set", Reply::ok("<img src='/pic.png' alt='picture'><a href='/check'>check</a>", "text/html")
                               .header("Set-Cookie", "sid=42; Path=/"));
  Reply png;
  // A 40x20 picture, so its height can be compared with the line of alternative text it replaces.
  png.body = encodePNG(Image::filled(40, 20, {200, 30, 30, 255}));
  png.header("Content-Type", "image/png");
  // Held back so that the page is measured before its picture comes, on any machine.
  server.on("GET", "/pic.png", Reply::delayed(2.0, png));
  html("/check", "checked");
  CookieStore::shared().removeAll();
  web->setFrame(Rect(0, 54, 320, 30));  // shorter than the page, so its height shows

  web->loadUrl(server.url("/set"));
  ASSERT_TRUE(waitForEnd());
  double before = web->contentSize().height;
  // This waits until the delayed picture arrives and the page is measured again.
  ASSERT_TRUE(kit_test::waitUntil([&] { return web->contentSize().height != before; }));
  EXPECT_EQ(web->contentSize().height, before - 18 + 20);  // the alternative text's line gives way

  tapLink("check");
  ASSERT_TRUE(waitForEnd());
  // The cookie set by /set is sent back on the link that follows.
  EXPECT_EQ(server.requests().back().header("Cookie"), "sid=42");
  // Cleared so the shared cookie store does not carry this cookie into other tests.
  CookieStore::shared().removeAll();
}

TEST_F(WebViewTest, ADelegateMayDropTheViewOrLoadAgainFromItsCallbacks) {
  // Takes the view out of its window and releases the fixture's last reference from inside the
  // finish callback.
  struct Dropper : kit_test::RecordingWebDelegate {
    std::shared_ptr<WebView>* holder = nullptr;
    void webViewDidFinishLoad(WebView& v) override {
      RecordingWebDelegate::webViewDidFinishLoad(v);
      v.removeFromSuperview();
      holder->reset();
    }
  } dropper;
  html("/a", "a");
  dropper.holder = &web;
  web->setDelegate(&dropper);
  web->loadUrl(server.url("/a"));
  // The wait reads the dropper rather than the view, which no longer exists.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return dropper.ended(); }, 10));
  EXPECT_EQ(web, nullptr);

  struct Reloader : kit_test::RecordingWebDelegate {
    // Starts a new load from inside the ask for /first and still allows /first. The expected
    // events show that /first is never started: only /second starts and finishes.
    bool webViewShouldStartLoad(WebView& v, const HttpRequest& r, WebNavigationType t) override {
      RecordingWebDelegate::webViewShouldStartLoad(v, r, t);
      if (r.url.find("/first") != std::string::npos) v.loadUrl(r.url.substr(0, r.url.find("/first")) + "/second");
      return true;
    }
  } reloader;
  html("/second", "two");
  // A fresh view, because the first one was released by the dropper.
  web = std::make_shared<WebView>(Rect(0, 0, 320, 400));
  window->addSubview(web);
  web->setDelegate(&reloader);
  web->loadUrl(server.url("/first"));
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return reloader.ended() && !web->isLoading(); }, 10));
  EXPECT_EQ(web->currentUrl(), server.url("/second"));
  EXPECT_EQ(reloader.events, (Events{"should " + server.url("/first") + " 5", "should " + server.url("/second") + " 5",
                                     "start", "finish"}));
  // Clears the delegate before the reloader goes out of scope at the end of the test.
  web->setDelegate(nullptr);
}

// The page made for an image shows the image at its address; the address never becomes
// markup of the page.
TEST_F(WebViewTest, AnImagesAddressStaysAnAttributeOfItsPage) {
  Reply png;
  png.body = encodePNG(Image::filled(4, 4, {200, 30, 30, 255}));
  png.header("Content-Type", "image/png");
  server.on("GET", "/pic.png", png);
  const std::string address =
      server.url("/pic.png?a=\"><form/action=http://evil.test/x><input/type=password/name=p></form>");
  web->loadUrl(address);
  ASSERT_TRUE(waitForEnd());
  ASSERT_EQ(delegate.events.back(), "finish");
  ASSERT_NE(web->document(), nullptr);
  // No form or input was parsed out of the address.
  EXPECT_TRUE(web->document()->elementsByTag("form").empty());
  EXPECT_TRUE(web->document()->elementsByTag("input").empty());
  auto images = web->document()->elementsByTag("img");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->attribute("src"), address);
}
