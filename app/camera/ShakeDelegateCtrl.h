// Derives the device orientation from the accelerometer for the camera (the screens
// stay upright, so icons, tips and photo tags follow this orientation), and carries a
// steadiness detector and a shake detector. One object per process, listening at 15
// samples per second from its creation on.
//
// The steadiness detector is on when the standard user defaults hold "ShakeSkin" YES
// at creation; the shake detector starts off.
#pragma once

#include "app/camera/QVOrientationDelegate.h"
#include "app/camera/ShakeDelegate.h"
#include "platform/media/Accelerometer.h"

class ShakeDelegateCtrl : public kit::AccelerometerDelegate {
 public:
  static constexpr double kUpdateInterval = 1.0 / 15;

  // The process's object, created on the first call: it becomes the delegate of the
  // shared accelerometer.
  static ShakeDelegateCtrl& getShakeDelegate();
  // Releases the object (the next getShakeDelegate() makes a fresh one).
  static void destoryDelegate();

  void setOrientationDelegate(QVOrientationDelegate* delegate) { orientationDel_ = delegate; }
  QVOrientationDelegate* orientationDel() const { return orientationDel_; }
  void setOrientationDel(QVOrientationDelegate* delegate) { orientationDel_ = delegate; }
  ShakeDelegate* delegate() const { return delegate_; }
  void setDelegate(ShakeDelegate* delegate) { delegate_ = delegate; }

  // 1 portrait, 2 upside down, 3 left edge down (gravity along -x), 4 right edge down.
  int qvGetOrientation() const { return orientation_; }

  // Switch the detectors; each also restarts the time of the last event.
  void detectStable(bool on);
  void detectShake(bool on);
  void setStableInteval(double seconds) { reportInterval_ = seconds; }
  // The steady time: half a second less than `seconds` above 1 s.
  void setStableDuration(double seconds) { steadyTime_ = seconds > 1 ? seconds - 0.5 : seconds; }
  void doShake() {}

  void accelerometerDidAccelerate(kit::Accelerometer& accelerometer, const kit::Acceleration& sample) override;
  // Updates the orientation from one sample of gravity.
  void checkOrientation2(const kit::Acceleration& sample);

  ~ShakeDelegateCtrl() override;

 private:
  ShakeDelegateCtrl();
  void detectSteadiness(double dx, double dy, double dz, double now);
  void detectShaking(double dx, double dy, double dz, double now);

  ShakeDelegate* delegate_ = nullptr;
  QVOrientationDelegate* orientationDel_ = nullptr;
  int orientation_ = 1;
  bool steadinessOn_ = false;
  bool shakeOn_ = false;
  bool resetRequested_ = false;
  double previousX_ = 0, previousY_ = 0, previousZ_ = 0;
  double lastEventTime_ = 0;
  double lastReportTime_ = 0;
  double reportInterval_ = 1.0;
  double steadyTime_ = 3.0;
  bool shaken_ = false;
};
