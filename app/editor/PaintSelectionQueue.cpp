/*
 * Forwards stroke, mode and idle requests from the main thread to a serial queue that owns the
 * engine. After each step it copies the engine's image into a snapshot and posts it back to the
 * main run loop. The constructor keeps an unchanged copy of the photo as the first snapshot, then
 * queues initialize() before any stroke can be queued. Main-thread state lives in a shared
 * MainSide reached through weak pointers, so posts that land after destruction are dropped.
 */
#include "app/editor/PaintSelectionQueue.h"

#include "platform/foundation/RunLoop.h"

PaintSelectionQueue::PaintSelectionQueue(paintselect::_Image photo)
    : main_(std::make_shared<MainSide>()) {
  // The photo is copied here, before it is moved into the worker, so selection() has something to
  // return before the first step publishes.
  main_->latest = std::make_shared<const paintselect::_Image>(photo);
  worker_ = std::make_unique<Worker>(std::move(photo));
  // Posted first, so initialize runs ahead of every stroke the caller queues. The raw worker
  // pointer stays valid because queue_ is destroyed before worker_.
  queue_.async([w = worker_.get()] { w->engine.initialize(); });
}

PaintSelectionQueue::~PaintSelectionQueue() = default;

void PaintSelectionQueue::setResultHandler(ResultHandler handler) { main_->handler = std::move(handler); }

void PaintSelectionQueue::publish(const PaintSelection::Area* changed) {
  // A move passes the area its step changed, so only that part is recopied into a reused snapshot.
  // touchEnd passes null because smoothing may change any edge.
  Snapshot snapshot = changed ? worker_->snapshots.take(worker_->image, *changed)
                              : worker_->snapshots.takeAll(worker_->image);
  // Weak: if the queue object is gone when the post runs, the lock fails and the snapshot is
  // dropped.
  std::weak_ptr<MainSide> weak = main_;
  kit::MainQueue::async([weak, snapshot] {
    auto side = weak.lock();
    if (!side) return;
    side->latest = snapshot;
    side->published++;
    if (side->handler) side->handler(snapshot);
  });
}

void PaintSelectionQueue::touchBegin(int x, int y) {
  queue_.async([this, x, y] { worker_->engine.touchBegin(x, y); });
}

void PaintSelectionQueue::touchMove(int x, int y, double brushRadius, double regionRadius) {
  // Raised before posting and lowered only after publish, so the count includes the step while it
  // is running.
  queuedMoves_.fetch_add(1);
  queue_.async([this, x, y, brushRadius, regionRadius] {
    worker_->engine.touchMove(x, y, brushRadius, regionRadius);
    const PaintSelection::Area changed = worker_->engine.lastChanged();
    publish(&changed);
    queuedMoves_.fetch_sub(1);
  });
}

void PaintSelectionQueue::touchEnd(int x, int y, double brushRadius, double regionRadius) {
  queue_.async([this, x, y, brushRadius, regionRadius] {
    worker_->engine.touchMove(x, y, brushRadius, regionRadius);
    // Smoothing runs once per stroke, after its last step. The whole picture is then republished
    // because any edge may have moved.
    worker_->engine.smoothBorder(kSmoothDiameter);
    publish(nullptr);
  });
}

void PaintSelectionQueue::setSelectionMode(int mode) {
  // Checked here as well as in the engine, so mode_ only ever holds one of the two modes the
  // engine accepts.
  if (mode != PaintSelection::kModeAdd && mode != PaintSelection::kModeErase) return;
  // Set at once on the main thread. The engine's mode changes only when the queued task runs, so
  // the two can differ while steps are still waiting.
  mode_ = mode;
  queue_.async([this, mode] { worker_->engine.setSelectionMode(mode); });
}

void PaintSelectionQueue::whenIdle(kit::Task task) {
  // Posted from the queue after the last publish, so it runs after that snapshot lands.
  std::weak_ptr<MainSide> weak = main_;
  // Two hops: the queue task runs after every step queued before it, and its post to the main
  // queue lands after those steps' own posts.
  queue_.async([weak, task = std::move(task)]() mutable {
    kit::MainQueue::async([weak, task = std::move(task)] {
      if (weak.lock() && task) task();
    });
  });
}
