// The phone's hardware as the shells give it: the volume keys step the output volume
// (and post notices), Home sends the application to the background and back, and the
// device can be turned or laid down, which moves the accelerometer's gravity. The SDL
// window maps its keys here; the headless driver presses them by name.
#pragma once

namespace kit {

enum class HardwareKey {
  VolumeUp,       // output volume up by 1/16, then kVolumeUpPressed
  VolumeDown,     // output volume down by 1/16, then kVolumeDownPressed
  Home,           // background when in front, foreground (and active) when behind
  Turn,           // a quarter turn: portrait, left edge down, upside down, right edge down
  Portrait,       // held upright
  UpsideDown,
  LeftEdgeDown,
  RightEdgeDown,
  Flat,           // lying face up on a table
};

class DeviceKeys {
 public:
  static void press(HardwareKey key);

  static void pressVolumeUp() { press(HardwareKey::VolumeUp); }
  static void pressVolumeDown() { press(HardwareKey::VolumeDown); }
  static void pressHome() { press(HardwareKey::Home); }
  // Turns the device a quarter (portrait, landscape left, upside down, landscape right,
  // ...) and returns the new orientation code.
  static int turnDevice();
  // Holds the device in orientation `code` (1 portrait, 2 upside down, 3 left edge down,
  // 4 right edge down): gravity follows, and kDeviceOrientationDidChange is posted with
  // the code when it changed.
  static void holdDevice(int code);
  // Lays the device flat: gravity into the screen; the orientation code is kept.
  static void layFlat();
  static int orientation();  // the current code (1 portrait at start)
  static void reset();       // back to portrait (tests)
};

}  // namespace kit
