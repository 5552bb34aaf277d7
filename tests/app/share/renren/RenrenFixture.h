// The Renren double on loopback, the Renren Info settings pointed at it, the skin and a
// key window for the login page, and a delegate that writes down what it hears.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/base/QVSettingManager.h"
#include "app/share/renren/Renren.h"
#include "app/share/renren/RenrenSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/RunLoop.h"
#include "tests/app/frame/skin/SkinTestSupport.h"
#include "tests/fakes/renren/FakeRenren.h"

namespace kit_test {

class RenrenRecorder : public RenrenDelegate {
 public:
  explicit RenrenRecorder(std::string name = {}) : name_(std::move(name)) {}
  std::vector<std::string> events;
  std::vector<ROResponse> responses;
  bool takesFailures = true;

  void renrenDidLogin(Renren&) override { add("login"); }
  void renrenLoginFailWithError(Renren&, const kit::WebError& e) override { add("login failed " + std::to_string(e.code)); }
  void renrenDialogDidCancel(Renren&) override { add("cancelled"); }
  void renrenRequestDidReturnResponse(Renren&, const ROResponse& r) override {
    add("response");
    responses.push_back(r);
  }
  void renrenRequestFailWithError(Renren&, const ROError& e) override { add("failed " + std::to_string(e.code)); }
  bool answersRequestFailures() const override { return takesFailures; }

 private:
  void add(std::string event) { events.push_back(name_.empty() ? event : name_ + " " + event); }
  std::string name_;
};

class RenrenTest : public SkinTest {
 public:
  void SetUp() override {
    SkinTest::SetUp();
    fake = std::make_unique<FakeRenren>();
    auto set = [](const char* key, const std::string& value) { kit::Bundle::setInfoValueForTesting(key, value); };
    set(RenrenSettings::kApiKeyKey, account().apiKey);
    set(RenrenSettings::kAppIdKey, account().appId);
    set(RenrenSettings::kAuthorizeHostKey, account().authHost);
    set(RenrenSettings::kWidgetHostKey, account().widgetHost);
    set(RenrenSettings::kWidgetCallbackKey, account().callback);
    set(RenrenSettings::kApiHostKey, account().apiHost);
    set(RenrenSettings::kUaTokenKey, account().ua);
    Renren::resetForTesting();
  }
  void TearDown() override {
    // A login page owns itself until it has slid away: one a test left up is cancelled
    // as the user would, and every slide is let run out.
    if (auto* page = Renren::sharedRenren().loginPage(); page && !page->isClosing()) page->cancelTouched();
    advance(ROBaseNavigationViewController::kSlideDuration);
    Renren::resetForTesting();
    kit::HttpClient::setSimulatesNoConnection(false);
    fake.reset();
    kit::Bundle::reload();
    SkinTest::TearDown();
  }
  const FakeRenren::Account& account() const { return fake->account(); }

  // The session a login leaves, valid for an hour.
  void storeSession(double lifetime = 3600) {
    QVSettingManager::setShareDefaultsWithStringValue("share_RenRenAccessToken", account().token);
    QVSettingManager::setShareDefaultsWithStringValue("share_RenRenSecret", account().secret);
    QVSettingManager::setShareDefaultsWithStringValue("share_RenRenSessionKey", account().sessionKey);
    QVSettingManager::setShareDefaultsWithValue("share_RenRenExpirationDate",
                                                kit::Value(kit::Date{kit::Clock::date() + lifetime}));
  }
  bool waitFor(const RenrenRecorder& r, size_t count) {
    return kit::RunLoop::main().runUntil([&] { return r.events.size() >= count; });
  }

  std::unique_ptr<FakeRenren> fake;
  RenrenRecorder recorder;
};

}  // namespace kit_test
