#include "app/share/harlune/SharePublishTessaly.h"

#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/frame/QVButton.h"
#include "app/share/harlune/SharePhotoTessaly.h"

void SharePublishTessaly::viewDidLoad() {
  SharePublishBase::viewDidLoad();
  btnAT()->setHidden(true);
  btnTopic()->setHidden(true);
}

void SharePublishTessaly::initSharePhotoClass() { replaceSender(std::make_shared<SharePhotoTessaly>()); }

void SharePublishTessaly::saveSuccessStatisticRecord(SharePhotoBase&) {
  Statistics::instance().addActionRecorder(ShareRecorder(kStatisticCode, 1));
}

void SharePublishTessaly::saveFailedStatisticRecord(SharePhotoBase&) {
  Statistics::instance().addActionRecorder(ShareRecorder(kStatisticCode, 0));
}

void SharePublishTessaly::SharePublishFailedWithErrorNo(int errorNo) {
  if (errorNo == 100013 || errorNo == 100015) rejectLogin();
  else SharePublishBase::SharePublishFailedWithErrorNo(errorNo);
}

void SharePublishTessaly::RemoveUserInfo() {
  for (const char* key : {"share_Harlune_AccessToken", "share_Harlune_AppId", "share_Harlune_OpenId",
                          "share_Harlune_NickName"})
    QVSettingManager::setShareDefaultsWithStringValue(key, std::string());
  QVSettingManager::setShareDefaultsWithValue("share_Harlune_ExpireationDate", kit::Value());
  QVSettingManager::setShareDefaultsWithValue("share_Harlune_DelayTime", kit::Value());
}
