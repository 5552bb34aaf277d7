// The two device facts the collage's layouts depend on: the device-model code (the
// scattered layout uses smaller sizes and shifts for seven photos on the newest family)
// and the full-screen height in points (the canvas is that height minus the 54-point
// bar). Both come from the device configuration.
#pragma once

class PuzzleDeviceFacts {
 public:
  static int deviceType();
  static double fullScreenHeight();
};
