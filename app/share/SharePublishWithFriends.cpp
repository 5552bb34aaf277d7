/*
 * Routes the follow-us flag (showing, saving and acting on it) and the "@" button through the
 * base's hook helpers, using the stored friend hooks. Each post's outcome is recorded under the
 * code given at construction.
 */
#include "app/share/SharePublishWithFriends.h"

SharePublishWithFriends::SharePublishWithFriends(int statisticCode) : statisticCode_(statisticCode) {}

void SharePublishWithFriends::viewDidLoad() {
  // The base builds the flag in its viewDidLoad, and it is null before that, so the flag is set up
  // only afterwards.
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
