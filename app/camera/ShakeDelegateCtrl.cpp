/*
 * A single accelerometer listener that turns each sample into an orientation and, when they are
 * switched on, into steadiness and shake events. getShakeDelegate creates the object in a
 * function-local slot and registers it with the shared accelerometer. Every sample then runs
 * checkOrientation2, followed by the enabled detectors on the change from the previous sample.
 * Both detectors read and reset lastEventTime_, and detectStable or detectShake make the next
 * sample restart it.
 */
#include "app/camera/ShakeDelegateCtrl.h"

#include <cmath>
#include <memory>

#include "app/base/QVSettingManager.h"

namespace {

std::unique_ptr<ShakeDelegateCtrl>& slot() {
  static std::unique_ptr<ShakeDelegateCtrl> instance;
  return instance;
}

// Beyond this |z| the device lies nearly flat and gravity says nothing of the turn.
constexpr double kFlatZ = 0.8;
// A change below this on every axis counts as holding still.
constexpr double kStillDelta = 0.07;
// After a shake, further shakes are ignored until this many seconds have passed since
// lastEventTime_.
constexpr double kShakeWindow = 0.8;

}  // namespace

ShakeDelegateCtrl& ShakeDelegateCtrl::getShakeDelegate() {
  auto& s = slot();
  if (!s) {
    s.reset(new ShakeDelegateCtrl());
    kit::Accelerometer& accelerometer = kit::Accelerometer::shared();
    accelerometer.setDelegate(s.get());
    accelerometer.setUpdateInterval(kUpdateInterval);
  }
  return *s;
}

void ShakeDelegateCtrl::destoryDelegate() { slot().reset(); }

ShakeDelegateCtrl::ShakeDelegateCtrl() : steadinessOn_(QVSettingManager::get(setting::kShakeSkin)) {}

ShakeDelegateCtrl::~ShakeDelegateCtrl() {
  kit::Accelerometer& accelerometer = kit::Accelerometer::shared();
  // Clears the accelerometer's delegate only while it is still this object.
  if (accelerometer.delegate() == this) accelerometer.setDelegate(nullptr);
}

void ShakeDelegateCtrl::detectStable(bool on) {
  steadinessOn_ = on;
  resetRequested_ = true;
}

void ShakeDelegateCtrl::detectShake(bool on) {
  shakeOn_ = on;
  resetRequested_ = true;
}

void ShakeDelegateCtrl::accelerometerDidAccelerate(kit::Accelerometer&, const kit::Acceleration& sample) {
  checkOrientation2(sample);
  double dx = sample.x - previousX_, dy = sample.y - previousY_, dz = sample.z - previousZ_;
  double now = sample.timestamp;
  // The restart happens here because the timestamp clock is only known from a sample.
  if (resetRequested_) {
    lastEventTime_ = now;
    resetRequested_ = false;
  }
  if (steadinessOn_) detectSteadiness(dx, dy, dz, now);
  if (shakeOn_) detectShaking(dx, dy, dz, now);
  previousX_ = sample.x;
  previousY_ = sample.y;
  previousZ_ = sample.z;
}

void ShakeDelegateCtrl::detectSteadiness(double dx, double dy, double dz, double now) {
  bool still = std::fabs(dx) < kStillDelta && std::fabs(dy) < kStillDelta && std::fabs(dz) < kStillDelta;
  if (!still) {
    lastEventTime_ = now;
    return;
  }
  // With steadyTime_ 3 and reportInterval_ 1, a device still since t=10 gets doAtSteady on the
  // first sample after t=13, which also restarts the count; before that, the duration is reported
  // at most once a second.
  if (now - lastEventTime_ > steadyTime_) {
    lastEventTime_ = now;
    if (delegate_) delegate_->doAtSteady();
  } else if (now - lastReportTime_ > reportInterval_) {
    lastReportTime_ = now;
    if (delegate_) delegate_->doStableDuration(now - lastEventTime_);
  }
}

void ShakeDelegateCtrl::detectShaking(double dx, double dy, double dz, double now) {
  if (now - lastEventTime_ > kShakeWindow) {
    lastEventTime_ = now;
    shaken_ = false;
  }
  if (shaken_) return;
  double ax = std::fabs(dx), ay = std::fabs(dy), az = std::fabs(dz);
  // For dx=2.6, dy=1.6 the second test fires; dx=2.6 with a small dy does not.
  if (ax > 2.8 || (ax > 2.5 && ay > 1.5) || az > 2.5) {
    lastEventTime_ = now;
    if (delegate_) delegate_->doShake();
    shaken_ = true;
  }
}

void ShakeDelegateCtrl::checkOrientation2(const kit::Acceleration& sample) {
  // Readings with |z| above kFlatZ leave the orientation as it was.
  if (sample.z > kFlatZ || sample.z < -kFlatZ) return;
  float a = std::atan2(float(sample.y), float(-sample.x));
  int decided = 0;
  // The angle of gravity in the screen plane picks the orientation: x=-1, y=0 gives 0 and so 3,
  // and x=0, y=-1 gives about -1.57 and so 1. Angles in the gaps between the ranges leave the
  // orientation unchanged.
  if (a >= -2.34f && a <= -0.75f) decided = 1;
  else if (a > -0.53f && a <= 0.47f) decided = 3;
  else if (a >= 0.75f && a <= 2.3f) decided = 2;
  else if (a > 2.6f || a < -2.6f) decided = 4;
  if (decided == 0 || decided == orientation_) return;
  orientation_ = decided;
  if (orientationDel_) orientationDel_->qvOrientationChangedNotify(orientation_);
}
