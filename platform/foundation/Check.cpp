#include "platform/foundation/Check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace kit {

void checkFailed(const char* file, int line, const char* what) {
  logLine(LogLevel::Error, file, line, "Check failed: %s", what);
  // The log may be captured elsewhere (tests): standard error always gets the report too.
  std::fprintf(stderr, "Check failed: %s (%s:%d)\n", what, file, line);
  std::fflush(stderr);
  std::abort();
}

void checkMainThread(const char* file, int line, const char* what) {
  if (RunLoop::main().isMainThread()) return;
  std::string text = std::string(what) + " off the main thread";
  checkFailed(file, line, text.c_str());
}

}  // namespace kit
