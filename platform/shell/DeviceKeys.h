// The phone's hardware keys as the shells give them: volume keys and turning the device
// become notices others observe; Home sends the application to the background and back.
#pragma once

namespace kit {

class DeviceKeys {
 public:
  // Posts kVolumeUpPressed / kVolumeDownPressed.
  static void pressVolumeUp();
  static void pressVolumeDown();
  // Background when in front, foreground (and active) when in the background.
  static void pressHome();
  // Turns the device a quarter clockwise (portrait, landscape left, upside down,
  // landscape right, ...) and posts kDeviceOrientationDidChange with the new code.
  static int turnDevice();
  static int orientation();  // the current code (1 portrait at start)
  static void reset();       // back to portrait (tests)
};

}  // namespace kit
