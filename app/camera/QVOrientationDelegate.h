// Told when the device orientation derived from gravity changes.
#pragma once

class QVOrientationDelegate {
 public:
  virtual ~QVOrientationDelegate() = default;
  // 1 portrait, 2 upside down, 3 left edge down, 4 right edge down.
  virtual void qvOrientationChangedNotify(int orientation) {}
};
