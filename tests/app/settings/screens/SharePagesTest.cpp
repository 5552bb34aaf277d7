// The recommend page and the tip detail page with the messenger and chat-app doubles and
// a fake login: what each sends, records and opens.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/frame/QVButton.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVSquareTips.h"
#include "app/harlune/TJApi.h"
#include "app/harlune/YomiApi.h"
#include "app/harlune/YomiApiDatastore.h"
#include "app/settings/pages/QVSettingShareToFriend.h"
#include "app/settings/pages/QVSkillDetailPageViewController.h"
#include "app/share/PhotoShareControl.h"
#include "app/share/SharePublishBase.h"
#include "app/share/ShareServices.h"
#include "platform/services/UrlSchemes.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/settings/screens/ScreensFixture.h"
#include "tests/fakes/chat/FakeChatApp.h"
#include "tests/fakes/messenger/YomiMessengerDouble.h"

using namespace screens_test;

namespace {

// Registered with YomiApi so that shares go to the messenger double.
constexpr const char* kMessengerScheme = "Yomi5e6f7a8b";

// A compose screen that only remembers what it was given.
struct FakeCompose : SharePublishBase {
  using SharePublishBase::SharePublishBase;
};

// A login whose compose screens are fakes; the test reports its results.
struct FakeLogin : ShareLoginBase {
  // Counts logins; the test then calls shareDidLogin itself to play a successful login.
  int* logins;
  explicit FakeLogin(int* counter) : logins(counter) {}
  void shareLogin() override { ++*logins; }
  // Both compose factories return a FakeCompose, which the tests find by dynamic_cast on the top
  // view controller.
  std::shared_ptr<SharePublishBase> createSuggestToFriendPhotoBase() override {
    return std::make_shared<FakeCompose>();
  }
  std::shared_ptr<SharePublishBase> createShareToFriendPhotoBase() override { return std::make_shared<FakeCompose>(); }
};

// SetUp points QV_PASTEBOARDS at a file under the test's folder, overwriting any value, and clears
// URL schemes, the messenger datastore, TJApi and the share services. It also builds one
// navigation stack per test; pages join it through push(). TearDown undoes these in reverse and
// drains the run loop between.
class SharePagesTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    ::setenv("QV_PASTEBOARDS", dirs().file("boards").c_str(), 1);
    kit::UrlSchemes::shared().removeAll();
    YomiApiDatastore::instance().resetForTesting();
    TJApi::resetForTesting();
    ShareServices::resetForTesting();
    root = std::make_shared<kit::ViewController>();
    nav = std::make_shared<kit::NavigationController>(root);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
  }
  void TearDown() override {
    window->setRootViewController(nullptr);
    nav.reset();
    kit::RunLoop::main().runUntilIdle();
    ShareServices::resetForTesting();
    TJApi::resetForTesting();
    kit::UrlSchemes::shared().removeAll();
    ::unsetenv("QV_PASTEBOARDS");
    ScreensTest::TearDown();
  }
  // Pushes without animation, lays out and ticks briefly, so the page is ready when push()
  // returns.
  void push(const kit::ViewControllerPtr& page) {
    nav->pushViewController(page, false);
    window->layoutIfNeeded();
    advance(0.01);
  }
  static bool showsTipOfStyle(kit::View& page, int style) {
    // Finds a tip among the page view's direct subviews only, matched by its style number.
    for (auto& v : page.subviews())
      if (auto tips = std::dynamic_pointer_cast<QVSquareTips>(v); tips && tips->style() == style) return true;
    return false;
  }
  static std::vector<std::string> lines(int id) {
    std::vector<std::string> out;
    for (auto& line : Statistics::instance().pendingLines())
      if (line.rfind("[" + std::to_string(id) + ",", 0) == 0) out.push_back(line);
    return out;
  }
  // "[id,time,a,b...]" -> "a,b..."
  static std::string fieldsOf(const std::string& line) {
    // Drops the id and the time. In "[80,1234,1,1]" the second comma is at 8, so the 3 characters
    // from 9, short of the closing bracket, give "1,1". A line needs at least two commas and a
    // closing bracket.
    size_t first = line.find(',');
    size_t second = line.find(',', first + 1);
    return line.substr(second + 1, line.size() - second - 2);
  }

  std::shared_ptr<kit::ViewController> root;
  std::shared_ptr<kit::NavigationController> nav;
};

// --- The recommend page

TEST_F(SharePagesTest, RecommendToTheMessengerWhileTheChatAppIsMissing) {
  yomi_test::YomiMessengerDouble messenger;
  YomiApi::registerPluginWithId(kMessengerScheme);
  auto page = std::make_shared<QVSettingShareToFriend>();
  push(page);
  // Row 1 goes to the messenger; the double decodes the fields it was sent.
  tapView(page->rowButton(1));
  ASSERT_EQ(messenger.opened.size(), 1u);
  EXPECT_EQ(messenger.decodedField("title"), "Vistrel-艺术相机");
  EXPECT_EQ(messenger.decodedField("description"), "如画般的艺术滤镜和超完美的美肤美容效果！");
  ASSERT_EQ(lines(80).size(), 1u);
  // Statistic 80 records "1,1" for this messenger share.
  EXPECT_EQ(fieldsOf(lines(80)[0]), "1,1");
  EXPECT_EQ(page->yomiCount(), 1);

  tapView(page->rowButton(0));
  // With no chat app installed, row 0 shows tip style 5 and blocks touches instead of sharing.
  EXPECT_TRUE(showsTipOfStyle(*page->view(), 5));  // install the chat app
  EXPECT_FALSE(page->view()->isUserInteractionEnabled());
  // The chat-app counter stays 0 since nothing was sent.
  EXPECT_EQ(page->pallowinCount(), 0);
  // After five seconds the tip is gone and touches work again.
  advance(5);
  EXPECT_TRUE(page->view()->isUserInteractionEnabled());
}

TEST_F(SharePagesTest, RecommendToTheChatAppWhileTheMessengerIsMissing) {
  kit_test::FakeChatApp chat;
  auto page = std::make_shared<QVSettingShareToFriend>();
  push(page);
  tapView(page->rowButton(0));
  // The fake chat app hands over what the page wrote into its records.
  auto records = chat.takeRecords();
  ASSERT_TRUE(records);
  bool found = false;
  // found is assigned, not OR-ed, so the last record that has a title decides the outcome.
  for (auto& [id, record] : *records)
    if (record.dictionary() && (*record.dictionary()).count("title"))
      found = (*record.dictionary()).at("title").toString() == "Vistrel-相机艺术家";
  EXPECT_TRUE(found);
  // The chat-app share records "2,1" in statistic 80.
  EXPECT_EQ(fieldsOf(lines(80).at(0)), "2,1");
  tapView(page->rowButton(1));
  // With no messenger registered, row 1 shows tip style 4 and the messenger count stays 0.
  EXPECT_TRUE(showsTipOfStyle(*page->view(), 4));  // install the messenger
  EXPECT_EQ(page->yomiCount(), 0);
}

TEST_F(SharePagesTest, TheSinaRowLogsInThenOpensTheComposeScreen) {
  int logins = 0;
  ShareServices::registerLogin(4, [&] { return std::make_shared<FakeLogin>(&logins); });
  auto page = std::make_shared<QVSettingShareToFriend>();
  push(page);
  // Row 2 counts the press and starts the service-4 login.
  tapView(page->rowButton(2));
  EXPECT_EQ(page->sinaCount(), 1);
  ASSERT_EQ(logins, 1);
  // Reporting success through the page's own delegate makes it push the compose screen the login
  // created.
  page->shareLoginControl()->delegate()->shareDidLogin(*page->shareLoginControl());
  advance(1);
  EXPECT_NE(dynamic_cast<FakeCompose*>(nav->topViewController()), nullptr);
}

TEST_F(SharePagesTest, LeavingAtOnceRecordsFourZeros) {
  auto page = std::make_shared<QVSettingShareToFriend>();
  push(page);
  tapView(page->backButton());
  advance(1);
  ASSERT_EQ(lines(70).size(), 1u);
  // Leaving at once still writes statistic 70, with all four counters at zero.
  EXPECT_EQ(fieldsOf(lines(70)[0]), "0,0,0,0");
}

// --- The tip detail page

class TipPageTest : public SharePagesTest {
 protected:
  // Builds tip 42 and pushes its detail page. The default thumbnail is an empty image, the case
  // where compose screens fall back to the logo.
  std::shared_ptr<QVSkillDetailPageViewController> openTip(kit::Image thumb = {}) {
    QVSkillInfo info;
    info.skillID = 42;
    info.title = "夜景怎么拍";
    info.desc = "三脚架与夜景模式";
    info.htmlURL = "http://127.0.0.1:9/tip/42";
    auto page = std::make_shared<QVSkillDetailPageViewController>(info);
    page->setThumbImage(thumb);
    page->setTitleString("使用技巧");
    push(page);
    return page;
  }
};

TEST_F(TipPageTest, ShareBarOpeningsAreCountedAndPressesDuringASlideIgnored) {
  auto page = openTip();
  for (int i = 0; i < 3; ++i) {
    tapView(page->shareButton());
    // While the share bar slides, the page ignores events, so the next tap changes nothing.
    EXPECT_TRUE(page->isIgNoreEvents());
    tapView(page->shareButton());  // during the slide: nothing
    advance(0.3);
    EXPECT_FALSE(page->shareControl()->isHidden());
    // A tap on an open bar closes it and is not counted as an opening.
    tapView(page->shareButton());  // closes, not counted
    advance(0.3);
    EXPECT_TRUE(page->shareControl()->isHidden());
  }
  EXPECT_EQ(page->shareButtonTime(), 3);
  tapView(page->backButton());
  advance(1);
  ASSERT_EQ(lines(59).size(), 1u);
  // Leaving records the tip id and the number of openings, 3 here.
  EXPECT_EQ(fieldsOf(lines(59)[0]), "42,3");
}

TEST_F(TipPageTest, TheMessengerGetsTheTipAndBothRecordsAreWritten) {
  yomi_test::YomiMessengerDouble messenger;
  YomiApi::registerPluginWithId(kMessengerScheme);
  auto page = openTip();
  tapView(page->shareButton());
  advance(0.3);
  // Service 1 is the messenger button on the share bar.
  kit::Button* button = page->shareControl()->buttonForService(1);
  ASSERT_NE(button, nullptr);
  tapView(button);
  advance(0.5);
  ASSERT_EQ(messenger.opened.size(), 1u);
  EXPECT_EQ(messenger.decodedField("title"), "Vistrel使用技巧");
  // The messenger gets a fixed title and the tip's title as the description.
  EXPECT_EQ(messenger.decodedField("description"), "夜景怎么拍");
  EXPECT_EQ(lines(18).size(), 1u);
  ASSERT_EQ(lines(81).size(), 1u);
  // Statistic 81 records "1,1", with one line of statistic 18 beside it.
  EXPECT_EQ(fieldsOf(lines(81)[0]), "1,1");
}

TEST_F(TipPageTest, ComposeScreensGetTheLogoWhenTheCardHadNoPicture) {
  int logins = 0;
  ShareServices::registerLogin(3, [&] { return std::make_shared<FakeLogin>(&logins); });
  auto page = openTip();
  // Calling the share handler directly skips the bar and starts the service-3 login.
  page->weiboYomiShare(*page->shareControl());
  ASSERT_EQ(logins, 1);
  page->shareLoginControl()->delegate()->shareDidLogin(*page->shareLoginControl());
  advance(1);
  auto* screen = page->publishScreen();
  ASSERT_NE(screen, nullptr);
  // The empty thumbnail is replaced by the bundled 120-pixel logo.
  EXPECT_TRUE(screen->image().isSameImage(kit::Image::named("logo120px.png")));
  EXPECT_EQ(screen->strComeFrom(), "http://127.0.0.1:9/tip/42");
  // The default text is the tip's title and description on two lines.
  EXPECT_EQ(screen->defaultContent(), "夜景怎么拍\n三脚架与夜景模式");
}

TEST_F(SharePagesTest, Screenshots) {
  for (int skin : {0, 1}) {
    useSkin(skin);
    auto recommend = std::make_shared<QVSettingShareToFriend>();
    push(recommend);
    advance(1);
    saveScreenshot("settings_recommend_" + skinName(skin) + ".png");
    QVSkillInfo info;
    info.skillID = 7;
    info.title = "夜景怎么拍";
    info.htmlURL = "http://127.0.0.1:9/tip/7";
    auto tip = std::make_shared<QVSkillDetailPageViewController>(info);
    tip->setTitleString("使用技巧");
    push(tip);
    tapView(tip->shareButton());
    advance(1);
    saveScreenshot("settings_tip_detail_share_" + skinName(skin) + ".png");
    // Popping back to the root empties the stack before the next skin's pages are pushed.
    nav->popToRootViewControllerAnimated(false);
    advance(0.1);
  }
}

}  // namespace
