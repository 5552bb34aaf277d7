// Shared set-up of the chat library tests: boards in a temporary folder, an empty scheme
// registry and inbox, no registration, the default screen, and a delegate that records
// what reaches it.
#pragma once

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/harlune/PallowinApiUtil.h"
#include "app/harlune/TJApi.h"
#include "platform/foundation/Bundle.h"
#include "platform/media/ImageCodec.h"
#include "platform/services/UrlInbox.h"
#include "platform/services/UrlSchemes.h"
#include "platform/ui/Screen.h"
#include "tests/fakes/chat/FakeChatApp.h"
#include "tests/support/TestEnv.h"

namespace chat_test {

constexpr const char* kAppId = "tj5f2a9c0d41e8b7a3";

struct RecordingDelegate : TJApiDelegate {
  std::vector<std::shared_ptr<BaseReq>> reqs;
  std::vector<std::shared_ptr<BaseResp>> resps;
  void onReq(const std::shared_ptr<BaseReq>& req) override { reqs.push_back(req); }
  void onResp(const std::shared_ptr<BaseResp>& resp) override { resps.push_back(resp); }
};

class ChatTest : public kit_test::KitTest {
 protected:
  // Before the fixtures' members: a stand-in chat app member registers its schemes.
  ChatTest() {
    kit::UrlSchemes::shared().removeAll();
    kit::UrlInbox::shared().reset();
  }
  void SetUp() override {
    KitTest::SetUp();
    ::setenv("QV_PASTEBOARDS", dirs().file("boards").c_str(), 1);
    kit::Screen::main().configure({320, 568}, 2);
    kit::Bundle::reload();
    PallowinApiUtil::resetScreenScaleForTesting();
    TJApi::resetForTesting();
  }
  void TearDown() override {
    kit::UrlSchemes::shared().removeAll();
    kit::UrlInbox::shared().reset();
    TJApi::resetForTesting();
    ::unsetenv("QV_PASTEBOARDS");
    KitTest::TearDown();
  }

  static kit::Data jpeg(int width, int height) {
    return kit::encodeJPEG(kit::Image::filled(width, height, {200, 120, 40, 255}), 0.9);
  }
  // A JPEG of exactly `size` bytes (a comment segment pads it).
  static kit::Data jpegOfSize(size_t size) {
    kit::Data base = jpeg(16, 16);
    size_t length = size - base.size() - 2;  // the segment's length field counts itself
    kit::Data out{base[0], base[1], 0xFF, 0xFE, uint8_t(length >> 8), uint8_t(length & 0xFF)};
    out.resize(out.size() + length - 2, 'x');
    out.insert(out.end(), base.begin() + 2, base.end());
    return out;
  }
  static std::shared_ptr<SendMessageToTJReq> pictureRequest(
      const kit::Data& picture, const std::optional<kit::Data>& thumb = std::nullopt) {
    auto image = TJImageObject::object();
    image->imageData = picture;
    auto message = TJMediaMessage::message();
    message->thumbData = thumb;
    message->mediaObject = image;
    auto req = std::make_shared<SendMessageToTJReq>();
    req->message = message;
    return req;
  }
};

}  // namespace chat_test
