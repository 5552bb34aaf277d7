/*
 * Implements a process clock that tests can freeze and step, and a run loop that runs posted tasks
 * and delayed calls on one thread. Posted tasks wait in a FIFO deque. Delayed calls sit in a map
 * ordered by due time and then by a scheduling counter, and a second map from call id to that key
 * lets cancel find a call without scanning. Every queue change happens under one mutex and wakes
 * the condition variable, and tasks run with the lock released so they may post, schedule or
 * cancel. Timers rearm through after(), and the test drivers pull work through the same take
 * functions as run().
 */
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace kit {

// ---- Clock ----------------------------------------------------------------------------

namespace {
struct ClockState {
  std::mutex mutex;
  bool manual = false;
  double manualNow = 1000.0;  // arbitrary non-zero uptime
  double manualDate = 1.7e9;
};
ClockState& clockState() {
  static ClockState s;
  return s;
}
}  // namespace

double Clock::now() {
  auto& s = clockState();
  {
    std::lock_guard lock(s.mutex);
    // Under the manual clock the value stays frozen until advanceManual moves it. The real branch
    // reads the system clock outside the lock.
    if (s.manual) return s.manualNow;
  }
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double Clock::date() {
  auto& s = clockState();
  {
    std::lock_guard lock(s.mutex);
    if (s.manual) return s.manualDate;
  }
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Clock::useManual(double startDate) {
  auto& s = clockState();
  std::lock_guard lock(s.mutex);
  s.manual = true;
  // Uptime restarts at the same value on every switch, so a test sees the same now() whatever ran
  // before it. Only the date is chosen by the caller.
  s.manualNow = 1000.0;
  s.manualDate = startDate;
}

void Clock::useReal() {
  auto& s = clockState();
  std::lock_guard lock(s.mutex);
  s.manual = false;
}

bool Clock::isManual() {
  auto& s = clockState();
  std::lock_guard lock(s.mutex);
  return s.manual;
}

void Clock::advanceManual(double seconds) {
  // Non-positive steps are ignored, so the manual clock never runs backward. Uptime and date move
  // together.
  if (seconds <= 0) return;
  auto& s = clockState();
  std::lock_guard lock(s.mutex);
  s.manualNow += seconds;
  s.manualDate += seconds;
}

void Clock::setManualDate(double secondsSince1970) {
  auto& s = clockState();
  std::lock_guard lock(s.mutex);
  // Only the date jumps. Uptime stays put, so calls already scheduled keep their due times.
  s.manualDate = secondsSince1970;
}

// ---- RunLoop --------------------------------------------------------------------------

struct RunLoop::Impl {
  // target is only compared by address in cancelAll and is never dereferenced here.
  struct Call {
    CallId id;
    Task task;
    const void* target;
  };
  using Key = std::pair<double, uint64_t>;  // due time, then order of scheduling

  mutable std::mutex mutex;
  std::condition_variable cv;
  std::deque<Task> posted;
  std::map<Key, Call> calls;
  std::unordered_map<CallId, Key> keyOf;
  // seq rises with every after(), so calls due at the same time run in the order they were
  // scheduled.
  uint64_t seq = 0;
  // Ids start at 1, so 0 can stand for no pending call, as MainTimer uses it.
  CallId nextId = 1;
  std::thread::id mainThread = std::this_thread::get_id();
  bool stopRequested = false;

  // Takes the next runnable task: posted tasks first, then the earliest call due at or
  // before `limit`. Returns false when there is none.
  bool takeNext(double limit, Task& out, double* due) {
    std::lock_guard lock(mutex);
    // The largest sequence number makes every call due exactly at limit count as due, and
    // posted.size() lets every posted task through.
    return takeLocked(posted.size(), Key{limit, std::numeric_limits<uint64_t>::max()}, out, due);
  }

  // What one pass of the loop may run: the tasks posted before it began and the calls
  // due when it began, not what those add. Work that renews itself (a repeating timer
  // whose tick outlasts its interval, a task that posts another) then cannot hold a pass.
  struct Pass {
    size_t posted;
    Key calls;  // the calls ordered before it: due by then, and scheduled before the pass
  };
  // Example: with the manual clock frozen at 1000 and seq at 7, a pass takes calls keyed below
  // (1000, 7). An after(0) made by one of its tasks gets (1000, 7) or later, so it waits for the
  // next pass.
  Pass beginPass() {
    std::lock_guard lock(mutex);
    return {posted.size(), Key{Clock::now(), seq}};
  }
  bool takeWithin(Pass& pass, Task& out) {
    std::lock_guard lock(mutex);
    double due = 0;
    if (!takeLocked(pass.posted, pass.calls, out, &due)) return false;
    // takeLocked marks a posted task with a due time of -1. Only those use up the pass's posted
    // allowance, so tasks posted during the pass wait for the next one.
    if (due < 0) --pass.posted;
    return true;
  }

  bool takeLocked(size_t postedAllowed, const Key& callsBefore, Task& out, double* due) {
    // Posted tasks always go before due calls, so a burst of posts delays timers rather than the
    // reverse.
    if (!posted.empty() && postedAllowed > 0) {
      out = std::move(posted.front());
      posted.pop_front();
      if (due) *due = -1;
      return true;
    }
    if (!calls.empty() && calls.begin()->first < callsBefore) {
      auto it = calls.begin();
      out = std::move(it->second.task);
      if (due) *due = it->first.first;
      // keyOf is kept in step with calls, so a later cancel of this id finds nothing and returns.
      keyOf.erase(it->second.id);
      calls.erase(it);
      return true;
    }
    return false;
  }
};

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {}

RunLoop& RunLoop::main() {
  // Never destroyed: globals torn down at exit still cancel their timers and calls on it.
  static RunLoop* loop = new RunLoop;
  return *loop;
}

void RunLoop::post(Task task) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->posted.push_back(std::move(task));
  }
  impl_->cv.notify_all();
}

RunLoop::CallId RunLoop::after(double seconds, Task task, const void* target) {
  // Negative delays are clamped to zero. The due time is on Clock::now's scale, so under the
  // manual clock it comes due only when the test advances.
  double due = Clock::now() + (seconds > 0 ? seconds : 0);
  CallId id;
  {
    std::lock_guard lock(impl_->mutex);
    id = impl_->nextId++;
    Impl::Key key{due, impl_->seq++};
    impl_->calls.emplace(key, Impl::Call{id, std::move(task), target});
    impl_->keyOf[id] = key;
  }
  // Waking the loop lets run() recompute its sleep when this call is due sooner than the one it
  // was waiting for.
  impl_->cv.notify_all();
  return id;
}

void RunLoop::cancel(CallId id) {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->keyOf.find(id);
  // Ids that were already run, cancelled or never issued are ignored.
  if (it == impl_->keyOf.end()) return;
  impl_->calls.erase(it->second);
  impl_->keyOf.erase(it);
}

void RunLoop::cancelAll(const void* target) {
  // A null target would match every call made without one, so it is refused.
  if (!target) return;
  std::lock_guard lock(impl_->mutex);
  for (auto it = impl_->calls.begin(); it != impl_->calls.end();) {
    if (it->second.target == target) {
      impl_->keyOf.erase(it->second.id);
      it = impl_->calls.erase(it);
    } else {
      ++it;
    }
  }
}

class MainTimer : public Timer, public std::enable_shared_from_this<MainTimer> {
 public:
  MainTimer(double interval, bool repeats, Task task)
      : interval_(interval), repeats_(repeats), task_(std::move(task)) {}

  void arm() {
    // The scheduled call holds only a weak reference, so a timer whose last owner drops it stops
    // ticking without invalidate.
    std::weak_ptr<MainTimer> weak = shared_from_this();
    pending_ = RunLoop::main().after(interval_, [weak] {
      if (auto self = weak.lock()) self->tick();
    });
  }
  void tick() {
    if (!valid_) return;
    pending_ = 0;
    // keep holds the timer alive through the task, which may release the last outside reference.
    auto keep = shared_from_this();
    // A repeating timer rearms before its action runs, so the next tick is due one interval after
    // this one began. A task that calls invalidate cancels the call just armed.
    if (repeats_) arm();
    else valid_ = false;
    if (task_) task_();
  }
  void invalidate() override {
    if (!valid_) return;
    valid_ = false;
    if (pending_) RunLoop::main().cancel(pending_);
    pending_ = 0;
  }
  bool isValid() const override { return valid_; }
  void fire() override {
    if (!valid_) return;
    auto keep = shared_from_this();
    // A one-shot timer is invalidated first, which cancels its pending call. A repeating one
    // leaves pending_ alone, so its schedule goes on.
    if (!repeats_) invalidate();
    if (task_) task_();
  }

 private:
  double interval_;
  bool repeats_;
  Task task_;
  bool valid_ = true;
  RunLoop::CallId pending_ = 0;
};

std::shared_ptr<Timer> RunLoop::schedule(double interval, bool repeats, Task task) {
  // A repeating timer with no interval would starve the loop; give it a floor.
  if (repeats && interval < 1e-4) interval = 1e-4;
  auto t = std::make_shared<MainTimer>(interval, repeats, std::move(task));
  t->arm();
  return t;
}

bool RunLoop::isMainThread() const {
  std::lock_guard lock(impl_->mutex);
  // mainThread is the thread that first called RunLoop::main(), until adoptCurrentThread moves it.
  return impl_->mainThread == std::this_thread::get_id();
}

void RunLoop::adoptCurrentThread() {
  std::lock_guard lock(impl_->mutex);
  impl_->mainThread = std::this_thread::get_id();
}

void RunLoop::run() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopRequested = false;
  }
  for (;;) {
    Task task;
    // Everything runnable is drained before sleeping. stop() is checked after every task, so it
    // takes effect without waiting for the queue to empty.
    while (impl_->takeNext(Clock::now(), task, nullptr)) {
      task();
      task = nullptr;
      std::lock_guard lock(impl_->mutex);
      if (impl_->stopRequested) return;
    }
    std::unique_lock lock(impl_->mutex);
    if (impl_->stopRequested) return;
    // A post that arrived between the drain and taking the lock runs at once instead of being
    // slept through.
    if (!impl_->posted.empty()) continue;
    if (impl_->calls.empty()) {
      impl_->cv.wait(lock);
    } else {
      // Sleeps until the earliest call is due, capped at one second. post, after and stop wake it
      // sooner through the condition variable, and a wait of zero or less loops at once.
      double wait = impl_->calls.begin()->first.first - Clock::now();
      if (Clock::isManual()) wait = 0.01;  // manual time moves only when driven
      if (wait > 0)
        impl_->cv.wait_for(lock, std::chrono::duration<double>(std::min(wait, 1.0)));
    }
  }
}

void RunLoop::stop() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopRequested = true;
  }
  impl_->cv.notify_all();
}

void RunLoop::advance(double seconds) {
  // The real clock cannot be stepped, so seconds has no effect here and only what is already due
  // runs.
  if (!Clock::isManual()) {
    runUntilIdle();
    return;
  }
  // target is fixed before anything runs, so calls the tasks schedule also run if they fall due by
  // it. Example: at 1000, advance(5) with calls due at 1002 and 1003 sets the clock to 1002 and
  // runs, then 1003 and runs, then moves to 1005.
  double target = Clock::now() + (seconds > 0 ? seconds : 0);
  Task task;
  double due;
  while (impl_->takeNext(target, task, &due)) {
    // The clock is stepped forward to each call's due time, never back, so a task sees
    // Clock::now() equal to the time it was due.
    if (due > Clock::now()) Clock::advanceManual(due - Clock::now());
    task();
    task = nullptr;
  }
  if (target > Clock::now()) Clock::advanceManual(target - Clock::now());
  // A final drain runs whatever the last tasks posted or scheduled for the new time.
  runUntilIdle();
}

void RunLoop::runUntilIdle() {
  Task task;
  // Loops until nothing is runnable, so a task that always posts another keeps this call going.
  while (impl_->takeNext(Clock::now(), task, nullptr)) {
    task();
    task = nullptr;
  }
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double realTimeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(realTimeoutSeconds));
  for (;;) {
    // Pass by pass, each checking the deadline between its tasks: the wait keeps its
    // deadline whatever the loop holds.
    Impl::Pass pass = impl_->beginPass();
    Task task;
    while (std::chrono::steady_clock::now() < deadline && impl_->takeWithin(pass, task)) {
      task();
      task = nullptr;
    }
    // The predicate is checked after each pass, never in the middle of one.
    if (predicate()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::unique_lock lock(impl_->mutex);
    const bool due = !impl_->calls.empty() && impl_->calls.begin()->first.first <= Clock::now();
    // Sleeps only when nothing is runnable, and then for at most 5 ms. That picks up posts from
    // other threads soon and rechecks the deadline.
    if (impl_->posted.empty() && !due) impl_->cv.wait_for(lock, std::chrono::milliseconds(5));
  }
}

void RunLoop::reset() {
  // The dropped tasks are destroyed after the lock is released: what they hold may
  // cancel its own calls from its destructor.
  std::deque<Task> posted;
  std::map<Impl::Key, Impl::Call> calls;
  {
    std::lock_guard lock(impl_->mutex);
    posted.swap(impl_->posted);
    calls.swap(impl_->calls);
    impl_->keyOf.clear();
    // Clearing stopRequested keeps a stop left by one test from ending the next run(). The main
    // thread is left as it was.
    impl_->stopRequested = false;
  }
}

size_t RunLoop::pendingCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->posted.size() + impl_->calls.size();
}

void MainQueue::sync(const Task& task) {
  if (RunLoop::main().isMainThread()) {
    task();
    return;
  }
  std::promise<void> done;
  auto fut = done.get_future();
  // task and done are captured by reference. That holds because fut.wait() keeps this frame alive
  // until set_value has run, and the call returns only once the main loop runs the post.
  RunLoop::main().post([&] {
    task();
    done.set_value();
  });
  fut.wait();
}

}  // namespace kit
