#include <gtest/gtest.h>

#include <cstdlib>

#ifdef QV_TEST_SERIAL_OPENCV
#include <opencv2/core/utility.hpp>
#endif

#include "platform/foundation/Queue.h"
#include "platform/foundation/RunLoop.h"

int main(int argc, char** argv) {
  // The cases read the program's texts in its first language, whatever locale the
  // machine running them has; the cases about locales set their own.
  ::setenv("LANG", "zh_CN.UTF-8", 1);
  ::unsetenv("LANGUAGE");
  ::unsetenv("LC_ALL");
  kit::RunLoop::main().adoptCurrentThread();
#ifdef QV_TEST_SERIAL_OPENCV
  // OpenCV's loops run on the thread that calls them: its thread pool hands work over in
  // ways the thread sanitizer cannot see, which would bury our own threads' reports.
  cv::setNumThreads(0);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  // A case may end with work still running on a queue; it must end before the globals go.
  kit::finishBackgroundWork();
  return failed;
}
