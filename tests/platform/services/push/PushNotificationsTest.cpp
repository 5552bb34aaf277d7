/*
 * Covers the shared PushNotifications object and how it reaches the Application delegate.
 * Registering records the requested types at once but hands the delegate a device token only on
 * the main loop. The token is kept per home in a file readable only by its owner, and a damaged
 * file is replaced. Payloads arrive either injected at run time or read from a JSON file into the
 * launch options. Each test starts from a reset Application and PushNotifications with a fresh
 * recording delegate.
 */
#include "platform/services/PushNotifications.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/foundation/Files.h"
#include "platform/ui/Application.h"
#include "tests/support/TestEnv.h"

namespace {
using kit::PushNotifications;

// Stores each callback's argument so a test can check how many arrived, in what order and with
// what content.
struct RecordingDelegate : kit::ApplicationDelegate {
  std::vector<kit::Data> tokens;
  std::vector<kit::Value> payloads;
  kit::Value launchOptions;
  bool didFinishLaunching(kit::Application&, const kit::Value& options) override {
    launchOptions = options;
    return true;
  }
  void didRegisterForRemoteNotificationsWithDeviceToken(kit::Application&, const kit::Data& t) override {
    tokens.push_back(t);
  }
  void didReceiveRemoteNotification(kit::Application&, const kit::Value& p) override {
    payloads.push_back(p);
  }
};

class PushNotificationsTest : public kit_test::KitTest {
 protected:
  // Application is reset before the delegate is set so the delegate lands on the fresh instance,
  // and PushNotifications is reset so registrationCount counts only this test's calls.
  void SetUp() override {
    KitTest::SetUp();
    kit::Application::resetShared();
    PushNotifications::shared().resetForTesting();
    delegate = std::make_shared<RecordingDelegate>();
    kit::Application::shared().setDelegate(delegate);
  }
  void TearDown() override {
    kit::Application::resetShared();
    KitTest::TearDown();
  }
  void writeFile(const std::string& name, const std::string& text) {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the next line reads it.
    std::ofstream(dirs().file(name)) << text;
  }
  std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(PushNotificationsTest, RegisteringHandsTheDelegateOneStableTokenOfThisHome) {
  auto& push = PushNotifications::shared();
  // The three flags OR to 7, so they are distinct bits.
  push.registerForRemoteNotificationTypes(PushNotifications::Badge | PushNotifications::Sound |
                                          PushNotifications::Alert);
  EXPECT_EQ(push.enabledRemoteNotificationTypes(), 7);
  EXPECT_TRUE(delegate->tokens.empty());  // arrives on the main loop, not inside the call
  // advance(0) lets the queued token delivery run, and the second registration queues a second
  // delivery.
  advance(0);
  push.registerForRemoteNotificationTypes(7);
  advance(0);
  ASSERT_EQ(delegate->tokens.size(), 2u);
  EXPECT_EQ(delegate->tokens[0].size(), PushNotifications::kTokenLength);
  // Both deliveries carry the same bytes because the token is read back from this home's file, not
  // made anew per registration.
  EXPECT_EQ(delegate->tokens[0], delegate->tokens[1]);
  EXPECT_EQ(push.registrationCount(), 2);

  // The file's mode is 0600 and its bytes are exactly the raw token.
  const std::string file = kit::joinPath(kit::Paths::home(), "push-device-token");
  struct stat st{};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(kit::readFile(file), delegate->tokens[0]);

  // A damaged token file is replaced by a fresh token, which is then kept.
  ASSERT_TRUE(kit::writeFileAtomic(file, std::string("short")));
  // "short" is five bytes, not kTokenLength, so deviceToken discards it and writes a fresh token,
  // which the next call then returns unchanged.
  auto fresh = push.deviceToken();
  EXPECT_EQ(fresh.size(), PushNotifications::kTokenLength);
  EXPECT_NE(fresh, delegate->tokens[0]);
  EXPECT_EQ(push.deviceToken(), fresh);
}

TEST_F(PushNotificationsTest, AnotherHomeHasAnotherToken) {
  auto first = PushNotifications::shared().deviceToken();
  const std::string other = dirs().file("other-home");
  // After QV_HOME is pointed at another folder and Paths reloads, the token comes from that home's
  // own file, so it differs from the first.
  setenv("QV_HOME", other.c_str(), 1);
  kit::Paths::reload();
  auto second = PushNotifications::shared().deviceToken();
  EXPECT_EQ(second.size(), PushNotifications::kTokenLength);
  EXPECT_NE(first, second);
}

TEST_F(PushNotificationsTest, TokenDescriptionGroupsFourBytes) {
  // Six bytes give two-digit hex pairs with a space after each fourth byte, all inside angle
  // brackets; no bytes give just the brackets.
  EXPECT_EQ(PushNotifications::tokenDescription({0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}), "<0a1b2c3d 4e5f>");
  EXPECT_EQ(PushNotifications::tokenDescription({}), "<>");
}

TEST_F(PushNotificationsTest, InjectedPayloadReachesTheDelegateOnTheMainLoop) {
  kit::Value payload = kit::Value::Dictionary{{"type", "update"}};
  PushNotifications::shared().deliverRemoteNotification(payload);
  // Delivery is deferred to the main loop, as with tokens.
  EXPECT_TRUE(delegate->payloads.empty());
  advance(0);
  ASSERT_EQ(delegate->payloads.size(), 1u);
  EXPECT_EQ(delegate->payloads[0], payload);
}

TEST_F(PushNotificationsTest, PayloadFileBecomesTheLaunchOptionsPayload) {
  // Nested objects survive into the options, and "12" stays a string, not a number.
  writeFile("p.json", R"({"aps":{"badge":2,"alert":{"body":"t","action-loc-key":"12"}},"type":"activity","seed":3})");
  auto options = PushNotifications::launchOptionsWithPayloadFile(dirs().file("p.json"));
  kit::Application::shared().launch(options);
  const auto& payload = delegate->launchOptions[PushNotifications::kLaunchOptionsRemoteNotificationKey];
  EXPECT_EQ(payload["type"].toString(), "activity");
  EXPECT_EQ(payload["seed"].toInt(), 3);
  EXPECT_EQ(payload["aps"]["alert"]["action-loc-key"].toString(), "12");
}

TEST_F(PushNotificationsTest, UnusablePayloadFilesGiveNoPayloadAndSayWhy) {
  // A top-level array, truncated JSON and a missing file each fail with a non-empty reason, add no
  // payload key to the options, and leave a "push payload" line in the log.
  writeFile("array.json", "[1,2]");
  writeFile("broken.json", "{\"type\":");
  for (const char* name : {"array.json", "broken.json", "missing.json"}) {
    std::string why;
    EXPECT_FALSE(PushNotifications::readPayloadFile(dirs().file(name), &why)) << name;
    EXPECT_FALSE(why.empty()) << name;
    auto options = PushNotifications::launchOptionsWithPayloadFile(dirs().file(name));
    EXPECT_FALSE(options.contains(PushNotifications::kLaunchOptionsRemoteNotificationKey)) << name;
  }
  EXPECT_TRUE(logContains("push payload"));
}

}  // namespace
