// Capture devices: cameras with a position, the properties a camera screen sets (flash,
// torch, focus and exposure points, zoom) with truthful "has / supports" answers, and the
// stream of frames and stills that a capture session pulls from them.
//
// Every backend delivers what a phone sensor would: landscape BGRA frames whose picture,
// turned a quarter clockwise, stands upright (852 x 640 at the back, 640 x 480 at the
// front), and JPEG stills of the same view tagged with EXIF orientation 6.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Geometry.h"

namespace kit {

enum class CaptureDevicePosition { Unspecified = 0, Back = 1, Front = 2 };
enum class CaptureFlashMode { Off = 0, On = 1, Auto = 2 };
enum class CaptureTorchMode { Off = 0, On = 1, Auto = 2 };
enum class CaptureFocusMode { Locked = 0, AutoFocus = 1, ContinuousAutoFocus = 2 };
enum class CaptureExposureMode { Locked = 0, AutoExpose = 1, ContinuousAutoExposure = 2 };

// The sensor frame sizes of the two positions (landscape).
Size sensorFrameSize(CaptureDevicePosition position);

// One video frame: tightly packed BGRA rows (alpha 255) and its presentation time in
// seconds on the platform clock.
struct CaptureFrame {
  int width = 0;
  int height = 0;
  // The pixels, BGRA rows of bytesPerRow(): the frame's own, or, from a source that shows
  // one picture for many frames, the source's copy shared by them all (bgra is then
  // empty). Read them through pixels().
  std::vector<uint8_t> bgra;
  std::shared_ptr<const std::vector<uint8_t>> sharedBGRA;
  double time = 0;
  // Frames with the same non-zero id carry the same pixels: a source that shows one
  // still picture for many frames says so, and a consumer may skip what it did for the
  // last such frame already. 0: a new picture (every frame of a live sensor).
  uint64_t pictureID = 0;
  size_t bytesPerRow() const { return size_t(width) * 4; }
  // Null when the frame has no pixels.
  const uint8_t* pixels() const {
    const std::vector<uint8_t>& own = sharedBGRA ? *sharedBGRA : bgra;
    return own.empty() ? nullptr : own.data();
  }
};

// What a device can do, fixed when it is made.
struct CaptureCapabilities {
  bool hasFlash = false;
  bool hasTorch = false;
  bool focusPoint = false;     // a focus point of interest and the auto-focus modes
  bool exposurePoint = false;  // an exposure point of interest and the auto-exposure modes
  double maxZoom = 1;
};

class CaptureDevice;

// The frames of one opened device. Methods may block; a session calls nextFrame() from
// its reader thread and captureStill() from its completion thread, possibly at once.
class CaptureStream {
 public:
  virtual ~CaptureStream() = default;
  // Waits for the next frame. False when the device failed (with a message) or when
  // interrupt() was called.
  virtual bool nextFrame(CaptureFrame* frame, std::string* error) = 0;
  // A JPEG still (EXIF orientation 6), or empty bytes with a message.
  virtual std::vector<uint8_t> captureStill(std::string* error) = 0;
  // Makes a waiting or later nextFrame() return false at once. Any thread.
  virtual void interrupt() = 0;
};

class CaptureDevice {
 public:
  using StreamMaker = std::function<std::unique_ptr<CaptureStream>(CaptureDevice& device, std::string* error)>;

  CaptureDevice(std::string uniqueID, std::string localizedName, CaptureDevicePosition position,
                CaptureCapabilities capabilities, StreamMaker makeStream);
  CaptureDevice(const CaptureDevice&) = delete;
  CaptureDevice& operator=(const CaptureDevice&) = delete;

  const std::string& uniqueID() const { return uniqueID_; }
  const std::string& localizedName() const { return localizedName_; }
  CaptureDevicePosition position() const { return position_; }

  bool hasFlash() const { return capabilities_.hasFlash; }
  bool hasTorch() const { return capabilities_.hasTorch; }
  bool isFlashModeSupported(CaptureFlashMode mode) const;
  bool isTorchModeSupported(CaptureTorchMode mode) const;
  bool isFocusModeSupported(CaptureFocusMode mode) const;
  bool isFocusPointOfInterestSupported() const { return capabilities_.focusPoint; }
  bool isExposureModeSupported(CaptureExposureMode mode) const;
  bool isExposurePointOfInterestSupported() const { return capabilities_.exposurePoint; }
  double maxVideoZoomFactor() const { return capabilities_.maxZoom; }

  // One holder at a time may change the properties below. False (with a message) while
  // another holder has it.
  bool lockForConfiguration(std::string* error = nullptr);
  void unlockForConfiguration();

  // The setters answer false and change nothing without the lock, or for a value the
  // device does not support (logged: a request is recorded, never pretended).
  bool setFlashMode(CaptureFlashMode mode);
  bool setTorchMode(CaptureTorchMode mode);
  bool setFocusMode(CaptureFocusMode mode);
  bool setFocusPointOfInterest(Point point);
  bool setExposureMode(CaptureExposureMode mode);
  bool setExposurePointOfInterest(Point point);
  bool setVideoZoomFactor(double factor);

  CaptureFlashMode flashMode() const { return flashMode_; }
  CaptureTorchMode torchMode() const { return torchMode_; }
  bool isTorchActive() const { return torchMode_ == CaptureTorchMode::On; }
  CaptureFocusMode focusMode() const { return focusMode_; }
  Point focusPointOfInterest() const;
  CaptureExposureMode exposureMode() const { return exposureMode_; }
  Point exposurePointOfInterest() const;
  double videoZoomFactor() const { return zoom_; }
  // Whether the device is moving its focus to a newly set point. Observers are told each
  // change on the thread that made it (the caller of the setter, or the frame reader).
  bool isAdjustingFocus() const { return adjustingFocus_; }
  int addAdjustingFocusObserver(std::function<void(bool adjusting)> observer);
  void removeAdjustingFocusObserver(int token);
  // Called by a stream that focuses: the adjustment asked for is done.
  void finishFocusAdjustment() { setAdjustingFocus(false); }

  // Requests a device could not carry out, in order ("focus point 0.20,0.30" ...).
  std::vector<std::string> unappliedRequests() const;

  // Opens the device's frames. A device that cannot be opened answers null with a
  // message; the session then falls back to the synthetic camera.
  std::unique_ptr<CaptureStream> openStream(std::string* error);

 private:
  bool checkLocked(const char* property);
  void setAdjustingFocus(bool adjusting);
  void recordUnapplied(std::string request);

  const std::string uniqueID_;
  const std::string localizedName_;
  const CaptureDevicePosition position_;
  const CaptureCapabilities capabilities_;
  StreamMaker makeStream_;

  mutable std::mutex mutex_;
  bool locked_ = false;
  std::atomic<CaptureFlashMode> flashMode_{CaptureFlashMode::Off};
  std::atomic<CaptureTorchMode> torchMode_{CaptureTorchMode::Off};
  std::atomic<CaptureFocusMode> focusMode_{CaptureFocusMode::ContinuousAutoFocus};
  std::atomic<CaptureExposureMode> exposureMode_{CaptureExposureMode::ContinuousAutoExposure};
  Point focusPoint_{0.5, 0.5};
  Point exposurePoint_{0.5, 0.5};
  std::atomic<double> zoom_{1};
  std::vector<std::string> unapplied_;
  std::atomic<bool> adjustingFocus_{false};
  std::vector<std::pair<int, std::function<void(bool)>>> focusObservers_;
  int nextFocusToken_ = 1;
};

// Tests drive the synthetic camera frame by frame: each step() lets the open synthetic
// stream in manual-step mode deliver exactly one frame, stamped with the platform clock.
class CaptureManualStepper {
 public:
  void step(int frames = 1);
  // Waits for a step (or interrupt); used by the synthetic stream.
  bool waitForStep(const std::atomic<bool>& interrupted);
  void wake();
  // Forgets steps given while no stream waited.
  void reset();
  // Steps a stream has taken so far, each for one frame it made.
  uint64_t stepsTaken();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int permits_ = 0;
  uint64_t taken_ = 0;
};

struct SyntheticCameraOptions {
  bool manualStep = false;  // frames only on CaptureDevices::manualStepper().step()
  bool front = true;        // a front camera exists
  bool backFlash = true, backTorch = true;
  bool frontFlash = false, frontTorch = false;
  // The back camera's still as stored (landscape); empty: 1704 x 1280.
  Size backStill{};
};

// The devices of this process, chosen once by QV_CAMERA: "synthetic", "file:PATH" (a
// video file or a folder of images, looped) or a V4L2 device path such as /dev/video0;
// unset: the first V4L2 webcam, else synthetic. A webcam or file is the back camera
// unless QV_CAMERA_POSITION=front.
class CaptureDevices {
 public:
  // Devices in discovery order.
  static std::vector<std::shared_ptr<CaptureDevice>> videoDevices();
  // The last device at `position`; null when there is none.
  static std::shared_ptr<CaptureDevice> deviceWithPosition(CaptureDevicePosition position);
  // A textual description of the chosen backend ("synthetic", "file:...", "/dev/video0").
  static std::string backendDescription();

  // Replaces the device list (tests, the qvcapture tool): a choice as QV_CAMERA takes, and
  // the position of a single webcam or file device.
  static void useBackend(const std::string& choice, CaptureDevicePosition singlePosition = CaptureDevicePosition::Back);
  static void useSynthetic(const SyntheticCameraOptions& options);
  static void useDevices(std::vector<std::shared_ptr<CaptureDevice>> devices);
  // Back to the choice made from the environment on the next call.
  static void reset();

  static CaptureManualStepper& manualStepper();
};

// The synthetic camera at `position` (used by the registry and as the fallback of a
// device that cannot be opened).
std::shared_ptr<CaptureDevice> makeSyntheticCaptureDevice(CaptureDevicePosition position,
                                                          const SyntheticCameraOptions& options);

}  // namespace kit
