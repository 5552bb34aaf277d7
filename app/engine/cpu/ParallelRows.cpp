#include "app/engine/cpu/ParallelRows.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "platform/foundation/RunLoop.h"

namespace cpuimg {

namespace {

// How far below its own priority a thread that runs looks goes: clearly below the main
// thread's, well above idle work.
constexpr int kLookNicenessStep = 5;

}  // namespace

void yieldToMainThread() {
  thread_local bool lowered = false;
  if (lowered || kit::RunLoop::main().isMainThread()) return;
  lowered = true;
  // On Linux the niceness belongs to the thread named by its id.
  const id_t tid = static_cast<id_t>(::syscall(SYS_gettid));
  const int current = ::getpriority(PRIO_PROCESS, tid);
  ::setpriority(PRIO_PROCESS, tid, std::min(19, current + kLookNicenessStep));
}

}  // namespace cpuimg
