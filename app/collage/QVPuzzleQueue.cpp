#include "app/collage/QVPuzzleQueue.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/MainThreadRelease.h"
#include "platform/foundation/Queue.h"

namespace {

// One queue slot. A destroyed queue is kept aside until its work has finished, so
// destroying never waits for a running task (which may itself wait for the main thread).
class QueueSlot {
 public:
  explicit QueueSlot(const char* name) : name_(name) {}

  bool create() {
    std::lock_guard lock(mutex_);
    reapFinished();
    if (queue_) return false;
    // The program's quit cancels what waits and waits for what runs within its bound; the
    // queue, a static destroyed at the exit, does not wait for a task still running past
    // it. Tasks own what they use, so one left running needs nothing of this slot.
    queue_ = std::make_shared<kit::OperationQueue>(name_, 1, kit::OperationQueue::AtQuit::cancel);
    return true;
  }
  void destroy() {
    std::lock_guard lock(mutex_);
    if (queue_) retired_.push_back(std::move(queue_));
    reapFinished();
  }
  void add(QVPuzzleQueue::Task task) {
    std::lock_guard lock(mutex_);
    if (!queue_ || !task) return;
    // Tasks hold the editor's views and style controllers, which live on the main thread:
    // a task that ends after the editor closed, or is cancelled, may hold the last
    // reference, so what it holds is let go there, whether it ran or not.
    queue_->addOperation(kit::mainThreadReleased(std::move(task)));
  }
  bool exists() {
    std::lock_guard lock(mutex_);
    return queue_ != nullptr;
  }
  void cancelAll() {
    std::lock_guard lock(mutex_);
    if (queue_) queue_->cancelAllOperations();
  }

 private:
  void reapFinished() {
    std::erase_if(retired_, [](const auto& q) { return q->operationCount() == 0; });
  }

  const char* name_;
  std::mutex mutex_;
  std::shared_ptr<kit::OperationQueue> queue_;
  std::vector<std::shared_ptr<kit::OperationQueue>> retired_;
};

QueueSlot& taskQueue() {
  static QueueSlot slot("PuzzleTaskQueue");
  return slot;
}

QueueSlot& resourceQueue() {
  static QueueSlot slot("PuzzleResourceQueue");
  return slot;
}

std::atomic<bool> cancelEnabled{true};

}  // namespace

void QVPuzzleQueue::Init() {
  if (taskQueue().create()) cancelEnabled = true;
}

void QVPuzzleQueue::Destroy() {
  cancelEnabled = true;
  taskQueue().destroy();
}

void QVPuzzleQueue::AddTask(Task task) { taskQueue().add(std::move(task)); }

bool QVPuzzleQueue::exists() { return taskQueue().exists(); }

void QVPuzzleQueue::cancelAllIncompleteOperations() {
  if (cancelEnabled) taskQueue().cancelAll();
}

void QVPuzzleQueue::setCanCancelStatus(bool enabled) { cancelEnabled = enabled; }

bool QVPuzzleQueue::canCancelStatus() { return cancelEnabled; }

void QVPuzzleQueue::ResourceInit() { resourceQueue().create(); }

void QVPuzzleQueue::ResourceDestroy() { resourceQueue().destroy(); }

void QVPuzzleQueue::ResourceAddTask(Task task) { resourceQueue().add(std::move(task)); }

void QVPuzzleQueue::ResourcecancelAllIncompleteOperations() { resourceQueue().cancelAll(); }
