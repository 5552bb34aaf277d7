#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Queue.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnv.h"

using namespace kit;

class RunLoopTest : public kit_test::KitTest {};

TEST_F(RunLoopTest, DelayedCallsRunInDueOrderFifoAtEqualTimes) {
  std::vector<std::string> order;
  auto& loop = RunLoop::main();
  loop.after(2.0, [&] { order.push_back("c"); });
  loop.after(1.0, [&] { order.push_back("a"); });
  loop.after(1.0, [&] { order.push_back("b"); });
  loop.post([&] { order.push_back("posted"); });
  loop.advance(0.5);
  EXPECT_EQ(order, (std::vector<std::string>{"posted"}));
  double before = Clock::now();
  loop.advance(1.0);
  EXPECT_EQ(order, (std::vector<std::string>{"posted", "a", "b"}));
  EXPECT_DOUBLE_EQ(Clock::now() - before, 1.0);
  loop.advance(10);
  EXPECT_EQ(order.back(), "c");
}

TEST_F(RunLoopTest, CancelledCallsNeverRun) {
  int ran = 0;
  int target = 0;
  auto& loop = RunLoop::main();
  auto id = loop.after(1.0, [&] { ran += 1; });
  loop.after(1.0, [&] { ran += 10; }, &target);
  loop.after(1.0, [&] { ran += 100; }, &target);
  loop.after(1.0, [&] { ran += 1000; });
  loop.cancel(id);
  loop.cancelAll(&target);
  loop.advance(5);
  EXPECT_EQ(ran, 1000);
}

TEST_F(RunLoopTest, TimersRepeatUntilInvalidatedAndCallsSeeTheirDueTime) {
  std::vector<double> at;
  double start = Clock::now();
  auto timer = RunLoop::main().schedule(0.5, true, [&] { at.push_back(Clock::now() - start); });
  auto once = RunLoop::main().schedule(0.75, false, [&] { at.push_back(-1); });
  advance(1.6);
  timer->invalidate();
  advance(5);
  EXPECT_EQ(at, (std::vector<double>{0.5, -1, 1.0, 1.5}));
  EXPECT_FALSE(once->isValid());
}

TEST_F(RunLoopTest, ManualDateMovesWithTheLoop) {
  double d = Clock::date();
  advance(86400);
  EXPECT_DOUBLE_EQ(Clock::date() - d, 86400);
}

TEST_F(RunLoopTest, SerialQueueKeepsOrderAndSyncToMainReturns) {
  SerialQueue queue("test.serial");
  std::vector<int> seen;
  std::mutex m;
  for (int i = 0; i < 200; ++i)
    queue.async([&, i] {
      std::lock_guard lock(m);
      seen.push_back(i);
    });
  std::atomic<bool> synced{false};
  std::atomic<int> mainValue{0};
  queue.async([&] {
    EXPECT_TRUE(queue.isCurrent());
    MainQueue::sync([&] {
      EXPECT_TRUE(RunLoop::main().isMainThread());
      mainValue = 42;
    });
    synced = true;
  });
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return synced.load(); }));
  queue.drain();
  EXPECT_EQ(mainValue, 42);
  ASSERT_EQ(seen.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[i], i);
  int inline_ = 0;
  MainQueue::sync([&] { inline_ = 1; });  // on main: runs at once
  EXPECT_EQ(inline_, 1);
}

TEST_F(RunLoopTest, OperationQueueRespectsWidthAndCancel) {
  OperationQueue queue("ops", 2);
  std::atomic<int> running{0}, peak{0}, done{0};
  std::atomic<bool> release{false};
  for (int i = 0; i < 6; ++i)
    queue.addOperation([&] {
      int now = ++running;
      int p = peak.load();
      while (now > p && !peak.compare_exchange_weak(p, now)) {
      }
      while (!release) std::this_thread::yield();
      --running;
      ++done;
    });
  while (running < 2) std::this_thread::yield();
  queue.cancelAllOperations();  // the four waiting ones never start
  release = true;
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(peak, 2);
  EXPECT_EQ(done, 2);
}

// A queue's owner may destroy it as soon as the task it was waiting for has run, while
// the thread that queued that task may still be on its way out of async().
TEST_F(RunLoopTest, AQueueMayGoAsSoonAsTheTaskItWasGivenHasRun) {
  for (int round = 0; round < 50; ++round) {
    auto queue = std::make_unique<SerialQueue>("short-lived");
    std::promise<void> ran;
    auto done = ran.get_future();
    std::thread sender([target = queue.get(), &ran] { target->async([&ran] { ran.set_value(); }); });
    const bool ranInTime = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Gone before the sender is joined: joining first would order its last touch before.
    if (ranInTime) queue.reset();
    sender.join();
    ASSERT_TRUE(ranInTime) << "round " << round;
  }
}

// What the program waits for before it ends: every queue's work, captures included, even
// on a queue that is never destroyed; cancelled operations that never start count as over;
// work added after the call does not count.
TEST_F(RunLoopTest, FinishingBackgroundWorkWaitsForEveryQueueAndTheTasksCaptures) {
  std::atomic<bool> release{false};
  std::atomic<int> capturesGone{0};
  struct Capture {
    explicit Capture(std::atomic<int>* g) : gone(g) {}
    ~Capture() { ++*gone; }
    std::atomic<int>* gone;
  };
  static SerialQueue forever("global");  // a queue that lives until the program's exit
  auto capture = std::make_shared<Capture>(&capturesGone);
  forever.async([capture, &release] {
    while (!release) std::this_thread::yield();
  });
  {
    OperationQueue ops("ops", 1);
    ops.addOperation([capture = std::move(capture), &release] {
      while (!release) std::this_thread::yield();
    });
    ops.addOperation([] {});
    ops.cancelAllOperations();
    EXPECT_FALSE(finishBackgroundWork(0.01));
    release = true;
  }
  EXPECT_TRUE(finishBackgroundWork(10));
  EXPECT_EQ(capturesGone, 1);

  // A producer that keeps adding work (a camera delivering frames) does not hold it.
  SerialQueue frames("frames");
  std::atomic<bool> stop{false};
  std::function<void()> frame = [&] {
    if (!stop) frames.async(frame);
  };
  frames.async(frame);
  EXPECT_TRUE(finishBackgroundWork(10));
  stop = true;
  frames.drain();
}

// A quit that serves the main loop while it waits keeps its bound whatever the loop holds:
// work that renews itself faster than it ends (a redraw timer whose tick outlasts its
// interval on a loaded machine, a task that posts another each time it runs) would keep a
// loop run until idle from ever returning. Each renews itself for 20 s at most, so a
// quit that does not keep its bound fails instead of hanging.
TEST_F(RunLoopTest, AQuitServingTheMainLoopKeepsItsBoundWhateverTheLoopRuns) {
  static constexpr double kBound = 0.3, kTick = 0.02;
  using Steady = std::chrono::steady_clock;
  struct Renewing {
    std::atomic<int> runs{0};
    std::atomic<bool> stopped{false};
    Steady::time_point giveUp = Steady::now() + std::chrono::seconds(20);
    std::shared_ptr<Timer> timer;
    Task step;
    bool more() const { return !stopped && Steady::now() < giveUp; }
  };
  const std::pair<const char*, void (*)(Renewing*)> cases[] = {
      {"a repeating timer whose tick outlasts its interval",
       [](Renewing* r) {
         r->timer = RunLoop::main().schedule(0.016, true, [r] {
           ++r->runs;
           std::this_thread::sleep_for(std::chrono::duration<double>(kTick));  // the tick's own work
           if (!r->more()) r->timer->invalidate();
         });
       }},
      {"a task that posts another each time it runs",
       [](Renewing* r) {
         r->step = [r] {
           ++r->runs;
           if (r->more()) RunLoop::main().post(r->step);
         };
         RunLoop::main().post(r->step);
       }},
  };
  Clock::useReal();  // the renewing work runs on the program's clock
  for (const auto& [name, start] : cases) {
    std::promise<void> release;
    auto gate = release.get_future().share();
    std::atomic<bool> started{false};
    OperationQueue queue("still.running");
    queue.addOperation([gate, &started] {
      started = true;
      gate.wait();
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return started.load(); }));
    Renewing renewing;
    start(&renewing);

    const auto begun = Steady::now();
    EXPECT_FALSE(finishBackgroundWork(kBound, true)) << name;
    const std::chrono::duration<double> took = Steady::now() - begun;
    EXPECT_GT(renewing.runs.load(), 0) << name << ": the quit did not serve the main loop";
    EXPECT_GE(took.count(), kBound) << name;
    // A tick past the bound, and more on a loaded machine; the renewing work alone lasts 20 s.
    EXPECT_LT(took.count(), kBound + kTick + 10) << name << ": the quit took " << took.count() << " s";
    renewing.stopped = true;
    if (renewing.timer) renewing.timer->invalidate();
    RunLoop::main().reset();
    release.set_value();
    queue.waitUntilAllOperationsAreFinished();
  }
  Clock::useManual();
}

TEST_F(RunLoopTest, NotificationsReachLiveObserversOnly) {
  auto& center = NotificationCenter::defaultCenter();
  int a = 0, b = 0, fromSender = 0;
  int sender = 0;
  auto obsA = center.observe("n", [&](const Notification& n) { a += int(n.userInfo["k"].toInt()); });
  {
    auto obsB = center.observe("n", [&](const Notification&) { ++b; });
    center.post("n", nullptr, Value(Value::Dictionary{{"k", 5}}));
  }
  auto obsS = center.observe("n", [&](const Notification&) { ++fromSender; }, &sender);
  center.post("n");
  center.post("n", &sender);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(fromSender, 1);

  int onMain = 0;
  auto obsM = center.observe("m", [&](const Notification&) {
    EXPECT_TRUE(RunLoop::main().isMainThread());
    ++onMain;
  }, nullptr, true);
  std::thread([&] { center.post("m"); }).join();
  EXPECT_EQ(onMain, 0);
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(onMain, 1);
}

// A global made before the notification centre and the main loop is torn down after them
// at exit; it still removes its observation and cancels its call then.
struct ExitTimeUser {
  ~ExitTimeUser() { RunLoop::main().cancel(call); }
  Observation observation;
  RunLoop::CallId call{};
};
ExitTimeUser gExitTimeUser;

TEST(ProgramExitTest, GlobalsMadeEarlierStillReachTheCentreAndTheLoop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        gExitTimeUser.observation = NotificationCenter::defaultCenter().observe("exit", [](const Notification&) {});
        gExitTimeUser.call = RunLoop::main().after(10, [] {});
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
