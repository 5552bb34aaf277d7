// The messenger library's log file: line forms, the header per opening, the file-name
// part and the trim of an oversized file.
#include <gtest/gtest.h>

#include <regex>

#include "app/harlune/YomiOpenApiUtility.h"
#include "platform/foundation/RunLoop.h"
#include "tests/app/harlune/messenger/MessengerFixture.h"

namespace yomi_test {
namespace {

class YomiLogTest : public MessengerTest {
 protected:
  std::string logText() const { return kit::readTextFile(logPath()).value_or(""); }
};

const char* kHeader = "\n\n\n\n\n\\*{10} BEGIN LOG ON \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\*{10}\n";
const char* kStamp = "\\d{4}-\\d\\d-\\d\\d:\\d\\d:\\d\\d:\\d\\d:\\d{3}";

TEST_F(YomiLogTest, LinesInFileAndOnStandardOutput) {
  kit::Clock::setManualDate(1.7e9 + 0.25);
  testing::internal::CaptureStdout();
  YomiApiLog("/src/app/harlune/YomiApi.cpp", 42, "param error: %s", "nil object");
  YomiApiLog("/src/YomiApi.cpp", 7, "second");
  std::string out = testing::internal::GetCapturedStdout();

  // Standard output: a space after the stamp; the file: none. One header for both.
  EXPECT_TRUE(std::regex_search(out, std::regex(std::string("^") + kStamp +
                                                " -YOMIAPI- YomiApi.cpp:42 param error: nil object\n")))
      << out;
  EXPECT_TRUE(std::regex_match(logText(), std::regex(std::string(kHeader) + kStamp +
                                                     "-YOMIAPI- YomiApi.cpp:42 param error: nil object\n" +
                                                     kStamp + "-YOMIAPI- YomiApi.cpp:7 second\n")))
      << logText();
  EXPECT_NE(logText().find(":250-YOMIAPI-"), std::string::npos) << "milliseconds of the stamp";

  // The next launch opens the file again and adds its own header after five empty lines.
  YomiApiLogCloseForTesting();
  YomiApiLog("x.cpp", 1, "third");
  EXPECT_TRUE(std::regex_match(logText(), std::regex(std::string("(") + kHeader + "(" + kStamp +
                                                     "-YOMIAPI- [^\n]*\n)+){2}")))
      << logText();
}

TEST_F(YomiLogTest, FileNamePartOfTheLine) {
  std::string seventy(70, 'n');
  struct Case {
    std::string path;
    size_t length;
    std::string shown;  // what stands between the tag and the message
  } cases[] = {
      {"Bare.cpp", 8, "Bare.cpp:5 "},
      {"/a/b/" + seventy, 70, seventy.substr(0, 63) + ":5 "},
      {"/a/dir/", 0, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(YomiApiGetLastPathComponent(c.path.c_str()), c.length);
    testing::internal::CaptureStdout();
    YomiApiLog(c.path.c_str(), 5, "msg");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("-YOMIAPI- " + c.shown + "msg\n"), std::string::npos) << out;
  }
  EXPECT_EQ(YomiApiGetLastPathComponent(nullptr), 0u);
}

TEST_F(YomiLogTest, OutsideTextIsNeverTheFormat) {
  // A URL nobody opens is logged with its text as an argument: "%n" and "%s" stay text.
  auto url = kit::Url::parse("nobody://x?a=%s%s%n%d");
  ASSERT_TRUE(url);
  testing::internal::CaptureStdout();
  EXPECT_EQ(YomiOpenApiUtility::openURL(url), -1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(logMessages(), std::vector<std::string>{"unable to open url:nobody://x?a=%s%s%n%d"});
}

TEST_F(YomiLogTest, OversizedFileIsCutToItsLastHalfMegabyteWhenOpened) {
  struct Case {
    size_t size;
    size_t kept;
  } cases[] = {{1048577, 524288}, {1048576, 1048576}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::string old(c.size, 'a');
    old.replace(c.size - 524288, 3, "END");  // marks where the kept tail begins
    old.replace(0, 5, "START");
    ASSERT_TRUE(kit::writeFileAtomic(logPath(), old));
    YomiApiLogCloseForTesting();
    testing::internal::CaptureStdout();
    YomiApiLog("t.cpp", 1, "after");
    testing::internal::GetCapturedStdout();
    std::string text = logText();
    size_t header = text.find("\n\n\n\n\n**********");
    EXPECT_EQ(header, c.kept);
    EXPECT_EQ(text.substr(0, 5), c.kept == c.size ? "START" : "ENDaa");
    EXPECT_FALSE(kit::fileExists(kit::joinPath(kit::Paths::documents(), "YomiApiTemp.log")));
  }
}

}  // namespace
}  // namespace yomi_test
