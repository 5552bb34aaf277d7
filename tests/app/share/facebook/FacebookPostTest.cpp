/*
 * Tests the Facebook compose screen against the fixture's fake service. SetUp builds the
 * navigation stack and stores a cached account, so a post can reopen the session without showing a
 * login page. open() builds the screen with preset text and a 600×450 sample photo and pushes it
 * with the recording opener. The tests check the screen's labels and length counter, a successful
 * post, the account wipe after a refused or dropped exchange, and screenshots in both skins.
 */
#include "app/frame/QVButton.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVSquareTips.h"
#include "app/frame/QVToolBar.h"
#include "app/share/ShareLoginStatus.h"
#include "app/share/facebook/SharePhotoFacebook.h"
#include "app/share/facebook/SharePublishFacebook.h"
#include "tests/app/share/facebook/FacebookFixture.h"

using facebook_test::FacebookTest;
using share_test::samplePhoto;

class FacebookComposeTest : public FacebookTest {
 public:
  void SetUp() override {
    FacebookTest::SetUp();
    makeStack();
    storeAccount();
  }
  void TearDown() override {
    screen.reset();
    FacebookTest::TearDown();
  }
  void open() {
    screen = std::make_shared<SharePublishFacebook>();
    screen->setDefaultContent("Made with QV Camera");
    screen->setImage(samplePhoto(600, 450));
    pushScreen(screen, opener);
  }
  void publish() { tapPublish(*screen); }

  share_test::Opener opener;
  std::shared_ptr<SharePublishFacebook> screen;
};

TEST_F(FacebookComposeTest, TheScreensValues) {
  open();
  std::string title;
  // The title is taken from the last QVLabel among the top bar's subviews.
  for (auto& sub : screen->topBar()->subviews())
    if (auto* label = dynamic_cast<QVLabel*>(sub.get())) title = label->text();
  EXPECT_EQ(title, "Facebook");
  EXPECT_TRUE(screen->btnAT()->isHidden());
  EXPECT_TRUE(screen->btnTopic()->isHidden());
  EXPECT_EQ(screen->textView()->text(), "Made with QV Camera");
  // UTF-16 units against 420: the preset (19), 200 Chinese characters, 200 letters.
  std::string text(200, 'x');
  for (int i = 0; i < 200; ++i) text += "脸";
  kit::Keyboard::typeText(text);
  // 420 minus the 419 units typed so far leaves 1.
  EXPECT_EQ(screen->textNumber()->text(), "1");
  kit::Keyboard::typeText("😀");  // two units
  // The emoji's two units bring the total to 421, one over the limit, and the test expects Publish
  // to be disabled at that point.
  EXPECT_EQ(screen->textNumber()->text(), "-1");
  EXPECT_FALSE(screen->btnPublish()->isEnabled());
}

TEST_F(FacebookComposeTest, APostReopensTheSessionFromTheCacheAndSucceeds) {
  // The session starts closed, so the post has to reopen it from the token cache that SetUp
  // stored.
  ASSERT_FALSE(FacebookSession::activeSession()->isOpen());
  open();
  const std::string sent = screen->sendText();
  publish();
  // Pumps until the opener records an outcome, because the post completes asynchronously.
  ASSERT_TRUE(waitFor([&] { return !opener.calls.empty(); }));
  EXPECT_EQ(opener.calls, std::vector<std::string>{"success"});
  auto session = FacebookSession::activeSession();
  EXPECT_TRUE(session->isOpen());
  EXPECT_EQ(session->loginPage(), nullptr);  // no page was shown
  ASSERT_EQ(fake->posts().size(), 1u);
  auto post = fake->posts()[0];
  EXPECT_EQ(post.failure, "");
  EXPECT_EQ(post.fields["message"], sent);
  kit::Image picture = kit::decodeImage(post.picture);
  EXPECT_EQ(picture.pixelWidth(), 600);
  ASSERT_EQ(shareLines().size(), 1u);
  // The single share statistics line ends in ",10,1]" after a success, while the failure cases
  // below expect ",10,0]".
  EXPECT_NE(shareLines()[0].find(",10,1]"), std::string::npos) << shareLines()[0];
  EXPECT_TRUE(ShareLoginStatus::isFacebookLoginIn());
}

// Each case resets the statistics, the opener's record, the stored account and the session, so
// every case starts from the same logged-in state.
TEST_F(FacebookComposeTest, EveryFailedExchangeWipesTheAccount) {
  struct Case {
    const char* what;
    std::function<void(FacebookComposeTest&)> setUp;
  } cases[] = {
      {"refused", [](FacebookComposeTest& t) { t.fake->setRefusePosts(true); }},
      {"connection lost", [](FacebookComposeTest& t) { t.fake->server().enqueue(kit_test::Reply::closed()); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Statistics::resetForTesting();
    opener.calls.clear();
    storeAccount();
    FacebookSession::resetForTesting();
    c.setUp(*this);
    open();
    publish();
    ASSERT_TRUE(waitFor([&] { return !opener.calls.empty(); }));
    EXPECT_EQ(opener.calls, std::vector<std::string>{"wrongToken"});
    EXPECT_FALSE(ShareLoginStatus::isFacebookLoginIn());
    EXPECT_TRUE(QVSettingManager::getShareDefaults("share_FacebookExpireIn").isNull());
    EXPECT_EQ(FacebookSession::activeSession()->state(), FacebookSessionState::Closed);
    EXPECT_FALSE(FacebookTokenCache::load());
    ASSERT_EQ(shareLines().size(), 1u);
    EXPECT_NE(shareLines()[0].find(",10,0]"), std::string::npos) << shareLines()[0];
    advance(0.5);
    // Half a second after the failure, the screen is no longer on top of the navigation stack.
    EXPECT_NE(nav->topViewController(), screen.get());
    // Restores accepted posts so that the next case fails only through its own setUp.
    fake->setRefusePosts(false);
  }
}

TEST_F(FacebookComposeTest, ScreenshotOfTheComposeScreenInBothSkins) {
  open();
  kit::Keyboard::typeText(" at the lake");
  // One screenshot per skin mode, 0 and 1, each taken after 0.1 s of layout.
  for (int mode : {0, 1}) {
    useSkin(mode);
    advance(0.1);
    screenshot("facebook_compose_" + std::to_string(mode) + ".png");
  }
}
