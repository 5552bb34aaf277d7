// Names of the notices the platform layer posts on the default NotificationCenter.
#pragma once

namespace kit {

// Application life cycle, posted after the delegate's callback of the same moment.
inline constexpr const char* kAppDidFinishLaunching = "kit.app.didFinishLaunching";
inline constexpr const char* kAppDidBecomeActive = "kit.app.didBecomeActive";
inline constexpr const char* kAppWillResignActive = "kit.app.willResignActive";
inline constexpr const char* kAppDidEnterBackground = "kit.app.didEnterBackground";
inline constexpr const char* kAppWillEnterForeground = "kit.app.willEnterForeground";
inline constexpr const char* kAppWillTerminate = "kit.app.willTerminate";

// Hardware volume keys (no user info).
inline constexpr const char* kVolumeUpPressed = "kit.device.volumeUpPressed";
inline constexpr const char* kVolumeDownPressed = "kit.device.volumeDownPressed";

// The device was turned; user info {"orientation": int} with the platform's device
// orientation codes: 1 portrait, 2 upside down, 3 landscape left, 4 landscape right.
inline constexpr const char* kDeviceOrientationDidChange = "kit.device.orientationDidChange";
inline constexpr const char* kOrientationKey = "orientation";

}  // namespace kit
