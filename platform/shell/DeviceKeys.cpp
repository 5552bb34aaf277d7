#include "platform/shell/DeviceKeys.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/foundation/SystemNotifications.h"

namespace kit {

namespace {
int gOrientation = 1;
}

void DeviceKeys::pressVolumeUp() { NotificationCenter::defaultCenter().post(kVolumeUpPressed); }
void DeviceKeys::pressVolumeDown() { NotificationCenter::defaultCenter().post(kVolumeDownPressed); }

void DeviceKeys::pressHome() {
  Application& app = Application::shared();
  if (app.applicationState() == Application::State::Background) app.enterForeground();
  else app.enterBackground();
}

int DeviceKeys::turnDevice() {
  // Portrait -> landscape left -> upside down -> landscape right -> portrait.
  static const int next[5] = {1, 3, 4, 2, 1};
  gOrientation = next[gOrientation >= 1 && gOrientation <= 4 ? gOrientation : 1];
  Value info = Value::Dictionary{};
  info.set(kOrientationKey, gOrientation);
  NotificationCenter::defaultCenter().post(kDeviceOrientationDidChange, nullptr, info);
  return gOrientation;
}

int DeviceKeys::orientation() { return gOrientation; }
void DeviceKeys::reset() { gOrientation = 1; }

}  // namespace kit
