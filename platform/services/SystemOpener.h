// Hands an address to the desktop to open (the user's browser or mail program, via
// xdg-open). The address is passed as one argument to the program, never through a
// shell. Only web and mail addresses are handed over: a page's link must not make the
// desktop open local files or run other handlers. When the desktop has nothing to open
// it with, an alert tells the user so and shows the address.
//
// Tests switch on recording: addresses are then kept in a list instead of being opened.
#pragma once

#include <string>
#include <vector>

namespace kit {

class SystemOpener {
 public:
  // True when the address was handed over (or recorded); false for an address that is
  // not http, https or mailto, or when the desktop helper could not be started (the
  // user is told).
  static bool openURL(const std::string& address);
  // Whether openURL would accept the address.
  static bool canOpenURL(const std::string& address);

  // Test hook: while on, accepted addresses are recorded and nothing is started.
  static void setRecordingForTesting(bool on);
  // Test hook: the helper started instead of xdg-open (empty: xdg-open again).
  static void setProgramForTesting(const std::string& program);
  static std::vector<std::string> recordedURLs();
  static void clearRecordedURLs();
};

}  // namespace kit
