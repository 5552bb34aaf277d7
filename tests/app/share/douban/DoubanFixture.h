// The Douban double on loopback with the client's Info settings pointed at it, on the
// share tests' fixture.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/base/QVSettingManager.h"
#include "app/base/Statistics.h"
#include "app/share/douban/Douban.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Random.h"
#include "platform/ui/Keyboard.h"
#include "tests/app/share/ShareTestSupport.h"
#include "tests/fakes/douban/FakeDouban.h"

namespace douban_test {

using share_test::LoginRecorder;
using share_test::Opener;

// Fixture for the Douban tests: each test gets a fresh fake Douban service, with the client's Info
// settings pointed at that fake's account, and reset statistics, keyboard and random state.
class DoubanTest : public share_test::ShareTest {
 protected:
  // ShareTest::SetUp runs first so the base window and home exist. The fake must be created before
  // the Info values are set, because account() dereferences it.
  void SetUp() override {
    ShareTest::SetUp();
    Statistics::resetForTesting();
    kit::Keyboard::shared().reset();
    kit::Random::resetForTesting();
    fake = std::make_unique<kit_test::FakeDouban>();
    // The auth host, API host, API key and redirect all come from the fake's account, so a login
    // or post made during a test reaches the loopback double.
    kit::Bundle::setInfoValueForTesting(DoubanSettings::kAuthHostKey, kit::Value(account().authHost));
    kit::Bundle::setInfoValueForTesting(DoubanSettings::kApiHostKey, kit::Value(account().apiHost));
    kit::Bundle::setInfoValueForTesting(DoubanSettings::kApiKeyKey, kit::Value(account().apiKey));
    kit::Bundle::setInfoValueForTesting(DoubanSettings::kRedirectKey, kit::Value(account().redirect));
  }
  // Network simulation is switched off first, so a case that left it on cannot affect the next
  // test. The view stack is dropped while the fake still exists. Bundle::reload discards the Info
  // values set in SetUp.
  void TearDown() override {
    kit::HttpClient::setSimulatesNoConnection(false);
    dropStack();
    fake.reset();
    kit::Keyboard::shared().reset();
    kit::Random::resetForTesting();
    Statistics::resetForTesting();
    kit::Bundle::reload();
    ShareTest::TearDown();
  }
  // Valid only between SetUp and TearDown, since it reads through fake.
  const kit_test::DoubanAccount& account() const { return fake->account(); }

  // A stored Douban account that expires in an hour.
  void storeAccount() {
    QVSettingManager::setShareDefaultsWithStringValue("share_DoubanAccessToken", account().token);
    // The expiry is one hour (3600 s) after the current clock, so the account counts as live for
    // the whole test.
    QVSettingManager::setShareDefaultsWithValue("share_DoubanExpireIn", kit::Value(kit::Date{kit::Clock::date() + 3600}));
  }
  static std::string storedToken() { return QVSettingManager::getStringShareDefaults("share_DoubanAccessToken"); }
  // The static Value keeps the read value alive, so the returned pointer outlives the call. Each
  // call overwrites it, which makes a pointer from an earlier call stale. The result is nullptr
  // when no date is stored.
  static const kit::Date* storedExpiry() {
    static kit::Value held;
    held = QVSettingManager::getShareDefaults("share_DoubanExpireIn");
    return held.date();
  }

  std::unique_ptr<kit_test::FakeDouban> fake;
};

}  // namespace douban_test
