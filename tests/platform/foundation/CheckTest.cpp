#include "platform/foundation/Check.h"

#include <gtest/gtest.h>

#include <thread>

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

}  // namespace
