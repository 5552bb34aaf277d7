// The Facebook double on loopback with the client's Info settings pointed at it, a token
// cipher key for the keychain, the skin and a key window, and recorders of what the
// login and the compose screen's opener hear.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/base/QVSettingManager.h"
#include "app/base/Statistics.h"
#include "app/share/ShareLoginBase.h"
#include "app/share/SharePublishBase.h"
#include "app/share/facebook/FacebookSession.h"
#include "app/share/facebook/FacebookTokenCache.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ImageCodec.h"
#include "platform/services/Keychain.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "tests/app/frame/skin/SkinTestSupport.h"
#include "tests/fakes/facebook/FakeFacebook.h"

namespace facebook_test {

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

class FacebookTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    Statistics::resetForTesting();
    kit::Keyboard::shared().reset();
    FacebookSession::resetForTesting();
    fake = std::make_unique<kit_test::FakeFacebook>();
    kit::Bundle::setInfoValueForTesting(kit::Keychain::kCipherKeyInfoKey, kit::Value("MDEyMzQ1Njc4OWFiY2RlZg=="));
    kit::Bundle::setInfoValueForTesting(FacebookSettings::kAppIdKey, kit::Value(account().appId));
    kit::Bundle::setInfoValueForTesting(FacebookSettings::kDialogHostKey, kit::Value(account().dialogHost));
    kit::Bundle::setInfoValueForTesting(FacebookSettings::kGraphHostKey, kit::Value(account().graphHost));
    FacebookTokenCache::clear();
  }
  void TearDown() override {
    kit::HttpClient::setSimulatesNoConnection(false);
    if (nav) nav->view()->removeFromSuperview();
    nav.reset();
    FacebookSession::resetForTesting();
    kit::RunLoop::main().runUntilIdle();
    fake.reset();
    kit::Keyboard::shared().reset();
    Statistics::resetForTesting();
    kit::Bundle::reload();
    SkinTest::TearDown();
  }
  const kit_test::FacebookAccount& account() const { return fake->account(); }

  // A logged-in account as a past login left it: the cached token and the stored expiry.
  void storeAccount() {
    kit::Date expiry{kit::Clock::date() + 3600};
    ASSERT_TRUE(FacebookTokenCache::save({account().token, expiry}));
    QVSettingManager::setShareDefaultsWithValue("share_FacebookExpireIn", kit::Value(expiry));
  }
  // Every file of the program home that holds `secret` as it stands.
  std::vector<std::string> filesHolding(const std::string& secret) const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dirs().path())) {
      if (!entry.is_regular_file()) continue;
      auto bytes = kit::readFile(entry.path().string());
      if (bytes && std::string(bytes->begin(), bytes->end()).find(secret) != std::string::npos)
        found.push_back(entry.path().string());
    }
    return found;
  }

  void makeStack() {
    nav = std::make_shared<kit::NavigationController>(std::make_shared<kit::ViewController>());
    nav->setNavigationBarHidden(true);
    window->addSubview(nav->view());
  }
  static void useSkin(int mode) {
    if (QVSkinFactory::getCurrentSkinMode() != mode) QVSkinFactory::changeSkinMode(mode);
  }
  static void screenshot(const std::string& file) {
    kit::Image shot = kit::screenshot(2);
    ASSERT_EQ(shot.pixelWidth(), 640);
    EXPECT_TRUE(kit::writeFileAtomic(file, kit::encodePNG(shot)));
    if (const char* dir = std::getenv("QV_SCREENSHOT_DIR"))
      kit::writeFileAtomic(kit::joinPath(dir, file), kit::encodePNG(shot), 0644);
  }
  template <class Done>
  static bool waitFor(Done done) {
    return kit::RunLoop::main().runUntil(done);
  }


 public:  // the case tables reach them
  std::unique_ptr<kit_test::FakeFacebook> fake;
  std::shared_ptr<kit::NavigationController> nav;
};

}  // namespace facebook_test
