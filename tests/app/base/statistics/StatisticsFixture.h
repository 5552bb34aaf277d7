// Shared set-up of the statistics tests: fresh statistics and settings, the manual clock
// at a known moment, and every statistics host routed to a loopback server (the hosts
// are ".invalid" names, so nothing could leave the machine even without the route).
#pragma once

#include <gtest/gtest.h>

#include "app/base/QVSettingManager.h"
#include "app/base/Statistics.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Queue.h"
#include "platform/foundation/RunLoop.h"
#include "tests/fakes/LoopbackServer.h"
#include "tests/support/TestEnv.h"
#include "tests/support/Waits.h"

namespace statistics_test {

constexpr double kDec13At0815 = 1797149702;  // 2026-12-13 08:15:02 UTC
constexpr double kDay = 86400;
constexpr const char* kProductionHost = "stat.qv.invalid";
constexpr const char* kTestHost = "stattest.qv.invalid";

class StatisticsFixture : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    kit::Clock::setManualDate(kDec13At0815);
    kit::Bundle::reload();
    kit::Bundle::setInfoValueForTesting("StatisticsHost", kit::Value(kProductionHost));
    kit::Bundle::setInfoValueForTesting("StatisticsTestHost", kit::Value(kTestHost));
    kit::Device::reset();
    QVSettingManager::resetForTesting();
    Statistics::resetForTesting();
    server.takeOverHost(kProductionHost);
    server.takeOverHost(kTestHost);
    server.setGunzipBodies(true);
  }

  void TearDown() override {
    Statistics::resetForTesting();
    QVSettingManager::resetForTesting();
    kit::HttpClient::setDefaultTimeout(60);
    kit::HttpClient::clearHostOverrides();
    kit::Bundle::reload();
    KitTest::TearDown();
  }

  Statistics& stats() { return Statistics::instance(); }

  static std::string path(const std::string& name) {
    return kit::joinPath(Statistics::staticFolder(), name);
  }
  static void put(const std::string& name, const std::string& text) {
    kit::makeDirectories(Statistics::staticFolder());
    ASSERT_TRUE(kit::writeFileAtomic(path(name), text));
  }
  static std::string read(const std::string& name) {
    return kit::readTextFile(path(name)).value_or("<missing>");
  }
  static bool exists(const std::string& name) { return kit::fileExists(path(name)); }
  static std::string day(double offsetDays) {
    return Statistics::dayString(kit::Clock::date() + offsetDays * kDay);
  }

  // Runs the queued statistics work and waits until every request it sent was answered.
  void settle() {
    stats().queue().drain();
    ASSERT_TRUE(kit_test::waitUntil([&] { return stats().requestsInFlight() == 0; }));
    kit::RunLoop::main().runUntilIdle();
  }

  kit_test::LoopbackServer server;
};

}  // namespace statistics_test
