#include "app/share/SharePublishWithFriends.h"

#include "app/share/ShareFriendHooks.h"

SharePublishWithFriends::SharePublishWithFriends(int shareCode, int statisticCode)
    : shareCode_(shareCode), statisticCode_(statisticCode) {}

const ShareFriendHooks& SharePublishWithFriends::friends() const { return ShareFriendHooks::of(shareCode_); }

void SharePublishWithFriends::viewDidLoad() {
  SharePublishBase::viewDidLoad();
  initAttenButtonApperence();
}

void SharePublishWithFriends::initAttenButtonApperence() { initAttentionFrom(friends()); }
void SharePublishWithFriends::saveAttenStatus() { saveAttentionTo(friends()); }
void SharePublishWithFriends::attentionUs() { attentionUsWith(friends()); }
void SharePublishWithFriends::btnATPress() { pickFriendsWith(friends()); }

void SharePublishWithFriends::pushWithAnimation(std::shared_ptr<kit::ViewController> screen) {
  pushFriendPicker(std::move(screen));
}

void SharePublishWithFriends::saveSuccessStatisticRecord(SharePhotoBase&) {
  recordShareStatistic(statisticCode_, true);
}

void SharePublishWithFriends::saveFailedStatisticRecord(SharePhotoBase&) {
  recordShareStatistic(statisticCode_, false);
}
