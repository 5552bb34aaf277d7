#include <gtest/gtest.h>

#include "platform/foundation/Queue.h"
#include "platform/foundation/RunLoop.h"

int main(int argc, char** argv) {
  kit::RunLoop::main().adoptCurrentThread();
  ::testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  // A case may end with work still running on a queue; it must end before the globals go.
  kit::finishBackgroundWork();
  return failed;
}
