// Runs a paint selection engine on the serial queue "paintSelector" and hands the
// selection after every step to the main thread.
//
// The engine is only ever touched on the queue. The main thread never waits for it: a
// mode change joins the queue behind the steps already waiting, so it can never land in
// the middle of a running step, and the selection is read from the last snapshot a step
// published through the main run loop. The queue in turn never waits for the main
// thread, so neither side can hold the other up.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/editor/PaintImage.h"
#include "app/editor/PaintSelection.h"
#include "app/editor/SelectionSnapshots.h"
#include "platform/foundation/Queue.h"

class PaintSelectionQueue {
 public:
  // The engine's image after a step: RGBA, alpha 0 = selected, 255 = not. Never changes.
  using Snapshot = std::shared_ptr<const paintselect::_Image>;
  using ResultHandler = std::function<void(const Snapshot&)>;

  static constexpr int kSmoothDiameter = 11;

  // Takes the photo's RGBA pixels (4 bytes per pixel). The engine is initialised on the
  // queue, ahead of every stroke.
  explicit PaintSelectionQueue(paintselect::_Image photo);
  // Finishes the steps already queued; results not yet delivered are dropped.
  ~PaintSelectionQueue();
  PaintSelectionQueue(const PaintSelectionQueue&) = delete;
  PaintSelectionQueue& operator=(const PaintSelectionQueue&) = delete;

  // Main thread. Called on the main thread with every published snapshot, in order.
  void setResultHandler(ResultHandler handler);

  // Stroke events, in full-size pixel coordinates; each is queued and returns at once.
  void touchBegin(int x, int y);
  void touchMove(int x, int y, double brushRadius, double regionRadius);
  // The stroke's last point: a final step, then edge smoothing.
  void touchEnd(int x, int y, double brushRadius, double regionRadius);
  // Applies after the steps already queued and before later ones.
  void setSelectionMode(int mode);
  // The mode as last set (answers at once, even while the change is still queued).
  int selectionMode() const { return mode_; }
  // Moves queued or running (raised here, lowered when the move is done). Lets a caller
  // drop moves while the queue is behind.
  int queuedMoves() const { return queuedMoves_.load(); }
  // Runs `task` on the main thread once every step queued so far has been published.
  void whenIdle(kit::Task task);

  // Main thread: the last published selection (the photo itself before any step).
  Snapshot selection() const { return main_->latest; }
  // Number of snapshots published to the main thread so far.
  uint64_t publishedSteps() const { return main_->published; }

 private:
  // What only the queue touches.
  struct Worker {
    explicit Worker(paintselect::_Image photo) : image(std::move(photo)), engine(image) {}
    paintselect::_Image image;
    PaintSelection engine;
    SelectionSnapshots snapshots;
  };
  // What only the main thread touches.
  struct MainSide {
    Snapshot latest;
    ResultHandler handler;
    uint64_t published = 0;
  };

  // On the queue: copies the engine's image and posts it to the main thread. `changed`
  // covers what changed since the last publish; null for anywhere.
  void publish(const PaintSelection::Area* changed);

  std::unique_ptr<Worker> worker_;
  std::shared_ptr<MainSide> main_;
  std::atomic<int> queuedMoves_{0};
  int mode_ = PaintSelection::kModeAdd;
  // Declared last: destroyed first, so queued steps finish while the worker exists.
  kit::SerialQueue queue_{"paintSelector"};
};
