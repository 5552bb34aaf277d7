/*
 * Tests the recommend and tip compose screens of both the microblog and Sina services through one
 * table. Each `Service` entry gives a factory for the login object, a log-in step, the expected
 * tag, a reader for the fake service's last posted text, and a reader for the stored attention
 * status. The tests open a screen from the login, check its text, counter and flag, publish it,
 * and compare what the double received and what statistics recorded. A further test drives the
 * microblog screen's "@" picker, its follow and its friend-list refresh. The last test takes
 * screenshots in both skins.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/frame/QVButton.h"
#include "app/share/ShareToFriendScreens.h"
#include "app/share/friends/ShareFriendPickerBase.h"
#include "app/share/harlune/ShareLoginYomiWeibo.h"
#include "app/share/sina/ShareLoginSina.h"
#include "platform/foundation/Bundle.h"
#include "tests/app/share/weibo/WeiboShareFixture.h"

using kit_test::FakeMicroblog;
using kit_test::Reply;
using kit_test::WeiboShareTest;

namespace {

using Texts = std::vector<std::string>;

constexpr const char* kMicroblogLink = "https://dl.qv.test/hl";
constexpr const char* kSinaLink = "https://dl.qv.test/sina";

}  // namespace

// Both services' recommend and tip screens, each made by its login object as the
// settings pages ask for them.
class RecommendAndTipTest : public WeiboShareTest {
 public:
  // One row of the table that `services()` builds. `code` is the number each statistics record is
  // expected to end with for that service.
  struct Service {
    const char* name;
    int code;
    std::function<std::shared_ptr<ShareLoginBase>()> login;
    std::function<void(RecommendAndTipTest&)> logIn;
    std::string mention;  // the recommend tag
    // What the double received as the posted text, and the attention status stored.
    std::function<std::string(RecommendAndTipTest&)> postedText;
    std::function<int()> attention;
  };

  // These bundle values are what the screens read for the mention and the link. The `mention`
  // strings in `services()` are built from the same values, so changing one side here means
  // changing the other.
  void SetUp() override {
    WeiboShareTest::SetUp();
    kit::Bundle::setInfoValueForTesting("MicroblogRecommendMention", "qvcamera");
    kit::Bundle::setInfoValueForTesting("MicroblogDownloadURL", kMicroblogLink);
    kit::Bundle::setInfoValueForTesting("SinaRecommendMention", "QV相机");
    kit::Bundle::setInfoValueForTesting("SinaDownloadURL", kSinaLink);
  }

  static std::vector<Service> services() {
    return {
        {"microblog", 3, [] { return ShareServices::makeLogin(ShareLoginYomiWeibo::kShareCode); },
         [](RecommendAndTipTest& t) { t.loginYomi(); }, std::string("@qvcamera 下载地址：") + kMicroblogLink,
         [](RecommendAndTipTest& t) {
           // Reads the `content` parameter of the last request. When there are no requests it
           // gives an empty string, so the comparison fails instead of indexing an empty vector.
           auto calls = t.microblog->calls();
           return calls.empty() ? std::string() : calls.back().params["content"];
         },
         [] { return ShareAddFriend::checkYomiAttention(); }},
        {"sina", 4, [] { return ShareServices::makeLogin(ShareLoginSina::kShareCode); }, [](RecommendAndTipTest& t) { t.loginSina(); },
         std::string("@QV相机 下载地址：") + kSinaLink,
         [](RecommendAndTipTest& t) {
           // Sina carries the text in `status` rather than `content`. The empty case is guarded
           // the same way.
           auto calls = t.sina->calls();
           return calls.empty() ? std::string() : calls.back().params["status"];
         },
         [] { return ShareAddFriend::checkSinaAttention(); }},
    };
  }
  // Counts requests to both doubles, so a before/after difference catches a stray request to
  // either service.
  size_t requestsSeen() const { return microblog->calls().size() + sina->calls().size(); }
};

TEST_F(RecommendAndTipTest, RecommendScreensDrawATextAndTagThePostWithTheDownloadMention) {
  const Texts starts = {"随手拍了张照片，然后用Vistrel的水墨特效了一下", "当时我就震惊了！水墨效果堪比国画大师啊！",
                        "Vistrel水墨效果挺不错的，推荐使用。"};
  for (const Service& s : services()) {
    SCOPED_TRACE(s.name);
    s.logIn(*this);
    // `draw % 3` picks the expected opening: draws 0, 1 and 2 map to themselves, and 5 wraps to 2,
    // the third sentence.
    for (uint32_t draw : {0u, 1u, 2u, 5u}) {
      // Scripts the next random draw, so the screen's choice of text is fixed.
      kit::Random::scriptForTesting({draw});
      open(s.login()->createSuggestToFriendPhotoBase());
      const std::string text = screen->textView()->text();
      // `rfind(x, 0) == 0` is a prefix test: the drawn sentence must start the text.
      EXPECT_EQ(text.rfind(starts[draw % 3], 0), 0u) << text;
      EXPECT_TRUE(shows(screen->image(), share_to_friend::kRecommendPicture));
      EXPECT_TRUE(screen->btnAtten()->isHidden());
      // The tag's length is held back from the 140 limit, so the user can only fill what is left.
      EXPECT_EQ(screen->getMaxCharsCount(), 140 - screen->textLength(s.mention));
      EXPECT_EQ(screen->textNumber()->text(),
                std::to_string(screen->getMaxCharsCount() - screen->textLength(text)));
      // Only draw 2 goes on to publish. The other draws check the screen and close.
      if (draw != 2) {
        close();
        continue;
      }
      // The tag goes with the post even at the limit; the post says "declined".
      const size_t before = requestsSeen();
      publish();
      ASSERT_TRUE(waitForPost());
      EXPECT_EQ(opener.calls.back(), "success");
      EXPECT_EQ(requestsSeen() - before, 1u);  // the post alone: no follow
      EXPECT_EQ(s.postedText(*this), text + " " + s.mention);
      EXPECT_EQ(s.attention(), 3);
      ASSERT_FALSE(records(80).empty());
      // The record must end with this service's code and 1, e.g. ",3,1]" for the microblog.
      EXPECT_TRUE(endsWith(records(80).back(), "," + std::to_string(s.code) + ",1]")) << records(80).back();
      // Lets the screen's closing slide finish before `close()` pops the stack.
      advance(1);
      close();
    }
    // The service's photo screen now shows its flag unticked.
    open(s.login()->createSharePhotoBase());
    EXPECT_FALSE(screen->btnAtten()->isHidden());
    EXPECT_EQ(screen->btnAtten()->tag(), SharePublishBase::kAttenUnticked);
    close();
  }
  // Recommend posts add no record 18, the id that an ordinary photo-screen publish writes.
  EXPECT_TRUE(records(18).empty());
}

TEST_F(RecommendAndTipTest, TipScreensTagThePageAddressAndLeaveTheAttentionAlone) {
  const std::string address = "http://t.qv.test/a/1";  // 20 ASCII characters
  // The `%` sequences and the newline are there so that any printf-style handling of the preset
  // would change the text.
  const std::string preset = "100%好用 %d %@\n省电 50%";
  for (const Service& s : services()) {
    SCOPED_TRACE(s.name);
    s.logIn(*this);
    auto made = s.login()->createShareToFriendPhotoBase();
    ASSERT_TRUE(made);
    // This address is appended after " 更多内容：" in the posted text, as checked further down.
    made->setStrComeFrom(address);
    made->setDefaultContent(preset);
    open(made);
    EXPECT_EQ(screen->textView()->text(), preset);  // never read as a format
    EXPECT_EQ(screen->getMaxCharsCount(), 125);     // five whole characters and 20 halves
    // The counter shows the limit minus the preset's counted length.
    EXPECT_EQ(screen->textNumber()->text(), std::to_string(125 - screen->textLength(preset)));
    EXPECT_TRUE(screen->btnAtten()->isHidden());
    const size_t before = requestsSeen();
    publish();
    ASSERT_TRUE(waitForPost());
    // Exactly one request is sent: the post, with no follow.
    EXPECT_EQ(requestsSeen() - before, 1u);
    EXPECT_EQ(s.postedText(*this), preset + " 更多内容：" + address);
    EXPECT_EQ(s.attention(), 0);  // untouched
    ASSERT_FALSE(records(81).empty());
    EXPECT_TRUE(endsWith(records(81).back(), "," + std::to_string(s.code) + ",1]")) << records(81).back();
    advance(1);
    close();
  }
}

// The microblog screen in the program: its flag, "@" and the friend list refresh reach
// the friends library through the hooks filled at start.
TEST_F(RecommendAndTipTest, MicroblogFriendHooksReachTheFriendsLibrary) {
  loginYomi("camfan");
  // Stored order puts Bob second, so row {0, 1} in the picker is Bob.
  storeList(FriendListGet::kYomiListKey, {{"Alice", "alice"}, {"Bob", "bob"}});
  auto login = ShareServices::makeLogin(ShareLoginYomiWeibo::kShareCode);
  open(login->createSharePhotoBase());
  EXPECT_FALSE(screen->btnAtten()->isHidden());
  EXPECT_EQ(screen->btnAtten()->tag(), SharePublishBase::kAttenTicked);  // never asked

  screen->btnAT()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  advance(0.5);
  // The "@" button pushes the microblog picker onto the navigation stack.
  auto* picker = dynamic_cast<ShareFriendPickerYomiWeiBo*>(nav->topViewController());
  ASSERT_NE(picker, nullptr);
  picker->didSelectRowAtIndexPath(*picker->dataTable(), {0, 1});
  picker->confirmButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  advance(1);
  EXPECT_TRUE(onTop());
  EXPECT_EQ(screen->textView()->text(), "@bob ");

  // Publishing with the flag ticked follows the official account first.
  publish();
  ASSERT_TRUE(waitForPost());
  auto calls = microblog->calls();
  // Two requests: the follow first, then the picture post.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].path, "friends/add");
  EXPECT_EQ(calls[0].params["name"], "qvcamera");
  EXPECT_EQ(calls[1].path, "t/add_pic");
  // After the follow, the stored status becomes 2. The next screen hides the flag.
  EXPECT_EQ(ShareAddFriend::checkYomiAttention(), 2);
  advance(1);
  close();
  open(login->createSharePhotoBase());
  EXPECT_TRUE(screen->btnAtten()->isHidden());  // following
  close();

  // The login's refresh hook loads the list from the service.
  microblog->onApi("friends/idollist_s", [](const kit_test::MicroblogCall&) {
    return Reply::ok(FakeMicroblog::friendPage(0, 0, {{"carl", "Carl"}}), "text/xml");
  });
  // The cast holds because `makeLogin` with the microblog code is expected to give a
  // `ShareLoginYomiWeibo`.
  static_cast<ShareLoginYomiWeibo&>(*login).friends().refreshFriendList();
  settle();
  // The cache now holds only the fetched friend; the stored Alice and Bob are gone.
  EXPECT_EQ(cached(FriendListGet::kYomiListKey), Texts{"carl/Carl"});
}

TEST_F(RecommendAndTipTest, ScreenshotsInBothSkins) {
  loginYomi();
  loginSina();
  for (int mode : {0, 1}) {
    useSkin(mode);
    // Draw 1 fixes the recommend text, so screenshots in both skins show the same sentence.
    kit::Random::scriptForTesting({1});
    open(ShareServices::makeLogin(ShareLoginYomiWeibo::kShareCode)->createSuggestToFriendPhotoBase());
    window->layoutIfNeeded();
    screenshot("recommend_microblog_" + std::to_string(mode) + ".png");
    close();

    auto tip = ShareServices::makeLogin(ShareLoginSina::kShareCode)->createShareToFriendPhotoBase();
    // Giving the tip its own image keeps `open()` from filling in the plain coloured default.
    tip->setImage(kit::Image::named("logo120px.png"));
    tip->setStrComeFrom("http://tips.qv.test/skill/12.html");
    tip->setDefaultContent("夜景模式怎么拍？\n三脚架不是必须的：夜景模式连拍七张再合成，手持也能拍清楚。");
    open(tip);
    window->layoutIfNeeded();
    screenshot("tip_sina_" + std::to_string(mode) + ".png");
    close();
  }
}
