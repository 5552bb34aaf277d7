// The Facebook double on loopback with the client's Info settings pointed at it, on the
// share tests' fixture.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/base/QVSettingManager.h"
#include "app/base/Statistics.h"
#include "app/share/facebook/FacebookSession.h"
#include "app/share/facebook/FacebookTokenCache.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/HttpClient.h"
#include "platform/ui/Keyboard.h"
#include "tests/app/share/ShareTestSupport.h"
#include "tests/fakes/facebook/FakeFacebook.h"

namespace facebook_test {

using share_test::LoginRecorder;
using share_test::Opener;

class FacebookTest : public share_test::ShareTest {
 protected:
  void SetUp() override {
    ShareTest::SetUp();
    Statistics::resetForTesting();
    kit::Keyboard::shared().reset();
    FacebookSession::resetForTesting();
    fake = std::make_unique<kit_test::FakeFacebook>();
    kit::Bundle::setInfoValueForTesting(FacebookSettings::kAppIdKey, kit::Value(account().appId));
    kit::Bundle::setInfoValueForTesting(FacebookSettings::kDialogHostKey, kit::Value(account().dialogHost));
    kit::Bundle::setInfoValueForTesting(FacebookSettings::kGraphHostKey, kit::Value(account().graphHost));
    FacebookTokenCache::clear();
  }
  void TearDown() override {
    kit::HttpClient::setSimulatesNoConnection(false);
    dropStack();
    FacebookSession::resetForTesting();
    kit::RunLoop::main().runUntilIdle();
    fake.reset();
    kit::Keyboard::shared().reset();
    Statistics::resetForTesting();
    kit::Bundle::reload();
    ShareTest::TearDown();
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

 public:  // the case tables reach them
  std::unique_ptr<kit_test::FakeFacebook> fake;
};

}  // namespace facebook_test
