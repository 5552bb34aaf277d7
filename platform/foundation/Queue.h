// Worker queues on real threads: named serial queues (FIFO, one task at a time) and
// operation queues with a maximum width and cancel.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace kit {

class SerialQueue {
 public:
  explicit SerialQueue(std::string name);
  // Finishes the tasks already queued, then ends the thread.
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& name() const { return name_; }
  void async(Task task);
  // Runs the task on the queue and waits for it. Called from the queue itself, it runs
  // at once instead of deadlocking.
  void sync(const Task& task);
  // Waits until every task queued so far has run (tests).
  void drain();
  bool isCurrent() const;
  // The queue the calling thread belongs to, or nullptr.
  static SerialQueue* current();

 private:
  void loop();
  std::string name_;
  std::mutex mutex_;
  std::condition_variable cv_;
  struct Queued {
    Task task;
    uint64_t ticket;  // its place in the program's background work
  };
  std::deque<Queued> tasks_;
  bool stopping_ = false;
  bool busy_ = false;
  std::condition_variable idle_;
  std::thread thread_;
};

struct OperationQueueState;

// One unit of work for an OperationQueue. Subclasses override main() and check
// isCancelled() at sensible points; a block operation wraps a function.
class Operation : public std::enable_shared_from_this<Operation> {
 public:
  virtual ~Operation() = default;
  virtual void main() = 0;
  void cancel() { cancelled_ = true; }
  bool isCancelled() const { return cancelled_; }
  bool isFinished() const { return finished_; }
  bool isExecuting() const { return executing_; }

 private:
  friend class OperationQueue;
  friend struct OperationQueueState;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> executing_{false};
  uint64_t ticket_ = 0;  // its place in the program's background work, while queued
};

class BlockOperation : public Operation {
 public:
  explicit BlockOperation(Task task) : task_(std::move(task)) {}
  void main() override {
    if (task_) task_();
  }

 private:
  Task task_;
};

class OperationQueue {
 public:
  // What the program's quit (finishBackgroundWork) does with the queue's work.
  enum class AtQuit {
    // The quit waits, within its bound, for what the queue had accepted; destroying the
    // queue waits for what runs.
    finish,
    // The quit cancels what waits and ends the queue: work added later is dropped, as if
    // cancelled at once. What runs is waited for within the quit's bound, with the rest of
    // the background work. Once ended, destroying the queue no longer waits for what runs
    // (see ~OperationQueue), so its operations must own what they use.
    cancel,
  };

  explicit OperationQueue(std::string name = {}, int maxConcurrent = 1, AtQuit atQuit = AtQuit::finish);
  // Cancels what has not started and waits for what runs, unless the quit ended the queue.
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  void setMaxConcurrentOperationCount(int n);
  int maxConcurrentOperationCount() const;
  void addOperation(std::shared_ptr<Operation> op);
  void addOperation(Task task) { addOperation(std::make_shared<BlockOperation>(std::move(task))); }
  // Marks every queued and running operation cancelled; queued ones never run main().
  void cancelAllOperations();
  void waitUntilAllOperationsAreFinished();
  size_t operationCount() const;
  const std::string& name() const;

 private:
  // Shared with the queue's threads, so that one the quit left running outlives the queue.
  std::shared_ptr<OperationQueueState> state_;
  AtQuit atQuit_;
};

// Waits, at most `limitSeconds`, until the work queues had accepted when it was called is
// over (work added since, by a camera that still delivers frames say, does not hold it),
// and says whether it got there. A program calls it before it returns from main: a worker still
// busy while the libraries' globals are torn down would crash the exit.
// Before waiting, it ends the operation queues made with AtQuit::cancel and runs the
// finishers: work that lives on threads of its own (the transfers of the HTTP client)
// registers one that ends or drops it.
// Called on the main thread with `serveMainLoop`, it runs what is handed to the main loop
// while it waits, as a program's quit does: work that waits for the main thread
// (MainQueue::sync) could not end otherwise, and would hold the quit to its limit.
// Once called, operation queues made with AtQuit::cancel start out ended.
bool finishBackgroundWork(double limitSeconds = 60, bool serveMainLoop = false);
// Ends the process with `status` after finishBackgroundWork gave up on work that still
// runs, once everything the quit saves is saved. The static destructors and atexit
// handlers do not run: they would tear down, under the running work, what it may still
// use (a queue's function-local state, the libraries' globals). Standard streams are
// flushed; handlers registered with std::at_quick_exit run.
[[noreturn]] void exitLeavingBackgroundWork(int status);
// Makes a test's process as if no quit had begun (each case plays its own).
void forgetQuitForTesting();
void addBackgroundWorkFinisher(std::function<void()> finisher);

}  // namespace kit
