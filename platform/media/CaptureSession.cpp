#include "platform/media/CaptureSession.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/foundation/SystemNotifications.h"

namespace kit {

struct CaptureSession::Shared {
  std::mutex mutex;
  SerialQueue* queue = nullptr;
  FrameHandler handler;
  // The open stream and the device it came from (the fallback camera when the input
  // could not be opened); the device is declared first so that it outlives the stream.
  std::shared_ptr<CaptureDevice> streamDevice;
  std::shared_ptr<CaptureStream> stream;
  std::atomic<bool> inFlight{false};
  std::atomic<uint64_t> handled{0};
};

CaptureSession::CaptureSession() : shared_(std::make_shared<Shared>()) {
  // Told on the posting thread; the device is closed and opened on the session's own.
  NotificationCenter& centre = NotificationCenter::defaultCenter();
  background_ = centre.observe(kAppDidEnterBackground, [this](const Notification&) {
    sessionQueue_.async([this] { beginInterruption(); });
  });
  foreground_ = centre.observe(kAppWillEnterForeground, [this](const Notification&) {
    sessionQueue_.async([this] { endInterruption(); });
  });
}

CaptureSession::~CaptureSession() {
  background_.remove();
  foreground_.remove();
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->handler = nullptr;
  }
  {
    // An interruption, a return or a failure still queued changes nothing now.
    std::lock_guard<std::mutex> run(runMutex_);
    closed_ = true;
    stopReader();
  }
  sessionQueue_.drain();
  {
    std::unique_lock<std::mutex> lock(observersMutex_);
    observers_.clear();
    notices_.clear();
    if (tellingThread_ != std::this_thread::get_id()) observerCallEnded_.wait(lock, [this] { return !telling_; });
  }
  completionQueue_.drain();
}

void CaptureSession::beginConfiguration() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++configurationDepth_;
}

void CaptureSession::commitConfiguration() {
  std::shared_ptr<CaptureDevice> wanted;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (configurationDepth_ > 0) --configurationDepth_;
    if (configurationDepth_ > 0 || !running_ || input_ == runningInput_) return;
    wanted = input_;
  }
  // A running session moves to the new device's frames without a stop notice.
  std::lock_guard<std::mutex> run(runMutex_);
  if (!running_) return;
  stopReader();
  if (wanted) openAndRun(wanted);
}

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDevice>& device) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return device && !input_;
}

bool CaptureSession::addInput(const std::shared_ptr<CaptureDevice>& device) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!device || input_) return false;
  input_ = device;
  return true;
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDevice>& device) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (input_ == device) input_.reset();
}

std::shared_ptr<CaptureDevice> CaptureSession::input() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return input_;
}

void CaptureSession::setVideoFrameHandler(SerialQueue* queue, FrameHandler handler) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->queue = queue;
  shared_->handler = std::move(handler);
}

void CaptureSession::captureStillImageAsynchronously(StillHandler handler) {
  std::shared_ptr<Shared> shared = shared_;
  completionQueue_.async([shared, handler = std::move(handler)] {
    std::shared_ptr<CaptureStream> stream;
    std::shared_ptr<CaptureDevice> device;
    {
      std::lock_guard<std::mutex> lock(shared->mutex);
      stream = shared->stream;
      device = shared->streamDevice;
    }
    if (!stream) {
      handler({}, "the capture session is not running");
      return;
    }
    std::string error;
    std::vector<uint8_t> jpeg = stream->captureStill(&error);
    handler(std::move(jpeg), error);
  });
}

bool CaptureSession::startRunning() {
  bool turnedOn;
  {
    std::lock_guard<std::mutex> run(runMutex_);
    turnedOn = start();
  }
  tellObservers();
  return turnedOn;
}

bool CaptureSession::start() {
  if (running_ || runsAfterInterruption_) return false;
  if (interrupted_) {
    // The device is not to be had in the background: the session runs on the return.
    runsAfterInterruption_ = true;
    return true;
  }
  std::shared_ptr<CaptureDevice> device = input();
  if (!device) {
    KIT_LOGE("capture session started without an input device");
    return false;
  }
  stopReader();  // a reader that ended on a device failure
  openAndRun(device);
  return running_;
}

bool CaptureSession::isFrameInFlight() const { return shared_->inFlight; }
uint64_t CaptureSession::handledFrameCount() const { return shared_->handled; }

bool CaptureSession::stopRunning() {
  bool turnedOff;
  {
    std::lock_guard<std::mutex> run(runMutex_);
    turnedOff = stop();
  }
  tellObservers();
  return turnedOff;
}

bool CaptureSession::stop() {
  const bool wasOn = running_ || runsAfterInterruption_;
  runsAfterInterruption_ = false;
  if (running_) {
    stopReader();
    setRunning(false);
  }
  return wasOn;
}

void CaptureSession::beginInterruption() {
  {
    std::lock_guard<std::mutex> run(runMutex_);
    if (closed_ || interrupted_) return;
    runsAfterInterruption_ = running_;
    // Set before the stop is recorded, so that its notice says it is the interruption's.
    interrupted_ = true;
    if (running_) {
      stopReader();
      setRunning(false);
    }
  }
  tellObservers();
}

void CaptureSession::endInterruption() {
  {
    std::lock_guard<std::mutex> run(runMutex_);
    if (closed_ || !interrupted_) return;
    interrupted_ = false;
    if (std::exchange(runsAfterInterruption_, false)) start();
  }
  tellObservers();
}

void CaptureSession::readerFailed(uint64_t run) {
  {
    std::lock_guard<std::mutex> lock(runMutex_);
    // A stop, a switch or an interruption since then closed that reader on purpose.
    if (closed_ || run != readerRun_) return;
    stopReader();
    setRunning(false);
  }
  tellObservers();
}

void CaptureSession::openAndRun(const std::shared_ptr<CaptureDevice>& device) {
  std::string error;
  std::shared_ptr<CaptureDevice> streamDevice = device;
  std::shared_ptr<CaptureStream> stream = device->openStream(&error);
  if (!stream) {
    KIT_LOGE("camera %s cannot be opened (%s); using the synthetic camera", device->uniqueID().c_str(),
             error.c_str());
    streamDevice = makeSyntheticCaptureDevice(device->position(), {});
    stream = streamDevice->openStream(&error);
    if (!stream) return;
  }
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->stream = stream;
    shared_->streamDevice = streamDevice;
    shared_->inFlight = false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    runningInput_ = device;
  }
  setRunning(true);
  std::shared_ptr<Shared> shared = shared_;
  // A stream refers to its device: the reader keeps both, the stream released first.
  struct Held {
    std::shared_ptr<CaptureDevice> device;
    std::shared_ptr<CaptureStream> stream;
  };
  auto held = std::make_shared<Held>(Held{streamDevice, stream});
  const uint64_t run = ++readerRun_;
  reader_ = std::thread([this, shared, held, run] {
    const std::shared_ptr<CaptureStream>& stream = held->stream;
    // Frames are reused once their handlers let go of them: their pixel memory stays
    // mapped instead of being faulted in afresh every frame. A frame is held while it is
    // handled and another may wait behind it, so a few of them take turns; the first
    // free one is taken, and one that has not been needed for a while (handlers keep up
    // again) is let go of with its memory.
    constexpr size_t kReusedFrames = 4;
    constexpr uint64_t kUnneededFrames = 90;
    struct Reused {
      std::shared_ptr<CaptureFrame> frame;
      uint64_t lastTaken = 0;
    };
    std::vector<Reused> frames;
    uint64_t count = 0;
    for (;;) {
      ++count;
      std::shared_ptr<CaptureFrame> frame;
      for (Reused& candidate : frames) {
        if (candidate.frame.use_count() == 1) {
          std::atomic_thread_fence(std::memory_order_acquire);
          frame = candidate.frame;
          candidate.lastTaken = count;
          break;
        }
      }
      if (!frame) {
        frame = std::make_shared<CaptureFrame>();
        if (frames.size() < kReusedFrames) frames.push_back({frame, count});
      }
      if (frames.size() > 1 && count - frames.back().lastTaken > kUnneededFrames &&
          frames.back().frame.use_count() == 1) {
        frames.pop_back();
      }
      std::string error;
      if (!stream->nextFrame(frame.get(), &error)) {
        bool current;
        {
          std::lock_guard<std::mutex> lock(shared->mutex);
          current = shared->stream == stream;
        }
        // Interrupted by stop or a device switch: nothing to report. Otherwise the
        // device failed and the session stops on its own, on the session's thread (the
        // reader cannot wait for the run lock: whoever holds it may be joining it).
        if (current) {
          KIT_LOGE("camera stopped delivering frames: %s", error.c_str());
          {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->stream.reset();
            shared->streamDevice.reset();
          }
          sessionQueue_.async([this, run] { readerFailed(run); });
        }
        return;
      }
      if (discardLate_ && shared->inFlight) {
        ++dropped_;
        continue;
      }
      SerialQueue* queue;
      {
        std::lock_guard<std::mutex> lock(shared->mutex);
        queue = shared->handler ? shared->queue : nullptr;
      }
      if (!queue) continue;
      shared->inFlight = true;
      queue->async([shared, frame] {
        FrameHandler handler;
        {
          std::lock_guard<std::mutex> lock(shared->mutex);
          handler = shared->handler;
        }
        if (handler) handler(frame);
        ++shared->handled;
        shared->inFlight = false;
      });
    }
  });
}

void CaptureSession::stopReader() {
  // Declared in this order so that the stream goes before the device it refers to.
  std::shared_ptr<CaptureDevice> streamDevice;
  std::shared_ptr<CaptureStream> stream;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    stream = std::move(shared_->stream);
    streamDevice = std::move(shared_->streamDevice);
  }
  if (stream) stream->interrupt();
  ++readerRun_;
  if (reader_.joinable()) {
    if (reader_.get_id() == std::this_thread::get_id()) {
      reader_.detach();
    } else {
      reader_.join();
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  runningInput_.reset();
}

void CaptureSession::setRunning(bool running) {
  if (running_.exchange(running) == running) return;
  std::lock_guard<std::mutex> lock(observersMutex_);
  notices_.push_back({running, interrupted_});
}

void CaptureSession::tellObservers() {
  std::unique_lock<std::mutex> lock(observersMutex_);
  // One thread tells at a time, every change in the order it was recorded: one recorded
  // meanwhile, on any thread (an observer's own start or stop too), waits its turn here.
  if (telling_) return;
  telling_ = true;
  tellingThread_ = std::this_thread::get_id();
  while (!notices_.empty()) {
    const Notice notice = notices_.front();
    notices_.pop_front();
    std::vector<int> tokens;
    for (const auto& [token, observer] : observers_) tokens.push_back(token);
    for (int token : tokens) {
      auto it = std::find_if(observers_.begin(), observers_.end(),
                             [token](const auto& entry) { return entry.first == token; });
      if (it == observers_.end()) continue;  // removed meanwhile
      {
        // A copy: the observer may remove itself while it runs.
        RunningObserver observer = it->second;
        callingToken_ = token;
        lock.unlock();
        observer(notice.running, notice.interrupted);
      }
      lock.lock();
      callingToken_ = 0;
      observerCallEnded_.notify_all();
    }
  }
  telling_ = false;
  tellingThread_ = {};
  observerCallEnded_.notify_all();
}

int CaptureSession::addRunningObserver(RunningObserver observer) {
  std::lock_guard<std::mutex> lock(observersMutex_);
  observers_.emplace_back(nextToken_, std::move(observer));
  return nextToken_++;
}

void CaptureSession::removeRunningObserver(int token) {
  RunningObserver removed;  // let go of once the lock is released
  std::unique_lock<std::mutex> lock(observersMutex_);
  auto it = std::find_if(observers_.begin(), observers_.end(),
                         [token](const auto& entry) { return entry.first == token; });
  if (it == observers_.end()) return;
  removed = std::move(it->second);
  observers_.erase(it);
  // A call of it under way on another thread ends first.
  if (tellingThread_ != std::this_thread::get_id()) {
    observerCallEnded_.wait(lock, [this, token] { return callingToken_ != token; });
  }
}

}  // namespace kit
