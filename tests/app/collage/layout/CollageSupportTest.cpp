#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "app/collage/DIYTransFormFactory.h"
#include "app/collage/PuzzleImageFactory.h"
#include "app/collage/QVPuzzleQueue.h"
#include "app/collage/ShufflePhotoFrame.h"
#include "app/collage/ShufflePhotoRect.h"
#include "app/collage/ShuffleStylePaper.h"
#include "platform/foundation/RunLoop.h"

// New records and records after resetData hold the same defaults.
TEST(CollageRecords, NewAndResetRecordsHoldTheirDefaults) {
  ShufflePhotoRect changedRect({5, 6}, {7, 8}, 3.f, 0.1f);
  changedRect.setInsets({1, 2, 3, 4});
  changedRect.setMaskpath(ShuffleMaskPath{{0, 0}, {1, 0}, {1, 1}});
  changedRect.resetData();
  ShufflePhotoFrame changedFrame;
  changedFrame.setFrame_tyle(1);
  changedFrame.setFrameName("a.png");
  changedFrame.setFrame_width(2);
  changedFrame.setFrame_color(kit::Color::red());
  changedFrame.resetData();
  ShuffleStylePaper changedPaper;
  changedPaper.setPaper_tyle(2);
  changedPaper.setResultsize({3, 4});
  changedPaper.setPaper_filterId(91);
  changedPaper.setPaper_image(kit::Image::filled(2, 2, {1, 1, 1, 255}));
  changedPaper.setPaper_color(kit::Color::black());
  changedPaper.setStart_color(kit::Color::black());
  changedPaper.setEnd_color(kit::Color::black());
  changedPaper.resetData();

  ShufflePhotoRect newRect;
  for (const ShufflePhotoRect* rect : {&newRect, &changedRect}) {
    EXPECT_EQ(rect->center(), kit::Point{});
    EXPECT_EQ(rect->size(), kit::Size{});
    EXPECT_EQ(rect->insets(), kit::EdgeInsets{});
    EXPECT_EQ(rect->angel(), 0.f);
    EXPECT_EQ(rect->corner(), 0.f);
    EXPECT_FALSE(rect->maskpath());
  }
  ShufflePhotoFrame newFrame;
  for (const ShufflePhotoFrame* frame : {&newFrame, &changedFrame}) {
    EXPECT_EQ(frame->frame_tyle(), -1);
    EXPECT_EQ(frame->frameName(), "");
    EXPECT_EQ(frame->frame_width(), 0.f);
    EXPECT_FALSE(frame->frame_color());
  }
  ShuffleStylePaper newPaper;
  for (const ShuffleStylePaper* paper : {&newPaper, &changedPaper}) {
    EXPECT_EQ(paper->paper_tyle(), -1);
    EXPECT_EQ(paper->resultsize(), kit::Size{});
    EXPECT_EQ(paper->paper_filterId(), 0);
    EXPECT_TRUE(paper->paper_image().isEmpty());
    EXPECT_FALSE(paper->paper_color());
    EXPECT_FALSE(paper->start_color());
    EXPECT_FALSE(paper->end_color());
  }
}

TEST(CollageTransform, CentreOfTheSourceViewLandsAtTheCentreOfTheTarget) {
  auto source = DIYTransFormFactory::getNewTransform();
  EXPECT_EQ(source->zoomScale, 0.f);
  source->zoomScale = 1.5f;
  source->imageSize = {200, 300};
  source->contentOffset = {10, 20};
  source->visibleSize = {100, 100};
  auto target = DIYTransFormFactory::getNewTransform();
  target->imageSize = {400, 100};  // only the width ratio counts, for both axes
  target->visibleSize = {50, 50};
  DIYTransFormFactory::getResultTransFormAndModify(*source, *target);
  EXPECT_EQ(target->zoomScale, 1.5f);
  EXPECT_EQ(target->contentOffset, (kit::Point{95, 115}));

  // A source cell with nothing laid out carries no position (instead of NaN offsets).
  DIYItemTransform empty;
  DIYTransFormFactory::getResultTransFormAndModify(empty, *target);
  EXPECT_EQ(target->contentOffset, kit::Point{});
  DIYTransFormFactory::releaseTransform(std::move(source));
}

TEST(CollagePhotoStore, AnswersByIndexAndEmpties) {
  PuzzleImageFactory store;
  auto a = std::make_shared<SelectImage>("public.jpeg", "asset://1");
  a->setImage(kit::Image::filled(8, 6, {1, 2, 3, 255}));
  auto b = std::make_shared<SelectImage>("public.jpeg", "asset://2");  // not loaded yet
  store.setImageArray({a, b});
  EXPECT_EQ(store.getImageCount(), 2);
  EXPECT_EQ(store.getPhotoImageSize(0), (kit::Size{8, 6}));
  EXPECT_TRUE(store.getUIImageByIndex(1).isEmpty());
  EXPECT_TRUE(store.getUIImageByIndex(2).isEmpty());
  EXPECT_TRUE(store.getUIImageByIndex(-1).isEmpty());
  store.deleteImage(5);
  store.deleteImage(0);
  ASSERT_EQ(store.getImageCount(), 1);
  EXPECT_EQ(store.imageArray()[0], b);
  store.clearImage();
  EXPECT_EQ(store.getImageCount(), 0);
  EXPECT_TRUE(store.getUIImageByIndex(0).isEmpty());
}

namespace {

// Holds the task queue busy until released, so that later tasks stay pending.
struct Blocker {
  std::promise<void> started, release;
  void block() {
    auto gate = release.get_future().share();
    QVPuzzleQueue::AddTask([this, gate] {
      started.set_value();
      gate.wait();
    });
    started.get_future().wait();
  }
};

bool finishes(std::future<void>& f) {
  return f.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

}  // namespace

TEST(CollageQueues, PendingSaveProtectsQueuedTasksFromCancel) {
  for (bool canCancel : {true, false}) {
    QVPuzzleQueue::Init();
    Blocker blocker;
    blocker.block();
    std::atomic<bool> pendingRan{false};
    QVPuzzleQueue::AddTask([&] { pendingRan = true; });
    QVPuzzleQueue::setCanCancelStatus(canCancel);
    QVPuzzleQueue::cancelAllIncompleteOperations();
    std::promise<void> last;
    QVPuzzleQueue::AddTask([&] { last.set_value(); });
    blocker.release.set_value();
    auto done = last.get_future();
    ASSERT_TRUE(finishes(done));
    EXPECT_EQ(pendingRan.load(), !canCancel) << "canCancel " << canCancel;
    QVPuzzleQueue::Destroy();
    EXPECT_TRUE(QVPuzzleQueue::canCancelStatus());
  }
}

TEST(CollageQueues, TasksWithoutAQueueAreDroppedAndQueuesRunIndependently) {
  std::atomic<int> ran{0};
  QVPuzzleQueue::AddTask([&] { ++ran; });
  QVPuzzleQueue::ResourceAddTask([&] { ++ran; });

  QVPuzzleQueue::Init();
  QVPuzzleQueue::ResourceInit();
  Blocker blocker;
  blocker.block();  // the task queue is held; the resource queue still runs
  std::promise<void> resourceDone;
  QVPuzzleQueue::ResourceAddTask([&] { resourceDone.set_value(); });
  auto f = resourceDone.get_future();
  EXPECT_TRUE(finishes(f));

  // Destroying does not wait for the running task, and what was queued still runs.
  std::promise<void> queuedDone;
  QVPuzzleQueue::AddTask([&] { queuedDone.set_value(); });
  QVPuzzleQueue::Destroy();
  QVPuzzleQueue::AddTask([&] { ++ran; });
  blocker.release.set_value();
  auto q = queuedDone.get_future();
  EXPECT_TRUE(finishes(q));
  QVPuzzleQueue::ResourceDestroy();
  EXPECT_EQ(ran.load(), 0);
}

// A task may hold the last reference to the editor's views or style controllers (the
// editor closed while it ran); those are let go on the main thread, never on the queue's.
TEST(CollageQueues, WhatATaskHoldsIsLetGoOnTheMainThread) {
  struct Held {
    explicit Held(std::atomic<int>* w) : where(w) {}
    std::atomic<int>* where;
    ~Held() { *where = kit::RunLoop::main().isMainThread() ? 1 : 2; }
  };
  QVPuzzleQueue::Init();
  QVPuzzleQueue::ResourceInit();
  for (bool resource : {false, true}) {
    std::atomic<int> where{0};
    std::promise<void> ran;
    QVPuzzleQueue::Task task = [held = std::make_shared<Held>(&where), &ran] { ran.set_value(); };
    if (resource) QVPuzzleQueue::ResourceAddTask(std::move(task));
    else QVPuzzleQueue::AddTask(std::move(task));
    auto f = ran.get_future();
    ASSERT_TRUE(finishes(f));
    kit::RunLoop::main().runUntil([&] { return where != 0; }, 10);
    EXPECT_EQ(where.load(), 1) << (resource ? "resource queue" : "task queue");
  }
  QVPuzzleQueue::Destroy();
  QVPuzzleQueue::ResourceDestroy();
}

// A task cancelled before it ran lets go of what it holds on the main thread too, whether
// the cancel finds it waiting, just handed to the queue's thread, or already running:
// each round releases the task ahead of it and cancels a little later than the last.
TEST(CollageQueues, ACancelledTaskLetsGoOnTheMainThreadWhateverTheTiming) {
  struct Held {
    Held(std::atomic<int>* g, std::atomic<int>* o) : gone(g), offMain(o) {}
    ~Held() {
      if (!kit::RunLoop::main().isMainThread()) ++*offMain;
      ++*gone;
    }
    std::atomic<int>* gone;
    std::atomic<int>* offMain;
  };
  constexpr int kRounds = 300;
  std::atomic<int> gone{0}, offMain{0};
  QVPuzzleQueue::Init();
  for (int round = 0; round < kRounds; ++round) {
    Blocker blocker;
    blocker.block();
    QVPuzzleQueue::AddTask([held = std::make_shared<Held>(&gone, &offMain)] {});
    blocker.release.set_value();
    std::atomic<int> spin{0};
    while (spin.fetch_add(1, std::memory_order_relaxed) < (round % 30) * 2000) {
    }
    QVPuzzleQueue::cancelAllIncompleteOperations();
  }
  std::promise<void> last;
  QVPuzzleQueue::AddTask([&] { last.set_value(); });
  auto f = last.get_future();
  ASSERT_TRUE(finishes(f));
  EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return gone == kRounds; }, 10));
  EXPECT_EQ(offMain.load(), 0) << "of " << kRounds << " tasks";
  QVPuzzleQueue::Destroy();
}
