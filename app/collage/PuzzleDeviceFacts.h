// The two device facts the collage's layouts depend on: the device-model code (the
// scattered layout uses smaller sizes and shifts for seven photos on the newest family)
// and the full-screen height in points (the canvas is that height minus the 54-point bar).
// Tests pin them with setOverrides.
#pragma once

#include <optional>

class PuzzleDeviceFacts {
 public:
  static int deviceType();
  static double fullScreenHeight();

  // Test hooks: a value set here wins over the device configuration until reset.
  static void setOverrides(std::optional<int> deviceType, std::optional<double> fullScreenHeight);
  static void resetOverrides();
};
