// The microblog, Sina and Renren doubles (see FriendsTest), the friend hooks filled as
// the program fills them, a navigation stack to push compose screens on, and helpers to
// open a screen, publish and read what was recorded.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/base/Statistics.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVSquareTips.h"
#include "app/frame/QVToolBar.h"
#include "app/share/ShareFriendHooks.h"
#include "app/share/SharePublishBase.h"
#include "app/share/ShareServices.h"
#include "app/share/friends/ShareAddFriend.h"
#include "app/share/friends/ShareFriendServices.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Random.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "tests/app/share/friends/FriendsFixture.h"

namespace kit_test {

class ComposeOpener : public SharePublishBaseDelegate {
 public:
  std::vector<std::string> calls;
  void SharePublishSuccess(SharePublishBase&) override { calls.push_back("success"); }
  void SharePublishCancel(SharePublishBase&) override { calls.push_back("cancel"); }
  void SharePublishWrongToken(SharePublishBase&) override { calls.push_back("wrongToken"); }
};

class WeiboShareTest : public FriendsTest {
 public:
  void SetUp() override {
    FriendsTest::SetUp();
    Statistics::resetForTesting();
    kit::Keyboard::shared().reset();
    kit::Random::resetForTesting();
    ShareFriendHooks::resetForTesting();
    ShareFriendServices::installHooks();
    root = std::make_shared<kit::ViewController>();
    nav = std::make_shared<kit::NavigationController>(root);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
  }
  void TearDown() override {
    screen.reset();
    window->setRootViewController(nullptr);
    nav.reset();
    root.reset();
    kit::RunLoop::main().runUntilIdle();
    ShareServices::resetForTesting();
    ShareFriendHooks::resetForTesting();
    kit::Random::resetForTesting();
    kit::Keyboard::shared().reset();
    Statistics::resetForTesting();
    FriendsTest::TearDown();
  }

  // Pushes `made` (set up by the caller as its opener would) with the opener as delegate.
  void open(std::shared_ptr<SharePublishBase> made) {
    ASSERT_TRUE(made);
    screen = std::move(made);
    screen->setDelegate(&opener);
    if (screen->image().isEmpty()) screen->setImage(kit::Image::filled(320, 427, {200, 120, 60, 255}));
    nav->pushViewController(screen, false);
    window->layoutIfNeeded();
    advance(0.3);
  }
  void close() {
    nav->popToRootViewControllerAnimated(false);
    screen.reset();
    kit::Keyboard::shared().reset();
    kit::RunLoop::main().runUntilIdle();
  }
  void publish() { screen->btnPublish()->sendActionsForControlEvents(kit::ControlEventTouchUpInside); }
  bool waitForPost() {
    return kit::RunLoop::main().runUntil([&] { return !screen->isSharing(); });
  }
  bool onTop() const { return nav->topViewController() == screen.get(); }
  std::string title() const {
    for (auto& sub : screen->topBar()->subviews())
      if (auto* label = dynamic_cast<QVLabel*>(sub.get())) return label->text();
    return {};
  }
  // The texts of the tips now on the window.
  std::vector<std::string> tips() const {
    std::vector<std::string> out;
    for (auto& v : window->subviews())
      if (auto* tip = dynamic_cast<QVSquareTips*>(v.get()))
        out.push_back(tip->description() ? tip->description()->text() : std::string());
    return out;
  }
  // The statistics lines of one record id, e.g. "[18,".
  static std::vector<std::string> records(int id) {
    std::vector<std::string> out;
    const std::string prefix = "[" + std::to_string(id) + ",";
    for (auto& line : Statistics::instance().pendingLines())
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  static bool endsWith(const std::string& line, const std::string& tail) {
    return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
  }
  // The window as PNG beside the test binary (and in $QV_SCREENSHOT_DIR when set).
  static void saveScreenshot(const std::string& file) {
    kit::Image shot = kit::screenshot(2);
    ASSERT_FALSE(shot.isEmpty());
    EXPECT_TRUE(kit::writeFileAtomic(file, kit::encodePNG(shot)));
    if (const char* dir = std::getenv("QV_SCREENSHOT_DIR"))
      kit::writeFileAtomic(kit::joinPath(dir, file), kit::encodePNG(shot), 0644);
  }

  std::shared_ptr<kit::ViewController> root;
  std::shared_ptr<kit::NavigationController> nav;
  std::shared_ptr<SharePublishBase> screen;
  ComposeOpener opener;
};

}  // namespace kit_test
