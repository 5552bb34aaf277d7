// The settings page: its sections per UI language, the notice dots, the skin row, the
// rating alert, the wipe, the follow rows' logins and what leaving records.
#include <gtest/gtest.h>

#include "app/base/QVDevice.h"
#include "app/base/Recorder.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVNotifyButton.h"
#include "app/frame/QVToolBar.h"
#include "app/frame/QVView.h"
#include "app/settings/filterlib/QVFilterLibraryViewController.h"
#include "app/settings/pages/CameraSettingController.h"
#include "app/settings/pages/QVSettingShareAccountManage.h"
#include "platform/ui/Switch.h"
#include "app/share/ShareServices.h"
#include "platform/services/SystemOpener.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextLayout.h"
#include "tests/app/settings/screens/ScreensFixture.h"

using namespace screens_test;

namespace {

// A login that counts its calls; the test reports its results through the delegate.
struct FakeLogin : ShareLoginBase {
  // Points at a counter owned by the test body, which must outlive every login the factory hands
  // out.
  int* logins;
  // Optional: a null pointer leaves logouts uncounted.
  int* logouts = nullptr;
  explicit FakeLogin(int* counter, int* outs = nullptr) : logins(counter), logouts(outs) {}
  void shareLogin() override { ++*logins; }
  void shareLoginOut() override {
    if (logouts) ++*logouts;
  }
};

// Each test opens the page through open(). TearDown detaches the window's root before dropping
// page and navigation, then drains the run loop, so deferred work from them finishes before the
// share services are reset.
class SettingsPageTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    QVPushStatic::registerArchiveClass();
    // Clears logins registered by earlier tests, so each test's registerLogin factories are the
    // only ones present.
    ShareServices::resetForTesting();
  }
  void TearDown() override {
    window->setRootViewController(nullptr);
    page.reset();
    nav.reset();
    kit::RunLoop::main().runUntilIdle();
    ShareServices::resetForTesting();
    ScreensTest::TearDown();
  }
  // Builds an empty root under a hidden-bar navigation controller and pushes a fresh page without
  // animation. Each call replaces root, nav and page, so tests that open twice first detach the
  // window's root.
  void open() {
    root = std::make_shared<kit::ViewController>();
    nav = std::make_shared<kit::NavigationController>(root);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    page = std::make_shared<CameraSettingController>();
    nav->pushViewController(page, false);
    window->layoutIfNeeded();
    // A short tick lets work queued by the push and layout run before the test inspects the page.
    advance(0.01);
  }
  void tapRow(const std::string& title) {
    QVButton* b = page->rowButton(title);
    // ASSERT only returns from this helper; the caller's test goes on, with the failure already
    // recorded.
    ASSERT_NE(b, nullptr) << title;
    tapView(b);
    // Half a second lets the row's alert, push or switch animation finish before the next check.
    advance(0.5);
  }
  static std::string barTitle(const kit::View& bar) {
    // Only direct subviews are searched, and the first label found wins; a bar with none gives an
    // empty string.
    for (auto& v : bar.subviews())
      if (auto* label = dynamic_cast<QVLabel*>(v.get())) return label->text();
    return {};
  }
  // Reads statistic recorder 21's counter; opening the page once should raise it to 1.
  int counter21() { return Statistics::instance().getStatRecorderByID(21)->count; }
  static std::vector<std::string> lines(int id) {
    std::vector<std::string> out;
    for (auto& line : Statistics::instance().pendingLines())
      if (line.rfind("[" + std::to_string(id) + ",", 0) == 0) out.push_back(line);
    return out;
  }

  std::shared_ptr<kit::ViewController> root;
  std::shared_ptr<kit::NavigationController> nav;
  std::shared_ptr<CameraSettingController> page;
};

TEST_F(SettingsPageTest, SectionsAndRowsFollowTheUILanguage) {
  struct Case {
    const char* language;
    size_t sections, lastRows;
    bool tips, recommend;
  };
  // Chinese gets four sections with six rows in the last, English three with five, and only
  // Chinese has the tips and recommend rows.
  for (const Case& c : {Case{"zh-Hans", 4, 6, true, true}, Case{"en", 3, 5, false, false}}) {
    setLanguage(c.language);
    open();
    EXPECT_EQ(page->sections().size(), c.sections) << c.language;
    EXPECT_EQ(page->sections().back().size(), c.lastRows) << c.language;
    EXPECT_EQ(page->rowButton("Vistrel使用技巧") != nullptr, c.tips);
    EXPECT_EQ(page->rowButton("推荐给好友") != nullptr, c.recommend);
    // Sections 19 apart, 48 a row, the content always taller than the view.
    double y = 0;
    for (size_t s = 0; s < page->sections().size(); ++s) {
      y += 19;
      // Each section sits 19 below the previous one, inset 13 and 294 wide, 48 per row. A first
      // section of 3 rows spans y 19–163, and the next starts at 182.
      EXPECT_EQ(page->sectionViews()[s]->frame(), kit::Rect(13, y, 294, page->sections()[s].size() * 48.0));
      y += page->sections()[s].size() * 48.0;
    }
    // At least one point taller than the view keeps the page scrollable even when its rows would
    // fit.
    EXPECT_GE(page->scrollView()->contentSize().height, page->scrollView()->bounds().height() + 1);
    window->setRootViewController(nullptr);
    page.reset();
  }
}

TEST_F(SettingsPageTest, NoticeDotsStandRightAfterTheirTitles) {
  open();
  // A throwaway label styled 14 supplies the font the row titles are drawn with.
  QVLabel probe;
  probe.setLabelStyle(14);
  for (const char* title : {"设置滤镜特效管理", "Vistrel使用技巧", "关注Vistrel的新浪微博", "关注Vistrel的Harlune微博",
                            "关于Vistrel"}) {
    auto* button = dynamic_cast<QVNotifyButton*>(page->rowButton(title));
    ASSERT_NE(button, nullptr) << title;
    double w = kit::measureText(title, probe.font()).width;
    // The dot starts 53 plus the title's measured width from the row's left and 8 from its top: a
    // title 100 wide puts it at (153, 8).
    EXPECT_EQ(button->notifyView()->frame().origin, (kit::Point{53 + w, 8})) << title;
  }
  // The skin row is a plain button, not a notify button, so it has no dot.
  EXPECT_EQ(dynamic_cast<QVNotifyButton*>(page->rowButton("一键换肤")), nullptr);
  EXPECT_EQ(counter21(), 1);
}

TEST_F(SettingsPageTest, TheSkinRowNamesTheOtherSkinAndSwitches) {
  open();
  // The label names the skin the row switches to, so it changes after every switch.
  EXPECT_EQ(page->skinColorLabel()->text(), "可爱粉");
  tapRow("一键换肤");
  EXPECT_EQ(QVSkinFactory::getCurrentSkinMode(), 1);
  EXPECT_EQ(page->skinColorLabel()->text(), "时尚黑");
  // Statistic 44 records the skin mode chosen.
  EXPECT_EQ(lastValueOf(44), "1");
}

TEST_F(SettingsPageTest, RatingOpensTheReviewPageOnlyOnYes) {
  open();
  tapRow("鼓励一下Vistrel");
  ASSERT_TRUE(visibleAlert());
  EXPECT_EQ(buttonTitles(*visibleAlert()), (std::vector<std::string>{"好的", "暂不"}));
  // The second button declines: statistic 41 records 0 and no address is opened.
  choose(1);
  EXPECT_EQ(lastValueOf(41), "0");
  EXPECT_TRUE(kit::SystemOpener::recordedURLs().empty());
  tapRow("鼓励一下Vistrel");
  choose(0);
  EXPECT_EQ(lastValueOf(41), "1");
  // Accepting opens exactly the address stored under the AppStoreReviewURL info key.
  EXPECT_EQ(kit::SystemOpener::recordedURLs(),
            (std::vector<std::string>{kit::Bundle::infoString("AppStoreReviewURL")}));
}

TEST_F(SettingsPageTest, TheWipeAreaExistsOnlyOutsidePublishBuildsAndResetsTheSettings) {
  // With PublishTag true the page builds no wipe button at all.
  kit::Bundle::setInfoValueForTesting("PublishTag", kit::Value(true));
  open();
  EXPECT_EQ(page->wipeButton(), nullptr);
  window->setRootViewController(nullptr);
  page.reset();

  kit::Bundle::setInfoValueForTesting("PublishTag", kit::Value(false));
  QVSettingManager::setUserDefaultsWithIntValue("filter_library_nomral", 2);
  open();
  ASSERT_NE(page->wipeButton(), nullptr);
  EXPECT_EQ(page->wipeButton()->frame(), kit::Rect(260, 0, 50, 50));
  tapView(page->wipeButton());
  ASSERT_TRUE(visibleAlert());
  EXPECT_EQ(visibleAlert()->title(), "警告");
  // Cancelling leaves the stored value at 2.
  choose(0);  // "取消"
  EXPECT_EQ(QVSettingManager::getIntUserDefaults("filter_library_nomral"), 2);
  tapView(page->wipeButton());
  choose(1);  // "继续"
  // Continuing resets the stored settings, bringing this key back to 0.
  EXPECT_EQ(QVSettingManager::getIntUserDefaults("filter_library_nomral"), 0);
}

TEST_F(SettingsPageTest, FollowRowsLogInFirstAndLeavingCountsThePresses) {
  int sinaLogins = 0, microblogLogins = 0;
  // Both factories return logins that only count calls, so no login ever reports back and every
  // tap starts a new one.
  ShareServices::registerLogin(4, [&] { return std::make_shared<FakeLogin>(&sinaLogins); });
  ShareServices::registerLogin(3, [&] { return std::make_shared<FakeLogin>(&microblogLogins); });
  open();
  tapRow("关注Vistrel的新浪微博");
  tapRow("关注Vistrel的新浪微博");
  EXPECT_EQ(sinaLogins, 2);
  // The page itself receives the login results.
  EXPECT_EQ(page->shareLoginControl()->delegate(), page.get());
  tapView(page->backButton());
  advance(1);
  // Leaving writes statistic 45 with the number of presses on the service-4 row.
  EXPECT_EQ(lastValueOf(45), "2");
  // The service-3 row was never pressed, so statistic 46 is absent, not written as zero.
  EXPECT_TRUE(lines(46).empty());  // no press, no record
  EXPECT_EQ(microblogLogins, 0);
}

TEST_F(SettingsPageTest, RowsOpenTheirPages) {
  open();
  tapRow("设置滤镜特效管理");
  EXPECT_NE(dynamic_cast<QVFilterLibraryViewController*>(nav->topViewController()), nullptr);
}

TEST_F(SettingsPageTest, Screenshots) {
  for (const char* language : {"zh-Hans", "en"}) {
    for (int skin : {0, 1}) {
      setLanguage(language);
      useSkin(skin);
      open();
      advance(1);
      // Four images, one per language and skin, named by the language's first letter and the
      // skin's name.
      saveScreenshot(std::string("settings_page_") + (language[0] == 'z' ? "zh" : "en") + "_" + skinName(skin) +
                     ".png");
      // Detaching and dropping the page before the next open() keeps one screen per capture.
      window->setRootViewController(nullptr);
      page.reset();
    }
  }
}

// --- The share-account page

class ShareAccountPageTest : public SettingsPageTest {
 protected:
  // Same steps as open(), but pushes the share-account page into the fresh stack.
  void openAccounts() {
    root = std::make_shared<kit::ViewController>();
    nav = std::make_shared<kit::NavigationController>(root);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    accounts = std::make_shared<QVSettingShareAccountManage>();
    nav->pushViewController(accounts, false);
    window->layoutIfNeeded();
    advance(0.01);
  }
  void TearDown() override {
    window->setRootViewController(nullptr);
    // The account page is dropped before the base TearDown, which only knows about the settings
    // page.
    accounts.reset();
    SettingsPageTest::TearDown();
  }
  std::vector<int> services() {
    std::vector<int> out;
    // Service ids in on-screen row order.
    for (auto& row : accounts->rows()) out.push_back(row.service);
    return out;
  }
  // Precondition: the service has a row on the page; rowOf's result is dereferenced unchecked.
  kit::Switch& toggle(int service) { return *accounts->rowOf(service)->toggle; }
  std::shared_ptr<QVSettingShareAccountManage> accounts;
};

TEST_F(ShareAccountPageTest, RowsFollowTheUILanguage) {
  openAccounts();
  // Chinese lists services 4, 3, 5, 6, 7; English lists 10, 4, 3, 5.
  EXPECT_EQ(services(), (std::vector<int>{4, 3, 5, 6, 7}));
  EXPECT_EQ(barTitle(*accounts->topBar()), "分享账号管理");
  window->setRootViewController(nullptr);
  accounts.reset();
  setLanguage("en");
  openAccounts();
  EXPECT_EQ(services(), (std::vector<int>{10, 4, 3, 5}));
  EXPECT_GE(accounts->scrollView()->contentSize().height, accounts->scrollView()->bounds().height() + 1);
}

TEST_F(ShareAccountPageTest, ASwitchStartsTheLoginAndShowsTheStoredStateAgain) {
  int sinaLogins = 0, microblogLogins = 0;
  ShareServices::registerLogin(4, [&] { return std::make_shared<FakeLogin>(&sinaLogins); });
  ShareServices::registerLogin(3, [&] { return std::make_shared<FakeLogin>(&microblogLogins); });
  openAccounts();
  EXPECT_FALSE(toggle(4).isOn());
  tapView(&toggle(4));
  EXPECT_EQ(sinaLogins, 1);
  // The switch turns on as the login starts, before any result.
  EXPECT_TRUE(toggle(4).isOn());
  EXPECT_EQ(accounts->shareLoginControl()->delegate(), accounts.get());
  // A second change within half a second is not taken.
  tapView(&toggle(3));
  // The service-3 tap comes within half a second of the first, so its login never starts.
  EXPECT_EQ(microblogLogins, 0);
  advance(0.31);
  EXPECT_FALSE(toggle(4).isOn());  // Sina is not logged in: the switch goes back
  advance(0.2);
  // 0.51 s after the first change, a new one is taken and starts the service-3 login.
  tapView(&toggle(3));
  EXPECT_EQ(microblogLogins, 1);
  advance(1);
  EXPECT_TRUE(toggle(3).isOn());  // its login runs on this page; the switch stays
  // A time-out shows toast 4 and leaves the switch as set.
  accounts->shareDidLoginTimeOut(*accounts->shareLoginControl());
  EXPECT_TRUE(toggle(3).isOn());
  // The time-out toast blocks touches on the page.
  EXPECT_FALSE(accounts->view()->isUserInteractionEnabled());
  // Coming back to the page reads the rows again.
  accounts->viewWillAppear(false);
  // Re-reading the stored state turns the switch off again, since no login ever succeeded.
  EXPECT_FALSE(toggle(3).isOn());
  advance(5);
  // Five seconds later the toast is gone and touches work again.
  EXPECT_TRUE(accounts->view()->isUserInteractionEnabled());
}

TEST_F(ShareAccountPageTest, Screenshots) {
  for (int skin : {0, 1}) {
    useSkin(skin);
    openAccounts();
    advance(1);
    saveScreenshot("settings_share_accounts_" + skinName(skin) + ".png");
    // Each skin gets a fresh page, so the capture reflects that skin from its first layout.
    window->setRootViewController(nullptr);
    accounts.reset();
  }
}

}  // namespace
