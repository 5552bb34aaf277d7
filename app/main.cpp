// Process entry of the camera program.
#include <cstdio>

#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"

int main(int argc, char** argv) {
  kit::RunLoop::main().adoptCurrentThread();
  std::printf("qvcamera: home %s\n", kit::Paths::home().c_str());
  return 0;
}
