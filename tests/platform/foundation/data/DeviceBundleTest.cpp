/*
 * Tests the device settings, the bundle's Info dictionary and string tables, languages taken from
 * the locale, the stored device id, permission requests and the standard-error log file. Each test
 * starts from LANG=zh_CN.UTF-8 with no device configuration file. The fixture resets Device,
 * Bundle and Permission before and after each test, so values cached or set by one test do not
 * reach the next.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/LogFile.h"
#include "platform/foundation/Permission.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnv.h"

namespace {
using kit::Device;
using kit::Value;

class DeviceBundleTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ::unsetenv("QV_DEVICE_CONFIG");
    ::setenv("LANG", "zh_CN.UTF-8", 1);
    ::unsetenv("LANGUAGE");
    ::unsetenv("LC_ALL");
    Device::reset();
    kit::Bundle::reload();
    kit::Permission::reset();
  }
  void TearDown() override {
    Device::reset();
    kit::Bundle::reload();
    kit::Permission::reset();
    KitTest::TearDown();
  }
};

TEST_F(DeviceBundleTest, TheShippedInfoDictionaryHoldsTheSettings) {
  const Value& info = kit::Bundle::info();
  EXPECT_TRUE(info["PublishTag"].isBool());
  EXPECT_TRUE(info["NetServerStype"].isBool());
  EXPECT_FALSE(kit::Bundle::infoString("CFBundleVersion").empty());
  EXPECT_FALSE(kit::Bundle::infoString("PublishCodeVersion").empty());
  EXPECT_EQ(kit::Bundle::infoString("TokenCipherKey").size(), 18u);
}

TEST_F(DeviceBundleTest, TextsAreTheirOwnTranslationUnlessATableSaysOtherwise) {
  EXPECT_EQ(kit::Bundle::localizedString("保存成功"), "保存成功");
  EXPECT_NE(kit::Bundle::localizedString("locationManager_a"), "locationManager_a");
  EXPECT_EQ(kit::Bundle::localizedString("x", "../Info"), "x");
}

TEST_F(DeviceBundleTest, DefaultsTakeTheNewestDevicePaths) {
  EXPECT_EQ(Device::machineName(), "iPhone5,2");
  EXPECT_EQ(Device::systemVersion(), "6.0");
  EXPECT_EQ(Device::preferredLanguages(), std::vector<std::string>{"zh-Hans"});
  EXPECT_EQ(Device::screenWidth(), 320);
  EXPECT_EQ(Device::screenHeight(), 568);
  EXPECT_EQ(Device::screenScale(), 2);
  // The computer's own name, and no side-by-side apps to hand a login to.
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  // When the host name is empty, localhost is expected instead.
  EXPECT_EQ(Device::deviceName(), host[0] ? std::string(host) : "localhost");
  EXPECT_FALSE(Device::supportsMultitasking());
}

TEST_F(DeviceBundleTest, ConfigurationFileAndSettersOverrideDefaults) {
  std::string path = dirs().file("device.plist");
  ASSERT_TRUE(kit::Plist::writeFile(
      path, Value(Value::Dictionary{{"machineName", Value("iPod4,1")},
                                    {"screenHeight", Value(480)},
                                    {"languages", Value(Value::Array{Value("en"), Value("fr")})}})));
  ::setenv("QV_DEVICE_CONFIG", path.c_str(), 1);
  // Reset after pointing QV_DEVICE_CONFIG at the file, so the next reads take its values.
  Device::reset();
  EXPECT_EQ(Device::machineName(), "iPod4,1");
  EXPECT_EQ(Device::screenHeight(), 480);
  EXPECT_EQ(Device::preferredLanguages(), (std::vector<std::string>{"en", "fr"}));
  // Setters win over both the file and the defaults, even for names the file never held.
  Device::set("systemVersion", Value("5.1"));
  EXPECT_EQ(Device::systemVersion(), "5.1");
  Device::set("deviceName", Value("Desk camera"));
  Device::set("multitasking", Value(true));
  EXPECT_EQ(Device::deviceName(), "Desk camera");
  EXPECT_TRUE(Device::supportsMultitasking());
  ::setenv("QV_DEVICE_CONFIG", dirs().file("missing.plist").c_str(), 1);
  Device::reset();
  // A configuration file that does not exist falls back to the defaults after the reset.
  EXPECT_EQ(Device::machineName(), "iPhone5,2");
}

TEST_F(DeviceBundleTest, LanguagesFollowTheLocale) {
  std::pair<const char*, const char*> table[] = {
      {"zh_CN.UTF-8", "zh-Hans"}, {"zh_TW.UTF-8", "zh-Hant"}, {"zh_HK", "zh-Hant"},
      {"en_US.UTF-8", "en"},      {"fr_FR@euro", "fr"},       {"C", "en"},
      {"C.UTF-8", "en"},          {"POSIX", "en"},            {"", "en"},
      {"zh_SG.UTF-8", "zh-Hans"},
  };
  // The region picks the Chinese script: TW and HK give Hant, CN and SG give Hans. Encoding and @
  // modifiers are dropped, and C, POSIX or an empty locale mean en.
  for (auto [locale, lang] : table) EXPECT_EQ(Device::languageFromLocale(locale), lang) << locale;
  ::setenv("LANG", "en_GB.UTF-8", 1);
  // No reset follows the change of LANG, so preferredLanguages reads the locale at the call rather
  // than at the fixture's reset.
  EXPECT_EQ(Device::preferredLanguages().front(), "en");
}

TEST_F(DeviceBundleTest, DeviceIdIsGeneratedOnceAndKeptPrivate) {
  std::string id = Device::deviceId();
  EXPECT_EQ(id.size(), 36u);
  Device::reset();
  // The id survives a reset, so it is read back from the device-id file rather than made again.
  EXPECT_EQ(Device::deviceId(), id);
  struct stat st{};
  ASSERT_EQ(::stat(kit::joinPath(kit::Paths::home(), "device-id").c_str(), &st), 0);
  // Mode 0600: only the owner may read or write the id file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A damaged file is replaced by a new id.
  kit::writeFileAtomic(kit::joinPath(kit::Paths::home(), "device-id"), std::string("junk"));
  Device::reset();
  EXPECT_NE(Device::deviceId(), id);
}

TEST_F(DeviceBundleTest, PermissionRequestsAreAnsweredOnTheMainLoopAndRemembered) {
  using kit::AuthorizationStatus;
  using kit::Permission;
  std::vector<AuthorizationStatus> heard;
  Permission::addListener(Permission::Kind::Location, [&](AuthorizationStatus s) { heard.push_back(s); });
  Permission::setRequestAnswer(Permission::Kind::Location, AuthorizationStatus::Denied);
  Permission::request(Permission::Kind::Location);
  // The answer set in advance is posted to the main loop rather than delivered at once, so nothing
  // is heard until the loop runs.
  EXPECT_TRUE(heard.empty());
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(heard, std::vector<AuthorizationStatus>{AuthorizationStatus::Denied});
  Permission::request(Permission::Kind::Location);  // answered: not asked again
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(heard.size(), 1u);
  Permission::reset();
  // Permission::reset keeps the answered status: Location stays Denied, while a kind never
  // requested stays NotDetermined.
  EXPECT_EQ(Permission::status(Permission::Kind::Location), AuthorizationStatus::Denied);
  EXPECT_EQ(Permission::status(Permission::Kind::PhotoLibrary), AuthorizationStatus::NotDetermined);
}

TEST_F(DeviceBundleTest, StandardErrorGoesToADatedFileOnlyWhenNotPublishing) {
  // Time 0 names the file in UTC with an explicit +0000 offset.
  EXPECT_EQ(kit::datedLogFileName(0), "1970-01-01 00:00:00 +0000.log");
  kit::Bundle::setInfoValueForTesting("PublishTag", Value(true));
  EXPECT_EQ(kit::redirectStandardErrorUnlessPublish(), "");

  kit::Bundle::setInfoValueForTesting("PublishTag", Value(false));
  // Flush before the redirect so text already buffered for standard error does not land in the new
  // file.
  std::fflush(stderr);
  // Keep the real standard error so it can be restored after the check.
  int saved = ::dup(2);
  std::string path = kit::redirectStandardErrorUnlessPublish();
  std::fprintf(stderr, "to the log\n");
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  // The name is built from Clock::date() again, so it matches only if the clock has not moved
  // since the redirect.
  EXPECT_EQ(path, kit::joinPath(kit::Paths::documents(), kit::datedLogFileName(kit::Clock::date())));
  // The file must hold exactly the one line written after the redirect.
  EXPECT_EQ(kit::readTextFile(path).value_or(""), "to the log\n");
}

}  // namespace
