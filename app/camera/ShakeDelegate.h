// Events of the steadiness and shake detectors of ShakeDelegateCtrl.
#pragma once

class ShakeDelegate {
 public:
  virtual ~ShakeDelegate() = default;
  // The device has been still for the steady time.
  virtual void doAtSteady() {}
  // Still for `seconds` so far (sent at the report interval).
  virtual void doStableDuration(double seconds) {}
  virtual void doShake() {}
};
