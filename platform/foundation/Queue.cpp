#include "platform/foundation/Queue.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <set>
#include <utility>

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

void endQueuesForQuit();
}  // namespace

void addBackgroundWorkFinisher(std::function<void()> finisher) {
  std::lock_guard lock(inFlight().mutex);
  inFlight().finishers.push_back(std::move(finisher));
}

bool finishBackgroundWork(double limitSeconds, bool serveMainLoop) {
  endQueuesForQuit();
  std::vector<std::function<void()>> finishers;
  {
    std::lock_guard lock(inFlight().mutex);
    finishers = inFlight().finishers;
  }
  for (auto& finish : finishers) finish();
  std::unique_lock lock(inFlight().mutex);
  const uint64_t last = inFlight().issued;
  auto over = [last] { return inFlight().open.empty() || *inFlight().open.begin() > last; };
  if (serveMainLoop && RunLoop::main().isMainThread()) {
    lock.unlock();
    return RunLoop::main().runUntil(
        [&] {
          std::lock_guard check(inFlight().mutex);
          return over();
        },
        limitSeconds);
  }
  return inFlight().idle.wait_for(lock, std::chrono::duration<double>(limitSeconds), over);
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

// What an operation queue shares with its threads. Each thread holds it, so a thread that
// the quit left running past the destruction of its queue still finds it.
struct OperationQueueState : std::enable_shared_from_this<OperationQueueState> {
  OperationQueueState(std::string n, int w) : name(std::move(n)), width(w) {}

  std::string name;
  std::mutex mutex;
  std::condition_variable done;
  std::deque<std::shared_ptr<Operation>> waiting;
  std::vector<std::shared_ptr<Operation>> running;
  std::vector<std::thread> threads;
  int width;
  bool ended = false;  // by the program's quit: it takes no more work

  // Starts waiting operations while the width allows; called with the mutex held.
  void pump() {
    while (!waiting.empty() && int(running.size()) < width) {
      auto op = waiting.front();
      waiting.pop_front();
      running.push_back(op);
      op->executing_ = true;
      // Finished threads are joined lazily so the vector does not grow without bound.
      std::erase_if(threads, [](std::thread& t) { return !t.joinable(); });
      threads.emplace_back([self = shared_from_this(), op]() mutable { work(std::move(self), std::move(op)); });
    }
  }

  static void work(std::shared_ptr<OperationQueueState> self, std::shared_ptr<Operation> op) {
    if (!op->isCancelled()) op->main();
    op->executing_ = false;
    op->finished_ = true;
    {
      std::lock_guard lock(self->mutex);
      self->running.erase(std::find(self->running.begin(), self->running.end(), op));
      // Detach this thread's handle: it is about to end and nobody needs to join it.
      for (auto& t : self->threads) {
        if (t.get_id() == std::this_thread::get_id()) {
          t.detach();
          break;
        }
      }
      self->pump();
      self->done.notify_all();
    }
    // The queue may be gone from here on. The operation's captures die before the work
    // counts as over, so their destructors never run into the program's exit.
    const uint64_t ticket = op->ticket_;
    op.reset();
    endWork(ticket);
  }

  // Cancels every operation; the ones that waited are taken out, for drop() once the
  // mutex is let go (what they hold may use the queue from its destructor).
  std::deque<std::shared_ptr<Operation>> cancelLocked() {
    for (auto& op : waiting) {
      op->cancel();
      op->finished_ = true;
    }
    for (auto& op : running) op->cancel();
    done.notify_all();
    return std::exchange(waiting, {});
  }

  // Lets go of cancelled operations that never ran; their work is over once their
  // captures are gone.
  static void drop(std::deque<std::shared_ptr<Operation>> cancelled) {
    std::vector<uint64_t> tickets;
    for (auto& op : cancelled) tickets.push_back(op->ticket_);
    cancelled.clear();
    for (uint64_t ticket : tickets) endWork(ticket);
  }

  // The program's quit: what waits is cancelled and later work is dropped.
  void end() {
    std::deque<std::shared_ptr<Operation>> cancelled;
    {
      std::lock_guard lock(mutex);
      ended = true;
      cancelled = cancelLocked();
    }
    drop(std::move(cancelled));
  }
};

namespace {
// The queues the program's quit ends (AtQuit::cancel), while they exist, and whether the
// quit has begun: a queue made after that (by main-loop work the quit serves) starts out
// ended, or its running task would hold the exit that destroys it.
struct QueuesEndedAtQuit {
  std::mutex mutex;
  std::vector<std::weak_ptr<OperationQueueState>> queues;
  bool quitBegun = false;
};

QueuesEndedAtQuit& queuesEndedAtQuit() {
  static auto* shared = new QueuesEndedAtQuit;  // never destroyed: queues may outlive statics
  return *shared;
}

void endQueuesForQuit() {
  std::vector<std::shared_ptr<OperationQueueState>> queues;
  {
    std::lock_guard lock(queuesEndedAtQuit().mutex);
    queuesEndedAtQuit().quitBegun = true;
    for (auto& queue : queuesEndedAtQuit().queues)
      if (auto state = queue.lock()) queues.push_back(std::move(state));
  }
  for (auto& state : queues) state->end();
}
}  // namespace

void exitLeavingBackgroundWork(int status) {
  std::fflush(nullptr);
  std::quick_exit(status);
}

void forgetQuitForTesting() {
  std::lock_guard lock(queuesEndedAtQuit().mutex);
  queuesEndedAtQuit().quitBegun = false;
}

OperationQueue::OperationQueue(std::string name, int maxConcurrent, AtQuit atQuit)
    : state_(std::make_shared<OperationQueueState>(std::move(name), std::max(1, maxConcurrent))),
      atQuit_(atQuit) {
  if (atQuit_ != AtQuit::cancel) return;
  std::lock_guard lock(queuesEndedAtQuit().mutex);
  if (queuesEndedAtQuit().quitBegun) state_->ended = true;  // no thread can see it yet
  queuesEndedAtQuit().queues.push_back(state_);
}

OperationQueue::~OperationQueue() {
  if (atQuit_ == AtQuit::cancel) {
    std::lock_guard lock(queuesEndedAtQuit().mutex);
    std::erase_if(queuesEndedAtQuit().queues, [this](const std::weak_ptr<OperationQueueState>& queue) {
      return queue.expired() || queue.lock() == state_;
    });
  }
  cancelAllOperations();
  std::vector<std::thread> threads;
  bool ended = false;
  {
    std::unique_lock lock(state_->mutex);
    // A queue the quit ended does not wait: the quit already waited for its work as long
    // as the program allows, and it takes no more. Such a queue is often a static, and a
    // task still running past the quit's bound would hold the exit without limit. The
    // task is left to finish on its own thread, with the state it shares, or to end with
    // the process; what it reaches of the program's own (the run loop, the GL context)
    // lives to the end of the process.
    ended = state_->ended;
    if (!ended) state_->done.wait(lock, [this] { return state_->waiting.empty() && state_->running.empty(); });
    threads.swap(state_->threads);
  }
  for (auto& t : threads) {
    if (!t.joinable()) continue;
    if (ended) t.detach();
    else t.join();
  }
}

void OperationQueue::setMaxConcurrentOperationCount(int n) {
  std::lock_guard lock(state_->mutex);
  state_->width = std::max(1, n);
  state_->pump();
}

int OperationQueue::maxConcurrentOperationCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->width;
}

void OperationQueue::addOperation(std::shared_ptr<Operation> op) {
  if (!op) return;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->ended) {
      op->ticket_ = beginWork();
      state_->waiting.push_back(std::move(op));
      state_->pump();
      return;
    }
  }
  // Dropped: the quit ended the queue. It is let go here, as a cancelled one would be.
  op->cancel();
  op->finished_ = true;
}

void OperationQueue::cancelAllOperations() {
  std::deque<std::shared_ptr<Operation>> cancelled;
  {
    std::lock_guard lock(state_->mutex);
    cancelled = state_->cancelLocked();
  }
  OperationQueueState::drop(std::move(cancelled));
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  std::unique_lock lock(state_->mutex);
  state_->done.wait(lock, [this] { return state_->waiting.empty() && state_->running.empty(); });
}

size_t OperationQueue::operationCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->waiting.size() + state_->running.size();
}

const std::string& OperationQueue::name() const { return state_->name; }

}  // namespace kit
