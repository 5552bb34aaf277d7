// Publishing through a scripted sender on the manual clock: the shield and spinner, the
// album picture, every outcome, cancelling, the sender's lifetime, the keyboard layout
// and the screenshots.
#include <gtest/gtest.h>

#include "app/frame/QVButton.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSquareTips.h"
#include "app/frame/QVToolBar.h"
#include "platform/ui/Button.h"
#include "tests/app/share/compose/ComposeFixture.h"

using namespace compose_test;

namespace {

// Adds an album-backed screen and window inspection helpers to the compose fixture.
class ComposeSendTest : public ComposeTest {
 protected:
  // The screen takes its picture from index 0 of a fresh FakeAlbum. pixels is the size the album
  // reports, and sizeSupport decides whether it can report a size at all.
  std::shared_ptr<TestPublish> fromAlbum(kit::Size pixels, bool sizeSupport = true) {
    album = std::make_shared<FakeAlbum>();
    album->pixels = pixels;
    album->sizeSupport = sizeSupport;
    auto s = make();
    s->setImageFromAlbumWithIndex(album, 0);
    return s;
  }
  // The shield: a plain button on the window.
  std::vector<std::shared_ptr<kit::Button>> shields() const {
    std::vector<std::shared_ptr<kit::Button>> out;
    // QVButton subclasses are skipped, so only the plain kit::Button used as a shield is returned.
    for (auto& b : onWindow<kit::Button>())
      if (!std::dynamic_pointer_cast<QVButton>(b)) out.push_back(b);
    return out;
  }
  // Style 3 appears for no network and style 2 for other failures in the tests below.
  std::vector<int> tipStyles() const {
    std::vector<int> styles;
    for (auto& t : onWindow<QVSquareTips>()) styles.push_back(t->style());
    return styles;
  }
  // The screen has left the stack and its slide has ended.
  bool closed() {
    // Half a second lets the pop slide finish. A count of 1 leaves only the root controller.
    advance(0.5);
    return nav->viewControllers().size() == 1;
  }

  std::shared_ptr<FakeAlbum> album;
};

// The photo is read from the album only after the spinner shows.
TEST_F(ComposeSendTest, PublishingShieldsAndPreparesTheAlbumPhoto) {
  open(fromAlbum({600, 1300}));
  type("好");
  ScriptedSender* sender = screen->sender();
  ASSERT_NE(sender, nullptr);
  publish();

  EXPECT_TRUE(screen->isSharing());
  EXPECT_FALSE(publishEnabled());
  // Publishing asks to follow once.
  EXPECT_EQ(screen->attentionUsCalls, 1);
  auto shield = shields();
  ASSERT_EQ(shield.size(), 1u);
  // The shield covers everything below the 50-point top bar: 568 - 50 = 518 points tall.
  EXPECT_EQ(shield[0]->frame(), kit::Rect(0, 50, 320, 568 - 50));
  auto spinners = onWindow<QVProgressView>();
  ASSERT_EQ(spinners.size(), 1u);
  EXPECT_EQ(spinners[0]->style(), 3);
  EXPECT_FALSE(spinners[0]->isHidden());
  // The spinner is centred at (160, 240).
  EXPECT_EQ(spinners[0]->center(), (kit::Point{160, 240}));
  // The cancel button stays usable above the shield.
  EXPECT_EQ(window->hitTest(screen->btnCancel()->convertPointToView(screen->btnCancel()->bounds().center(), nullptr),
                            nullptr),
            screen->btnCancel());
  // A point below the bar lands on the shield, so the editor cannot be touched while sending.
  EXPECT_EQ(window->hitTest({160, 300}, nullptr), shield[0].get());

  // The photo is prepared a moment later, so the spinner shows first.
  EXPECT_TRUE(sender->messages.empty());
  // The message goes to the sender between 0.09 and 0.11 seconds after publishing.
  advance(0.09);
  EXPECT_TRUE(sender->messages.empty());
  advance(0.02);
  ASSERT_EQ(sender->messages.size(), 1u);
  // The typed text is followed by a space and the tag.
  EXPECT_EQ(sender->messages[0].txtContent(), "好 #来自Vistrel#");
  // 600 x 1300 is sent at full resolution.
  EXPECT_EQ(sender->messages[0].image().pixelWidth(), 600);
  EXPECT_EQ(sender->messages[0].image().pixelHeight(), 1300);
}

// A picture set directly is handed to the sender during publish, with no delay.
TEST_F(ComposeSendTest, PictureNotFromTheAlbumGoesAtOnce) {
  open();
  publish();
  ASSERT_EQ(screen->sender()->messages.size(), 1u);
  EXPECT_TRUE(screen->sender()->messages[0].image().isSameImage(screen->image()));
  EXPECT_EQ(screen->sender()->messages[0].txtContent(), " #来自Vistrel#");
}

// Which picture is sent for each album size. A width or height of 0 expects the full-screen image.
TEST_F(ComposeSendTest, AlbumPictureBySize) {
  struct Case {
    kit::Size pixels;
    bool sizeSupport;
    int width, height;  // 0: the full-screen image
    int originalReads;
  } cases[] = {
      {{600, 1300}, true, 600, 1300, 1},
      {{700, 1500}, true, 640, 1372, 1},  // 1371.43 rows, the bitmap rounds up
      {{2500, 1000}, true, 2400, 960, 1},
      {{2000, 900}, true, 2000, 900, 1},
      {{1000, 1000}, true, 0, 0, 0},
      {{700, 1500}, false, 0, 0, 0},
      {{0, 1500}, true, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pixels.width) + "x" + std::to_string(c.pixels.height));
    auto s = fromAlbum(c.pixels, c.sizeSupport);
    s->ajustImageSize();
    EXPECT_EQ(album->originalReads, c.originalReads);
    if (c.width == 0) {
      EXPECT_TRUE(s->fullImage().isSameImage(s->image()));
    } else {
      EXPECT_EQ(s->fullImage().pixelWidth(), c.width);
      EXPECT_EQ(s->fullImage().pixelHeight(), c.height);
    }
  }
  // albumSendChoice gives the unrounded size that the bitmap later rounds.
  auto tall = SharePublishBase::albumSendChoice({700, 1500});
  EXPECT_EQ(tall.kind, SharePublishBase::AlbumSendChoice::kScaled);
  EXPECT_DOUBLE_EQ(tall.size.width, 640);
  EXPECT_NEAR(tall.size.height, 1371.43, 0.005);
}

// Success leaves no shield, spinner or sender behind, and the screen pops.
TEST_F(ComposeSendTest, SuccessRecordsTellsTheOpenerAndCloses) {
  open();
  publish();
  auto* sender = screen->sender();
  sender->succeed();
  EXPECT_EQ(opener.calls, std::vector<std::string>{"success"});
  ASSERT_EQ(shareLines().size(), 1u);
  // Statistic code 3 with success 1, from TestPublish's record.
  EXPECT_NE(shareLines()[0].find(",3,1]"), std::string::npos);
  EXPECT_TRUE(shields().empty());
  EXPECT_TRUE(onWindow<QVProgressView>().empty());
  EXPECT_FALSE(screen->isSharing());
  EXPECT_EQ(screen->sharePhoto(), nullptr);
  EXPECT_TRUE(tipStyles().empty());  // the opener shows its own
  EXPECT_TRUE(closed());
}

// With no network the screen stays open with its text, ready to publish again through a new
// sender.
TEST_F(ComposeSendTest, NoNetworkKeepsTheScreenWithAFreshSender) {
  open();
  type("试试");
  publish();
  auto* first = screen->sender();
  first->noNetwork();
  EXPECT_EQ(tipStyles(), std::vector<int>{3});
  EXPECT_EQ(onWindow<QVSquareTips>()[0]->center(), (kit::Point{160, 240}));
  EXPECT_TRUE(shields().empty());
  EXPECT_FALSE(screen->isSharing());
  EXPECT_TRUE(publishEnabled());
  // initSharePhotoClass ran again, so there are now two senders, and the screen's sender is the
  // newer one.
  ASSERT_EQ(screen->senders.size(), 2u);
  EXPECT_NE(screen->sender(), first);
  EXPECT_EQ(screen->sharePhoto(), screen->sender());
  ASSERT_EQ(shareLines().size(), 1u);
  // The failure record has success 0.
  EXPECT_NE(shareLines()[0].find(",3,0]"), std::string::npos);
  EXPECT_TRUE(opener.calls.empty());
  EXPECT_FALSE(closed());
  EXPECT_EQ(screen->textView()->text(), "试试");
}

// Error 36 makes TestPublish reject the login.
TEST_F(ComposeSendTest, RejectedLoginWipesTheAccountAndCloses) {
  open();
  publish();
  screen->sender()->fail(TestPublish::kRejectedCode);
  // The account is removed once, and the opener gets "wrongToken" with no tip.
  EXPECT_EQ(screen->removedAccounts, 1);
  EXPECT_EQ(opener.calls, std::vector<std::string>{"wrongToken"});
  EXPECT_TRUE(tipStyles().empty());
  EXPECT_EQ(shareLines().size(), 1u);
  EXPECT_TRUE(closed());
}

// Any other failure shows tip style 2, which lasts past 1 second and is gone by 1.6 seconds.
TEST_F(ComposeSendTest, OtherFailureFadesAndASecondTapUsesANewSender) {
  open();
  publish();
  auto first = screen->senders.back();
  first.lock()->fail(500);
  EXPECT_EQ(tipStyles(), std::vector<int>{2});
  advance(1.0);
  EXPECT_EQ(tipStyles(), std::vector<int>{2});
  advance(0.6);
  EXPECT_TRUE(tipStyles().empty());
  EXPECT_FALSE(closed());
  // The screen no longer holds the first sender, so the weak pointer has expired.
  EXPECT_TRUE(first.expired());  // let go once its callback was over

  // A second tap makes a new sender, which receives the message immediately.
  publish();
  ASSERT_EQ(screen->senders.size(), 2u);
  EXPECT_EQ(screen->sender()->messages.size(), 1u);
  EXPECT_TRUE(screen->isSharing());
  screen->sender()->succeed();
  EXPECT_TRUE(closed());
}

// Cancelling after the photo went out stops the sender and detaches it.
TEST_F(ComposeSendTest, CancelWhileSendingStopsAndRecordsNothing) {
  open(fromAlbum({600, 1300}));
  publish();
  advance(0.2);
  std::weak_ptr<ScriptedSender> sender = screen->senders.back();
  cancel();
  EXPECT_TRUE(sender.lock()->stopped);
  EXPECT_EQ(opener.calls, std::vector<std::string>{"cancel"});
  EXPECT_TRUE(shields().empty());
  EXPECT_TRUE(onWindow<QVProgressView>().empty());
  // The delegate is cleared, so a later result cannot reach the screen.
  EXPECT_EQ(sender.lock()->delegate(), nullptr);
  EXPECT_TRUE(shareLines().empty());
  EXPECT_TRUE(tipStyles().empty());
  EXPECT_TRUE(closed());
}

// Cancelling within the 0.1-second preparation delay leaves no message, and the album is never
// read.
TEST_F(ComposeSendTest, CancelBeforeTheAlbumPhotoIsPreparedSendsNothing) {
  open(fromAlbum({600, 1300}));
  publish();
  auto sender = screen->senders.back().lock();
  cancel();
  advance(0.5);
  EXPECT_TRUE(sender->messages.empty());
  EXPECT_EQ(album->originalReads, 0);
}

TEST_F(ComposeSendTest, SenderDroppedInsideItsOwnCallbackSurvivesIt) {
  // Every outcome drops the sender (a fresh one or none) and two close the screen; the
  // sender and the screen must both outlive the callback.
  for (int outcome = 0; outcome < 4; ++outcome) {
    SCOPED_TRACE(outcome);
    open();
    publish();
    std::shared_ptr<ScriptedSender> sender = screen->senders.back().lock();
    std::weak_ptr<ScriptedSender> weak = sender;
    std::weak_ptr<TestPublish> weakScreen = screen;
    screen.reset();   // only the stack holds the screen now
    ScriptedSender* raw = sender.get();
    sender.reset();   // only the screen holds the sender now
    switch (outcome) {
      case 0: raw->succeed(); break;
      case 1: raw->noNetwork(); break;
      case 2: raw->fail(TestPublish::kRejectedCode); break;
      default: raw->fail(1); break;
    }
    // The sender is still alive when its callback returns, so setting returned was valid.
    ASSERT_FALSE(weak.expired());
    EXPECT_TRUE(weak.lock()->returned);
    advance(0.5);
    // Half a second later the sender has been released.
    EXPECT_TRUE(weak.expired());
    // Success and rejected login close the screen. The other two outcomes keep it open until it is
    // cancelled below.
    if (outcome == 0 || outcome == 2) {
      EXPECT_TRUE(weakScreen.expired());
    } else {
      screen = weakScreen.lock();
      ASSERT_TRUE(screen);
      screen->viewCancel();
      advance(0.5);
      screen.reset();
    }
    EXPECT_EQ(nav->viewControllers().size(), 1u);
  }
  // Runs any queued work so released senders can finish destructing before the count is checked.
  kit::RunLoop::main().runUntilIdle();
  // Every sender constructed across the four outcomes has been destroyed.
  EXPECT_EQ(ScriptedSender::live, 0);
}

// After cancel and close, a result from the old sender adds no opener call and no record.
TEST_F(ComposeSendTest, LateResultNeverReachesAClosedScreen) {
  open();
  publish();
  std::shared_ptr<ScriptedSender> sender = screen->senders.back().lock();
  cancel();
  screen.reset();
  advance(0.5);
  sender->succeed();  // the screen cleared the delegate before it let go
  EXPECT_EQ(opener.calls, std::vector<std::string>{"cancel"});
  EXPECT_TRUE(shareLines().empty());
}

// On a 480-point screen the shield is 480 - 50 = 430 points tall, and the spinner and tip stay at
// (160, 240), as on the taller screen.
TEST_F(ComposeSendTest, TipsCentredOnShortScreens) {
  useShortScreen();
  open();
  publish();
  EXPECT_EQ(shields()[0]->frame(), kit::Rect(0, 50, 320, 430));
  EXPECT_EQ(onWindow<QVProgressView>()[0]->center(), (kit::Point{160, 240}));
  screen->sender()->fail(7);
  ASSERT_EQ(onWindow<QVSquareTips>().size(), 1u);
  EXPECT_EQ(onWindow<QVSquareTips>()[0]->center(), (kit::Point{160, 240}));
}

// The editor bottom b sits 218 points above the screen bottom on both heights. All frames are then
// derived from b and top = 57.
TEST_F(ComposeSendTest, KeyboardLayout) {
  struct Case {
    double height;
    double bottom;
  } cases[] = {{568, 350}, {480, 262}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    // Only the 480 case switches screens. The 568 case runs first on the default stack.
    if (c.height == 480) useShortScreen();
    kit::Keyboard::shared().reset();
    open();
    const double b = c.bottom, top = 57;
    EXPECT_EQ(screen->backGround()->frame(), kit::Rect(0, top, 320, b - top));
    // The text view height is b - 133, which is 217 on the tall screen.
    EXPECT_EQ(screen->textView()->frame(), kit::Rect(125, top + 17, 174, b - top - 76));
    EXPECT_EQ(screen->btnAtten()->frame(), kit::Rect(18, b - 43, 30, 30));
    EXPECT_EQ(screen->textAtten()->frame(), kit::Rect(30, b - 49, 100, 40));
    EXPECT_EQ(screen->btnTopic()->frame(), kit::Rect(140, b - 49, 50, 40));
    EXPECT_EQ(screen->btnAT()->frame(), kit::Rect(190, b - 48, 50, 40));
    EXPECT_EQ(screen->textNumber()->frame(), kit::Rect(257, b - 39, 40, 20));
    // The thumbnail keeps the same frame on either height.
    EXPECT_EQ(screen->imageView()->frame(), kit::Rect(25, 76, 94, 94));
    screen->viewCancel();
    advance(0.5);
  }
}

// Captures the editor and the sending state once per skin.
TEST_F(ComposeSendTest, Screenshots) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    useSkin(mode);
    auto s = make();
    s->attentionStatus = 0;
    s->preset = "周末去海边，天气真好 ";
    open(s);
    // The mention goes in before the topic and the typed text.
    screen->shareFriendNameDidPicker("@anna ", nullptr);
    screen->btnTopicPress();
    type("海边");
    window->layoutIfNeeded();
    screenshot("compose_editing_" + std::to_string(mode) + ".png");
    publish();
    window->layoutIfNeeded();
    screenshot("compose_sending_" + std::to_string(mode) + ".png");
    // Cancelling stops the send and closes the screen before the next skin.
    cancel();
    advance(0.5);
  }
}

}  // namespace
