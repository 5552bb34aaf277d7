/*
 * Keeps one lazily built authorization object that listens for location permission changes and
 * relays the answers to its delegate and to a notification. It also offers static checks of the
 * permission that applies to the running system version. Listener callbacks are moved onto the
 * main queue and look up the singleton again there, so an answer that arrives after
 * resetForTesting is dropped.
 */
#include "app/base/QVAuthorization.h"

#include <utility>

#include "app/base/QVDevice.h"
#include "app/base/QVSettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

using kit::AuthorizationStatus;
using kit::Permission;

namespace {
std::unique_ptr<QVAuthorization>& slot() {
  static std::unique_ptr<QVAuthorization> s;
  return s;
}
}  // namespace

QVAuthorization& QVAuthorization::authorization() {
  auto& s = slot();
  // Built on the first call. After resetForTesting, the next call builds a fresh one.
  if (!s) s.reset(new QVAuthorization());
  return *s;
}

void QVAuthorization::resetForTesting() { slot().reset(); }

QVAuthorization::QVAuthorization() {
  // A snapshot taken at construction; the code here never updates it.
  authorized = acquire();
  // The platform reports answers on the main loop, as its location manager does.
  listener_ = Permission::addListener(Permission::Kind::Location, [](AuthorizationStatus st) {
    kit::MainQueue::async([st] {
      if (slot()) slot()->locationManagerDidChangeAuthorizationStatus(st);
    });
  });
}

QVAuthorization::~QVAuthorization() { Permission::removeListener(listener_); }

AuthorizationStatus QVAuthorization::status() {
  return Permission::status(QVDevice::osVersion() == 3 ? Permission::Kind::PhotoLibrary
                                                       : Permission::Kind::Location);
}

void QVAuthorization::whenDetermined(std::function<void(bool granted)> then) {
  if (determined()) {
    then(acquire());
    return;
  }
  auto kind = QVDevice::osVersion() == 3 ? Permission::Kind::PhotoLibrary : Permission::Kind::Location;
  // The id is shared with the listener so that it can remove itself. Zero marks it as handled, so
  // a later callback does nothing.
  auto id = std::make_shared<uint64_t>(0);
  *id = Permission::addListener(kind, [id, then = std::move(then)](AuthorizationStatus st) {
    if (st == AuthorizationStatus::NotDetermined || *id == 0) return;
    Permission::removeListener(std::exchange(*id, 0));
    // The answer reaches then on the main queue, while the already-determined path runs it at once
    // on the caller's thread.
    kit::MainQueue::async([then, granted = st == AuthorizationStatus::Authorized] { then(granted); });
  });
}

bool QVAuthorization::acquire() { return status() == AuthorizationStatus::Authorized; }

bool QVAuthorization::determined() { return status() != AuthorizationStatus::NotDetermined; }

void QVAuthorization::requestAuthorization() {
  auto location = Permission::status(Permission::Kind::Location);
  // The purpose text's key depends on whether the location permission is still unanswered.
  purpose_ = kit::Bundle::localizedString(
      location == AuthorizationStatus::NotDetermined ? "locationManager_b" : "locationManager_a");
  // Otherwise only the purpose text changes; nothing is requested.
  if (location == AuthorizationStatus::NotDetermined ||
      (location == AuthorizationStatus::Denied && !Permission::locationServicesEnabled())) {
    updating_ = true;
    Permission::request(Permission::Kind::Location);
  }
}

void QVAuthorization::locationManagerDidChangeAuthorizationStatus(AuthorizationStatus st) {
  // System code 3 relays nothing, and updating_ stays as it is.
  if (QVDevice::osVersion() == 3) return;
  if (st == AuthorizationStatus::Denied || st == AuthorizationStatus::Authorized) {
    bool granted = st == AuthorizationStatus::Authorized;
    // The delegate hears only while kClickedAlbum is unset; the notification with granted is
    // posted either way.
    if (!QVSettingManager::get(setting::kClickedAlbum))
      if (auto d = delegate()) d->authorizationDetermined(granted);
    updating_ = false;
    kit::NotificationCenter::defaultCenter().post(kAuthorizationAcquire, nullptr, kit::Value(granted));
  } else if (st == AuthorizationStatus::NotDetermined &&
             QVSettingManager::get(setting::kClickedAlbum)) {
    QVSettingManager::set(setting::kClickedAlbum, false);
  }
}
