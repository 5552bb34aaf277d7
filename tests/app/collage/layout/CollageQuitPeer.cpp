// A program that quits while collage tasks run, for the tests:
//   qv_collage_quit_peer BOUND [ask-main]
// One task on each collage queue runs until standard input ends (the test ends it after
// its checks); one task waits behind each. With ask-main, the collage task queue's running
// task instead asks the main thread for something (as a frame filter does) and ends, and
// the resource queue is left empty. The program quits as the camera program does:
// it finishes the background work within BOUND seconds and runs the main loop until
// nothing more is handed over; it prints one line of what the quit did and returns, so
// that its exit destroys the collage queues.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

#include <cstring>

#include "app/collage/QVPuzzleQueue.h"
#include "platform/foundation/Queue.h"
#include "platform/foundation/RunLoop.h"

namespace {

std::atomic<int> waitingRan{0}, heldGone{0}, heldOffMain{0};

// What a waiting task holds; says where it was destroyed.
struct Held {
  ~Held() {
    if (!kit::RunLoop::main().isMainThread()) ++heldOffMain;
    ++heldGone;
  }
};

// Queues a task that runs until standard input ends, waits until it runs, then queues one
// behind it.
void holdAndQueue(void (*add)(QVPuzzleQueue::Task), bool askMain = false) {
  auto started = std::make_shared<std::promise<void>>();
  auto running = started->get_future();
  add([started, askMain] {
    started->set_value();
    if (askMain) {
      kit::MainQueue::sync([] {});
      return;
    }
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
  });
  running.wait();
  add([held = std::make_shared<Held>()] { ++waitingRan; });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const double bound = std::atof(argv[1]);
  const bool askMain = argc > 2 && std::strcmp(argv[2], "ask-main") == 0;
  kit::RunLoop::main().adoptCurrentThread();
  QVPuzzleQueue::Init();
  QVPuzzleQueue::ResourceInit();
  holdAndQueue(&QVPuzzleQueue::AddTask, askMain);
  if (!askMain) holdAndQueue(&QVPuzzleQueue::ResourceAddTask);

  const auto start = std::chrono::steady_clock::now();
  const bool finished = kit::finishBackgroundWork(bound, true);
  kit::RunLoop::main().runUntilIdle();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("finished %d seconds %.3f ran %d gone %d offmain %d\n", finished ? 1 : 0, took.count(),
              waitingRan.load(), heldGone.load(), heldOffMain.load());
  std::fflush(stdout);
  return 0;
}
