// The compose screen of a service with friends and an official account to follow (the
// firm's microblog, Sina Weibo): the follow-us flag is shown and acted on, and "@" picks
// friends, through the service's friend hooks; every post counts in the share statistic
// under the service's code.
#pragma once

#include <memory>

#include "app/share/SharePublishBase.h"

class SharePublishWithFriends : public SharePublishBase {
 public:
  // `shareCode` names the service's friend hooks, `statisticCode` its share statistic.
  SharePublishWithFriends(int shareCode, int statisticCode);

  void viewDidLoad() override;
  void initAttenButtonApperence() override;
  void saveAttenStatus() override;
  void attentionUs() override;
  void btnATPress() override;
  void saveSuccessStatisticRecord(SharePhotoBase&) override;
  void saveFailedStatisticRecord(SharePhotoBase&) override;

  // Pushes `screen` over a picture of the key window on this screen's stack.
  void pushWithAnimation(std::shared_ptr<kit::ViewController> screen);

 private:
  const ShareFriendHooks& friends() const;

  int shareCode_;
  int statisticCode_;
};
