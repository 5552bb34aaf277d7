// User permissions the platform asks for (photo library, location), as a settable
// status with change listeners. A desktop has no system prompt: a request of an
// unanswered permission is answered on the main loop with the configured answer
// (granted unless set otherwise), the way a user tapping "allow" would. Answers are
// remembered in $QV_HOME/permissions.plist, as the system remembers them.
#pragma once

#include <functional>
#include <string>

namespace kit {

enum class AuthorizationStatus : int {
  NotDetermined = 0,
  Restricted = 1,
  Denied = 2,
  Authorized = 3,
};

class Permission {
 public:
  enum class Kind { PhotoLibrary, Location };
  using Listener = std::function<void(AuthorizationStatus)>;

  static AuthorizationStatus status(Kind kind);
  // Sets the status (the user answered, or a test). Listeners hear a change on the
  // calling thread; an unchanged status notifies nobody.
  static void setStatus(Kind kind, AuthorizationStatus status);
  // Asks the user when unanswered: the answer arrives on the main loop through
  // setStatus. Answered permissions are not asked again.
  static void request(Kind kind);
  // What a request answers (tests: a user who denies).
  static void setRequestAnswer(Kind kind, AuthorizationStatus answer);

  // Whether the location service as a whole is switched on (default on).
  static bool locationServicesEnabled();
  static void setLocationServicesEnabled(bool on);

  // Listener registration; remove with the returned id.
  static uint64_t addListener(Kind kind, Listener listener);
  static void removeListener(uint64_t id);

  // Forgets statuses, answers and listeners, and re-reads the stored answers (tests).
  static void reset();
};

}  // namespace kit
