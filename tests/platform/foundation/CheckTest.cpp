#include "platform/foundation/Check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/DebugLog.h"
#include "platform/foundation/Log.h"
#include "tests/support/TestEnv.h"

namespace {

class CheckTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(CheckTest, AHoldingCheckEvaluatesItsConditionOnce) {
  int calls = 0;
  KIT_CHECK(++calls == 1);
  KIT_CHECK(++calls == 2, "second call");
  EXPECT_EQ(calls, 2);
}

// The test fixture captures the log, so these also show that the report reaches standard
// error when the log goes elsewhere.
TEST_F(CheckTest, ABrokenCheckStopsWithWhatBrokeAndWhere) {
  int count = 0;
  EXPECT_DEATH(KIT_CHECK(count > 0), "Check failed: count > 0 \\(.*CheckTest.cpp:[0-9]+\\)");
  EXPECT_DEATH(KIT_CHECK(count > 0, "a positive count"), "Check failed: a positive count ");
  EXPECT_DEATH(KIT_FAIL("no way on"), "Check failed: no way on ");
}

TEST_F(CheckTest, MainThreadCheckStopsOnlyOtherThreads) {
  kit::checkMainThread(__FILE__, __LINE__, "a view change");
  EXPECT_DEATH(
      {
        std::thread worker([] { kit::checkMainThread(__FILE__, __LINE__, "a view change"); });
        worker.join();
      },
      "Check failed: a view change off the main thread");
}

// The thread checks are compiled into every build, this optimised test build included.
TEST_F(CheckTest, ThreadChecksStayOnInThisBuild) {
  KIT_CHECK_MAIN_THREAD("a view change");
  EXPECT_DEATH(std::thread([] { KIT_CHECK_MAIN_THREAD("a layout"); }).join(),
               "Check failed: a layout off the main thread");
  EXPECT_DEATH(KIT_CHECK_THREAD(false, "a write off its queue"), "Check failed: a write off its queue");
}

}  // namespace

namespace {

// Debugging notes reach a log sink, but a normal run's standard error gets only the
// notes and problems meant for the user.
TEST(DebugLogTest, DebugNotesStayOffStandardErrorUnlessAskedFor) {
  ASSERT_EQ(std::getenv("QV_LOG_DEBUG"), nullptr);
  std::vector<std::string> lines;
  kit::setLogSink([&](const std::string& l) { lines.push_back(l); });
  KIT_LOGD("smooth took %d ms", 12);
  kit::setLogSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("D>: CheckTest.cpp(", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(") smooth took 12 ms"), std::string::npos) << lines[0];

  testing::internal::CaptureStderr();
  KIT_LOGD("size %d", 640);
  KIT_LOGE("a real problem");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("size 640"), std::string::npos) << err;
  EXPECT_NE(err.find("E>: CheckTest.cpp("), std::string::npos) << err;
}

}  // namespace
