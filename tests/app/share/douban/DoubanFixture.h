// The Douban double on loopback with the client's Info settings pointed at it, the skin,
// a key window with a navigation stack for the compose screen, and recorders of what the
// login, the opener and the client hear.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/base/QVSettingManager.h"
#include "app/base/Statistics.h"
#include "app/share/ShareLoginBase.h"
#include "app/share/SharePublishBase.h"
#include "app/share/douban/Douban.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "tests/app/frame/skin/SkinTestSupport.h"
#include "tests/fakes/douban/FakeDouban.h"

namespace douban_test {

class LoginRecorder : public ShareLoginDelegate {
 public:
  std::vector<std::string> events;
  void shareDidLogin(ShareLoginBase&) override { events.push_back("login"); }
  void shareDidNotLogin(ShareLoginBase&) override { events.push_back("not login"); }
  void shareDidNotNetWork(ShareLoginBase&) override { events.push_back("no network"); }
  void shareDidLoginTimeOut(ShareLoginBase&) override { events.push_back("time-out"); }
  void shareDidLoginErr(ShareLoginBase&) override { events.push_back("login error"); }
  void shareDidLogout(ShareLoginBase&) override { events.push_back("logout"); }
};

class Opener : public SharePublishBaseDelegate {
 public:
  std::vector<std::string> calls;
  void SharePublishSuccess(SharePublishBase&) override { calls.push_back("success"); }
  void SharePublishCancel(SharePublishBase&) override { calls.push_back("cancel"); }
  void SharePublishWrongToken(SharePublishBase&) override { calls.push_back("wrongToken"); }
};

class DoubanTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    Statistics::resetForTesting();
    kit::Keyboard::shared().reset();
    kit::Random::resetForTesting();
    fake = std::make_unique<kit_test::FakeDouban>();
    kit::Bundle::setInfoValueForTesting(DoubanSettings::kAuthHostKey, kit::Value(account().authHost));
    kit::Bundle::setInfoValueForTesting(DoubanSettings::kApiHostKey, kit::Value(account().apiHost));
    kit::Bundle::setInfoValueForTesting(DoubanSettings::kApiKeyKey, kit::Value(account().apiKey));
    kit::Bundle::setInfoValueForTesting(DoubanSettings::kRedirectKey, kit::Value(account().redirect));
  }
  void TearDown() override {
    kit::HttpClient::setSimulatesNoConnection(false);
    if (nav) nav->view()->removeFromSuperview();
    nav.reset();
    kit::RunLoop::main().runUntilIdle();
    fake.reset();
    kit::Keyboard::shared().reset();
    kit::Random::resetForTesting();
    Statistics::resetForTesting();
    kit::Bundle::reload();
    SkinTest::TearDown();
  }
  const kit_test::DoubanAccount& account() const { return fake->account(); }

  // A stored Douban account that expires in an hour.
  void storeAccount() {
    QVSettingManager::setShareDefaultsWithStringValue("share_DoubanAccessToken", account().token);
    QVSettingManager::setShareDefaultsWithValue("share_DoubanExpireIn", kit::Value(kit::Date{kit::Clock::date() + 3600}));
  }
  static std::string storedToken() { return QVSettingManager::getStringShareDefaults("share_DoubanAccessToken"); }
  static const kit::Date* storedExpiry() {
    static kit::Value held;
    held = QVSettingManager::getShareDefaults("share_DoubanExpireIn");
    return held.date();
  }

  // A navigation stack in the key window, for compose screens.
  void makeStack() {
    nav = std::make_shared<kit::NavigationController>(std::make_shared<kit::ViewController>());
    nav->setNavigationBarHidden(true);
    window->addSubview(nav->view());
  }
  static void useSkin(int mode) {
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
  }
  // Writes the screen at scale 2 beside the test binary (and into $QV_SCREENSHOT_DIR).
  static void screenshot(const std::string& file) {
    kit::Image shot = kit::screenshot(2);
    ASSERT_EQ(shot.pixelWidth(), 640);
    EXPECT_TRUE(kit::writeFileAtomic(file, kit::encodePNG(shot)));
    if (const char* dir = std::getenv("QV_SCREENSHOT_DIR"))
      kit::writeFileAtomic(kit::joinPath(dir, file), kit::encodePNG(shot), 0644);
  }
  // Turns the main loop until `done` (the double answers on real threads).
  template <class Done>
  static bool waitFor(Done done) {
    return kit::RunLoop::main().runUntil(done);
  }

  std::unique_ptr<kit_test::FakeDouban> fake;
  std::shared_ptr<kit::NavigationController> nav;
};

}  // namespace douban_test
