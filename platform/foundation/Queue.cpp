#include "platform/foundation/Queue.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <set>

namespace kit {

namespace {
thread_local SerialQueue* tCurrentQueue = nullptr;

// Work accepted by any queue and not yet over, the task's captures included, by ticket in
// the order it came. Never destroyed, so queues that are themselves torn down at exit can
// still count down.
struct InFlight {
  std::mutex mutex;
  std::condition_variable idle;
  uint64_t issued = 0;
  std::set<uint64_t> open;
  std::vector<std::function<void()>> finishers;
};

InFlight& inFlight() {
  static InFlight* shared = new InFlight;
  return *shared;
}

uint64_t beginWork() {
  std::lock_guard lock(inFlight().mutex);
  const uint64_t ticket = ++inFlight().issued;
  inFlight().open.insert(ticket);
  return ticket;
}

void endWork(uint64_t ticket) {
  std::lock_guard lock(inFlight().mutex);
  inFlight().open.erase(ticket);
  inFlight().idle.notify_all();
}
}  // namespace

void addBackgroundWorkFinisher(std::function<void()> finisher) {
  std::lock_guard lock(inFlight().mutex);
  inFlight().finishers.push_back(std::move(finisher));
}

bool finishBackgroundWork(double limitSeconds) {
  std::vector<std::function<void()>> finishers;
  {
    std::lock_guard lock(inFlight().mutex);
    finishers = inFlight().finishers;
  }
  for (auto& finish : finishers) finish();
  std::unique_lock lock(inFlight().mutex);
  const uint64_t last = inFlight().issued;
  return inFlight().idle.wait_for(lock, std::chrono::duration<double>(limitSeconds), [last] {
    return inFlight().open.empty() || *inFlight().open.begin() > last;
  });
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
  const uint64_t ticket = beginWork();
  // The wake-up is sent under the lock: once the lock is let go the task can run, and
  // its owner, told by it that it is done, can destroy this queue.
  std::lock_guard lock(mutex_);
  tasks_.push_back({std::move(task), ticket});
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
    uint64_t ticket = 0;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) {
        if (stopping_) break;
        continue;
      }
      task = std::move(tasks_.front().task);
      ticket = tasks_.front().ticket;
      tasks_.pop_front();
      busy_ = true;
    }
    task();
    task = nullptr;
    endWork(ticket);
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
  const uint64_t ticket = beginWork();
  std::lock_guard lock(mutex_);
  op->ticket_ = ticket;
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
    threads_.emplace_back([this, op]() mutable { worker(std::move(op)); });
  }
}

void OperationQueue::worker(std::shared_ptr<Operation> op) {
  if (!op->isCancelled()) op->main();
  op->executing_ = false;
  op->finished_ = true;
  {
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
  // The queue may be gone from here on. The operation's captures die before the work
  // counts as over, so their destructors never run into the program's exit.
  const uint64_t ticket = op->ticket_;
  op.reset();
  endWork(ticket);
}

void OperationQueue::cancelAllOperations() {
  std::lock_guard lock(mutex_);
  for (auto& op : waiting_) {
    op->cancel();
    op->finished_ = true;
  }
  for (auto& op : waiting_) endWork(op->ticket_);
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
