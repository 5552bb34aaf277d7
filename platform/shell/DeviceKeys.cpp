/*
 * Turns hardware key presses into effects on shared services. The volume keys step AudioVolume and
 * then post a notice, and Home toggles the Application between background and foreground. The
 * orientation keys go through holdDevice, which sets the accelerometer's gravity and records the
 * orientation code in one file-level variable. turnDevice, orientation and reset use that same
 * variable, which starts at 1 and is only ever set to a code from 1 to 4.
 */
#include "platform/shell/DeviceKeys.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/Accelerometer.h"
#include "platform/media/AudioVolume.h"
#include "platform/ui/Application.h"
#include "platform/foundation/SystemNotifications.h"

namespace kit {

namespace {
int gOrientation = 1;

// Gravity along the device's axes when it is held in each orientation code.
void holdGravity(int code) {
  // Each row is x then y for that code, with z always 0. Row 0 only lets codes index the table
  // directly, since callers pass 1 to 4.
  static const double kGravity[5][2] = {{0, -1}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  Accelerometer::shared().setGravity(kGravity[code][0], kGravity[code][1], 0);
}
}  // namespace

void DeviceKeys::press(HardwareKey key) {
  switch (key) {
    case HardwareKey::VolumeUp:
      AudioVolume::shared().pressVolumeUp();
      NotificationCenter::defaultCenter().post(kVolumeUpPressed);
      break;
    case HardwareKey::VolumeDown:
      AudioVolume::shared().pressVolumeDown();
      NotificationCenter::defaultCenter().post(kVolumeDownPressed);
      break;
    case HardwareKey::Home: {
      Application& app = Application::shared();
      // Any state other than Background counts as being in front and goes to the background.
      if (app.applicationState() == Application::State::Background) app.enterForeground();
      else app.enterBackground();
      break;
    }
    case HardwareKey::Turn: turnDevice(); break;
    case HardwareKey::Portrait: holdDevice(1); break;
    case HardwareKey::UpsideDown: holdDevice(2); break;
    case HardwareKey::LeftEdgeDown: holdDevice(3); break;
    case HardwareKey::RightEdgeDown: holdDevice(4); break;
    case HardwareKey::Flat: layFlat(); break;
  }
}

int DeviceKeys::turnDevice() {
  // Portrait -> landscape left -> upside down -> landscape right -> portrait.
  static const int next[5] = {1, 3, 4, 2, 1};
  // Traced through the table, 1 gives 3, 3 gives 2, 2 gives 4 and 4 gives 1. An out-of-range value
  // would use the portrait entry.
  holdDevice(next[gOrientation >= 1 && gOrientation <= 4 ? gOrientation : 1]);
  return gOrientation;
}

void DeviceKeys::holdDevice(int code) {
  if (code < 1 || code > 4) return;
  // Gravity is set before the equality test, so holding the current orientation after layFlat
  // restores its gravity without posting a notice.
  holdGravity(code);
  if (code == gOrientation) return;
  gOrientation = code;
  Value info = Value::Dictionary{};
  info.set(kOrientationKey, gOrientation);
  NotificationCenter::defaultCenter().post(kDeviceOrientationDidChange, nullptr, info);
}

// Leaves gOrientation alone, so a later turnDevice continues from the orientation held before
// lying flat.
void DeviceKeys::layFlat() { Accelerometer::shared().setGravity(0, 0, -1); }

int DeviceKeys::orientation() { return gOrientation; }
void DeviceKeys::reset() {
  // Sets the variable directly instead of going through holdDevice, so no change notice is posted
  // even when the orientation was not portrait.
  gOrientation = 1;
  holdGravity(1);
}

}  // namespace kit
