#include "app/share/harlune/SharePublishYomiWeibo.h"

#include "app/base/QVSettingManager.h"
#include "app/share/harlune/SharePhotoYomiWeibo.h"
#include "app/share/harlune/ShareLoginYomiWeibo.h"

SharePublishYomiWeibo::SharePublishYomiWeibo()
    : SharePublishWithFriends(ShareLoginYomiWeibo::kShareCode, kStatisticCode) {}

void SharePublishYomiWeibo::initSharePhotoClass() { replaceSender(std::make_shared<SharePhotoYomiWeibo>()); }

void SharePublishYomiWeibo::SharePublishFailedWithErrorNo(int errorNo) { rejectLoginOrFail(errorNo, {36, 37, 38}); }

void SharePublishYomiWeibo::RemoveUserInfo() {
  for (const char* key : {"share_YomiAccessSecret", "share_YomiWeiboUserId", "share_YomiAccessToken",
                          "share_YomiWeiboName", "share_YomiWeiboNick"})
    QVSettingManager::setShareDefaultsWithStringValue(key, std::string());
  QVSettingManager::setShareDefaultsWithValue("share_YomiWeiboFriendlist", kit::Value());
}
