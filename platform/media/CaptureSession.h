// A capture session: one input device, a video output that hands BGRA frames to a
// handler on a serial queue with late frames dropped (at most one frame in flight), and
// a JPEG still output whose completions run on the session's completion thread.
//
// startRunning() and stopRunning() block while the device opens or closes; callers run
// them on their camera queue. A device that cannot be opened is replaced by the
// synthetic camera at the same position, with one log line. When the device fails while
// running, the session stops on its own and tells its running observers.
//
// While the program is in the background (the application's background notice until its
// foreground notice) the session is interrupted: the device is closed, so no frame is
// read or drawn, and the running observers hear that it stopped, told that it was the
// interruption. A start asked for meanwhile takes effect on the return, and so does a
// stop: a session that was running, or was started meanwhile, runs again on its own; one
// stopped meanwhile stays stopped. The interruption, the return and a device's failure
// are applied on a thread of the session's, so the notices never wait for a device.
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

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Queue.h"
#include "platform/media/CaptureDevice.h"

namespace kit {

class CaptureSession {
 public:
  using FrameHandler = std::function<void(std::shared_ptr<const CaptureFrame> frame)>;
  using StillHandler = std::function<void(std::vector<uint8_t> jpeg, const std::string& error)>;
  // `interrupted`: the change came while the session was interrupted, that is, it is the
  // stop of the program going away (a failure's stop is never one).
  using RunningObserver = std::function<void(bool running, bool interrupted)>;

  CaptureSession();
  // Stops the device; no handler is called afterwards. Destroyed on the thread that
  // posts the application's notices.
  ~CaptureSession();
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  // Input changes between begin and commit take effect at commit (a running session
  // switches to the new device's frames).
  void beginConfiguration();
  void commitConfiguration();
  bool canAddInput(const std::shared_ptr<CaptureDevice>& device) const;
  bool addInput(const std::shared_ptr<CaptureDevice>& device);
  void removeInput(const std::shared_ptr<CaptureDevice>& device);
  std::shared_ptr<CaptureDevice> input() const;

  // Frames go to `handler` on `queue` (not owned; it must outlive the session's run).
  void setVideoFrameHandler(SerialQueue* queue, FrameHandler handler);
  void setAlwaysDiscardsLateVideoFrames(bool discard) { discardLate_ = discard; }
  // Takes a still from the running device; `handler` runs on the completion thread with
  // the JPEG (EXIF orientation 6) or empty bytes and a message.
  void captureStillImageAsynchronously(StillHandler handler);

  // Whether the call turned the session on: it was neither running nor to run on the
  // return, and now it runs, or (interrupted) runs on the return. False when it was on
  // already, or when no device could be opened.
  bool startRunning();
  // Whether the call turned the session off: it was running or to run on the return,
  // and now does neither.
  bool stopRunning();
  bool isRunning() const { return running_; }
  // The program is in the background (see above).
  bool isInterrupted() const { return interrupted_; }

  // Told every change of isRunning(), one at a time and in the order the changes were
  // made, with no lock of the session held: on the thread that made the change (the
  // caller of startRunning or stopRunning, or the session's own thread for the
  // interruption, the return and a failure), or, when another thread is telling an
  // earlier change just then, on that thread after it. A change an observer makes is
  // told once the change being told has reached every observer. An observer may start
  // or stop the session, and may wait for another thread that does, but not for one
  // that removes that observer or destroys the session. Returns a token.
  int addRunningObserver(RunningObserver observer);
  // After it returns the observer is not being called and never is again (unless it is
  // the observer's own call that removes it).
  void removeRunningObserver(int token);

  // Frames dropped because one was still in flight (for tests and benches).
  uint64_t droppedFrameCount() const { return dropped_; }
  // True while a frame handed to the handler has not been handled to its end. A late
  // frame is dropped then, so whoever steps a manual camera frame by frame waits for
  // this to clear before the next step.
  bool isFrameInFlight() const;
  // Frames handed to the handler and handled to their end, so far.
  uint64_t handledFrameCount() const;

 private:
  struct Shared;
  struct Notice {
    bool running, interrupted;
  };
  // These four with runMutex_ held.
  bool start();
  bool stop();
  void openAndRun(const std::shared_ptr<CaptureDevice>& device);
  void stopReader();
  // Records a change of isRunning() for the observers; told once runMutex_ is released.
  void setRunning(bool running);
  // With no lock held: tells the changes recorded so far, unless another thread is.
  void tellObservers();
  // On the session's own thread.
  void beginInterruption();
  void endInterruption();
  void readerFailed(uint64_t run);

  std::shared_ptr<Shared> shared_;
  // Held by whatever opens or closes the device (start, stop, a device switch, an
  // interruption, a failure), so that they come one at a time from any thread; never
  // while an observer is told.
  std::mutex runMutex_;
  std::atomic<bool> interrupted_{false};
  bool runsAfterInterruption_ = false;  // under runMutex_
  uint64_t readerRun_ = 0;              // under runMutex_: which reader is the current one
  bool closed_ = false;                 // under runMutex_: the session is going away
  mutable std::mutex mutex_;
  std::shared_ptr<CaptureDevice> input_;
  std::shared_ptr<CaptureDevice> runningInput_;
  int configurationDepth_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<bool> discardLate_{true};
  std::atomic<uint64_t> dropped_{0};
  std::thread reader_;
  // Guards the observers, the changes waiting to be told and who tells them.
  std::mutex observersMutex_;
  std::condition_variable observerCallEnded_;
  std::vector<std::pair<int, RunningObserver>> observers_;
  int nextToken_ = 1;
  std::deque<Notice> notices_;
  bool telling_ = false;
  std::thread::id tellingThread_;
  int callingToken_ = 0;  // the observer being called, if any
  SerialQueue completionQueue_{"kit.capture.completion"};
  // Declared after the state its tasks use, so that it ends with it still there.
  SerialQueue sessionQueue_{"kit.capture.session"};
  Observation background_, foreground_;
};

}  // namespace kit
