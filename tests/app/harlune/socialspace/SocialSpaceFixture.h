// The social-space double on loopback, the client's Info settings pointed at it, the
// skin and a key window for the login dialog, and a session delegate that writes down
// what it hears.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/harlune/APIBase.h"
#include "app/harlune/HarluneOAuth.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/RunLoop.h"
#include "tests/app/frame/skin/SkinTestSupport.h"
#include "tests/fakes/socialspace/FakeSocialSpace.h"
#include "tests/support/Waits.h"

namespace kit_test {

// Each delegate callback becomes one string in events, in arrival order, so a test can compare the
// whole sequence at once.
class SessionRecorder : public HarluneSessionDelegate {
 public:
  std::vector<std::string> events;
  std::vector<std::shared_ptr<APIResponse>> responses;
  void harluneDidLogin() override { events.push_back("login"); }
  void harluneDidNotLogin(bool cancelled) override {
    events.push_back(cancelled ? "not login: cancelled" : "not login");
  }
  void harluneDidNotNetWork() override { events.push_back("no network"); }
  void harluneLoginTimeOut() override { events.push_back("time-out"); }
  void getUserInfoResponse(const std::shared_ptr<APIResponse>& r) override { answer("user", r); }
  void getListAlbumResponse(const std::shared_ptr<APIResponse>& r) override { answer("albums", r); }
  void getListPhotoResponse(const std::shared_ptr<APIResponse>& r) override { answer("photos", r); }
  void addShareResponse(const std::shared_ptr<APIResponse>& r) override { answer("share", r); }
  void uploadPicResponse(const std::shared_ptr<APIResponse>& r) override { answer("upload", r); }

 private:
  // Writes "<what> <seq> <retCode>" and keeps the response itself, so a test can inspect it later.
  void answer(const char* what, const std::shared_ptr<APIResponse>& r) {
    events.push_back(std::string(what) + " " + std::to_string(r->seq) + " " + std::to_string(r->retCode));
    responses.push_back(r);
  }
};

class SocialSpaceTest : public SkinTest {
 public:
  // The fixed device name is what the login address sends as status_machine. Resetting the seq
  // counter makes response numbers repeat from test to test. The fake must exist before the Info
  // values are set, because account() reads from it.
  void SetUp() override {
    SkinTest::SetUp();
    kit::Device::set("deviceName", "Desk camera");
    APIBase::resetSeqForTesting();
    fake = std::make_unique<FakeSocialSpace>();
    kit::Bundle::setInfoValueForTesting(HarluneOAuth::kAppIdKey, account().appId);
    kit::Bundle::setInfoValueForTesting(HarluneOAuth::kOpenHostKey, account().host);
    kit::Bundle::setInfoValueForTesting(HarluneOAuth::kPortalHostKey, account().portal);
  }
  // The client is destroyed first, while the double it talks to and the recorder it reports to
  // still exist. Bundle::reload then restores the Info values SetUp overwrote.
  void TearDown() override {
    client.reset();
    kit::HttpClient::setSimulatesNoConnection(false);
    fake.reset();
    kit::Bundle::reload();
    SkinTest::TearDown();
  }
  const FakeSocialSpace::Account& account() const { return fake->account(); }
  // A client as the photo sender makes it: stored token, expiry and open id.
  std::unique_ptr<HarluneOAuth> loggedInClient(double expiresIn = 3600) {
    auto c = std::make_unique<HarluneOAuth>(HarluneOAuth::appIdSetting(), &recorder);
    c->setRedirectURI(HarluneOAuth::portalHost());
    c->setAccessToken(account().token);
    c->setExpirationDate(kit::Date{kit::Clock::date() + expiresIn});
    c->setOpenId(account().openid);
    return c;
  }
  // The check is ">=" so later extra events do not hide the match; tests then compare the exact
  // list.
  [[nodiscard]] bool waitForEvents(size_t count) {
    return kit_test::waitUntil([&] { return recorder.events.size() >= count; });
  }

  std::unique_ptr<FakeSocialSpace> fake;
  SessionRecorder recorder;
  // The fixture holds the client so that TearDown can destroy it before the double.
  std::unique_ptr<HarluneOAuth> client;
};

}  // namespace kit_test
