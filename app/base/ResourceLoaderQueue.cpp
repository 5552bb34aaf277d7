#include "app/base/ResourceLoaderQueue.h"

#include <memory>
#include <mutex>

#include "platform/foundation/MainThreadRelease.h"
#include "platform/foundation/Queue.h"

namespace {
std::mutex gMutex;
std::shared_ptr<kit::SerialQueue> gQueue;
}  // namespace

void ResourceLoaderQueue::Init() {
  std::lock_guard lock(gMutex);
  if (!gQueue) gQueue = std::make_shared<kit::SerialQueue>("resourceQueue");
}

void ResourceLoaderQueue::AddTask(kit::Task task) {
  std::shared_ptr<kit::SerialQueue> q;
  {
    std::lock_guard lock(gMutex);
    // A task added before Init would otherwise be lost silently.
    if (!gQueue) gQueue = std::make_shared<kit::SerialQueue>("resourceQueue");
    q = gQueue;
  }
  // Tasks may hold the last reference to what lives on the main thread (the viewer's data
  // source, a picker's selection), so what they hold is let go there once they ran.
  q->async(kit::mainThreadReleased(std::move(task)));
}

void ResourceLoaderQueue::Destroy() {
  std::shared_ptr<kit::SerialQueue> q;
  {
    std::lock_guard lock(gMutex);
    q.swap(gQueue);
  }
  if (q) q->drain();
}

bool ResourceLoaderQueue::exists() {
  std::lock_guard lock(gMutex);
  return gQueue != nullptr;
}
