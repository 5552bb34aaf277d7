#include "app/share/harlune/SharePublishYomiWeibo.h"

#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/share/ShareFriendHooks.h"
#include "app/share/harlune/SharePhotoYomiWeibo.h"
#include "app/share/harlune/ShareLoginYomiWeibo.h"

namespace {

const ShareFriendHooks& friends() { return ShareFriendHooks::of(ShareLoginYomiWeibo::kShareCode); }

}  // namespace

void SharePublishYomiWeibo::viewDidLoad() {
  SharePublishBase::viewDidLoad();
  initAttenButtonApperence();
}

void SharePublishYomiWeibo::initSharePhotoClass() { replaceSender(std::make_shared<SharePhotoYomiWeibo>()); }
void SharePublishYomiWeibo::initAttenButtonApperence() { initAttentionFrom(friends()); }
void SharePublishYomiWeibo::saveAttenStatus() { saveAttentionTo(friends()); }
void SharePublishYomiWeibo::attentionUs() { attentionUsWith(friends()); }
void SharePublishYomiWeibo::btnATPress() { pickFriendsWith(friends()); }

void SharePublishYomiWeibo::pushWithAnimation(std::shared_ptr<kit::ViewController> screen) {
  pushFriendPicker(std::move(screen));
}

void SharePublishYomiWeibo::saveSuccessStatisticRecord(SharePhotoBase&) {
  Statistics::instance().addActionRecorder(ShareRecorder(kStatisticCode, 1));
}

void SharePublishYomiWeibo::saveFailedStatisticRecord(SharePhotoBase&) {
  Statistics::instance().addActionRecorder(ShareRecorder(kStatisticCode, 0));
}

void SharePublishYomiWeibo::SharePublishFailedWithErrorNo(int errorNo) {
  if (errorNo == 36 || errorNo == 37 || errorNo == 38) rejectLogin();
  else SharePublishBase::SharePublishFailedWithErrorNo(errorNo);
}

void SharePublishYomiWeibo::RemoveUserInfo() {
  for (const char* key : {"share_YomiAccessSecret", "share_YomiWeiboUserId", "share_YomiAccessToken",
                          "share_YomiWeiboName", "share_YomiWeiboNick"})
    QVSettingManager::setShareDefaultsWithStringValue(key, std::string());
  QVSettingManager::setShareDefaultsWithValue("share_YomiWeiboFriendlist", kit::Value());
}
