// Fixture for the settings-store tests: fresh folders, device facts and permissions,
// no store (each test creates it by first use), and helpers to read the archives back.
#pragma once

#include <gtest/gtest.h>

#include "app/base/QVAuthorization.h"
#include "app/base/QVSettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Permission.h"
#include "tests/support/TestEnv.h"

class SettingsTestBase : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ::setenv("LANG", "zh_CN.UTF-8", 1);
    ::unsetenv("QV_DEVICE_CONFIG");
    kit::Device::reset();
    kit::Bundle::reload();
    kit::Permission::reset();
    QVSettingManager::resetForTesting();
    QVAuthorization::resetForTesting();
  }
  void TearDown() override {
    QVSettingManager::resetForTesting();
    QVAuthorization::resetForTesting();
    kit::Permission::reset();
    kit::Device::reset();
    kit::Bundle::reload();
    KitTest::TearDown();
  }
  // Simulates a new launch: the store is dropped without saving and created again.
  void restart() {
    QVSettingManager::resetForTesting();
    QVSettingManager::defaultManager();
  }
  // The named top-level dictionary of an archive on disk.
  static kit::Value archived(const std::string& path, const char* topKey) {
    auto top = kit::KeyedUnarchiver::unarchiveFile(path);
    if (!top || !top->count(topKey)) return {};
    return top->at(topKey);
  }
};
