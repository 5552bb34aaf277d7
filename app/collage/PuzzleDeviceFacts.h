// The two device facts the collage's layouts depend on: the device-model code (the
// scattered layout uses smaller sizes and shifts for seven photos on the newest family)
// and the full-screen height in points (the canvas is that height minus the 54-point
// bar). The height comes from the device configuration; the model code can be pinned by
// tests with setDeviceTypeOverride.
#pragma once

#include <optional>

class PuzzleDeviceFacts {
 public:
  static int deviceType();
  static double fullScreenHeight();

  // Test hook: a device-model code that wins over the device configuration until reset.
  static void setDeviceTypeOverride(std::optional<int> deviceType);
};
