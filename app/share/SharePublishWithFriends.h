// The compose screen of a service with friends and an official account to follow (the
// firm's microblog, Sina Weibo): the follow-us flag is shown and acted on, and "@" picks
// friends, through the friend hooks its login hands it; every post counts in the share
// statistic under the service's code.
#pragma once

#include <memory>

#include "app/share/ShareFriendHooks.h"
#include "app/share/SharePublishBase.h"

class SharePublishWithFriends : public SharePublishBase {
 public:
  explicit SharePublishWithFriends(int statisticCode);

  // A new `Screen` (a service's compose screen) that reaches the friends library through
  // `friends`.
  template <class Screen>
  static std::shared_ptr<Screen> makeWithFriends(const ShareFriendHooks& friends) {
    auto screen = std::make_shared<Screen>();
    screen->setFriends(friends);
    return screen;
  }

  // Before the view loads: the friend hooks (empty ones until then).
  void setFriends(ShareFriendHooks friends) { friends_ = std::move(friends); }
  const ShareFriendHooks& friends() const { return friends_; }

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
  ShareFriendHooks friends_;
  int statisticCode_;
};
