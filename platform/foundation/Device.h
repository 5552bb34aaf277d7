// Facts about "the device" the program runs on. A desktop has no phone model, so the
// facts come from configuration:
//   - $QV_DEVICE_CONFIG, a property-list file, when set; otherwise $QV_HOME/device.plist
//     when it exists. Keys: "machineName" (text), "systemVersion" (text),
//     "languages" (array of texts), "screenHeight" (568 or 480 points),
//     "deviceName" (text), "multitasking" (BOOL).
//   - tests set values with set() and drop them with reset().
// Defaults, chosen so the program takes its newest-device paths:
//   machine name    "iPhone5,2"   (the newest model family: full-quality previews)
//   system version  "6.0"         (the newest system: photo-library permission path)
//   languages       from LANG: zh_CN/zh_SG -> "zh-Hans", zh_TW/zh_HK/zh_MO -> "zh-Hant",
//                   otherwise the language part ("en_US.UTF-8" -> "en"); "zh-Hans" when
//                   LANG is unset, "C" or "POSIX"
//   screen          320 x 568 points at scale 2 (320 x 480 by configuration)
//   device name     the machine's host name (what the user called the computer)
//   multitasking    NO: the program never hands a login to the system browser
// The device id is random, generated on first use and kept (0600) in
// $QV_HOME/device-id; it is never derived from hardware serials.
#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace kit {

class Device {
 public:
  static std::string machineName();
  static std::string systemVersion();
  // The name the user gave the device.
  static std::string deviceName();
  // Whether the device runs apps side by side (so that another app can answer a login).
  static bool supportsMultitasking();
  static std::string deviceId();
  static std::vector<std::string> preferredLanguages();
  static double screenWidth();   // points
  static double screenHeight();  // points
  static double screenScale();

  // Overrides one configuration key (same keys as the file) until reset().
  static void set(const std::string& key, Value value);
  // Drops overrides and re-reads the configuration and the environment.
  static void reset();

  // The language name the platform would give for a locale text such as LANG.
  static std::string languageFromLocale(const std::string& locale);
};

}  // namespace kit
