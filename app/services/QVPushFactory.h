// Push notices: reports the device token to the backend and turns each push payload into
// an action (a version or activity check, the rating prompt, a notice badge, or a page
// or tip that the application delegate shows when the program becomes active).
//
// What the application delegate calls, and when:
//   - at launch, before anything else: didReceiveRemoteNotification(payload) with the
//     launch options' payload (kit::PushNotifications::kLaunchOptionsRemoteNotificationKey)
//     when there is one; later, every payload that arrives;
//   - 5.0 s after the platform delivers the device token: reporttoken(tokenText(token));
//   - in its deferred checks: checkRemoteNotificationTypes();
//   - on becoming active: when hasUrlSet(), a web page titled GetTitle() on GetUrl(), then
//     ResetUrlFlag(); when GetUsageID() is set, the tips page in single-tip mode.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class QVPushFactory {
 public:
  // An unchanged token and language are reported again only after this many seconds.
  static constexpr double kTokenReportInterval = 86400;
  // Badge, sound and alert.
  static constexpr int kNotificationTypes = 7;

  // The token's text as the backend takes it: the platform's description of the bytes
  // without "<", ">" and spaces (lower-case hex).
  static std::string tokenText(const kit::Data& token);
  // Posts the token report unless the same token and language went out within a day.
  static void reporttoken(const std::string& token);
  static void didReceiveRemoteNotification(const kit::Value& payload);
  static void registerForRemoteNotificationTypes();
  static void checkRemoteNotificationTypes();

  // The tip to open, from an "activity" push with seed 3.
  static std::optional<std::string> GetUsageID();
  static void resetUsageID();
  // The page to show, from an "activity" push with seed 2.
  static bool hasUrlSet();
  static std::string GetTitle();
  static std::string GetUrl();
  static void ResetUrlFlag();

  // Token reports sent and not yet settled (tests wait for 0).
  static int tokenReportsInFlight();
  // Drops the pending tip and page (tests).
  static void resetForTesting();
};
