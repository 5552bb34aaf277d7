/*
 * Answers each service's login state from the stored share settings only, never from the network.
 * Every check except Twitter's and Facebook's first treats a stored delay stamp as logged out,
 * then needs an access token, then an expiry not yet passed; the token and date rules differ per
 * service. The messenger and chat checks ask their SDKs instead.
 */
#include "app/share/ShareLoginStatus.h"

#include <cmath>

#include "app/base/QVSettingManager.h"
#include "app/harlune/TJApi.h"
#include "app/harlune/YomiApi.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"

namespace {

template <class T>
bool present(const SettingKey<T>& key) { return !QVSettingManager::storedValue(key).isNull(); }

bool hasText(const SettingKey<std::string>& key) {
  kit::Value v = QVSettingManager::storedValue(key);
  return v.string() && !v.string()->empty();
}

// The stored date in seconds; an absent date reads as 1970.
double dateOf(const SettingKey<kit::Value>& key) {
  kit::Value v = QVSettingManager::get(key);
  return v.date() ? v.date()->secondsSince1970 : 0;
}

}  // namespace

bool ShareLoginStatus::isYomiWeiBoLoginIn() {
  // A pending logout or an empty token fails first; an absent expiry reads as 0, so it is always
  // past.
  if (present(setting::kYomiDelayTime) || !hasText(setting::kYomiAccessToken)) return false;
  return dateOf(setting::kYomiExpireIn) >= kit::Clock::date();
}

bool ShareLoginStatus::isSinaWeiBologinIn() {
  if (present(setting::kSinaWeiboDelayTime) || !hasText(setting::kSinaAccessToken)) return false;
  // Sina's expiry is compared in whole seconds: at 1000.7 the clock floors to 1000, so an expiry
  // of 1000 still counts as logged in.
  long long now = static_cast<long long>(std::floor(kit::Clock::date()));
  return now - QVSettingManager::get(setting::kSinaExpireTime) <= 0;
}

bool ShareLoginStatus::isTessalyloginIN() {
  if (present(setting::kHarluneDelayTime) || !hasText(setting::kHarluneAccessToken)) return false;
  // Here the expiry must also be stored; an expiry equal to now still passes.
  return present(setting::kHarluneExpireationDate) &&
         dateOf(setting::kHarluneExpireationDate) >= kit::Clock::date();
}

bool ShareLoginStatus::isRenRenLoginIn() {
  if (present(setting::kRenRenDelayTime)) return false;
  // Only a stored empty string fails this token check; the expiry must lie strictly after now.
  if (QVSettingManager::storedValue(setting::kRenRenAccessToken) == kit::Value("")) return false;
  if (!present(setting::kRenRenExpirationDate)) return false;
  return dateOf(setting::kRenRenExpirationDate) > kit::Clock::date();
}

bool ShareLoginStatus::isDoubanLoginIn() {
  if (present(setting::kDoubanDelayTime)) return false;
  if (QVSettingManager::storedValue(setting::kDoubanAccessToken) == kit::Value("")) return false;
  // The token rule is the same as RenRen's, but an expiry equal to now still passes.
  return present(setting::kDoubanExpireIn) && dateOf(setting::kDoubanExpireIn) >= kit::Clock::date();
}

bool ShareLoginStatus::isTwitterLoginIn() {
  // Twitter needs both tokens non-empty and checks no delay stamp or expiry.
  return hasText(setting::kTwitterAccessToken) && hasText(setting::kTwitterSecretToken);
}

bool ShareLoginStatus::isFacebookLoginIn() {
  // Facebook is judged by its stored expiry alone, with no token or delay check.
  return present(setting::kFacebookExpireIn) && dateOf(setting::kFacebookExpireIn) >= kit::Clock::date();
}

bool ShareLoginStatus::checkYomi() { return YomiApi::isYomiInstalled() && YomiApi::isYomiSupportApi(); }

bool ShareLoginStatus::checkTovanu() {
  // Registration runs on every call, before the install and support checks.
  TJApi::registerApp(kit::Bundle::infoString(kChatAppIdKey));
  return TJApi::isTJAppInstalled() && TJApi::isTJAppSupportApi();
}
