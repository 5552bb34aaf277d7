/*
 * Drives the tips page end to end against the backend double. Each test opens the page in list or
 * single-tip mode on a navigation stack in the key window and runs the main loop until the
 * double's replies land. It then checks the requests sent, the rows and cards shown, the
 * pull-refresh header and footer, and the statistics line written on leaving. Touches come from
 * drag, time passes through advance and settle, and statistics lines are read back with lastLineOf
 * and countsOf. The shared remote image loader is reset at both ends of every test, so pictures
 * loaded by one test do not reach the next.
 */
#include <gtest/gtest.h>

#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVSquareTips.h"
#include "app/frame/QVView.h"
#include "app/frame/QVWebPageViewController.h"
#include "app/services/QVSkillsDataSources.h"
#include "app/settings/pages/QVSkillCell.h"
#include "app/settings/pages/QVSkillsTableView.h"
#include "app/settings/pages/QVSkillsViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Plist.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/settings/screens/ScreensFixture.h"
#include "tests/app/settings/tips/TipsTestSupport.h"

using namespace screens_test;
using kit_test::BackendDouble;
using tips_test::writeCache;

namespace {

class TipsPageTest : public ScreensTest {
 protected:
  // Builds a root controller inside a navigation controller with its bar hidden and makes it the
  // window's root, so open only has to push the page.
  void SetUp() override {
    ScreensTest::SetUp();
    kit::RemoteImageLoader::shared().resetForTesting();
    root = std::make_shared<kit::ViewController>();
    nav = std::make_shared<kit::NavigationController>(root);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
  }
  // The window lets go of the stack before the page and stack are dropped. The loop then runs
  // until idle, so work the screens queued finishes while the base fixture's doubles still exist.
  void TearDown() override {
    window->setRootViewController(nullptr);
    page.reset();
    nav.reset();
    kit::RunLoop::main().runUntilIdle();
    kit::RemoteImageLoader::shared().resetForTesting();
    ScreensTest::TearDown();
  }
  // layoutIfNeeded gives the table its final frame, because tests check that frame right after
  // opening.
  void open(int type) {
    page = QVSkillsViewController::controllerWithType(type);
    nav->pushViewController(page, false);
    window->layoutIfNeeded();
  }
  QVSkillsTableView& table() { return *page->tableView(); }
  // Runs the loop until a reply left the page with `count` tips and its pull closing.
  bool waitTips(int count) {
    // A content inset equal to the empty insets means the header has released its pull. The 10 is
    // runUntil's time limit, and the result is taken before settle so the animation time does not
    // count against it.
    bool ok = kit::RunLoop::main().runUntil(
        [&] { return page->data()->numOfSkills() == count && table().contentInset() == kit::EdgeInsets{}; }, 10);
    settle();
    return ok;
  }
  // The extra 0.01 moves time just past the end of the pull animation, so its last frame has been
  // applied.
  void settle() { advance(QVPullRefreshTableView::kAnimationDuration + 0.01); }
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    // rfind with position 0 is a prefix test, so picture downloads are left out and only tips
    // requests remain.
    for (auto& r : backend->requests())
      if (r.request.target.rfind("/pictures/", 0) != 0) out.push_back(r.request.target);
    return out;
  }
  std::shared_ptr<QVSkillCell> cell(int row) {
    // The cast to kit::TableView calls the base table's cellForRowAtIndexPath.
    // dynamic_pointer_cast gives null if the cell there is not a QVSkillCell.
    return std::dynamic_pointer_cast<QVSkillCell>(static_cast<kit::TableView&>(table()).cellForRowAtIndexPath({0, row}));
  }
  bool hintShown() { return table().hasPullDesc() && !table().pullDesc()->isHidden(); }
  // A finger drags the rows by `dy` (down when positive) and, unless held, lets go.
  void drag(double dy, bool hold = false) {
    // A downward drag starts near the top at y 150 and an upward one near the bottom at y 540, so
    // the finger stays on screen. For example, dy −120 moves to y 510, 480, 450 and 420 and lets
    // go at 420.
    const kit::Point from{160, dy > 0 ? 150.0 : 540.0};
    down(from);
    for (int step = 1; step <= 4; step++) move({160, from.y + dy * step / 4});
    if (!hold) up({160, from.y + dy});
  }
  static std::string lastLineOf(int id) {
    std::string found;
    for (auto& line : Statistics::instance().pendingLines())
      if (line.rfind("[" + std::to_string(id) + ",", 0) == 0) found = line;
    return found;
  }
  // The counts at the end of a statistics line: "[id,time,a,b,...]" -> "a,b,...".
  static std::string countsOf(const std::string& line) {
    // For "[58,123,1,0,1,0]" the first comma is at index 3 and the second at 7. substr(8, 16 − 7 −
    // 2) then gives "1,0,1,0" and drops the closing bracket. A line with fewer than two commas
    // gives "".
    size_t first = line.find(',');
    size_t second = line.find(',', first + 1);
    return second == std::string::npos ? "" : line.substr(second + 1, line.size() - second - 2);
  }

  std::shared_ptr<kit::ViewController> root;
  std::shared_ptr<kit::NavigationController> nav;
  std::shared_ptr<QVSkillsViewController> page;
};

// With no cache file, the page asks for the newest tips as soon as it opens, and asks twice. The
// newest tip id, 2, heads the list, and with the oldest id at 0 the footer stays off.
TEST_F(TipsPageTest, AFirstVisitRefreshesTwiceAndAnOldestIdZeroOffersNoPullUp) {
  backend->setTips({BackendDouble::tip(0), BackendDouble::tip(1), BackendDouble::tip(2)}, 3);
  open(QVSkillsViewController::kModeList);
  EXPECT_EQ(table().frame(), kit::Rect(0, 54, 320, 514));
  EXPECT_TRUE(table().isLoading());  // the automatic refresh
  ASSERT_TRUE(backend->waitForRequests(2));
  ASSERT_TRUE(waitTips(3));
  EXPECT_EQ(targets(), (std::vector<std::string>{"/camusages_lastest", "/camusages_lastest"}));
  EXPECT_EQ(table().downTimes(), 1);
  EXPECT_FALSE(table().tailerEnabled());
  EXPECT_TRUE(table().headerEnabled());
  EXPECT_TRUE(table().isScrollEnabled());
  EXPECT_FALSE(hintShown());
  EXPECT_EQ(static_cast<kit::TableView&>(table()).numberOfRowsInSection(0), 3);
  EXPECT_EQ(cell(0)->titleLabel()->text(), "技巧 2");
  EXPECT_EQ(cell(0)->ID(), 2);
}

// Four cached tips, 10 down to 7, fill the page with no request. A pull past the last row then
// asks for older tips, and the six tips are written back to the cache on leaving.
TEST_F(TipsPageTest, OlderTipsKeepTheRowsInPlaceAndLeavingRecordsAndKeepsThem) {
  writeCache({10, 9, 8, 7});
  kit::Value::Array items;
  for (int id = 0; id <= 10; id++) items.push_back(BackendDouble::tip(id));
  backend->setTips(items, 3);
  open(QVSkillsViewController::kModeList);
  EXPECT_FALSE(table().isLoading());  // the cached tips: nothing asked
  EXPECT_TRUE(table().tailerEnabled());
  // Four rows' height minus the visible height is the offset that puts the last row's bottom at
  // the table's bottom edge.
  const double bottom = 4 * QVSkillCell::kHeight - table().bounds().height();
  table().setContentOffset({0, bottom});
  drag(-120);  // 60 points past the last row
  EXPECT_EQ(table().upTimes(), 1);
  // The offset is read while the pull is held, before the reply, so the later check shows that
  // appending rows did not move the view.
  const double held = table().contentOffset().y;
  ASSERT_TRUE(waitTips(6));
  EXPECT_EQ(targets(), std::vector<std::string>{"/camusage?offset=5&limit=2"});
  EXPECT_DOUBLE_EQ(table().contentOffset().y, held);  // the rows did not jump
  settle();
  EXPECT_EQ(page->data()->IDAtIndex(5), 5);

  page->btnBackPressed();
  EXPECT_EQ(recordIds(), std::vector<int>{58});
  EXPECT_EQ(countsOf(lastLineOf(58)), "1,0,1,0");
  auto file = kit::Plist::readFile(QVSkillsDataCache::cachePath());
  ASSERT_TRUE(file);
  EXPECT_EQ((*file)["skillsArray"].size(), 6u);
  EXPECT_EQ((*file)["oldestID"].toInt(), 5);
}

TEST_F(TipsPageTest, ATappedCardOpensTheTipsPageAndIsCounted) {
  writeCache({4, 3, 2});
  open(QVSkillsViewController::kModeList);
  // The table starts at y 54, so this tap lands 150 points into the table. That is inside the
  // first card, which is 377 tall, so it opens tip 4, the newest cached.
  tap(kit::Point{160, 54 + 150});
  auto* web = dynamic_cast<QVWebPageViewController*>(nav->topViewController());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->titleString(), "Vistrel使用技巧");
  EXPECT_EQ(web->urlString(), BackendDouble::tip(4)["htmlUrl"].toString());
  EXPECT_EQ(table().detailTimes(), 1);
  nav->popViewControllerAnimated(false);
  settle();
  EXPECT_FALSE(table().indexPathForSelectedRow());  // deselected on the way back

  // A pull down refreshes; leaving counts it with the opened tip.
  backend->setTips({BackendDouble::tip(4), BackendDouble::tip(5)}, 2);
  drag(120);
  ASSERT_TRUE(waitTips(2));
  EXPECT_EQ(page->data()->IDAtIndex(0), 5);
  page->btnBackPressed();
  EXPECT_EQ(countsOf(lastLineOf(58)), "1,1,0,1");
}

// Uses a card on its own, with no page, to check the card's geometry, how it breaks its text, its
// picture spinner and its selection mask.
TEST_F(TipsPageTest, ACardBreaksItsDescriptionAndShowsASpinnerUntilThePicture) {
  QVSkillCell card;
  EXPECT_EQ(card.frame().size, (kit::Size{320, 377}));
  EXPECT_EQ(card.cardView()->frame(), kit::Rect(13, 13, 294, 351));
  EXPECT_EQ(card.pictureView()->frame(), kit::Rect(13, 71, 266, 177));
  EXPECT_EQ(card.contentLabel()->frame().y(), 262);
  // A 20-character CJK text breaks after 17 characters. 17 Latin letters stay on one line, and
  // empty text stays empty.
  for (auto [text, shown] : std::vector<std::pair<std::string, std::string>>{
           {"一二三四五六七八九十一二三四五六七八九十", "一二三四五六七八九十一二三四五六七\n八九十"},
           {"abcdefghijklmnopq", "abcdefghijklmnopq"},
           {"", ""}}) {
    card.setContent(text);
    EXPECT_EQ(card.contentLabel()->text(), shown);
  }
  // A missing picture starts a spinner. Setting a real image removes the spinner and gives the
  // picture a 1-point border.
  card.setUIImage(std::nullopt);
  ASSERT_TRUE(card.loadingIndicator());
  EXPECT_TRUE(card.loadingIndicator()->isAnimating());
  card.setUIImage(kit::Image::filled(4, 3, {10, 200, 10, 255}));
  EXPECT_FALSE(card.loadingIndicator());
  EXPECT_EQ(card.getUIImage().pixelWidth(), 4);
  EXPECT_DOUBLE_EQ(card.pictureView()->borderWidth(), 1);

  // The mask does not exist until the first highlight. Unhighlighting only hides it, and selection
  // shows it again.
  EXPECT_FALSE(card.selectMask());
  card.setHighlighted(true);
  ASSERT_TRUE(card.selectMask());
  EXPECT_FALSE(card.selectMask()->isHidden());
  card.setHighlighted(false);
  EXPECT_TRUE(card.selectMask()->isHidden());
  card.setSelected(true);
  EXPECT_FALSE(card.selectMask()->isHidden());
}

TEST_F(TipsPageTest, APushedTipIsFetchedAndShownWithoutScrolling) {
  // The notification's action-loc-key, 12, becomes the id the single-tip page fetches. Opening the
  // page consumes it, so GetUsageID is empty afterwards.
  QVPushFactory::didReceiveRemoteNotification(kit::Value(kit::Value::Dictionary{
      {"type", "activity"}, {"seed", 3},
      {"aps", kit::Value::Dictionary{{"alert", kit::Value::Dictionary{{"action-loc-key", "12"}}}}}}));
  kit::Value::Array items;
  for (int id = 0; id <= 20; id++) items.push_back(BackendDouble::tip(id));
  backend->setTips(items, 3);
  open(QVSkillsViewController::kModeSingleTip);
  EXPECT_FALSE(QVPushFactory::GetUsageID());
  ASSERT_TRUE(waitTips(1));
  EXPECT_EQ(targets(), std::vector<std::string>{"/camusage?id=12"});
  EXPECT_EQ(cell(0)->titleLabel()->text(), "技巧 12");
  EXPECT_FALSE(table().isScrollEnabled());
  EXPECT_FALSE(hintShown());
  page->btnBackPressed();
  EXPECT_EQ(countsOf(lastLineOf(58)), "0,0,0,1");
}

// With connections refused, a failed fetch is retried after 1, 2 and then 4 seconds. After the
// fourth failure the page stops retrying and shows the pull hint instead.
TEST_F(TipsPageTest, APushedTipThatNeverComesIsAskedForThreeMoreTimesThenWaitsForAPull) {
  QVPushFactory::didReceiveRemoteNotification(kit::Value(kit::Value::Dictionary{
      {"type", "activity"}, {"seed", 3},
      {"aps", kit::Value::Dictionary{{"alert", kit::Value::Dictionary{{"action-loc-key", "12"}}}}}}));
  backend->refuseConnections();
  open(QVSkillsViewController::kModeSingleTip);
  auto failed = [&] {
    // Either a retry is scheduled, or the header has closed without one, which is the state after
    // the last attempt.
    return kit::RunLoop::main().runUntil([&] { return table().retryPending() || table().contentInset().top == 0; }, 10);
  };
  for (double delay : {1.0, 2.0, 4.0}) {
    SCOPED_TRACE(delay);
    ASSERT_TRUE(failed());
    EXPECT_TRUE(table().retryPending());
    EXPECT_FALSE(hintShown());
    // The failure may have come in during the last advance, up to 0.6 s ago.
    const int pulls = table().downTimes();
    // For a delay of 2, no pull has happened 1.5 s after the check, and one more has happened by
    // 2.1 s.
    advance(delay - 0.5);
    EXPECT_EQ(table().downTimes(), pulls);
    advance(0.6);
    EXPECT_EQ(table().downTimes(), pulls + 1);
  }
  ASSERT_TRUE(failed());
  settle();
  EXPECT_FALSE(table().retryPending());
  EXPECT_TRUE(hintShown());
  // Four pulls: the first attempt plus the three retries.
  EXPECT_EQ(table().downTimes(), 4);
  advance(60);
  EXPECT_EQ(table().downTimes(), 4);  // waits for the user's pull

  // The user's pull asks again, and a tip that comes is shown.
  backend->acceptConnections();
  backend->setTips({BackendDouble::tip(11), BackendDouble::tip(12)}, 2);
  drag(120);
  EXPECT_EQ(table().downTimes(), 5);
  EXPECT_FALSE(hintShown());
  ASSERT_TRUE(waitTips(1));
  EXPECT_FALSE(hintShown());
}

// Captures the list, a held pull and the empty page in both skins. Tip 2's picture comes from the
// backend double and tip 3's from a server that holds its reply.
TEST_F(TipsPageTest, Screenshots) {
  kit::Image green = kit::Image::filled(266, 177, {60, 150, 110, 255});
  backend->setPicture("2.png", kit::encodePNG(green));
  // The newest tip's picture never finishes: it is still loading when the screen is taken,
  // however slow the machine.
  kit_test::LoopbackServer slow;
  kit_test::Reply picture;
  picture.body = kit::encodePNG(green);
  picture.header("Content-Type", "image/png");
  slow.setDefaultReply(kit_test::Reply::heldAfter(picture, 0));
  kit::Value newest = BackendDouble::tip(3, "拍照时轻点屏幕对焦");
  newest.set("desc", kit::Value("轻点取景框中的任意位置，相机会对那里对焦并测光，让主体更清晰。"));
  newest.set("imageUrl", kit::Value(slow.url("/3.png")));
  backend->setTips({BackendDouble::tip(1), BackendDouble::tip(2, "长按快门连拍"), newest}, 3);

  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    useSkin(mode);
    kit::RemoteImageLoader::shared().resetForTesting();
    // Removing the cache file makes each skin's pass load the tips from the backend, as on a first
    // visit.
    if (kit::fileExists(QVSkillsDataCache::cachePath())) kit::removeFile(QVSkillsDataCache::cachePath());
    open(QVSkillsViewController::kModeList);
    ASSERT_TRUE(waitTips(3));
    settle();
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !cell(1)->getUIImage().isEmpty(); }, 10));
    ASSERT_TRUE(cell(0)->loadingIndicator());
    EXPECT_TRUE(cell(0)->loadingIndicator()->isAnimating());
    saveScreenshot("tips_list_" + skinName(mode) + ".png");

    drag(130, true);  // held past the header
    EXPECT_EQ(table().header()->label()->text(), "释放立即刷新...");
    advance(QVPullRefreshTableView::kAnimationDuration);  // the arrow has turned
    saveScreenshot("tips_pull_" + skinName(mode) + ".png");
    // Lets go where drag(130, true) left the finger: it started at y 150 and moved 130.
    up({160, 150 + 130});
    ASSERT_TRUE(waitTips(3));
    settle();
    nav->popViewControllerAnimated(false);
    page.reset();

    kit::removeFile(QVSkillsDataCache::cachePath());
    backend->refuseConnections();
    open(QVSkillsViewController::kModeList);
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return hintShown(); }, 10));
    // A predicate that is never true just runs the loop for 0.5 s, long enough for the first
    // visit's second refresh to fail as well.
    kit::RunLoop::main().runUntil([] { return false; }, 0.5);  // the second refresh fails too
    settle();
    EXPECT_TRUE(hintShown());
    saveScreenshot("tips_empty_" + skinName(mode) + ".png");
    backend->acceptConnections();
    nav->popViewControllerAnimated(false);
    page.reset();
  }
  expectEveryBundleImageFound();
}

}  // namespace

namespace {

// Whatever ends a pull, its spinner stops, the tips shown stay and the user is told why,
// in the words the share logins use for a missing network and an unreachable host.
TEST_F(TipsPageTest, AFailedPullSaysWhyAndKeepsTheTips) {
  backend->setTips({BackendDouble::tip(0), BackendDouble::tip(1)}, 2);
  open(QVSkillsViewController::kModeList);
  ASSERT_TRUE(waitTips(2));

  // A second backend whose tips request answers as each case needs.
  kit_test::LoopbackServer other;
  // This server takes over other.qv.invalid, so cases that point the backend host there get
  // answers from it.
  other.takeOverHost("other.qv.invalid");
  auto answer = [&](kit_test::Reply reply) {
    return [&other, reply] { other.on("GET", "/camusages_lastest", reply); };
  };
  // A 0.3 s request timeout lets the delayed reply count as a time-out without a long wait. It is
  // set back to 0 after the cases.
  QVSkillsDataRequester::setRequestTimeoutForTesting(0.3);
  struct Case {
    const char* what;
    const char* host;  // the backend's host for the pull
    std::function<void()> arrange;
    int style;
  };
  const Case cases[] = {
      {"no connection", "api.qv.invalid", [] { kit::HttpClient::setSimulatesNoConnection(true); }, 3},  // 无网络
      {"host not found", "nowhere.qv.invalid", [] {}, 4},                                 // 连接超时
      {"timed out", "other.qv.invalid", answer(kit_test::Reply::delayed(600)), 4},        // 连接超时
      {"refused", "api.qv.invalid", [&] { backend->refuseConnections(); }, 10},           // 加载失败
      {"server error", "other.qv.invalid", answer(kit_test::Reply::withStatus(500)), 10},  // 加载失败
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case points the page's backend host at its own server before the pull.
    kit::Bundle::setInfoValueForTesting("BackendHost", kit::Value(c.host));
    c.arrange();
    drag(120);
    ASSERT_TRUE(table().isLoading());
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return table().loadFailureToast() != nullptr; }, 10));
    // The network and the main double are restored once the toast appears and before its style is
    // checked, so a failed check does not carry the broken state into the next case.
    kit::HttpClient::setSimulatesNoConnection(false);
    backend->acceptConnections();
    EXPECT_EQ(table().loadFailureToast()->style(), c.style);
    settle();
    EXPECT_FALSE(table().isLoading());
    EXPECT_FALSE(table().header()->spinner()->isAnimating());
    EXPECT_EQ(page->data()->numOfSkills(), 2);
    // Two seconds later the toast has gone, so each case checks a toast of its own.
    advance(2);
    EXPECT_EQ(table().loadFailureToast(), nullptr);
  }
  QVSkillsDataRequester::setRequestTimeoutForTesting(0);
  // With the host back at the main double, the next pull succeeds.
  kit::Bundle::setInfoValueForTesting("BackendHost", kit::Value("api.qv.invalid"));

  // A pull that brings the tips says nothing.
  drag(120);
  ASSERT_TRUE(waitTips(2));
  EXPECT_EQ(table().loadFailureToast(), nullptr);
}

}  // namespace
