// The Sina double on loopback, the Sina Info settings pointed at it, the skin and a key
// window for the login page, and an engine delegate that writes down what it hears.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/share/sina/WBEngine.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/RunLoop.h"
#include "tests/app/share/ShareTestSupport.h"
#include "tests/fakes/sina/FakeSina.h"

namespace kit_test {

// Turns each engine callback into one text entry in events, in arrival order, so tests can compare
// whole sequences. results and errors keep the payloads of request outcomes beside them. A failed
// login joins the error code with the userInfo value under wb::kErrorCodeKey, giving for example
// "login failed 101 203".
class EngineRecorder : public WBEngineDelegate {
 public:
  std::vector<std::string> events;
  std::vector<kit::Value> results;
  std::vector<wb::Error> errors;

  void engineAlreadyLoggedIn(WBEngine&) override { events.push_back("already"); }
  void engineDidLogIn(WBEngine&) override { events.push_back("login"); }
  void engineDidFailToLogInWithError(WBEngine&, const wb::Error& e) override {
    events.push_back("login failed " + std::to_string(e.code) + " " + e.userInfo[wb::kErrorCodeKey].toString());
  }
  void engineNotAuthorized(WBEngine&) override { events.push_back("not authorized"); }
  void engineAuthorizeExpired(WBEngine&) override { events.push_back("expired"); }
  void engineRequestDidSucceedWithResult(WBEngine&, const kit::Value& result) override {
    events.push_back("result");
    results.push_back(result);
  }
  void engineRequestDidFailWithError(WBEngine&, const wb::Error& e) override {
    events.push_back("failed " + std::to_string(e.code));
    errors.push_back(e);
  }
  void engineDidNotNetWork(WBEngine&) override { events.push_back("no network"); }
  void engineDidTimeOut(WBEngine&) override { events.push_back("time-out"); }
  void engineDidCancelLoginIn(WBEngine&) override { events.push_back("cancelled"); }
};

class SinaTest : public share_test::ShareTest {
 public:
  // The Info settings are written after the double is made because they take the host and keys
  // from its account. The cookie domain gets a leading dot, so for host h it is ".h".
  void SetUp() override {
    ShareTest::SetUp();
    fake = std::make_unique<FakeSina>();
    kit::Bundle::setInfoValueForTesting(WBEngine::kAppKeyKey, account().appKey);
    kit::Bundle::setInfoValueForTesting(WBEngine::kAppSecretKey, account().appSecret);
    kit::Bundle::setInfoValueForTesting("SinaApiHost", account().host);
    kit::Bundle::setInfoValueForTesting(WBAuthorizeWebView::kCookieDomainKey, "." + account().host);
  }
  // The engine goes before the double it talks to, the no-connection switch is turned off for the
  // next test, and Bundle::reload drops the testing values written in SetUp.
  void TearDown() override {
    engine.reset();
    kit::HttpClient::setSimulatesNoConnection(false);
    fake.reset();
    kit::Bundle::reload();
    ShareTest::TearDown();
  }
  const FakeSina::Account& account() const { return fake->account(); }

  // An engine as the sharing layer makes one.
  std::unique_ptr<WBEngine> makeEngine() {
    // Built from the Info settings written in SetUp, with this fixture's recorder as its delegate.
    auto e = std::make_unique<WBEngine>(WBEngine::appKeySetting(), WBEngine::appSecretSetting());
    e->setDelegate(&recorder);
    e->setRedirectURI("http://");
    e->setIsUserExclusive(false);
    return e;
  }
  // An engine holding the double's account, valid for an hour.
  std::unique_ptr<WBEngine> loggedInEngine() {
    auto e = makeEngine();
    e->setUserID(account().uid);
    e->setAccessToken(account().token);
    // The expire time is an absolute clock date: now plus 3600 seconds.
    e->setExpireTime(kit::Clock::date() + 3600);
    return e;
  }
  // Counts are cumulative since the last clear of events, so a second call in a row waits for 2,
  // not 1. It returns runUntil's answer, which is false when the predicate never held.
  bool waitForEvents(size_t count) {
    return kit::RunLoop::main().runUntil([&] { return recorder.events.size() >= count; });
  }

  std::unique_ptr<FakeSina> fake;
  EngineRecorder recorder;
  std::unique_ptr<WBEngine> engine;
};

}  // namespace kit_test
