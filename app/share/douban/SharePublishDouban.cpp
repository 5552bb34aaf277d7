#include "app/share/douban/SharePublishDouban.h"

#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/frame/QVButton.h"
#include "app/share/douban/SharePhotoDouban.h"
#include "platform/foundation/Bundle.h"

void SharePublishDouban::viewDidLoad() {
  SharePublishBase::viewDidLoad();
  btnAT()->setHidden(true);
  btnTopic()->setHidden(false);
}

void SharePublishDouban::initSharePhotoClass() { replaceSender(std::make_shared<SharePhotoDouban>()); }

std::string SharePublishDouban::defineShareTypeName() { return kit::Bundle::localizedString("豆瓣广播"); }

void SharePublishDouban::saveSuccessStatisticRecord(SharePhotoBase&) {
  Statistics::instance().addActionRecorder(ShareRecorder(kServiceCode, 1));
}

void SharePublishDouban::saveFailedStatisticRecord(SharePhotoBase&) {
  Statistics::instance().addActionRecorder(ShareRecorder(kServiceCode, 0));
}

void SharePublishDouban::SharePublishFailedWithErrorNo(int errorNo) {
  if (errorNo == 103 || errorNo == 401 || errorNo == 403) rejectLogin();
  else SharePublishBase::SharePublishFailedWithErrorNo(errorNo);
}

void SharePublishDouban::RemoveUserInfo() {
  QVSettingManager::setShareDefaultsWithStringValue("share_DoubanAccessToken", "");
  QVSettingManager::setShareDefaultsWithValue("share_DoubanExpireIn", kit::Value());
  QVSettingManager::setShareDefaultsWithValue("share_DoubanDelayTime", kit::Value());
}
