#include "app/share/harlune/SharePublishTessaly.h"

#include "app/base/QVSettingManager.h"
#include "app/frame/QVButton.h"
#include "app/share/harlune/SharePhotoTessaly.h"

void SharePublishTessaly::viewDidLoad() {
  SharePublishBase::viewDidLoad();
  btnAT()->setHidden(true);
  btnTopic()->setHidden(true);
}

void SharePublishTessaly::initSharePhotoClass() { replaceSender(std::make_shared<SharePhotoTessaly>()); }

void SharePublishTessaly::saveSuccessStatisticRecord(SharePhotoBase&) { recordShareStatistic(kStatisticCode, true); }

void SharePublishTessaly::saveFailedStatisticRecord(SharePhotoBase&) { recordShareStatistic(kStatisticCode, false); }

void SharePublishTessaly::SharePublishFailedWithErrorNo(int errorNo) {
  rejectLoginOrFail(errorNo, {100013, 100015});
}

void SharePublishTessaly::RemoveUserInfo() {
  for (const char* key : {"share_Harlune_AccessToken", "share_Harlune_AppId", "share_Harlune_OpenId",
                          "share_Harlune_NickName"})
    QVSettingManager::setShareDefaultsWithStringValue(key, std::string());
  QVSettingManager::setShareDefaultsWithValue("share_Harlune_ExpireationDate", kit::Value());
  QVSettingManager::setShareDefaultsWithValue("share_Harlune_DelayTime", kit::Value());
}
