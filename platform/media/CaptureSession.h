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
// read or drawn, and the running observers hear that it stopped, with isInterrupted()
// already true. On the return a session that was running, or was started meanwhile, runs
// again on its own; one stopped meanwhile stays stopped. Both happen on a thread of the
// session's, so the notices never wait for a device.
#pragma once

#include <atomic>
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
  using RunningObserver = std::function<void(bool running)>;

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

  void startRunning();
  void stopRunning();
  bool isRunning() const { return running_; }
  // The program is in the background (see above).
  bool isInterrupted() const { return interrupted_; }

  // Told every change of isRunning(), on the thread that made it. Returns a token.
  int addRunningObserver(RunningObserver observer);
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
  void openAndRun(const std::shared_ptr<CaptureDevice>& device);
  void stopReader();
  void setRunning(bool running);
  void beginInterruption();
  void endInterruption();

  std::shared_ptr<Shared> shared_;
  // Held by whatever opens or closes the device (start, stop, a device switch, an
  // interruption), so that they come one at a time from any thread.
  std::recursive_mutex runMutex_;
  std::atomic<bool> interrupted_{false};
  bool runsAfterInterruption_ = false;  // under runMutex_
  mutable std::mutex mutex_;
  std::shared_ptr<CaptureDevice> input_;
  std::shared_ptr<CaptureDevice> runningInput_;
  int configurationDepth_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<bool> discardLate_{true};
  std::atomic<uint64_t> dropped_{0};
  std::thread reader_;
  std::mutex observersMutex_;
  std::vector<std::pair<int, RunningObserver>> observers_;
  int nextToken_ = 1;
  SerialQueue completionQueue_{"kit.capture.completion"};
  SerialQueue interruptionQueue_{"kit.capture.interruption"};
  Observation background_, foreground_;
};

}  // namespace kit
