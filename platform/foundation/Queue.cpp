#include "platform/foundation/Queue.h"

#include <algorithm>
#include <future>

namespace kit {

namespace {
thread_local SerialQueue* tCurrentQueue = nullptr;
}

SerialQueue::SerialQueue(std::string name) : name_(std::move(name)) {
  thread_ = std::thread([this] { loop(); });
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SerialQueue::async(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  cv_.notify_all();
}

void SerialQueue::sync(const Task& task) {
  if (isCurrent()) {
    task();
    return;
  }
  std::promise<void> done;
  auto fut = done.get_future();
  async([&] {
    task();
    done.set_value();
  });
  fut.wait();
}

void SerialQueue::drain() {
  if (isCurrent()) return;
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

bool SerialQueue::isCurrent() const { return tCurrentQueue == this; }

SerialQueue* SerialQueue::current() { return tCurrentQueue; }

void SerialQueue::loop() {
  tCurrentQueue = this;
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) {
        if (stopping_) break;
        continue;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
      busy_ = true;
    }
    task();
    task = nullptr;
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    idle_.notify_all();
  }
  idle_.notify_all();
}

OperationQueue::OperationQueue(std::string name, int maxConcurrent)
    : name_(std::move(name)), width_(std::max(1, maxConcurrent)) {}

OperationQueue::~OperationQueue() {
  cancelAllOperations();
  waitUntilAllOperationsAreFinished();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  for (auto& t : threads)
    if (t.joinable()) t.join();
}

void OperationQueue::setMaxConcurrentOperationCount(int n) {
  std::lock_guard lock(mutex_);
  width_ = std::max(1, n);
  pump();
}

int OperationQueue::maxConcurrentOperationCount() const {
  std::lock_guard lock(mutex_);
  return width_;
}

void OperationQueue::addOperation(std::shared_ptr<Operation> op) {
  if (!op) return;
  std::lock_guard lock(mutex_);
  waiting_.push_back(std::move(op));
  pump();
}

void OperationQueue::pump() {
  while (!waiting_.empty() && int(running_.size()) < width_) {
    auto op = waiting_.front();
    waiting_.pop_front();
    running_.push_back(op);
    op->executing_ = true;
    // Finished threads are joined lazily so the vector does not grow without bound.
    threads_.erase(std::remove_if(threads_.begin(), threads_.end(),
                                  [](std::thread& t) { return !t.joinable(); }),
                   threads_.end());
    threads_.emplace_back([this, op] { worker(op); });
  }
}

void OperationQueue::worker(std::shared_ptr<Operation> op) {
  if (!op->isCancelled()) op->main();
  op->executing_ = false;
  op->finished_ = true;
  std::lock_guard lock(mutex_);
  running_.erase(std::find(running_.begin(), running_.end(), op));
  // Detach this thread's handle: it is about to end and nobody needs to join it.
  for (auto& t : threads_) {
    if (t.get_id() == std::this_thread::get_id()) {
      t.detach();
      break;
    }
  }
  pump();
  done_.notify_all();
}

void OperationQueue::cancelAllOperations() {
  std::lock_guard lock(mutex_);
  for (auto& op : waiting_) {
    op->cancel();
    op->finished_ = true;
  }
  waiting_.clear();
  for (auto& op : running_) op->cancel();
  done_.notify_all();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return waiting_.empty() && running_.empty(); });
}

size_t OperationQueue::operationCount() const {
  std::lock_guard lock(mutex_);
  return waiting_.size() + running_.size();
}

}  // namespace kit
