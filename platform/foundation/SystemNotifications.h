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

// The on-screen keyboard (user info: "frameBegin" and "frameEnd" as dictionaries
// {"x", "y", "width", "height"} in screen points, "duration" in seconds).
inline constexpr const char* kKeyboardWillShow = "kit.keyboard.willShow";
inline constexpr const char* kKeyboardDidShow = "kit.keyboard.didShow";
inline constexpr const char* kKeyboardWillHide = "kit.keyboard.willHide";
inline constexpr const char* kKeyboardDidHide = "kit.keyboard.didHide";

// A text field's or text view's text changed through typing (object: the view).
inline constexpr const char* kTextFieldTextDidChange = "kit.textField.textDidChange";
inline constexpr const char* kTextViewTextDidChange = "kit.textView.textDidChange";

}  // namespace kit
