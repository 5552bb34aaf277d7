/*
 * Drives the settings "about" page and the product-website page pushed from it through a window, a
 * navigation controller and a backend double. The page checks its layout at the two screen
 * heights, the update check against a good reply and a refused connection, the replayed welcome
 * pages, and the statistics records it leaves behind. WebsiteTest runs the site on a loopback
 * server and checks language, history, store links and three kinds of load failure. Each test
 * calls open() to push a fresh page, and loops pop it again before the next pass.
 */
#include <gtest/gtest.h>

#include "app/base/QVSettingManager.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVNotifyButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSquareTips.h"
#include "app/settings/pages/SettingAboutUs.h"
#include "app/settings/pages/SettingWebSite.h"
#include "platform/foundation/HttpClient.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextLayout.h"
#include "platform/web/WebView.h"
#include "tests/app/settings/screens/ScreensFixture.h"

using namespace screens_test;
using kit_test::BackendDouble;

namespace {

class AboutPageTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    root = std::make_shared<kit::ViewController>();
    nav = std::make_shared<kit::NavigationController>(root);
    nav->setNavigationBarHidden(true);  // the program's screens draw their own bars
    window->addSubview(nav->view());
  }
  void TearDown() override {
    // The navigation view is detached from the window before the page and controller are released,
    // so the window holds no views of controllers that are going away.
    if (nav) nav->view()->removeFromSuperview();
    about.reset();
    nav.reset();
    ScreensTest::TearDown();
  }
  // Pushes without animation and lays the window out, so frames can be read at once.
  void open() {
    about = std::make_shared<SettingAboutUs>();
    nav->pushViewController(about, false);
    window->layoutIfNeeded();
  }
  // The page counts as busy while its progress view is shown.
  bool spinning() const { return !about->processView()->isHidden(); }

  std::shared_ptr<kit::ViewController> root;
  std::shared_ptr<kit::NavigationController> nav;
  std::shared_ptr<SettingAboutUs> about;
};

TEST_F(AboutPageTest, ButtonsStandByScreenHeightWithTheDotsRightOfTheTitles) {
  for (double height : {480.0, 568.0}) {
    SCOPED_TRACE(height);
    useScreenHeight(height);
    open();
    // Only the buttons' top edge depends on the height. At 568 the three buttons sit at 260, 318
    // and 376, each 50 high, leaving 8 between them.
    const double top = height == 480 ? 220 : 260;
    EXPECT_EQ(about->btnAboutUpdate()->frame(), kit::Rect(38, top, 245, 50));
    EXPECT_EQ(about->btnAboutWeb()->frame(), kit::Rect(38, top + 58, 245, 50));
    EXPECT_EQ(about->btnAboutWelcom()->frame(), kit::Rect(38, top + 116, 245, 50));
    EXPECT_EQ(about->labAboutWeb()->center(), (kit::Point{160, top + 58 + 25}));
    const double w = kit::measureText("检查更新", QVLabel::fontOfLabelStyle(14)).width;
    // The notice dot starts half the title's width right of the button's centre, 10 down. The
    // button's centre is 245 / 2 = 122.5, so the dot's x is 122.5 + w / 2.
    EXPECT_EQ(about->btnAboutUpdate()->notifyView()->frame().origin, (kit::Point{245 / 2.0 + w / 2, 10}));
    // The group view sits 20 below the last button: at 568 that is 376 + 50 + 20 = 446.
    EXPECT_EQ(about->qunView()->frame().y(), top + 116 + 50 + 20);
    EXPECT_NEAR(about->qunView()->frame().midX(), 160, 0.5);
    EXPECT_EQ(about->copyright()->center(), (kit::Point{160, height - 30}));
    // The page is popped so the next height starts from the root alone.
    nav->popViewControllerAnimated(false);
  }
}

TEST_F(AboutPageTest, CheckForUpdatesShowsTheAnswerOrTheFailure) {
  backend->setCheckReply("/appver", BackendDouble::vistrelDocument(
                                        {{{"title", "已是最新版本"}, {"message", "2.1"}, {"undo", "知道了"}}}));
  // A pending notice 1 is added so the test can see the update button clear it.
  flags()->addNotify(1);
  open();
  tapView(about->btnAboutUpdate());
  EXPECT_EQ(flags()->getNotifyStatus(1), 0);  // the button clears its notice
  EXPECT_TRUE(spinning());
  // The whole page ignores touches while the check runs.
  EXPECT_FALSE(about->view()->isUserInteractionEnabled());
  // The wait gives up after 10 s. ASSERT stops the test there rather than reading an alert that
  // never came.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !spinning(); }, 10));
  EXPECT_TRUE(about->view()->isUserInteractionEnabled());
  // A successful check leaves exactly one record, 43, with the value "0".
  EXPECT_EQ(recordIds(), std::vector<int>{43});
  EXPECT_EQ(lastValueOf(43), "0");
  ASSERT_TRUE(visibleAlert());
  EXPECT_EQ(visibleAlert()->title(), "已是最新版本");
  choose(0);

  // The second tap reuses the same page, with the backend now refusing connections, to reach the
  // failure alert.
  backend->refuseConnections();
  tapView(about->btnAboutUpdate());
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !spinning(); }, 10));
  ASSERT_TRUE(visibleAlert());
  EXPECT_EQ(visibleAlert()->title(), "检查更新失败");
  EXPECT_EQ(visibleAlert()->message(), "网络连接失败");
  EXPECT_EQ(buttonTitles(*visibleAlert()), std::vector<std::string>{"确定"});
  // The failure adds no record with a different value.
  EXPECT_EQ(lastValueOf(43), "0");
}

TEST_F(AboutPageTest, ReplayedWelcomePagesSlideInAndLeaveThePageAsItWas) {
  // The flag starts false so the test can see that tapping the button turns it on.
  QVSettingManager::setUserDefaultsWithBOOLValue("app_firstStart", false);
  open();
  const auto before = about->view()->subviews();
  tapView(about->btnAboutWelcom());
  EXPECT_TRUE(QVSettingManager::getBOOLUserDefaults("app_firstStart"));
  ASSERT_TRUE(about->welcomePage());
  EXPECT_EQ(about->welcomePage()->frame().x(), 0);  // the model is at rest at once
  // The model frame is already at x 0, while what is drawn starts one screen width to the right: a
  // centre of 320 + 160 on a 320-wide screen.
  EXPECT_EQ(about->welcomePage()->presentationState().center.x, 320 + 160);
  advance(0.15);
  // After 0.15 s the drawn centre has moved halfway, to 320.
  EXPECT_NEAR(about->welcomePage()->presentationState().center.x, 160 + 160, 1);
  advance(0.2);
  about->welcomePage()->hiddenWithAnimation(true);
  advance(1);
  // Hiding the welcome pages removes them entirely, leaving the same subviews as before the tap.
  EXPECT_EQ(about->view()->subviews(), before);
  EXPECT_EQ(about->welcomeCount(), 1);
}

TEST_F(AboutPageTest, LeavingRecordsWhatWasUsed) {
  struct Case {
    int welcome, web;
    std::vector<int> records;
  };
  // Record 47 is always written on leaving. 49 follows only if the welcome pages were shown and 48
  // only if the site was opened, and 49 comes before 48 when both are present. For {2, 1} the ids
  // are 47, 49, 48.
  for (const auto& c : std::vector<Case>{{0, 0, {47}}, {1, 0, {47, 49}}, {0, 2, {47, 48}}, {2, 1, {47, 49, 48}}}) {
    Statistics::resetForTesting();
    open();
    for (int i = 0; i < c.welcome; i++) about->btnWelcomPage();
    for (int i = 0; i < c.web; i++) {
      // Each site visit is pushed, given a second to settle and popped, so the page is on top
      // again for the next press.
      about->btnAboutUsWebPressed();
      advance(1);
      nav->popViewControllerAnimated(false);
    }
    about->backToSetting();
    advance(1);
    EXPECT_EQ(recordIds(), c.records);
    // Records 48 and 49 carry the number of presses as text, for example "2" for two site visits,
    // and are absent ("") when there were none.
    EXPECT_EQ(lastValueOf(48), c.web ? std::to_string(c.web) : "");
    EXPECT_EQ(lastValueOf(49), c.welcome ? std::to_string(c.welcome) : "");
    // Leaving pops the page back to the root.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
  }
}

TEST_F(AboutPageTest, Screenshots) {
  // Notice 5 is added so the screenshots show a notice dot.
  flags()->addNotify(5);
  for (int mode : {0, 1}) {
    useSkin(mode);
    open();
    saveScreenshot("about_" + skinName(mode) + ".png");
    nav->popViewControllerAnimated(false);
  }
  // After both skins have been drawn, every bundle image they asked for must have been found.
  expectEveryBundleImageFound();
}

// The product website, served on loopback.
class WebsiteTest : public AboutPageTest {
 protected:
  void SetUp() override {
    AboutPageTest::SetUp();
    // The website address points at a name under .invalid that the loopback server takes over,
    // along with the store host, so no request leaves the machine.
    kit::Bundle::setInfoValueForTesting("ProductWebsiteURL", kit::Value("http://site.qv.invalid/"));
    site.takeOverHost("site.qv.invalid");
    site.takeOverHost(QVWebPageViewController::appStoreHost());
    // The home page links to a second site page and to the store, which lets one test cover both
    // history and links handed to the system.
    site.on("GET", "/", kit_test::Reply::ok(
                            "<title>Vistrel</title><h1>Vistrel 相机</h1><p>好看的照片，随手拍。</p>"
                            "<p><a href='/more'>更多介绍</a> · <a href='http://" +
                                QVWebPageViewController::appStoreHost() + "/app/vistrel'>去商店下载</a></p>",
                            "text/html; charset=utf-8"));
    site.on("GET", "/more", kit_test::Reply::ok("<p>滤镜、拼图、美颜。</p>", "text/html; charset=utf-8"));
  }
  std::shared_ptr<SettingWebSite> openSite() {
    open();
    about->btnAboutUsWebPressed();
    advance(1);
    // The site page should be the top controller. If it has another type the cast yields null,
    // EXPECT records the failure and callers ASSERT on the result.
    auto page = std::dynamic_pointer_cast<SettingWebSite>(nav->viewControllers().back());
    EXPECT_TRUE(page);
    return page;
  }
  // Waits up to 10 s for the web view to stop loading and the spinner to stop.
  static bool idle(SettingWebSite& page) {
    return kit::RunLoop::main().runUntil(
        [&] { return !page.webView()->isLoading() && !page.processView()->isAnimating(); }, 10);
  }
  // Finds the link by its visible text and taps the window point under its centre, then lets a
  // second pass.
  void tapLink(SettingWebSite& page, const std::string& text) {
    for (auto& link : page.webView()->links())
      if (link.text == text) {
        kit::Point p = page.webView()->convertPointToView(link.frame.center(), nullptr);
        down(p);
        up(p);
        advance(1);
        return;
      }
    ADD_FAILURE() << "no link " << text;
  }
  kit_test::LoopbackServer site;
};

TEST_F(WebsiteTest, LoadsTheSiteWithTheLanguageAndFollowsTheHistory) {
  auto page = openSite();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->attentionType(), 2);
  EXPECT_EQ(page->titleString(), "Vistrel官网");
  EXPECT_EQ(page->webForward()->frame(), kit::Rect(71, 2, 50, 50));
  ASSERT_TRUE(idle(*page));
  ASSERT_GE(site.requests().size(), 1u);
  // The first request asks for the root with the app's language as the lang query.
  EXPECT_EQ(site.requests()[0].target, "/?lang=zh-Hans");
  EXPECT_EQ(about->vistrelCount(), 1);

  // A store link goes to the system opener, and the web view stays on the home page.
  tapLink(*page, "去商店下载");
  EXPECT_EQ(kit::SystemOpener::recordedURLs(),
            std::vector<std::string>{"http://" + QVWebPageViewController::appStoreHost() + "/app/vistrel"});
  EXPECT_EQ(page->webView()->currentUrl(), "http://site.qv.invalid/?lang=zh-Hans");

  tapLink(*page, "更多介绍");
  ASSERT_TRUE(idle(*page));
  // After following an in-site link, back is enabled and forward is not; going back reverses both.
  EXPECT_TRUE(page->webBack()->isEnabled());
  EXPECT_FALSE(page->webForward()->isEnabled());
  tapView(page->webBack());
  advance(1);
  ASSERT_TRUE(idle(*page));
  EXPECT_EQ(page->webView()->currentUrl(), "http://site.qv.invalid/?lang=zh-Hans");
  EXPECT_FALSE(page->webBack()->isEnabled());
  EXPECT_TRUE(page->webForward()->isEnabled());
}

TEST_F(WebsiteTest, AFailedLoadStopsTheSpinnerAndOffersRefresh) {
  // The server closes the connection without answering, which counts as a site failure and gives
  // the "load failed" toast.
  site.on("GET", "/", kit_test::Reply::closed());
  auto page = openSite();
  ASSERT_TRUE(page);
  ASSERT_TRUE(idle(*page));
  EXPECT_FALSE(page->processView()->isAnimating());
  EXPECT_FALSE(page->webRefresh()->isHidden());
  EXPECT_FALSE(page->webBack()->isEnabled());
  ASSERT_NE(page->loadFailureToast(), nullptr) << "the network is there; the site failed";
  EXPECT_EQ(page->loadFailureToast()->style(), 10);  // "加载失败"
  nav->popToRootViewControllerAnimated(false);

  // A name that does not resolve, as on a network without name service.
  kit::HttpClient::removeHostOverride("site.qv.invalid");
  // The host override is gone, so opening now fails on name lookup and shows the timeout toast
  // instead.
  page = openSite();
  ASSERT_TRUE(page);
  ASSERT_TRUE(idle(*page));
  ASSERT_NE(page->loadFailureToast(), nullptr);
  EXPECT_EQ(page->loadFailureToast()->style(), 4);  // "连接超时"
  EXPECT_FALSE(page->webRefresh()->isHidden());
}

TEST_F(WebsiteTest, OfflineTheSiteTellsThereIsNoNetworkAndStaysUsable) {
  // The network is missing only while the page opens. It is restored before waiting, so the later
  // refresh can reach the site.
  kit::HttpClient::setSimulatesNoConnection(true);
  auto page = openSite();
  kit::HttpClient::setSimulatesNoConnection(false);
  ASSERT_TRUE(page);
  ASSERT_TRUE(idle(*page));
  ASSERT_NE(page->loadFailureToast(), nullptr);
  EXPECT_EQ(page->loadFailureToast()->style(), 3);  // "无网络"
  EXPECT_FALSE(page->processView()->isAnimating());
  // The toast goes away within 2 s, and the page stays usable.
  advance(2);
  EXPECT_EQ(page->loadFailureToast(), nullptr);
  // Refresh, with the network back, loads the site.
  tapView(page->webRefresh());
  ASSERT_TRUE(idle(*page));
  EXPECT_FALSE(site.requests().empty());
}

TEST_F(WebsiteTest, Screenshots) {
  for (int mode : {0, 1}) {
    useSkin(mode);
    auto page = openSite();
    ASSERT_TRUE(page);
    ASSERT_TRUE(idle(*page));
    saveScreenshot("website_" + skinName(mode) + ".png");
    nav->popToRootViewControllerAnimated(false);
  }
  expectEveryBundleImageFound();
}

}  // namespace
