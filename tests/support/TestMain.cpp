#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/Queue.h"
#include "platform/foundation/RunLoop.h"

int main(int argc, char** argv) {
  // The cases read the program's texts in its first language, whatever locale the
  // machine running them has; the cases about locales set their own.
  ::setenv("LANG", "zh_CN.UTF-8", 1);
  ::unsetenv("LANGUAGE");
  ::unsetenv("LC_ALL");
  kit::RunLoop::main().adoptCurrentThread();
  ::testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  // A case may end with work still running on a queue; it must end before the globals go.
  kit::finishBackgroundWork();
  return failed;
}
