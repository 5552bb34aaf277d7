// The settings page's two follow rows on the microblog and Sina doubles: an account
// that follows already is told so without a request; a logged-out one logs in and then
// follows without a second press; the microblog's blocking follow waits for the spinner;
// a page that goes away is not called by its follows.
#include <gtest/gtest.h>

#include <functional>

#include "app/base/QVSettingManager.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSquareTips.h"
#include "app/settings/pages/CameraSettingController.h"
#include "app/share/ShareServices.h"
#include "app/share/friends/ShareAddFriend.h"
#include "app/share/friends/ShareFriendServices.h"
#include "app/share/harlune/ShareLoginYomiWeibo.h"
#include "app/share/sina/ShareLoginSina.h"
#include "platform/foundation/HttpClient.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/settings/screens/ScreensFixture.h"
#include "tests/app/share/friends/FollowDoubles.h"
#include "tests/fakes/microblog/FakeMicroblog.h"
#include "tests/fakes/sina/FakeSina.h"

using namespace screens_test;
using kit_test::Reply;

namespace {

constexpr int kFirmMicroblog = CameraSettingController::kFirmMicroblogService;
constexpr int kSina = CameraSettingController::kSinaService;
constexpr int kFollowedTip = 8, kFollowFailedTip = 9;
const char* const kSinaRow = "关注Vistrel的新浪微博";
const char* const kMicroblogRow = "关注Vistrel的Harlune微博";

// A login that stores the service's account and reports it at once.
struct StoringLogin : ShareLoginBase {
  std::function<void()> store;
  int* logins;
  StoringLogin(std::function<void()> s, int* counter) : store(std::move(s)), logins(counter) {}
  void shareLogin() override {
    ++*logins;
    store();
    if (auto* d = delegate()) d->shareDidLogin(*this);
  }
};

class FollowRowsTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    QVPushStatic::registerArchiveClass();
    ShareServices::resetForTesting();
    microblog = std::make_unique<kit_test::FakeMicroblog>();
    sina = std::make_unique<kit_test::FakeSina>();
    kit_test::pointInfoAtMicroblog(*microblog);
    kit_test::pointInfoAtSina(*sina);
    ShareServices::registerLogin(kFirmMicroblog, [this] {
      return std::make_shared<StoringLogin>([this] { loginMicroblog(); }, &logins);
    });
    ShareServices::registerLogin(kSina, [this] { return std::make_shared<StoringLogin>([this] { loginSina(); }, &logins); });
  }
  void TearDown() override {
    closePage();
    kit::RunLoop::main().runUntil([] { return ShareAddFriend::runningFollows() == 0; });
    kit::RunLoop::main().runUntilIdle();
    ShareServices::resetForTesting();
    kit::HttpClient::setSimulatesNoConnection(false);
    microblog.reset();
    sina.reset();
    ScreensTest::TearDown();
  }
  void open() {
    nav = std::make_shared<kit::NavigationController>(std::make_shared<kit::ViewController>());
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    page = std::make_shared<CameraSettingController>();
    nav->pushViewController(page, false);
    window->layoutIfNeeded();
    advance(0.01);
  }
  void closePage() {
    window->setRootViewController(nullptr);
    page.reset();
    nav.reset();
  }
  void press(const char* row) {
    QVButton* b = page->rowButton(row);
    ASSERT_NE(b, nullptr) << row;
    tapView(b);
  }
  void loginMicroblog() {
    const auto& a = microblog->account();
    QVSettingManager::setShareDefaultsWithStringValue("share_YomiAccessToken", a.token);
    QVSettingManager::setShareDefaultsWithValue("share_YomiExpireIn", kit::Value(kit::Date{kit::Clock::date() + 3600}));
    QVSettingManager::setShareDefaultsWithStringValue("share_YomiOpenId", a.openid);
    QVSettingManager::setShareDefaultsWithStringValue("share_YomiOpenKey", a.openkey);
    QVSettingManager::setShareDefaultsWithStringValue("share_YomiWeiboName", "camfan");
  }
  void loginSina() {
    const auto& a = sina->account();
    QVSettingManager::setShareDefaultsWithStringValue("share_SinaWeiboUserId", a.uid);
    QVSettingManager::setShareDefaultsWithStringValue("share_SinaAccessToken", a.token);
    QVSettingManager::setShareDefaultsWithIntValue("share_SinaExpireTime", int(kit::Clock::date() + 3600));
  }
  // Styles of the toasts on the page.
  std::vector<int> toasts() const {
    std::vector<int> styles;
    for (auto& v : page->view()->subviews())
      if (auto* t = dynamic_cast<QVSquareTips*>(v.get())) styles.push_back(t->style());
    return styles;
  }
  bool spinning() const { return page->processView()->superview() == page->view().get(); }
  size_t follows() const {
    size_t n = 0;
    for (auto& c : microblog->calls()) n += c.path == "friends/add";
    for (auto& c : sina->calls()) n += c.path == "friendships/create.json";
    return n;
  }

  std::unique_ptr<kit_test::FakeMicroblog> microblog;
  std::unique_ptr<kit_test::FakeSina> sina;
  std::shared_ptr<kit::NavigationController> nav;
  std::shared_ptr<CameraSettingController> page;
  int logins = 0;
};

}  // namespace

TEST_F(FollowRowsTest, AnAccountThatFollowsIsToldAtOnceAndNothingIsSent) {
  loginMicroblog();
  loginSina();
  ShareAddFriend::saveYomiAttentionStatus(2);
  ShareAddFriend::saveSinaAttentionStatus(2);
  open();
  for (const char* row : {kSinaRow, kMicroblogRow}) {
    SCOPED_TRACE(row);
    press(row);
    EXPECT_EQ(toasts(), std::vector<int>{kFollowedTip});
    EXPECT_FALSE(spinning());
    EXPECT_FALSE(page->view()->isUserInteractionEnabled());  // until the toast has faded
    advance(2);
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(page->view()->isUserInteractionEnabled());
  }
  advance(0.5);
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(follows(), 0u);
  EXPECT_EQ(logins, 0);
  EXPECT_EQ(page->sinaCount(), 1);
  EXPECT_EQ(page->yomiCount(), 1);
}

TEST_F(FollowRowsTest, ALoggedOutRowLogsInAndThenFollowsWithoutASecondPress) {
  open();
  // Sina: the follow goes out at once after the login; its reply comes later.
  press(kSinaRow);
  EXPECT_EQ(logins, 1);
  EXPECT_TRUE(spinning());
  EXPECT_FALSE(page->view()->isUserInteractionEnabled());
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !toasts().empty(); }));
  EXPECT_EQ(toasts(), std::vector<int>{kFollowedTip});
  EXPECT_FALSE(spinning());
  EXPECT_EQ(ShareAddFriend::checkSinaAttention(), 2);
  EXPECT_EQ(page->addSinaFriend(), nullptr);
  auto calls = sina->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].path, "friendships/create.json");
  EXPECT_EQ(calls[0].params["uid"], "3207418853");
  advance(2);

  // The microblog: the spinner is up for 0.1 s before the blocking follow starts.
  press(kMicroblogRow);
  EXPECT_EQ(logins, 2);
  EXPECT_TRUE(spinning());
  EXPECT_TRUE(microblog->calls().empty());
  advance(0.09);
  EXPECT_TRUE(microblog->calls().empty());
  advance(0.02);
  ASSERT_EQ(microblog->calls().size(), 1u);
  EXPECT_EQ(microblog->calls()[0].path, "friends/add");
  EXPECT_EQ(microblog->calls()[0].params["name"], "qvcamera");
  EXPECT_EQ(toasts(), std::vector<int>{kFollowedTip});
  EXPECT_EQ(ShareAddFriend::checkYomiAttention(), 2);
}

TEST_F(FollowRowsTest, AFailedFollowShowsItsToastAndKeepsTheStatus) {
  loginSina();
  loginMicroblog();
  open();
  kit::HttpClient::setSimulatesNoConnection(true);
  press(kSinaRow);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !toasts().empty(); }));
  EXPECT_EQ(toasts(), std::vector<int>{kFollowFailedTip});
  EXPECT_EQ(ShareAddFriend::checkSinaAttention(), 0);
  advance(2);
  press(kMicroblogRow);
  advance(0.11);
  EXPECT_EQ(toasts(), std::vector<int>{kFollowFailedTip});
  EXPECT_EQ(ShareAddFriend::checkYomiAttention(), 0);
  EXPECT_EQ(logins, 0);
}

TEST_F(FollowRowsTest, APageThatGoesAwayIsNotCalledByItsFollows) {
  loginSina();
  loginMicroblog();
  open();
  // A Sina follow whose reply comes after the page has gone.
  sina->enqueueApiReply(Reply::delayed(0.3, Reply::ok("{\"id\":3207418853}", "application/json")));
  press(kSinaRow);
  ASSERT_TRUE(sina->server().waitForRequests(1));
  closePage();
  ASSERT_TRUE(kit::RunLoop::main().runUntil([] { return ShareAddFriend::runningFollows() == 0; }));
  EXPECT_EQ(ShareAddFriend::checkSinaAttention(), 2);  // the follow itself still counts

  // A microblog follow still waiting for its 0.1 s is not sent at all.
  open();
  press(kMicroblogRow);
  closePage();
  advance(0.5);
  EXPECT_TRUE(microblog->calls().empty());
}

// Offline and logged out, the rows' real logins fail for want of a network; each press
// ends in the "关注失败" toast, not in a sheet that comes and goes without a word.
TEST_F(FollowRowsTest, OfflineTheLoginOfAFollowEndsInTheFailedToast) {
  ShareLoginSina::registerService(ShareFriendServices::sinaHooks());
  ShareLoginYomiWeibo::registerService(ShareFriendServices::microblogHooks());
  open();
  kit::HttpClient::setSimulatesNoConnection(true);
  for (const char* row : {kSinaRow, kMicroblogRow}) {
    SCOPED_TRACE(row);
    press(row);
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !toasts().empty(); }, 10));
    EXPECT_EQ(toasts(), std::vector<int>{kFollowFailedTip});
    advance(2);
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(page->view()->isUserInteractionEnabled());
  }
  EXPECT_EQ(follows(), 0u);
}
