/*
 * Implements capture-device configuration, the manual frame stepper and the process-wide device
 * registry. A device accepts a change of mode, point of interest or zoom only while
 * lockForConfiguration holds and only when its capabilities allow it. Requests it refuses for lack
 * of capability are logged and kept in a list that unappliedRequests copies out. The stepper hands
 * out permits that capture threads spend one frame each. The registry picks a backend on the first
 * query, from QV_CAMERA and QV_CAMERA_POSITION, unless a use call has already set one; reset makes
 * it choose again.
 */
#include "platform/media/CaptureDevice.h"

#include <cstdlib>

#include "platform/foundation/DebugLog.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"
#include "platform/media/CaptureBackends.h"

namespace kit {

Size sensorFrameSize(CaptureDevicePosition position) {
  return position == CaptureDevicePosition::Front ? Size{640, 480} : Size{852, 640};
}

CaptureDevice::CaptureDevice(std::string uniqueID, std::string localizedName, CaptureDevicePosition position,
                             CaptureCapabilities capabilities, StreamMaker makeStream)
    : uniqueID_(std::move(uniqueID)),
      localizedName_(std::move(localizedName)),
      position_(position),
      capabilities_(capabilities),
      makeStream_(std::move(makeStream)) {}

// Any flash mode, off included, needs hasFlash, whereas torch Off and locked focus or exposure are
// always accepted.
bool CaptureDevice::isFlashModeSupported(CaptureFlashMode) const { return capabilities_.hasFlash; }

bool CaptureDevice::isTorchModeSupported(CaptureTorchMode mode) const {
  return mode == CaptureTorchMode::Off || capabilities_.hasTorch;
}

bool CaptureDevice::isFocusModeSupported(CaptureFocusMode mode) const {
  return mode == CaptureFocusMode::Locked || capabilities_.focusPoint;
}

bool CaptureDevice::isExposureModeSupported(CaptureExposureMode mode) const {
  return mode == CaptureExposureMode::Locked || capabilities_.exposurePoint;
}

// Not re-entrant: a second lock call fails, with error text, until unlockForConfiguration runs,
// whoever calls it.
bool CaptureDevice::lockForConfiguration(std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (locked_) {
    if (error) *error = "the device is being configured elsewhere";
    return false;
  }
  locked_ = true;
  return true;
}

void CaptureDevice::unlockForConfiguration() {
  std::lock_guard<std::mutex> lock(mutex_);
  locked_ = false;
}

// Only checks the flag; the configuration lock is not held while the setter goes on.
bool CaptureDevice::checkLocked(const char* property) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (locked_) return true;
  KIT_LOGE("capture device %s: %s set without the configuration lock", uniqueID_.c_str(), property);
  return false;
}

// Logs before taking the mutex and stores the request text under it.
void CaptureDevice::recordUnapplied(std::string request) {
  KIT_LOG("capture device %s cannot apply %s", uniqueID_.c_str(), request.c_str());
  std::lock_guard<std::mutex> lock(mutex_);
  unapplied_.push_back(std::move(request));
}

std::vector<std::string> CaptureDevice::unappliedRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unapplied_;
}

bool CaptureDevice::setFlashMode(CaptureFlashMode mode) {
  if (!checkLocked("flash mode")) return false;
  if (!isFlashModeSupported(mode)) {
    recordUnapplied(formatString("flash mode %d", int(mode)));
    return false;
  }
  flashMode_ = mode;
  return true;
}

bool CaptureDevice::setTorchMode(CaptureTorchMode mode) {
  if (!checkLocked("torch mode")) return false;
  if (!isTorchModeSupported(mode)) {
    recordUnapplied(formatString("torch mode %d", int(mode)));
    return false;
  }
  torchMode_ = mode;
  return true;
}

bool CaptureDevice::setFocusMode(CaptureFocusMode mode) {
  if (!checkLocked("focus mode")) return false;
  if (!isFocusModeSupported(mode)) {
    recordUnapplied(formatString("focus mode %d", int(mode)));
    return false;
  }
  focusMode_ = mode;
  return true;
}

bool CaptureDevice::setExposureMode(CaptureExposureMode mode) {
  if (!checkLocked("exposure mode")) return false;
  if (!isExposureModeSupported(mode)) {
    recordUnapplied(formatString("exposure mode %d", int(mode)));
    return false;
  }
  exposureMode_ = mode;
  return true;
}

bool CaptureDevice::setFocusPointOfInterest(Point point) {
  if (!checkLocked("focus point")) return false;
  if (!capabilities_.focusPoint) {
    recordUnapplied(formatString("focus point %.2f,%.2f", point.x, point.y));
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    focusPoint_ = point;
  }
  // Marks focus as adjusting whenever the mode is not Locked; observers hear true only if focus
  // was not adjusting already.
  if (focusMode_ != CaptureFocusMode::Locked) setAdjustingFocus(true);
  return true;
}

int CaptureDevice::addAdjustingFocusObserver(std::function<void(bool adjusting)> observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  focusObservers_.emplace_back(nextFocusToken_, std::move(observer));
  // Returns the token just used and advances the counter; removeAdjustingFocusObserver needs that
  // token.
  return nextFocusToken_++;
}

void CaptureDevice::removeAdjustingFocusObserver(int token) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(focusObservers_, [token](const auto& entry) { return entry.first == token; });
}

void CaptureDevice::setAdjustingFocus(bool adjusting) {
  // exchange returns the old value, so setting true twice calls the observers once.
  if (adjustingFocus_.exchange(adjusting) == adjusting) return;
  std::vector<std::function<void(bool)>> observers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The observers are copied under the mutex and called after it is released, so an observer may
    // add or remove observers without locking the non-recursive mutex again.
    for (const auto& entry : focusObservers_) observers.push_back(entry.second);
  }
  for (const auto& observer : observers) observer(adjusting);
}

bool CaptureDevice::setExposurePointOfInterest(Point point) {
  if (!checkLocked("exposure point")) return false;
  if (!capabilities_.exposurePoint) {
    recordUnapplied(formatString("exposure point %.2f,%.2f", point.x, point.y));
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  exposurePoint_ = point;
  return true;
}

Point CaptureDevice::focusPointOfInterest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return focusPoint_;
}

Point CaptureDevice::exposurePointOfInterest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return exposurePoint_;
}

bool CaptureDevice::setVideoZoomFactor(double factor) {
  if (!checkLocked("zoom")) return false;
  // Inclusive range: with maxZoom 4, a factor of 4.0 is taken, while 4.01 or 0.5 is refused and
  // recorded.
  if (factor < 1 || factor > capabilities_.maxZoom) {
    recordUnapplied(formatString("zoom %.2f", factor));
    return false;
  }
  zoom_ = factor;
  return true;
}

std::unique_ptr<CaptureStream> CaptureDevice::openStream(std::string* error) {
  if (!makeStream_) {
    if (error) *error = "the device has no frames";
    return nullptr;
  }
  return makeStream_(*this, error);
}

// Manual steps

void CaptureManualStepper::step(int frames) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Permits accumulate: step(3) lets three waits through. The notify comes after the lock is
    // released.
    permits_ += frames;
  }
  cv_.notify_all();
}

bool CaptureManualStepper::waitForStep(const std::atomic<bool>& interrupted) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate is checked again on every wakeup, so spurious wakeups go back to waiting.
  cv_.wait(lock, [&] { return permits_ > 0 || interrupted; });
  // Interruption wins even while permits remain, and the permits are left for later.
  if (interrupted) return false;
  --permits_;
  ++taken_;
  return true;
}

void CaptureManualStepper::wake() {
  { std::lock_guard<std::mutex> lock(mutex_); }
  // The empty lock scope means a waiter that has checked the predicate is already blocked before
  // this notify, so a change to interrupted made outside this mutex is not missed.
  cv_.notify_all();
}

void CaptureManualStepper::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Clears only the permits; taken_ keeps counting across resets.
  permits_ = 0;
}

uint64_t CaptureManualStepper::stepsTaken() {
  std::lock_guard<std::mutex> lock(mutex_);
  return taken_;
}

// The registry

namespace {

struct Registry {
  std::mutex mutex;
  bool chosen = false;
  std::vector<std::shared_ptr<CaptureDevice>> devices;
  std::string description;
};

Registry& registry() {
  static Registry r;
  return r;
}

CaptureDevicePosition positionFromEnvironment() {
  const char* value = std::getenv("QV_CAMERA_POSITION");
  // Only the exact text "front" selects the front position; anything else, or an unset variable,
  // gives back.
  return value && std::string(value) == "front" ? CaptureDevicePosition::Front : CaptureDevicePosition::Back;
}

std::vector<std::shared_ptr<CaptureDevice>> syntheticDevices(const SyntheticCameraOptions& options) {
  // The back device is always first; a front one is added only when options.front is set.
  std::vector<std::shared_ptr<CaptureDevice>> devices{
      makeSyntheticCaptureDevice(CaptureDevicePosition::Back, options)};
  if (options.front) devices.push_back(makeSyntheticCaptureDevice(CaptureDevicePosition::Front, options));
  return devices;
}

// Chooses the backend a choice text names; called with the registry locked.
void choose(Registry& r, const std::string& choice, CaptureDevicePosition singlePosition) {
  // The choices are checked in order: "synthetic", then "file:" plus a path, then any other
  // non-empty text as a webcam path. Empty text takes the first webcam found, or the synthetic
  // scene when there is none.
  r.chosen = true;
  if (choice == "synthetic") {
    r.devices = syntheticDevices({});
    r.description = "synthetic";
    return;
  }
  if (choice.rfind("file:", 0) == 0) {
    // substr(5) drops the "file:" prefix, so "file:clip.mp4" opens "clip.mp4".
    r.devices = {makeFileCaptureDevice(choice.substr(5), singlePosition)};
    r.description = choice;
    return;
  }
  if (!choice.empty()) {
    r.devices = {makeWebcamCaptureDevice(choice, singlePosition)};
    r.description = choice;
    return;
  }
  std::string webcam = firstWebcamPath();
  if (!webcam.empty()) {
    r.devices = {makeWebcamCaptureDevice(webcam, singlePosition)};
    r.description = webcam;
    return;
  }
  r.devices = syntheticDevices({});
  r.description = "synthetic";
}

Registry& chosenRegistry(std::unique_lock<std::mutex>& lock) {
  Registry& r = registry();
  // The caller's unique_lock keeps the mutex held until it goes out of scope, so the fields are
  // copied out under the lock.
  lock = std::unique_lock<std::mutex>(r.mutex);
  // Only the first query reads the environment; use calls and choose set chosen, so later queries
  // keep what they set.
  if (!r.chosen) {
    const char* choice = std::getenv("QV_CAMERA");
    choose(r, choice ? choice : "", positionFromEnvironment());
    KIT_LOGD("camera backend: %s", r.description.c_str());
  }
  return r;
}

}  // namespace

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevices::videoDevices() {
  std::unique_lock<std::mutex> lock;
  return chosenRegistry(lock).devices;
}

std::shared_ptr<CaptureDevice> CaptureDevices::deviceWithPosition(CaptureDevicePosition position) {
  std::shared_ptr<CaptureDevice> found;
  // Scans a copy made under the lock; when several devices share a position, the last one wins.
  for (const auto& device : videoDevices()) {
    if (device->position() == position) found = device;
  }
  return found;
}

std::string CaptureDevices::backendDescription() {
  std::unique_lock<std::mutex> lock;
  return chosenRegistry(lock).description;
}

void CaptureDevices::useBackend(const std::string& choice, CaptureDevicePosition singlePosition) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  choose(r, choice, singlePosition);
}

void CaptureDevices::useSynthetic(const SyntheticCameraOptions& options) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.chosen = true;
  r.devices = syntheticDevices(options);
  r.description = "synthetic";
}

void CaptureDevices::useDevices(std::vector<std::shared_ptr<CaptureDevice>> devices) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.chosen = true;
  r.devices = std::move(devices);
  r.description = "custom";
}

void CaptureDevices::reset() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.chosen = false;
  r.devices.clear();
  r.description.clear();
  // The stepper is a separate static with its own mutex, so its permits are cleared here, while
  // the registry lock is held.
  manualStepper().reset();
}

CaptureManualStepper& CaptureDevices::manualStepper() {
  static CaptureManualStepper stepper;
  return stepper;
}

}  // namespace kit
