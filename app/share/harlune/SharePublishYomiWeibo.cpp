/*
 * The microblog compose screen on SharePublishWithFriends. It gives the base kStatisticCode, uses
 * SharePhotoYomiWeibo as the sender, and passes the three rejected-token codes to
 * rejectLoginOrFail.
 */
#include "app/share/harlune/SharePublishYomiWeibo.h"

#include "app/base/QVSettingManager.h"
#include "app/share/harlune/SharePhotoYomiWeibo.h"

SharePublishYomiWeibo::SharePublishYomiWeibo() : SharePublishWithFriends(kStatisticCode) {}

void SharePublishYomiWeibo::initSharePhotoClass() { replaceSender(std::make_shared<SharePhotoYomiWeibo>()); }

void SharePublishYomiWeibo::SharePublishFailedWithErrorNo(int errorNo) { rejectLoginOrFail(errorNo, {36, 37, 38}); }

void SharePublishYomiWeibo::RemoveUserInfo() {
  for (const auto* key : {&setting::kYomiAccessSecret, &setting::kYomiWeiboUserId, &setting::kYomiAccessToken,
                          &setting::kYomiWeiboName, &setting::kYomiWeiboNick})
    QVSettingManager::set(*key, std::string());
  // The friend list is cleared with an empty Value, as the login does, not with an empty string.
  QVSettingManager::set(setting::kYomiWeiboFriendlist, kit::Value());
}
