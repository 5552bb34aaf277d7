#include "app/share/ShareLoginStatus.h"

#include <cmath>

#include "app/base/QVSettingManager.h"
#include "app/harlune/TJApi.h"
#include "app/harlune/YomiApi.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"

namespace {

bool present(const std::string& key) { return !QVSettingManager::getShareDefaults(key).isNull(); }

bool hasText(const std::string& key) {
  kit::Value v = QVSettingManager::getShareDefaults(key);
  return v.string() && !v.string()->empty();
}

// The stored date in seconds; an absent date reads as 1970.
double dateOf(const std::string& key) {
  kit::Value v = QVSettingManager::getShareDefaults(key);
  return v.date() ? v.date()->secondsSince1970 : 0;
}

}  // namespace

bool ShareLoginStatus::isYomiWeiBoLoginIn() {
  if (present("share_YomiDelayTime") || !hasText("share_YomiAccessToken")) return false;
  return dateOf("share_YomiExpireIn") >= kit::Clock::date();
}

bool ShareLoginStatus::isSinaWeiBologinIn() {
  if (present("share_SinaWeibo_DelayTime") || !hasText("share_SinaAccessToken")) return false;
  long long now = static_cast<long long>(std::floor(kit::Clock::date()));
  return now - QVSettingManager::getShareDefaults("share_SinaExpireTime").toInt() <= 0;
}

bool ShareLoginStatus::isTessalyloginIN() {
  if (present("share_Harlune_DelayTime") || !hasText("share_Harlune_AccessToken")) return false;
  return present("share_Harlune_ExpireationDate") &&
         dateOf("share_Harlune_ExpireationDate") >= kit::Clock::date();
}

bool ShareLoginStatus::isRenRenLoginIn() {
  if (present("share_RenRenDelayTime")) return false;
  if (QVSettingManager::getShareDefaults("share_RenRenAccessToken") == kit::Value("")) return false;
  if (!present("share_RenRenExpirationDate")) return false;
  return dateOf("share_RenRenExpirationDate") > kit::Clock::date();
}

bool ShareLoginStatus::isDoubanLoginIn() {
  if (present("share_DoubanDelayTime")) return false;
  if (QVSettingManager::getShareDefaults("share_DoubanAccessToken") == kit::Value("")) return false;
  return present("share_DoubanExpireIn") && dateOf("share_DoubanExpireIn") >= kit::Clock::date();
}

bool ShareLoginStatus::isTwitterLoginIn() {
  return hasText("share_TwitterAccessToken") && hasText("share_TwitterSecretToken");
}

bool ShareLoginStatus::isFacebookLoginIn() {
  return present("share_FacebookExpireIn") && dateOf("share_FacebookExpireIn") >= kit::Clock::date();
}

bool ShareLoginStatus::checkYomi() { return YomiApi::isYomiInstalled() && YomiApi::isYomiSupportApi(); }

bool ShareLoginStatus::checkTovanu() {
  TJApi::registerApp(kit::Bundle::infoString(kChatAppIdKey));
  return TJApi::isTJAppInstalled() && TJApi::isTJAppSupportApi();
}
