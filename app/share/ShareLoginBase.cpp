#include "app/share/ShareLoginBase.h"

#include "app/base/QVSettingManager.h"
#include "platform/foundation/RunLoop.h"

bool ShareLoginBase::resumeDelayedLogin(const std::string& stampKey) {
  kit::Value stamp = QVSettingManager::getShareDefaults(stampKey);
  if (auto* date = stamp.date();
      date && date->secondsSince1970 + kDelayedLogoutWindow > kit::Clock::date()) {
    QVSettingManager::setShareDefaultsWithValue(stampKey, kit::Value());
    if (delegate_) delegate_->shareDidLogin(*this);
    return true;
  }
  QVSettingManager::clearDelayLogin();
  return false;
}

void ShareLoginBase::stampLogout(const std::string& stampKey) {
  QVSettingManager::setShareDefaultsWithValue(stampKey, kit::Value(kit::Date{kit::Clock::date()}));
  if (delegate_) delegate_->shareDidLogout(*this);
}
