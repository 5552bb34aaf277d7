// The microblog, Sina and Renren doubles (see FriendsTest) under the share fixture, the
// microblog and Sina logins registered with the friends library's hooks as the program
// registers them, and helpers to open a compose screen,
// publish and read what was recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/base/Statistics.h"
#include "app/frame/QVLabel.h"
#include "app/frame/QVLabelButton.h"
#include "app/frame/QVSquareTips.h"
#include "app/frame/QVToolBar.h"
#include "app/share/SharePublishBase.h"
#include "app/share/ShareServices.h"
#include "app/share/friends/ShareAddFriend.h"
#include "app/share/friends/ShareFriendServices.h"
#include "app/share/harlune/ShareLoginYomiWeibo.h"
#include "app/share/sina/ShareLoginSina.h"
#include "platform/foundation/Random.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "tests/app/share/ShareTestSupport.h"
#include "tests/app/share/friends/FriendsFixture.h"

namespace kit_test {

class WeiboShareTest : public share_test::ShareTestOn<FriendsTest> {
 public:
  void SetUp() override {
    FriendsTest::SetUp();
    Statistics::resetForTesting();
    kit::Keyboard::shared().reset();
    kit::Random::resetForTesting();
    ShareLoginYomiWeibo::registerService(ShareFriendServices::microblogHooks());
    ShareLoginSina::registerService(ShareFriendServices::sinaHooks());
    makeRootStack();
  }
  void TearDown() override {
    screen.reset();
    dropStack();
    ShareServices::resetForTesting();
    kit::Random::resetForTesting();
    kit::Keyboard::shared().reset();
    Statistics::resetForTesting();
    FriendsTest::TearDown();
  }

  // Pushes `made` (set up by the caller as its opener would) with the opener as delegate.
  void open(std::shared_ptr<SharePublishBase> made) {
    ASSERT_TRUE(made);
    screen = std::move(made);
    if (screen->image().isEmpty()) screen->setImage(kit::Image::filled(320, 427, {200, 120, 60, 255}));
    pushScreen(screen, opener);
  }
  void close() {
    nav->popToRootViewControllerAnimated(false);
    screen.reset();
    kit::Keyboard::shared().reset();
    kit::RunLoop::main().runUntilIdle();
  }
  void publish() { tapPublish(*screen); }
  bool waitForPost() { return waitUntilSent(*screen); }
  bool onTop() const { return isOnTop(*screen); }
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
  std::shared_ptr<SharePublishBase> screen;
  share_test::Opener opener;
};

}  // namespace kit_test
