#include "platform/foundation/MainThreadRelease.h"

namespace kit {

void releaseOnMainThread(std::shared_ptr<const void> held) {
  if (!held || RunLoop::main().isMainThread()) return;
  // Moved into the posted task, so that no reference stays behind on this thread: the
  // main loop may run and destroy that task before this function returns.
  RunLoop::main().post([held = std::move(held)] {});
}

Task mainThreadReleased(Task task) {
  if (!task) return task;
  auto held = makeMainThreadReleased<Task>(std::move(task));
  return [held = std::move(held)] { (*held)(); };
}

}  // namespace kit
