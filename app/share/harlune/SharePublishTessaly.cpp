/*
 * Configures the social-space compose screen on SharePublishBase. After the base view loads, it
 * hides the mention and topic buttons. It uses SharePhotoTessaly as the sender, records statistics
 * under kStatisticCode, and passes the two rejected-token codes to rejectLoginOrFail.
 */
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
  // The string keys are set to empty strings. The expiry and delay time hold non-string values, so
  // they are reset to an empty Value below.
  for (const auto* key : {&setting::kHarluneAccessToken, &setting::kHarluneAppId, &setting::kHarluneOpenId,
                          &setting::kHarluneNickName})
    QVSettingManager::set(*key, std::string());
  QVSettingManager::set(setting::kHarluneExpireationDate, kit::Value());
  QVSettingManager::set(setting::kHarluneDelayTime, kit::Value());
}
