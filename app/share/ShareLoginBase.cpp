/*
 * Implements the delayed logout. stampLogout stores the current time under the service's key and
 * reports the logout; resumeDelayedLogin takes a fresh stamp back, and otherwise commits every
 * pending logout.
 */
#include "app/share/ShareLoginBase.h"

#include "app/base/QVSettingManager.h"
#include "platform/foundation/RunLoop.h"

bool ShareLoginBase::resumeDelayedLogin(const SettingKey<kit::Value>& stampKey) {
  kit::Value stamp = QVSettingManager::get(stampKey);
  // With a stamp at 100.0 s, a login at 100.6 s resumes and a login at 101.2 s commits.
  if (auto* date = stamp.date();
      date && date->secondsSince1970 + kDelayedLogoutWindow > kit::Clock::date()) {
    QVSettingManager::set(stampKey, kit::Value());
    if (delegate_) delegate_->shareDidLogin(*this);
    return true;
  }
  QVSettingManager::clearDelayLogin();
  return false;
}

void ShareLoginBase::stampLogout(const SettingKey<kit::Value>& stampKey) {
  QVSettingManager::set(stampKey, kit::Value(kit::Date{kit::Clock::date()}));
  if (delegate_) delegate_->shareDidLogout(*this);
}
