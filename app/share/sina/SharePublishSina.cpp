/*
 * The Sina compose screen: it installs the Sina sender, turns failure codes into tips or a session
 * rejection, and wipes the stored Sina account.
 */
#include "app/share/sina/SharePublishSina.h"

#include "app/base/QVSettingManager.h"
#include "app/share/sina/SharePhotoSinaWeibo.h"

SharePublishSina::SharePublishSina() : SharePublishWithFriends(kStatisticCode) {}

void SharePublishSina::initSharePhotoClass() { replaceSender(std::make_shared<SharePhotoSinaWeibo>()); }

void SharePublishSina::SharePublishFailedWithErrorNo(int errorNo) {
  switch (errorNo) {
    case 20016:
    case 20017:
    case 20019: ShareLongResultAnimation(kTooOftenTip); break;
    // Any other code goes to rejectLoginOrFail, with 21327 and 21332 as the codes that reject the
    // session.
    default: rejectLoginOrFail(errorNo, {21327, 21332});
  }
}

void SharePublishSina::RemoveUserInfo() {
  for (const auto* key : {&setting::kSinaWeiboUserId, &setting::kSinaAccessToken, &setting::kSinaWeiboUserName})
    QVSettingManager::set(*key, std::string());
  // The expiry is an integer setting, so it is reset to 0 rather than to an empty string.
  QVSettingManager::set(setting::kSinaExpireTime, 0);
  QVSettingManager::set(setting::kSinaWeiboFriendlist, kit::Value());
  QVSettingManager::set(setting::kSinaWeiboDelayTime, kit::Value());
}
