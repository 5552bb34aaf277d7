#include "platform/foundation/MainThreadRelease.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Queue.h"
#include "tests/support/TestEnv.h"

using namespace kit;

namespace {

// Counts where the objects it makes are destroyed.
struct Witness {
  struct Capture {
    explicit Capture(Witness* w) : witness(w) {}
    ~Capture() { ++(RunLoop::main().isMainThread() ? witness->onMain : witness->offMain); }
    Witness* witness;
  };
  std::atomic<int> onMain{0}, offMain{0};
  std::atomic<bool> ran{false};

  // A released task that holds a capture and says when it ran.
  Task task() {
    return mainThreadReleased([capture = std::make_shared<Capture>(this), this] { ran = true; });
  }
  int gone() const { return onMain + offMain; }
};

// Spins until `done` holds or ten seconds pass; says whether it held.
bool spinUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

// Holds an operation queue busy until it is cancelled, so that what is added next waits.
struct Gate : Operation {
  std::atomic<bool> started{false};
  void main() override {
    started = true;
    spinUntil([this] { return isCancelled(); });
  }
  static void hold(OperationQueue& queue) {
    auto gate = std::make_shared<Gate>();
    queue.addOperation(gate);
    spinUntil([&] { return gate->started.load(); });
  }
};

}  // namespace

class MainThreadReleaseTest : public kit_test::KitTest {};

// However a task ends off the main thread, what it captured dies on the main thread, once
// the main loop runs.
TEST_F(MainThreadReleaseTest, WhatATaskCapturedDiesOnTheMainThreadHoweverItEnds) {
  struct Path {
    const char* name;
    bool runs;
    std::function<void(Task)> end;
  };
  const std::vector<Path> paths = {
      {"ran on a serial queue", true,
       [](Task task) {
         SerialQueue queue("release.serial");
         queue.async(std::move(task));
       }},
      {"ran on an operation queue", true,
       [](Task task) {
         OperationQueue queue("release.ops");
         queue.addOperation(std::move(task));
         queue.waitUntilAllOperationsAreFinished();
       }},
      {"cancelled while waiting, from another thread", false,
       [](Task task) {
         OperationQueue queue("release.cancel");
         Gate::hold(queue);
         queue.addOperation(std::move(task));
         std::thread([&queue] { queue.cancelAllOperations(); }).join();
       }},
      {"dropped with its queue, on another thread", false,
       [](Task task) {
         std::thread([&task] {
           OperationQueue queue("release.dropped");
           Gate::hold(queue);
           queue.addOperation(std::move(task));
         }).join();
       }},
  };
  for (const auto& path : paths) {
    Witness witness;
    path.end(witness.task());
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return witness.gone() == 1; }, 10)) << path.name;
    EXPECT_EQ(witness.offMain.load(), 0) << path.name;
    EXPECT_EQ(witness.ran.load(), path.runs) << path.name;
  }
}

// On the main thread what was captured goes at once; let go elsewhere it waits for the main
// loop, which a program that quits runs until idle after finishing its background work.
TEST_F(MainThreadReleaseTest, OnTheMainThreadAtOnceElsewhereWhenTheMainLoopRuns) {
  Witness dropped;
  { Task unrun = dropped.task(); }
  EXPECT_EQ(dropped.onMain.load(), 1);

  Witness shared;
  auto object = makeMainThreadReleased<Witness::Capture>(&shared);
  std::thread([last = std::move(object)] {}).join();
  Witness queued;
  SerialQueue queue("release.lasting");
  queue.async(queued.task());
  EXPECT_TRUE(finishBackgroundWork(10));
  EXPECT_EQ(shared.gone() + queued.gone(), 0);
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(shared.onMain.load(), 1);
  EXPECT_EQ(queued.onMain.load(), 1);
  EXPECT_TRUE(queued.ran);
}

// The program's quit ends a queue made to be ended by it: the tasks that wait never run and
// let go on the main thread, as do those added later, the running one is waited for within
// the quit's bound, and destroying the queue after the quit gave up on that task does not
// wait for it (a static queue is destroyed at the exit); it still lets go on the main
// thread when it ends.
TEST_F(MainThreadReleaseTest, AQuitCancelsTheQueuesItEndsAndKeepsItsBound) {
  std::promise<void> release;
  auto gate = release.get_future().share();
  std::atomic<bool> started{false};
  Witness running, waiting, late;
  auto queue = std::make_unique<OperationQueue>("release.quit", 1, OperationQueue::AtQuit::cancel);
  queue->addOperation(mainThreadReleased([capture = std::make_shared<Witness::Capture>(&running), gate, &started] {
    started = true;
    gate.wait();
  }));
  ASSERT_TRUE(spinUntil([&] { return started.load(); }));
  queue->addOperation(waiting.task());

  constexpr double kBound = 0.2;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(finishBackgroundWork(kBound));
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took.count(), kBound);
  EXPECT_LT(took.count(), kBound + 10);
  queue->addOperation(late.task());
  RunLoop::main().runUntilIdle();
  for (const Witness* cancelled : {&waiting, &late}) {
    EXPECT_FALSE(cancelled->ran);
    EXPECT_EQ(cancelled->onMain.load(), 1);
    EXPECT_EQ(cancelled->offMain.load(), 0);
  }

  auto destroyed = std::async(std::launch::async, [&queue] { queue.reset(); });
  const bool prompt = destroyed.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  release.set_value();
  destroyed.wait();
  EXPECT_TRUE(prompt) << "destroying the queue waited for the task the quit gave up on";
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return running.gone() == 1; }, 10));
  EXPECT_EQ(running.onMain.load(), 1);
}
