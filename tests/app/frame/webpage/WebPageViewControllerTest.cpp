// The in-app web page screen against pages served on loopback.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/frame/QVButton.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVSquareTips.h"
#include "app/frame/QVToolBar.h"
#include "app/frame/QVWebPageViewController.h"
#include "platform/foundation/Files.h"
#include "platform/media/ImageCodec.h"
#include "platform/services/SystemOpener.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "tests/app/frame/skin/SkinTestSupport.h"
#include "tests/fakes/LoopbackServer.h"

using kit::Rect;
using kit_test::Reply;

namespace {

class WebPageTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    // With recording on, URLs handed to SystemOpener can be read back through recordedURLs.
    // Clearing them first keeps one test's URLs out of the next.
    kit::SystemOpener::setRecordingForTesting(true);
    kit::SystemOpener::clearRecordedURLs();
    // The store host is taken over so that requests for it reach this server. That is what lets a
    // redirect to the store address load a page in StoreLinksGoToTheSystemButRedirectsThereLoad.
    server.takeOverHost(QVWebPageViewController::appStoreHost());
    // Page A holds two links that tests tap by their text: one on the same host to /b, and one
    // absolute link to the store host.
    html("/a", "<title>A</title><h1>Page A</h1><p>See <a href='/b'>page B</a> and "
               "<a href='http://" + QVWebPageViewController::appStoreHost() + "/app/id1'>the store</a>.</p>");
    html("/b", "<p>Page B</p>");
  }
  void TearDown() override {
    // The screen is released while recording is still on and before the base fixture tears down.
    page.reset();
    kit::SystemOpener::setRecordingForTesting(false);
    SkinTest::TearDown();
  }

  // Serves `body` as UTF-8 HTML for GET requests to `path`. Tests call this before open() to add
  // pages of their own.
  void html(const std::string& path, const std::string& body) {
    server.on("GET", path, Reply::ok(body, "text/html; charset=utf-8"));
  }
  // Builds the screen in the window with `address` set before its view exists.
  void open(const std::string& address) {
    // Each call replaces `page`, which releases the previous screen. Callers that open twice
    // remove the old view from the window first.
    page = std::make_shared<QVWebPageViewController>();
    page->setTitleString("Vistrel使用技巧");
    page->setUrlString(address);
    window->addSubview(page->view());
  }
  // The toolbar shows a load by animating the spinner and hiding the reload button. Both sit at
  // the same centre, so one stands in for the other.
  bool loading() const { return page->processView()->isAnimating() && page->webRefresh()->isHidden(); }
  // Both parts are checked, so a state where only the spinner stopped, or only the button came
  // back, counts as neither loading nor idle.
  bool idle() const { return !page->processView()->isAnimating() && !page->webRefresh()->isHidden(); }
  // Runs the main loop until the web view has stopped and the toolbar is idle, with 10 passed as
  // runUntil's limit. A false result means the condition was not reached, and callers assert on
  // it.
  bool waitIdle() {
    return kit::RunLoop::main().runUntil([&] { return !page->webView()->isLoading() && idle(); }, 10);
  }
  // Notes whether a load is shown right after the tap: a page from loopback can be in
  // before the time that keeps taps apart has run.
  void tapAt(kit::Point p) {
    // A tap is a press and a release at the same point, in window coordinates.
    down(p);
    up(p);
    // This is read before advance(1), because moving the clock can let a loopback page finish and
    // hide the spinner again. `page &&` covers taps made when open() was never called.
    loadingAfterTap = page && loading();
    advance(1);  // keeps taps apart
  }
  void tapLink(const std::string& text) {
    // Finds the first link whose visible text matches, and taps its frame centre converted from
    // web view to window coordinates. If nothing matches, the test fails but keeps running.
    for (auto& link : page->webView()->links())
      if (link.text == text) return tapAt(page->webView()->convertPointToView(link.frame.center(), window.get()));
    ADD_FAILURE() << "no link " << text;
  }
  void tapButton(kit::View* button) {
    // Taps the centre of the button's bounds, converted to window coordinates.
    tapAt(button->convertPointToView(button->bounds().center(), window.get()));
  }

  kit_test::LoopbackServer server;
  std::shared_ptr<QVWebPageViewController> page;
  bool loadingAfterTap = false;
};

}  // namespace

// The expected frames fit a 320 by 568 area: 54-point bars at top and bottom, and 568 - 54 - 54 =
// 460 points of web view between them.
TEST_F(WebPageTest, BuildsTheBarsAroundTheWebView) {
  open(server.url("/a"));
  EXPECT_EQ(page->qvNavigationBar()->frame(), Rect(0, 0, 320, 54));
  EXPECT_EQ(page->qvToolBar()->frame(), Rect(0, 568 - 54, 320, 54));
  EXPECT_EQ(page->webView()->frame(), Rect(0, 54, 320, 568 - 54 - 54));
  EXPECT_EQ(page->webBack()->frame(), Rect(7, 2, 50, 50));
  EXPECT_EQ(page->webForward()->frame(), Rect(92, 2, 50, 50));
  EXPECT_EQ(page->webRefresh()->frame(), Rect(263, 2, 50, 50));
  EXPECT_EQ(page->processView()->superview(), page->qvToolBar().get());
  // Because the spinner shares the reload button's centre, swapping their visibility keeps the
  // control in place.
  EXPECT_EQ(page->processView()->center(), page->webRefresh()->center());
  EXPECT_EQ(page->backButton()->labelText(), "返回");
  EXPECT_EQ(page->backButton()->leftCenter(), (kit::Point{10, 27}));
  // The web view lies under the bottom bar.
  auto& views = page->view()->subviews();
  // Gives the index of `v` among the subviews, or subviews.size() when it is absent. An absent
  // toolbar or web view would therefore upset the comparison below.
  auto at = [&](const kit::View* v) {
    return std::find_if(views.begin(), views.end(), [&](auto& p) { return p.get() == v; }) - views.begin();
  };
  EXPECT_LT(at(page->webView()), at(page->qvToolBar().get()));
}

TEST_F(WebPageTest, ButtonsFollowTheHistoryAndTheSpinnerStandsInForReload) {
  open(server.url("/a"));
  // Loading from the start: spinner where reload was, back and forward off.
  EXPECT_TRUE(loading());
  EXPECT_FALSE(page->webBack()->isEnabled());
  EXPECT_FALSE(page->webForward()->isEnabled());
  // After the first load there is still no history in either direction.
  ASSERT_TRUE(waitIdle());
  EXPECT_FALSE(page->webBack()->isEnabled());
  EXPECT_FALSE(page->webForward()->isEnabled());

  // Following a link adds a history entry, so back comes on and forward stays off.
  tapLink("page B");
  EXPECT_TRUE(loadingAfterTap);
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(page->webView()->currentUrl(), server.url("/b"));
  EXPECT_TRUE(page->webBack()->isEnabled());
  EXPECT_FALSE(page->webForward()->isEnabled());

  // Going back to the first entry turns back off and forward on.
  tapButton(page->webBack());
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(page->webView()->currentUrl(), server.url("/a"));
  EXPECT_FALSE(page->webBack()->isEnabled());
  EXPECT_TRUE(page->webForward()->isEnabled());

  tapButton(page->webForward());
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(page->webView()->currentUrl(), server.url("/b"));
}

TEST_F(WebPageTest, AMoveWithinThePageLoadsNothingAndEndsIdle) {
  html("/long", "<p><a href='#end'>to the end</a></p><p id='end'>end</p>");
  open(server.url("/long"));
  ASSERT_TRUE(waitIdle());
  // The count is taken after the first load, so only a request caused by the tap could raise it.
  size_t requests = server.requestCount();
  tapLink("to the end");
  EXPECT_TRUE(idle());  // no finish or failure comes for it, yet the spinner stopped
  EXPECT_EQ(page->webView()->currentUrl(), server.url("/long#end"));
  EXPECT_TRUE(page->webBack()->isEnabled());
  // The fragment move fetched nothing, yet it counts as a history entry, which is why back is
  // enabled.
  EXPECT_EQ(server.requestCount(), requests);
}

TEST_F(WebPageTest, StoreLinksGoToTheSystemButRedirectsThereLoad) {
  open(server.url("/a"));
  ASSERT_TRUE(waitIdle());
  // This is the same address as the store link on page A.
  std::string store = "http://" + QVWebPageViewController::appStoreHost() + "/app/id1";
  size_t requests = server.requestCount();

  tapLink("the store");
  EXPECT_TRUE(idle());  // no spinner
  // Lets queued work run before the recorded URLs are read.
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(kit::SystemOpener::recordedURLs(), std::vector<std::string>{store});
  // The store link leaves the web view on /a and sends no request to the server.
  EXPECT_EQ(page->webView()->currentUrl(), server.url("/a"));
  EXPECT_EQ(server.requestCount(), requests);

  // Reached by a redirect, the same address is shown in the page.
  kit::SystemOpener::clearRecordedURLs();
  // /go answers with a 302 to the store address. Because the store host is routed here, /app/id1
  // then serves a page, so a redirect is shown in the web view while a tapped link is not.
  server.on("GET", "/go", Reply::withStatus(302).header("Location", store));
  server.on("GET", "/app/id1", Reply::ok("<p>store page</p>", "text/html"));
  // Setting the address on a screen whose view is built starts a load at once.
  page->setUrlString(server.url("/go"));
  EXPECT_TRUE(loading());
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(page->webView()->currentUrl(), store);
  EXPECT_TRUE(kit::SystemOpener::recordedURLs().empty());
}

TEST_F(WebPageTest, AFailedLoadStopsTheSpinnerAndReloadTriesAgain) {
  // The first load fails with no document at all, yet the toolbar must still return to idle.
  kit::HttpClient::setSimulatesNoConnection(true);
  open(server.url("/a"));
  ASSERT_TRUE(waitIdle());
  // Connection simulation is switched off before reload, so the retry reaches the server and gets
  // page A's title.
  kit::HttpClient::setSimulatesNoConnection(false);
  EXPECT_EQ(page->webView()->document(), nullptr);

  tapButton(page->webRefresh());
  EXPECT_TRUE(loadingAfterTap);
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(page->webView()->title(), "A");

  // Text that is no address loads nothing.
  size_t requests = server.requestCount();
  // Text that does not parse as an address leaves the screen idle and sends no request.
  page->setUrlString("not an address");
  EXPECT_TRUE(idle());
  EXPECT_EQ(server.requestCount(), requests);
}

// Whatever ends a load, the spinner stops and the user is told why, in the words the
// share logins use for a missing network and for a host that cannot be reached.
TEST_F(WebPageTest, AFailedLoadSaysWhyWhateverTheError) {
  // The delayed reply only matters to the time-out case, which moves the clock past
  // kDefaultTimeout before this reply can arrive.
  server.on("GET", "/slow", Reply::delayed(600));
  server.on("GET", "/broken", Reply::withStatus(500));
  // `style` is the toast style the page must show for that failure, compared as a number.
  struct Case {
    const char* what;
    std::string address;
    int style;
    double wait;  // on the clock, past the page's time-out
  };
  server.on("GET", "/gone", Reply::closed());
  const Case cases[] = {
      {"no connection", server.url("/a"), 3, 0},               // 无网络
      {"host not found", "http://nowhere.qv.invalid/", 4, 0},  // 连接超时
      {"timed out", server.url("/slow"), 4, kit::WebView::kDefaultTimeout + 1},  // 连接超时
      {"connection dropped", server.url("/gone"), 10, 0},      // 加载失败
      {"server error", server.url("/broken"), 10, 0},          // 加载失败
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the no-connection case, style 3, simulates a missing network. It is switched off again
    // after the load, so the next case starts connected.
    kit::HttpClient::setSimulatesNoConnection(c.style == 3);
    // The previous pass removed its view from the window, so each case starts with one screen.
    open(c.address);
    EXPECT_TRUE(loading());
    // Every case advances by 0 except the time-out case, which goes one unit past kDefaultTimeout.
    advance(c.wait);
    ASSERT_TRUE(waitIdle());
    kit::HttpClient::setSimulatesNoConnection(false);
    ASSERT_NE(page->loadFailureToast(), nullptr);
    EXPECT_EQ(page->loadFailureToast()->style(), c.style);
    // The toast must not take input.
    EXPECT_FALSE(page->loadFailureToast()->isUserInteractionEnabled());  // the page stays usable
    advance(2);
    EXPECT_EQ(page->loadFailureToast(), nullptr);  // it fades by itself
    page->view()->removeFromSuperview();
  }
  // A page that loads, and a load the user stops, say nothing.
  open(server.url("/a"));
  // A load stopped by the user must end idle with no toast. The successful load of /b that follows
  // must not show one either.
  page->webView()->stopLoading();
  EXPECT_TRUE(idle());
  page->setUrlString(server.url("/b"));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(page->loadFailureToast(), nullptr);
}

TEST_F(WebPageTest, TitleAndAddressSetAfterTheViewIsBuiltTakeEffectAtOnce) {
  open(server.url("/a"));
  QVLabel* title = nullptr;
  // The title label is taken to be a QVLabel among the navigation bar's direct subviews. If there
  // are several, the last one wins.
  for (auto& v : page->qvNavigationBar()->subviews())
    if (auto* l = dynamic_cast<QVLabel*>(v.get())) title = l;
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Vistrel使用技巧");
  // Setting the title after the view exists must update both the label and the getter straight
  // away.
  page->setTitleString("新标题");
  EXPECT_EQ(title->text(), "新标题");
  EXPECT_EQ(page->titleString(), "新标题");
}

TEST_F(WebPageTest, TheBackButtonRunsTheHookAndLeavesTheStack) {
  // The subclass overrides the backToFather hook and counts its calls.
  struct Detail : QVWebPageViewController {
    int left = 0;
    void backToFather() override { ++left; }
  };
  auto root = std::make_shared<kit::ViewController>();
  auto nav = std::make_shared<kit::NavigationController>(root);
  // The navigation controller's own bar is hidden, so only the page's bars are on screen.
  nav->setNavigationBarHidden(true);
  window->addSubview(nav->view());
  auto detail = std::make_shared<Detail>();
  detail->setUrlString(server.url("/b"));
  nav->pushViewController(detail, false);
  // Waits only for the web view to stop loading, since `page` is not set in this test and idle()
  // cannot be used.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !detail->webView()->isLoading(); }, 10));

  tapButton(detail->backButton());
  // One unit of clock lets the pop finish. The stack must then hold the root alone, and the hook
  // must have run exactly once.
  advance(1);
  EXPECT_EQ(detail->left, 1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(WebPageTest, RendersASimplePage) {
  html("/look", R"(<title>Tips</title><h1>拍照小技巧</h1>
    <p>Hold the camera <b>steady</b> and tap to focus. 轻点屏幕对焦，保持相机稳定。</p>
    <ul><li>Use the <a href="/b">night mode</a> after dark</li><li>Try the ink wash look</li></ul>
    <hr><form><input name="q" placeholder="搜索技巧"><button>Search</button></form>)");
  open(server.url("/look"));
  ASSERT_TRUE(waitIdle());
  // Renders the whole window at scale 2. The only check is that the image is not empty.
  kit::Image shot = kit::renderViewToImage(*window, 2);
  ASSERT_FALSE(shot.isEmpty());
  // Written out for a person to look at when asked for.
  if (const char* dir = std::getenv("QV_SCREENSHOT_DIR"))
    kit::writeFileAtomic(kit::joinPath(dir, "webpage.png"), kit::encodePNG(shot), 0644);
}
