// The photo-library permission: whether the user has answered and granted it, asking
// for it, and broadcasting the answer as "authorizationAcquire" (user info: the BOOL
// granted) for the album data. On the newest system version the answer reaches the
// album through the photo library itself, so this object passes nothing on there.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Permission.h"

inline constexpr const char* kAuthorizationAcquire = "authorizationAcquire";

class QVAuthorizationDelegate {
 public:
  virtual ~QVAuthorizationDelegate() = default;
  virtual void authorizationDetermined(bool granted) = 0;
};

class QVAuthorization {
 public:
  static QVAuthorization& authorization();
  // The status is "granted" / anything but "not answered".
  static bool acquire();
  static bool determined();
  // The permission status this system version goes by (photo library on code 3,
  // the location service's otherwise).
  static kit::AuthorizationStatus status();
  // Runs `then` with whether access was granted once that permission has been answered:
  // at once when it has been, else on the main loop when the answer comes.
  static void whenDetermined(std::function<void(bool granted)> then);

  // Asks for access when the location permission is unanswered (or denied while the
  // location service is off).
  void requestAuthorization();
  // The answer arrives (from the platform's listener, or directly in tests).
  void locationManagerDidChangeAuthorizationStatus(kit::AuthorizationStatus status);

  void setDelegate(std::weak_ptr<QVAuthorizationDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<QVAuthorizationDelegate> delegate() const { return delegate_.lock(); }

  // The purpose text shown with the system's question.
  const std::string& purpose() const { return purpose_; }
  // True while location updates run (between a request and an answer).
  bool updatingLocation() const { return updating_; }
  bool authorized = false;

  // Tests: drops the singleton.
  static void resetForTesting();
  ~QVAuthorization();

 private:
  QVAuthorization();
  std::weak_ptr<QVAuthorizationDelegate> delegate_;
  std::string purpose_;
  bool updating_ = false;
  uint64_t listener_ = 0;
};
