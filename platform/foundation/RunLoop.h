// The main run loop and its clock. All UI, settings and GL preview work runs here.
// The program runs it on the real clock; tests switch to the manual clock and drive it
// with advance() and runUntilIdle() instead of sleeping.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace kit {

using Task = std::function<void()>;

// Time as the program sees it: a monotonic uptime for scheduling and a wall-clock date.
// Under the manual clock both move only when a test advances them.
class Clock {
 public:
  // Seconds on a monotonic scale (scheduling, animations).
  static double now();
  // Seconds since 1970-01-01 UTC (dates, day files).
  static double date();

  // Switches the process to the manual clock, starting at the given date.
  static void useManual(double startDate = 1.7e9);
  static void useReal();
  static bool isManual();
  // Moves the manual clock without running anything (RunLoop::advance also runs timers).
  static void advanceManual(double seconds);
  static void setManualDate(double secondsSince1970);
};

// A repeating or one-shot timer on the main loop; invalidate() stops it for good.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void invalidate() = 0;
  virtual bool isValid() const = 0;
  virtual void fire() = 0;  // runs the action now (a repeating timer keeps its schedule)
};

class RunLoop {
 public:
  using CallId = uint64_t;

  static RunLoop& main();

  // Thread-safe: queue a task to run on the main loop, after those already queued.
  void post(Task task);
  // Runs the task after `seconds` on the loop's clock. A target groups calls so that
  // cancelAll(target) drops them, as a delayed perform on an object does.
  CallId after(double seconds, Task task, const void* target = nullptr);
  void cancel(CallId id);
  void cancelAll(const void* target);
  std::shared_ptr<Timer> schedule(double interval, bool repeats, Task task);

  bool isMainThread() const;
  // Makes the calling thread the main thread (the program's entry and each test).
  void adoptCurrentThread();

  // Runs until stop() (real clock; waits for posts and due calls).
  void run();
  void stop();

  // Test drivers. advance() runs everything due within `seconds`, in due order (FIFO at
  // equal times), moving the manual clock to each due time and finally to now+seconds.
  void advance(double seconds);
  // Runs posted tasks and calls due now until none remain.
  void runUntilIdle();
  // Pumps the loop (waiting for posts from other threads, in real time) until the
  // predicate holds or `realTimeoutSeconds` passes. Returns the predicate's last answer.
  bool runUntil(const std::function<bool()>& predicate, double realTimeoutSeconds = 10);
  // Drops every pending task and call (between tests).
  void reset();

  size_t pendingCount() const;

 private:
  RunLoop();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  friend class MainTimer;
};

// The main queue in dispatch terms.
struct MainQueue {
  static void async(Task task) { RunLoop::main().post(std::move(task)); }
  // Runs the task on the main thread and waits for it; runs at once when already there.
  static void sync(const Task& task);
  static void after(double seconds, Task task) { RunLoop::main().after(seconds, std::move(task)); }
};

}  // namespace kit
