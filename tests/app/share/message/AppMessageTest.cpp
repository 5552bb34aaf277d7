/*
 * Tests SharePhotoMessage against doubles of the chat app (TJApi) and the messenger (YomiApi):
 * thumbnail sizing, the records written for each kind of message, the answer to the chat app's
 * picture request, and ShareQueue's ordering. The fixture clears URL schemes and the URL inbox
 * both on construction and in TearDown, points QV_PASTEBOARDS at a per-test directory, and sets a
 * 320x568 screen at scale 2. It also resets the datastore and TJApi registration. recordOf picks
 * the dictionary that a message wrote under kChatAppId out of the chat double's records.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "app/harlune/TJApi.h"
#include "app/harlune/YomiApi.h"
#include "app/harlune/YomiApiDatastore.h"
#include "app/share/SharePhotoMessage.h"
#include "app/share/ShareQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Queue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"
#include "platform/services/UrlInbox.h"
#include "platform/services/UrlSchemes.h"
#include "platform/ui/Screen.h"
#include "tests/fakes/chat/FakeChatApp.h"
#include "tests/fakes/messenger/YomiMessengerDouble.h"
#include "tests/support/TestEnv.h"

namespace {

using kit::Value;
// Also claimed as the URL scheme through which the picture-request test receives the chat app's
// call.
constexpr const char* kChatAppId = "tj7e0c5b9a3d21f864";
constexpr const char* kMessengerScheme = "Yomi5e6f7a8b";

kit::Image picture(int w, int h) { return kit::Image::filled(w, h, {30, 140, 220, 255}); }

// Black bands of `band` pixels at the left and right of a white picture.
kit::Image banded(int w, int h, int band) {
  // Starts as opaque white RGBA, and only the colour channels of band columns are zeroed, so alpha
  // stays 255.
  std::vector<uint8_t> px(size_t(w) * h * 4, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x < band || x >= w - band)
        for (int c = 0; c < 3; ++c) px[(size_t(y) * w + x) * 4 + c] = 0;
  return kit::Image::fromRGBA(std::move(px), w, h);
}

class AppMessageTest : public kit_test::KitTest {
 protected:
  AppMessageTest() {
    kit::UrlSchemes::shared().removeAll();
    kit::UrlInbox::shared().reset();
  }
  void SetUp() override {
    KitTest::SetUp();
    ::setenv("QV_PASTEBOARDS", dirs().file("boards").c_str(), 1);
    kit::Screen::main().configure({320, 568}, 2);
    kit::Bundle::reload();
    YomiApiDatastore::instance().resetForTesting();
    TJApi::resetForTesting();
  }
  void TearDown() override {
    kit::UrlSchemes::shared().removeAll();
    kit::UrlInbox::shared().reset();
    TJApi::resetForTesting();
    ::unsetenv("QV_PASTEBOARDS");
    KitTest::TearDown();
  }
  // Yields an empty dictionary when there are no records, no entry for kChatAppId, or a
  // non-dictionary entry, so field lookups in the tests give empty values rather than crashing.
  static Value::Dictionary recordOf(const std::optional<Value::Dictionary>& records) {
    if (!records) return {};
    auto it = records->find(kChatAppId);
    return it != records->end() && it->second.dictionary() ? *it->second.dictionary() : Value::Dictionary{};
  }
};

}  // namespace

// Timeline thumbnails are cut to at most 3:1 and then fitted to 200 on the long side: 1200x300
// becomes 900x300, then 200x67 (300 × 200/900 ≈ 66.7). imageScaleToSize keeps the aspect inside
// the box (100x100 into 80x120 gives 80x80) and enlarges small pictures. All results have scale 1.
TEST_F(AppMessageTest, Thumbnails) {
  struct Case {
    const char* what;
    kit::Image thumb;
    int width, height;
  } cases[] = {
      {"4:1 cut and fitted", SharePhotoMessage::getTovanuThumbImage(picture(1200, 300)), 200, 67},
      {"exactly 3:1 only fitted", SharePhotoMessage::getTovanuThumbImage(picture(900, 300)), 200, 67},
      {"1:4 cut and fitted", SharePhotoMessage::getTovanuThumbImage(picture(300, 1200)), 67, 200},
      {"small stays", SharePhotoMessage::getTovanuThumbImage(picture(100, 100)), 100, 100},
      {"answer thumbnail", SharePhotoMessage::imageScaleToSize(picture(100, 100), 80, 120), 80, 80},
      {"link thumbnail enlarged", SharePhotoMessage::imageScaleToSize(picture(120, 120), 150, 150), 150, 150},
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.thumb.uprightPixelWidth(), c.width) << c.what;
    EXPECT_EQ(c.thumb.uprightPixelHeight(), c.height) << c.what;
    EXPECT_EQ(c.thumb.scale(), 1) << c.what;
  }
  // The cut keeps the centre: bands of 150 at either end of 1200 fall outside it.
  kit::Image cut = SharePhotoMessage::getTovanuThumbImage(banded(1200, 300, 150));
  EXPECT_GT(cut.pixelAt(1, 33).r, 200);
  EXPECT_GT(cut.pixelAt(cut.pixelWidth() - 2, 33).r, 200);
  // 900x300 is not cut, so its left band survives, scaled to about 33 of the 200 pixels, and
  // column 1 stays dark.
  kit::Image fitted = SharePhotoMessage::getTovanuThumbImage(banded(900, 300, 150));
  EXPECT_LT(fitted.pixelAt(1, 33).r, 60);
}

// Timeline posts carry scene "1" and direct messages "0". The payload is the JPEG of the picture
// at quality 1.0, and each of the three sends opens one URL in the chat app.
TEST_F(AppMessageTest, ChatMessagesCarryTheirScene) {
  kit_test::FakeChatApp chat;
  ASSERT_TRUE(TJApi::registerApp(kChatAppId));
  SharePhotoMessage::sendTovanuTimelineImageMessage(picture(64, 48));
  Value::Dictionary timeline = recordOf(chat.takeRecords());
  EXPECT_EQ(timeline["scene"].toString(), "1");
  EXPECT_EQ(timeline["command"].toString(), "1010");
  auto full = kit::encodeJPEG(picture(64, 48), 1.0);
  EXPECT_EQ(chat.payload(), full);

  SharePhotoMessage::sendTovanuImageMessage(picture(64, 48));
  EXPECT_EQ(recordOf(chat.takeRecords())["scene"].toString(), "0");

  SharePhotoMessage::sendTovanuNewsDescriptionUrlImage("标题", "描述", "https://www.quorvane.com/tip/1",
                                                       picture(120, 120));
  Value::Dictionary link = recordOf(chat.takeRecords());
  EXPECT_EQ(link["scene"].toString(), "0");
  EXPECT_EQ(link["title"].toString(), "标题");
  auto thumb = link["thumbData"].data();
  ASSERT_NE(thumb, nullptr);
  kit::Image shown = kit::decodeImage(*thumb);
  EXPECT_EQ(shown.pixelWidth(), 150);
  EXPECT_EQ(chat.openedUrls().size(), 3u);
}

// The chat app writes a request record and opens this program through its scheme, and the inbox
// handler passes it to TJApi::handleOpenURL. The answer then echoes the request's account, flags
// returnFromApp, and carries an 80-pixel thumbnail.
TEST_F(AppMessageTest, TheChatAppsPictureRequestIsAnswered) {
  kit_test::FakeChatApp chat;
  ASSERT_TRUE(TJApi::registerApp(kChatAppId));
  struct Ignore : TJApiDelegate {} delegate;
  kit::UrlInbox::shared().claimScheme(kChatAppId);
  kit::UrlInbox::shared().setHandler([&](const kit::OpenedURL& u) {
    return TJApi::handleOpenURL(u.url, &delegate, u.sourceApplication);
  });
  chat.writeRecord(kChatAppId, {{"command", "2000"}, {"returnFromApp", "0"}, {"result", "1"},
                                {"account", "friend-7"}, {"sdkver", "1.2"}});
  ASSERT_TRUE(chat.openProgram(std::string(kChatAppId) + "://pallowin/cmd"));
  kit::RunLoop::main().runUntilIdle();

  SharePhotoMessage::respTovanuImageMessage(picture(100, 100));
  Value::Dictionary answer = recordOf(chat.takeRecords());
  EXPECT_EQ(answer["command"].toString(), "1010");
  EXPECT_EQ(answer["returnFromApp"].toString(), "1");
  EXPECT_EQ(answer["result"].toString(), "0");
  EXPECT_EQ(answer["account"].toString(), "friend-7");
  auto thumb = answer["thumbData"].data();
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(kit::decodeImage(*thumb).pixelWidth(), 80);
}

TEST_F(AppMessageTest, PictureToTheMessenger) {
  yomi_test::YomiMessengerDouble messenger;
  // The messenger's opened URL carries title and description, while the full JPEG and the preview
  // travel as its large data.
  YomiApi::registerPluginWithId(kMessengerScheme);
  kit::Image image = picture(640, 480);
  SharePhotoMessage::sendYomiImageMessage(image);
  ASSERT_EQ(messenger.opened.size(), 1u);
  EXPECT_EQ(messenger.decodedField("title"), "title");
  EXPECT_EQ(messenger.decodedField("description"), "desc");
  Value record = messenger.largeData();
  EXPECT_EQ(record["file_data"], Value(kit::encodeJPEG(image, 1.0)));
  auto preview = record["previewimagedata"].data();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(kit::decodeImage(*preview).pixelWidth(), 640);  // full size, low quality
}

// ShareQueue runs tasks one after another on a thread other than the main one. order is read only
// after the main loop sees done, which the second task sets last.
TEST_F(AppMessageTest, ShareTasksRunInOrderOffTheMainThread) {
  std::vector<int> order;
  std::atomic<int> offMain{0};
  std::atomic<bool> done{false};
  ShareQueue::AddTask([&] {
    order.push_back(1);
    if (!kit::RunLoop::main().isMainThread()) ++offMain;
  });
  ShareQueue::AddTask([&] {
    order.push_back(2);
    if (!kit::RunLoop::main().isMainThread()) ++offMain;
    done = true;
  });
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return done.load(); }));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(offMain.load(), 2);
  EXPECT_EQ(ShareQueue::Init().name(), "SharePhoto");
}
