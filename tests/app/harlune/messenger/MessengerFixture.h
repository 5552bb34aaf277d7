// Common ground of the messenger library tests: fresh folders and boards, no schemes,
// no registered scheme id, and the library's log file read back from Documents.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "app/harlune/YomiApiDatastore.h"
#include "app/harlune/YomiApiLog.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/services/UrlSchemes.h"
#include "tests/support/TestEnv.h"

namespace yomi_test {

constexpr const char* kProgramScheme = "Yomi0a1b2c3d";

class MessengerTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ::setenv("QV_PASTEBOARDS", dirs().file("boards").c_str(), 1);
    kit::UrlSchemes::shared().removeAll();
    kit::Bundle::reload();
    YomiApiDatastore::instance().resetForTesting();
    YomiApiLogCloseForTesting();
  }
  void TearDown() override {
    YomiApiLogCloseForTesting();
    kit::UrlSchemes::shared().removeAll();
    ::unsetenv("QV_PASTEBOARDS");
    KitTest::TearDown();
  }

  std::string logPath() const { return kit::joinPath(kit::Paths::documents(), "YomiApi.log"); }

  // The messages of the log file's entries, in order (time stamp, tag and place cut off).
  std::vector<std::string> logMessages() const {
    std::vector<std::string> out;
    std::string text = kit::readTextFile(logPath()).value_or("");
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      pos = end == std::string::npos ? text.size() : end + 1;
      size_t tag = line.find("-YOMIAPI- ");
      if (tag == std::string::npos) continue;
      std::string rest = line.substr(tag + 10);
      // Our sources are named Yomi*.cpp: drop the "File.cpp:123 " part.
      if (size_t space = rest.find(' '); rest.rfind("Yomi", 0) == 0 && space != std::string::npos &&
                                         rest.find(".cpp:") < space)
        rest = rest.substr(space + 1);
      out.push_back(rest);
    }
    return out;
  }
};

}  // namespace yomi_test
