#include "app/share/sina/SharePublishSina.h"

#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/share/ShareFriendHooks.h"
#include "app/share/sina/SharePhotoSinaWeibo.h"
#include "app/share/sina/ShareLoginSina.h"

namespace {

const ShareFriendHooks& friends() { return ShareFriendHooks::of(ShareLoginSina::kShareCode); }

}  // namespace

void SharePublishSina::viewDidLoad() {
  SharePublishBase::viewDidLoad();
  initAttenButtonApperence();
}

void SharePublishSina::initSharePhotoClass() { replaceSender(std::make_shared<SharePhotoSinaWeibo>()); }
void SharePublishSina::initAttenButtonApperence() { initAttentionFrom(friends()); }
void SharePublishSina::saveAttenStatus() { saveAttentionTo(friends()); }
void SharePublishSina::attentionUs() { attentionUsWith(friends()); }
void SharePublishSina::btnATPress() { pickFriendsWith(friends()); }

void SharePublishSina::pushWithAnimation(std::shared_ptr<kit::ViewController> screen) {
  pushFriendPicker(std::move(screen));
}

void SharePublishSina::saveSuccessStatisticRecord(SharePhotoBase&) {
  Statistics::instance().addActionRecorder(ShareRecorder(kStatisticCode, 1));
}

void SharePublishSina::saveFailedStatisticRecord(SharePhotoBase&) {
  Statistics::instance().addActionRecorder(ShareRecorder(kStatisticCode, 0));
}

void SharePublishSina::SharePublishFailedWithErrorNo(int errorNo) {
  switch (errorNo) {
    case 21327:
    case 21332: rejectLogin(); break;
    case 20016:
    case 20017:
    case 20019: ShareLongResultAnimation(kTooOftenTip); break;
    default: SharePublishBase::SharePublishFailedWithErrorNo(errorNo);
  }
}

void SharePublishSina::RemoveUserInfo() {
  for (const char* key : {ShareLoginSina::kUserIdKey, ShareLoginSina::kAccessTokenKey, ShareLoginSina::kUserNameKey})
    QVSettingManager::setShareDefaultsWithStringValue(key, std::string());
  QVSettingManager::setShareDefaultsWithIntValue(ShareLoginSina::kExpireTimeKey, 0);
  QVSettingManager::setShareDefaultsWithValue(ShareLoginSina::kFriendListKey, kit::Value());
  QVSettingManager::setShareDefaultsWithValue(ShareLoginSina::kDelayTimeKey, kit::Value());
}
