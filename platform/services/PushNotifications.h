// The push stand-in: what the program sees of a push service, without a server.
//
// How the program uses it:
//   - Registering: `PushNotifications::shared().registerForRemoteNotificationTypes(mask)`
//     (mask of Badge | Sound | Alert) records the mask and, next on the main loop, hands
//     the device token to the application delegate's optional
//     `didRegisterForRemoteNotificationsWithDeviceToken(app, token)` (or
//     `didFailToRegisterForRemoteNotificationsWithError` when no token can be kept).
//     The token is random bytes made once per program home and kept there, so its text
//     (`tokenDescription`) is the same at every launch.
//   - Payloads: `deliverRemoteNotification(payload)` hands a payload (a dictionary) to the
//     delegate's optional `didReceiveRemoteNotification(app, payload)` on the main loop;
//     tests call it directly.
//   - At launch: the program's entry turns `--push-payload FILE` into launch options with
//     `launchOptionsWithPayloadFile(FILE)` and passes them to `Application::launch`; the
//     delegate finds the payload under `kLaunchOptionsRemoteNotificationKey`.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace kit {

class PushNotifications {
 public:
  enum Type { None = 0, Badge = 1 << 0, Sound = 1 << 1, Alert = 1 << 2 };
  // Key of the launch options under which a payload given at launch lies.
  static constexpr const char* kLaunchOptionsRemoteNotificationKey = "remoteNotification";
  static constexpr size_t kTokenLength = 32;
  // Payload files larger than this are refused.
  static constexpr size_t kMaxPayloadFileBytes = 64 * 1024;

  static PushNotifications& shared();

  // Records the types and, on the main loop, hands the token to the application delegate.
  void registerForRemoteNotificationTypes(int mask);
  // The mask of the last registration (None before any).
  int enabledRemoteNotificationTypes() const;
  int registrationCount() const;

  // This program home's token: read from <home>/push-device-token, made of random bytes
  // (and written, 0600) when there is none or it is not a token. Empty when it can be
  // neither read nor kept.
  Data deviceToken();
  // The bytes described as the platform does: "<0a1b2c3d 4e5f6071 ...>", lower-case
  // hex in groups of four bytes.
  static std::string tokenDescription(const Data& token);

  // Hands a payload to the delegate's didReceiveRemoteNotification on the main loop.
  void deliverRemoteNotification(const Value& payload);

  // Reads a JSON payload file: its top level must be an object. On failure `error`
  // says why.
  static std::optional<Value> readPayloadFile(const std::string& path, std::string* error = nullptr);
  // Launch options holding `payload` under kLaunchOptionsRemoteNotificationKey.
  static Value launchOptionsWithPayload(const Value& payload);
  // Launch options from a payload file; a file that cannot be read or is not a JSON
  // object gives empty options and one error line in the log.
  static Value launchOptionsWithPayloadFile(const std::string& path);

  // Forgets the registration (tests); the token file stays where it is.
  void resetForTesting();

 private:
  PushNotifications() = default;
  mutable std::mutex mutex_;
  int types_ = None;
  int registrations_ = 0;
};

}  // namespace kit
