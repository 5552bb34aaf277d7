/*
 * Covers the Douban post at three levels. DoubanRequest builds the multipart request and
 * classifies replies. The Douban client reports each outcome code to a DoubanShareDelegate, with 0
 * meaning success. The SharePublishDouban compose screen is pushed with a stored account, filled
 * through the shared keyboard and published, and the results are read from the fake's recorded
 * call, the statistics lines, the tips in the window, the Opener and the stored account.
 */
#include <cstdint>

#include "app/frame/QVButton.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVSquareTips.h"
#include "app/frame/QVToolBar.h"
#include "app/share/PhotoShareControl.h"
#include "app/share/ShareLoginStatus.h"
#include "app/share/douban/SharePhotoDouban.h"
#include "app/share/douban/SharePublishDouban.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "tests/app/share/douban/DoubanFixture.h"

using douban_test::DoubanTest;
using kit_test::FakeDouban;
using share_test::samplePhoto;

namespace {

// Records one code per delegate callback: 0 for success, or the error number for a failure.
class ShareRecorder : public DoubanShareDelegate {
 public:
  std::vector<int> codes;
  void DoubanShareSuccess(Douban&) override { codes.push_back(0); }
  void DoubanShareFailed(Douban&, int errorNo) override { codes.push_back(errorNo); }
};

}  // namespace

// A plain test with no fixture and no server: the boundary is passed in as 123456, so the body can
// be compared byte for byte.
TEST(DoubanRequestTest, BodyAndHeadersInTheServicesOrder) {
  ShuoWithImageObject shuo;
  shuo.content = "早安 #相机#";
  shuo.appID = "0a7c3e9b51d2f48e6b0c9a1d73e5f208";
  shuo.token = "tok";
  const std::string jpeg = "\xFF\xD8JPEG\xFF\xD9";
  // The parts are ordered source, text and image, and the image part always carries the file name
  // "kelpo.jpg".
  kit::HttpRequest r = DoubanRequest::buildRequest(shuo, kit::Data(jpeg.begin(), jpeg.end()), "api.douban.test", 123456);
  const std::string expected =
      "--123456\r\n"
      "Content-Disposition: form-data; name=\"source\"\r\n\r\n"
      "0a7c3e9b51d2f48e6b0c9a1d73e5f208\r\n"
      "--123456\r\n"
      "Content-Disposition: form-data; name=\"text\"\r\n\r\n"
      "早安 #相机#\r\n"
      "--123456\r\n"
      "Content-Disposition: form-data; name=\"image\"; filename=\"kelpo.jpg\"\r\n"
      "Content-Type: image/jpeg\r\n\r\n" +
      jpeg + "\r\n--123456--\r\n";
  EXPECT_EQ(std::string(r.body.begin(), r.body.end()), expected);
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.url, "https://api.douban.test/shuo/statuses/");
  EXPECT_EQ(r.header("Content-Type"), "multipart/form-data; boundary=123456");
  EXPECT_EQ(r.header("Authorization"), "Bearer tok");
  // Content-Length counts the whole body, including the closing boundary line.
  EXPECT_EQ(r.header("Content-Length"), std::to_string(expected.size()));
  EXPECT_EQ(r.timeout, 0);  // the client's default

  // The boundary number stays within 123400 ... 9999998 for any draw.
  for (uint32_t draw : {0u, 1u, 9876598u, 9876599u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    uint32_t n = DoubanRequest::boundaryNumber(draw);
    EXPECT_GE(n, 123400u) << draw;
    EXPECT_LE(n, 9999998u) << draw;
  }
  EXPECT_EQ(DoubanRequest::boundaryNumber(9876598u), 9999998u);
  EXPECT_EQ(DoubanRequest::boundaryNumber(9876599u), 123400u);
}

TEST_F(DoubanTest, RepliesClassifyThroughTheClient) {
  struct Case {
    FakeDouban::Answer answer;
    int code;
  } cases[] = {
      {FakeDouban::Answer::Status, 0},        {FakeDouban::Answer::TokenRefused, 103},
      {FakeDouban::Answer::Empty, -1},        {FakeDouban::Answer::BothMarkers, 0},
      {FakeDouban::Answer::NotUtf8, -1},      {FakeDouban::Answer::Unauthorized, -1},
  };
  ShareRecorder recorder;
  // A new client is built for each case. The codes are 0 for a status or both markers, 103 for a
  // refused token, and -1 for an empty, non-UTF-8 or unauthorized reply.
  for (auto& c : cases) {
    fake->setAnswer(c.answer);
    recorder.codes.clear();
    Douban client;
    client.setShareDelegate(&recorder);
    auto shuo = std::make_unique<ShuoWithImageObject>();
    shuo->content = "hello";
    shuo->token = account().token;
    shuo->image = samplePhoto(40, 30);
    client.shuoWithImage(std::move(shuo));
    ASSERT_TRUE(waitFor([&] { return !recorder.codes.empty(); })) << int(c.answer);
    EXPECT_EQ(recorder.codes, std::vector<int>{c.code}) << int(c.answer);
    // The fake recorded no failure for any request, so each code depends only on the answer given.
    EXPECT_EQ(fake->calls().back().failure, "") << int(c.answer);
  }
  // A success marker in an error reply is no post.
  const std::string marked = R"({"user":{"id":1,"screen_name":"x"}})";
  // With HTTP status 500 the user marker is ignored, and the reply yields -1.
  EXPECT_EQ(DoubanRequest::handleResponseData(kit::Data(marked.begin(), marked.end()), 500), -1);
}

class DoubanComposeTest : public DoubanTest {
 protected:
  void SetUp() override {
    DoubanTest::SetUp();
    makeStack();
    // The account is stored after makeStack, so the compose screen opens logged in.
    storeAccount();
  }
  void TearDown() override {
    screen.reset();
    DoubanTest::TearDown();
  }
  void open() {
    screen = std::make_shared<SharePublishDouban>();
    screen->setImage(samplePhoto(480, 640));
    pushScreen(screen, opener);
  }
  void publish() { tapPublish(*screen); }
  // Collects the style of each QVSquareTips placed directly on the window, in subview order.
  std::vector<int> tipStyles() const {
    std::vector<int> styles;
    for (auto& v : window->subviews())
      if (auto t = std::dynamic_pointer_cast<QVSquareTips>(v)) styles.push_back(t->style());
    return styles;
  }

  douban_test::Opener opener;
  std::shared_ptr<SharePublishDouban> screen;
};

TEST_F(DoubanComposeTest, TheScreensValues) {
  open();
  std::string title;
  for (auto& sub : screen->topBar()->subviews())
    if (auto* label = dynamic_cast<QVLabel*>(sub.get())) title = label->text();
  EXPECT_EQ(title, "豆瓣广播");
  EXPECT_TRUE(screen->btnAT()->isHidden());
  EXPECT_FALSE(screen->btnTopic()->isHidden());
  EXPECT_TRUE(screen->btnAtten()->isHidden());
  EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(3));
  // Every character counts one: 70 Latin letters and 70 Chinese characters fill the limit.
  std::string text = std::string(70, 'a');
  for (int i = 0; i < 70; ++i) text += "豆";
  kit::Keyboard::typeText(text);
  EXPECT_EQ(screen->textNumber()->text(), "0");
  EXPECT_TRUE(screen->btnPublish()->isEnabled());
  kit::Keyboard::typeText("瓣");
  EXPECT_EQ(screen->textNumber()->text(), "-1");
  EXPECT_FALSE(screen->btnPublish()->isEnabled());
}

TEST_F(DoubanComposeTest, APostSendsTheBodyAndSucceeds) {
  open();
  kit::Keyboard::typeText("早安");
  // sendText() is read before publishing, because that text, not the typed one, is what the fake
  // must receive.
  const std::string sent = screen->sendText();
  // The scripted draw gives 4000000000 % 9876599 = 9854004, plus 123400, so the boundary is
  // 9977404.
  kit::Random::scriptForTesting({4000000000u});
  publish();
  ASSERT_TRUE(waitFor([&] { return !opener.calls.empty(); }));
  EXPECT_EQ(opener.calls, std::vector<std::string>{"success"});
  ASSERT_EQ(fake->calls().size(), 1u);
  auto call = fake->calls()[0];
  EXPECT_EQ(call.failure, "");
  EXPECT_EQ(call.boundary, std::to_string(4000000000u % 9876599u + 123400u));
  EXPECT_EQ(call.text, sent);
  EXPECT_EQ(call.source, account().apiKey);
  kit::Image picture = kit::decodeImage(call.image);
  // The photo is sent at its full 480×640 size.
  EXPECT_EQ(picture.pixelWidth(), 480);
  EXPECT_EQ(picture.pixelHeight(), 640);
  ASSERT_EQ(shareLines().size(), 1u);
  // The statistics line ends with service 7 and 1 for a successful post.
  EXPECT_NE(shareLines()[0].find(",7,1]"), std::string::npos) << shareLines()[0];
  EXPECT_TRUE(ShareLoginStatus::isDoubanLoginIn());
}

TEST_F(DoubanComposeTest, ARefusedTokenWipesTheAccount) {
  fake->setAnswer(FakeDouban::Answer::TokenRefused);
  open();
  kit::Keyboard::typeText("hi");
  publish();
  ASSERT_TRUE(waitFor([&] { return !opener.calls.empty(); }));
  // Code 103 is sent to the opener as "wrongToken", and the token and expiry are erased. The line
  // then ends with 0, and the service button shows its disabled image.
  EXPECT_EQ(opener.calls, std::vector<std::string>{"wrongToken"});
  EXPECT_FALSE(ShareLoginStatus::isDoubanLoginIn());
  EXPECT_EQ(storedToken(), "");
  EXPECT_EQ(storedExpiry(), nullptr);
  ASSERT_EQ(shareLines().size(), 1u);
  EXPECT_NE(shareLines()[0].find(",7,0]"), std::string::npos) << shareLines()[0];
  // The bar is built after the failure, so its button reflects the wiped login.
  auto bar = PhotoShareControl::make(kit::Rect(0, 468, 320, 100));
  auto* button = bar->buttonForService(7);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->imageForState(kit::ControlStateNormal)
                  .isSameImage(QVSkinFactory::getResourceDefaultImage("share_douban_disable.png")));
}

TEST_F(DoubanComposeTest, OtherFailuresStayAndAStoppedPostIsSilent) {
  fake->setAnswer(FakeDouban::Answer::Empty);
  open();
  kit::Keyboard::typeText("hi");
  publish();
  // An empty reply only shows the failed tip. The screen stays on top, the account is kept and
  // publishing is enabled again.
  ASSERT_TRUE(waitFor([&] { return !tipStyles().empty(); }));
  EXPECT_EQ(tipStyles(), std::vector<int>{SharePublishBase::kFailedTip});  // "发送失败"
  EXPECT_TRUE(opener.calls.empty());
  EXPECT_EQ(nav->topViewController(), screen.get());
  EXPECT_TRUE(ShareLoginStatus::isDoubanLoginIn());
  EXPECT_TRUE(screen->btnPublish()->isEnabled());

  // A second try held by the service, then cancelled: no outcome follows.
  fake->server().enqueue(kit_test::Reply::delayed(3, FakeDouban::replyFor(FakeDouban::Answer::Status)));
  const size_t before = fake->server().requestCount();
  publish();
  // Waiting for the request to arrive ensures the cancel hits a post that is already sent. Only
  // "cancel" reaches the opener, and no second statistics line is written.
  ASSERT_TRUE(fake->server().waitForRequests(before + 1));
  screen->btnCancel()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
  advance(0.5);
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(opener.calls, std::vector<std::string>{"cancel"});
  EXPECT_EQ(shareLines().size(), 1u);
}

TEST_F(DoubanComposeTest, ScreenshotOfTheComposeScreenInBothSkins) {
  open();
  kit::Keyboard::typeText("周末的海边 #旅行#");
  for (int mode : {0, 1}) {
    useSkin(mode);
    advance(0.1);
    screenshot("douban_compose_" + std::to_string(mode) + ".png");
  }
}
