#include "app/share/harlune/SharePublishYomiWeibo.h"

#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/frame/QVButton.h"
#include "app/share/harlune/SharePhotoYomiWeibo.h"
#include "app/share/harlune/YomiWeiboFriends.h"

void SharePublishYomiWeibo::viewDidLoad() {
  SharePublishBase::viewDidLoad();
  initAttenButtonApperence();
}

void SharePublishYomiWeibo::initSharePhotoClass() { replaceSender(std::make_shared<SharePhotoYomiWeibo>()); }

void SharePublishYomiWeibo::initAttenButtonApperence() {
  // Without the friends library the account's attention cannot be known: no flag.
  if (auto& status = YomiWeiboFriends::attentionStatus()) showAttentionStatus(status());
}

void SharePublishYomiWeibo::saveAttenStatus() {
  if (auto& save = YomiWeiboFriends::saveAttentionStatus()) save(btnAtten()->tag() == kAttenTicked ? 1 : 3);
}

void SharePublishYomiWeibo::attentionUs() {
  if (btnAtten()->isHidden()) return;  // no flag shown: nothing was asked
  int tag = btnAtten()->tag();
  if (tag == kAttenTicked) {
    if (auto& follow = YomiWeiboFriends::follow()) follow();
  } else if (tag == kAttenUnticked) {
    if (auto& save = YomiWeiboFriends::saveAttentionStatus()) save(3);
  }
}

void SharePublishYomiWeibo::btnATPress() {
  auto& make = YomiWeiboFriends::makePicker();
  if (!make) return;
  if (auto picker = make(this)) pushWithAnimation(std::move(picker));
}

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
