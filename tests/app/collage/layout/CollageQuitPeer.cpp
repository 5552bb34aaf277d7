// A program that quits while collage tasks run, for the tests:
//   qv_collage_quit_peer BOUND [ask-main|made-at-quit|saves|check]
// One task on each collage queue runs until standard input ends (the test ends it after
// its checks); one task waits behind each. With ask-main, the collage task queue's running
// task instead asks the main thread for something (as a frame filter does) and ends, and
// the resource queue is left empty. With made-at-quit, no collage queue exists when the
// quit begins: a call handed to the main loop before it makes the task queue and adds a
// task that would run until standard input ends, as a collage opened just as the program
// quits would. With saves, the program first changes a setting and writes a photo into the
// library, as a user does before quitting, and the task queue's task runs on. The program
// quits as the camera program does: it saves the settings, finishes the background work
// within BOUND seconds serving the main loop, and runs the main loop until nothing more is
// handed over; it prints one line of what the quit did and ends as the camera program
// does (a return that destroys the collage queues, or, with work left running, an end
// without the static destructors). With check, it prints the skin setting, the number of
// photos in the library and how many of them it may edit.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

#include <string>
#include <thread>

#include "app/base/QVProcessEntry.h"
#include "app/base/QVSettingManager.h"
#include "app/base/SettingKeys.h"
#include "app/collage/QVPuzzleQueue.h"
#include "platform/foundation/Queue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PhotoLibrary.h"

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

// What the library holds, as "photos N editable M".
std::string libraryContents() {
  auto library = kit::PhotoLibrary::create();
  int photos = 0, editable = 0;
  bool done = false;
  library->enumerateGroupsWithTypes(
      kit::kPhotoGroupSavedPhotos,
      [&](const std::shared_ptr<kit::PhotoGroup>& group, bool*) {
        if (!group) {
          done = true;
          return;
        }
        for (const auto& asset : group->assets()) {
          ++photos;
          if (asset->isEditable()) ++editable;
        }
      },
      [&](const kit::PhotoError&) { done = true; });
  kit::RunLoop::main().runUntil([&] { return done; });
  return "photos " + std::to_string(photos) + " editable " + std::to_string(editable);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const double bound = std::atof(argv[1]);
  const std::string mode = argc > 2 ? argv[2] : "";
  kit::RunLoop::main().adoptCurrentThread();
  if (mode == "check") {
    qvStartSettingsStore();
    std::printf("skin %d %s\n", QVSettingManager::get(setting::kSkinMode), libraryContents().c_str());
    return 0;
  }
  std::atomic<bool> photoWritten{false};
  if (mode == "made-at-quit") {
    kit::RunLoop::main().post([] {
      QVPuzzleQueue::Init();
      QVPuzzleQueue::AddTask([held = std::make_shared<Held>()] {
        ++waitingRan;
        char c;
        while (::read(STDIN_FILENO, &c, 1) > 0) {
        }
      });
      // Unless dropped (what it held is gone at once), the task is let start, so that the
      // exit cannot cancel it before it runs.
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (heldGone == 0 && waitingRan == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    });
  } else {
    if (mode == "saves") {
      qvStartSettingsStore();
      QVSettingManager::set(setting::kSkinMode, 1);
      const kit::Image picture = kit::Image::filled(64, 48, {200, 120, 40, 255});
      kit::PhotoLibrary::create()->writeImageDataToSavedPhotosAlbum(
          kit::encodeJPEG(picture, 0.9), std::nullopt,
          [&photoWritten](const std::string& url, const auto& error) { photoWritten = !url.empty() && !error; });
    }
    const bool askMain = mode == "ask-main";
    QVPuzzleQueue::Init();
    QVPuzzleQueue::ResourceInit();
    holdAndQueue(&QVPuzzleQueue::AddTask, askMain);
    if (!askMain) holdAndQueue(&QVPuzzleQueue::ResourceAddTask);
  }
  if (mode == "saves") qvSaveSettingsAtQuit();

  const auto start = std::chrono::steady_clock::now();
  const bool finished = kit::finishBackgroundWork(bound, true);
  kit::RunLoop::main().runUntilIdle();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("finished %d seconds %.3f ran %d gone %d offmain %d photo %d\n", finished ? 1 : 0, took.count(),
              waitingRan.load(), heldGone.load(), heldOffMain.load(), photoWritten ? 1 : 0);
  std::fflush(stdout);  // the report stands even if the exit hangs
  if (!finished) kit::exitLeavingBackgroundWork(0);
  return 0;
}
