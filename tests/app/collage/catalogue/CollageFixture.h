// Shared set-up of the catalogue tests: fresh program folders, the collage manager and
// the frame-inset cache forgotten (each test is a new launch), device facts reset, and
// the backend's test host chosen and named ".invalid" so nothing could leave the machine.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/base/QVFileManage.h"
#include "app/collage/QVCollageManager.h"
#include "app/collage/imageFrameCacheArrary.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Plist.h"
#include "tests/support/TestEnv.h"

namespace collage_test {

class CollageTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    kit::Bundle::reload();
    kit::Bundle::setInfoValueForTesting("NetServerStype", kit::Value(false));
    kit::Bundle::setInfoValueForTesting("BackendHost", kit::Value("api.qv.invalid"));
    kit::Bundle::setInfoValueForTesting("BackendTestHost", kit::Value("apitest.qv.invalid"));
    kit::Device::reset();
    QVCollageManager::resetForTesting();
    imageFrameCacheArrary::defaultFrameArrary().removeAllFrameCacheData();
  }
  void TearDown() override {
    QVCollageManager::resetForTesting();
    imageFrameCacheArrary::defaultFrameArrary().removeAllFrameCacheData();
    kit::HttpClient::clearHostOverrides();
    kit::Device::reset();
    kit::Bundle::reload();
    KitTest::TearDown();
  }

  static std::string doc(const std::string& name) { return QVFileManage::appendDocDirectory(name); }
  static kit::Value storedCatalogue() {
    return kit::Plist::readFile(doc("CollagesConfig.plist")).value_or(kit::Value());
  }
  static void writeFile(const std::string& path, const std::string& text) {
    kit::makeDirectories(std::filesystem::path(path).parent_path().string());
    ASSERT_TRUE(kit::writeFileAtomic(path, text));
  }
  // Every file under the program home but Documents/Temp, with its bytes.
  static std::map<std::string, std::string> homeOutsideTemp() {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    const fs::path home = kit::Paths::home(), temp = doc("Temp");
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(home, ec); it != fs::recursive_directory_iterator(); ++it) {
      if (it->path() == temp) {
        it.disable_recursion_pending();
        continue;
      }
      std::string rel = fs::relative(it->path(), home).string();
      out[rel] = it->is_regular_file() ? kit::readTextFile(it->path().string()).value_or("?") : "<dir>";
    }
    return out;
  }
};

}  // namespace collage_test
