// Shared set-up of the compose screen's tests: a screen subclass whose service values
// are set by the test, a sender whose outcome the test scripts, an opener and an album
// that record what they are asked, and a navigation stack in the key window.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/base/QVPhotoDataDelegate.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/share/SharePublishBase.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Keyboard.h"
#include "tests/app/frame/skin/SkinTestSupport.h"
#include "tests/app/share/ShareTestSupport.h"

namespace compose_test {

// A sender that posts nothing: the test decides its outcome.
class ScriptedSender : public SharePhotoBase {
 public:
  static int live;
  ScriptedSender() { ++live; }
  ~ScriptedSender() override { --live; }

  std::vector<SharePhotoMsgWithImage> messages;
  bool stopped = false;
  bool returned = false;  // written after the callback came back

  void publishWeiboWithImage(const SharePhotoMsgWithImage& message) override { messages.push_back(message); }
  void stopSharePhoto() override { stopped = true; }

  // Each calls the delegate directly (without the base's own guard), then touches the
  // sender again: the receiver must have kept it alive.
  void succeed() {
    if (auto* d = delegate()) d->sharePhotoSuccess(*this);
    returned = true;
  }
  void noNetwork() {
    if (auto* d = delegate()) d->sharePhotoNetDidNotWork(*this);
    returned = true;
  }
  void fail(int code) {
    if (auto* d = delegate()) d->sharePhotoFailedWithErrorNo(*this, code);
    returned = true;
  }
};

// A service whose values the test sets.
class TestPublish : public SharePublishBase {
 public:
  enum class Counting { Utf16, AsciiHalf, ThreeByteWhole };
  static constexpr int kStatisticCode = 3;
  static constexpr int kRejectedCode = 36;

  Counting counting = Counting::Utf16;
  int limit = kDefaultMaxChars;
  std::string preset;
  int attentionStatus = -1;  // -1: the flag stays hidden

  std::vector<std::weak_ptr<ScriptedSender>> senders;
  std::vector<int> savedAttention;
  int attentionUsCalls = 0;
  int removedAccounts = 0;

  ScriptedSender* sender() const {
    auto s = senders.empty() ? nullptr : senders.back().lock();
    return s.get();
  }

  void initSharePhotoClass() override {
    auto s = std::make_shared<ScriptedSender>();
    senders.push_back(s);
    replaceSender(s);
  }
  std::string defineShareTypeName() override { return "Harlune微博"; }
  int getMaxCharsCount() override { return limit; }
  int textLength(const std::string& text) override {
    switch (counting) {
      case Counting::AsciiHalf: return lengthAsciiHalf(text);
      case Counting::ThreeByteWhole: return lengthThreeByteWhole(text);
      case Counting::Utf16: break;
    }
    return SharePublishBase::textLength(text);
  }
  std::string DefaultText() override { return preset; }
  void initAttenButtonApperence() override {
    if (attentionStatus >= 0) showAttentionStatus(attentionStatus);
  }
  void attentionUs() override { ++attentionUsCalls; }
  void saveAttenStatus() override { savedAttention.push_back(btnAtten()->tag() == kAttenTicked ? 1 : 3); }
  void saveSuccessStatisticRecord(SharePhotoBase&) override {
    Statistics::instance().addActionRecorder(ShareRecorder(kStatisticCode, 1));
  }
  void saveFailedStatisticRecord(SharePhotoBase&) override {
    Statistics::instance().addActionRecorder(ShareRecorder(kStatisticCode, 0));
  }
  void SharePublishFailedWithErrorNo(int errorNo) override {
    if (errorNo == kRejectedCode) rejectLogin();
    else SharePublishBase::SharePublishFailedWithErrorNo(errorNo);
  }
  void RemoveUserInfo() override { ++removedAccounts; }
  void viewDidLoad() override {
    SharePublishBase::viewDidLoad();
    initAttenButtonApperence();
  }
};

using RecordingOpener = share_test::Opener;

// One photo of a given full-resolution size; the full-screen image is a separate one.
class FakeAlbum : public QVPhotoDataDelegate {
 public:
  bool sizeSupport = true;
  kit::Size pixels;
  int originalReads = 0;

  int numberOfPhotos() override { return 1; }
  void changeCurrentGroup(const Group&) override {}
  void changeCurrentGroupByID(const std::optional<std::string>&) override {}
  std::optional<std::string> getCurrentAlbumName() override { return std::nullopt; }
  std::optional<std::string> getCurrentAlbumPid() override { return std::nullopt; }
  Group getSystemAlbum() override { return nullptr; }
  Group getCurrentGroup() override { return nullptr; }
  std::vector<Group> getAlbums() override { return {}; }
  bool isAlbumFailure() override { return false; }
  bool isCurrentSystemAlbum() override { return true; }
  bool isEditable(int) override { return true; }
  void deletePhotoBlock(int, ResultBlock) override {}
  void saveImageBlock(const kit::Image&, ResultBlock) override {}
  void CheckImageisExist(const std::string&, ResultBlock) override {}

  bool answers(Optional) const override { return true; }
  kit::Image originalImageAtIndex(int index) override {
    ++originalReads;
    if (index != 0) return {};
    return kit::Image::filled(int(pixels.width), int(pixels.height), {200, 100, 50, 255});
  }
  bool supportGetImageSize() override { return sizeSupport; }
  kit::Size imageSizeAtIndex(int index) override { return index == 0 ? pixels : kit::Size{}; }
};

using share_test::samplePhoto;

class ComposeTest : public share_test::ShareTest {
 protected:
  void SetUp() override {
    ShareTest::SetUp();
    Statistics::resetForTesting();
    kit::Keyboard::shared().reset();
    ScriptedSender::live = 0;
    makeStack();
  }
  void TearDown() override {
    screen.reset();
    dropStack();
    kit::Keyboard::shared().reset();
    Statistics::resetForTesting();
    kit::Bundle::reload();
    ShareTest::TearDown();
  }
  // A 480-point screen, window included.
  void useShortScreen() {
    nav->view()->removeFromSuperview();
    useScreenHeight(480);
    window->setFrame({0, 0, 320, 480});
    makeStack();
  }
  std::shared_ptr<TestPublish> make() {
    auto s = std::make_shared<TestPublish>();
    s->setDelegate(&opener);
    s->setImage(samplePhoto(640, 853));
    return s;
  }
  void open(std::shared_ptr<TestPublish> s = nullptr) {
    screen = s ? std::move(s) : make();
    push(screen);
  }
  void type(const std::string& text) { kit::Keyboard::typeText(text); }
  bool publishEnabled() const { return screen->btnPublish()->isEnabled(); }
  std::string counter() const { return screen->textNumber()->text(); }
  void publish() { tapPublish(*screen); }
  void cancel() { screen->btnCancel()->sendActionsForControlEvents(kit::ControlEventTouchUpInside); }
  bool onStack() const { return isOnTop(*screen); }

  // The views of a kind lying on the window itself (shield, spinner, tips).
  template <class T>
  std::vector<std::shared_ptr<T>> onWindow() const {
    std::vector<std::shared_ptr<T>> out;
    for (auto& v : window->subviews())
      if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
    return out;
  }
  RecordingOpener opener;
  std::shared_ptr<TestPublish> screen;
};

}  // namespace compose_test
