// The page of one usage tip: its web page, and a share button on the bottom bar that
// slides up a bar of four ways to pass the tip on (the messenger, the chat app, the
// firm's microblog, Sina Weibo). Leaving records how often the share bar was opened.
#pragma once

#include <memory>

#include "app/frame/QVWebPageViewController.h"
#include "app/services/QVSkillsData.h"
#include "app/share/ShareLoginBase.h"
#include "app/share/SharePublishBase.h"
#include "app/share/PhotoShareControl.h"
#include "platform/media/Image.h"

class QVSkillDetailPageViewController : public QVWebPageViewController,
                                        public ShareLoginDelegate,
                                        public SharePublishBaseDelegate,
                                        public PhotoShareControlProtocol {
 public:
  static constexpr double kSlideDuration = 0.25;
  static constexpr double kBarTravel = 100;
  static constexpr const char* kNewsTitle = "Vistrel使用技巧";

  explicit QVSkillDetailPageViewController(QVSkillInfo info);
  ~QVSkillDetailPageViewController() override;

  void setThumbImage(const kit::Image& image) { thumbImage_ = image; }
  const kit::Image& thumbImage() const { return thumbImage_; }
  const QVSkillInfo& skillInfo() const { return skillInfo_; }

  void viewDidLoad() override;
  void backToFather() override;

  void btnSharePress();
  void doSharePress();
  void switchShareControl(bool show);
  PhotoShareControl* shareControl() const { return shareControl_.get(); }
  QVButton* shareButton() const { return shareButton_.get(); }
  int shareButtonTime() const { return shareButtonTime_; }
  bool isIgNoreEvents() const { return isIgNoreEvents_; }
  ShareLoginBase* shareLoginControl() const { return shareLoginControl_.get(); }

  // The share bar.
  void messageYomiShare(PhotoShareControl&) override;
  void messageTovanuShare(PhotoShareControl&) override;
  void messageTovanuTimelineShare(PhotoShareControl&) override {}
  void weiboYomiShare(PhotoShareControl&) override;
  void weiboSinaShare(PhotoShareControl&) override;
  void TessalyShare(PhotoShareControl&) override {}
  void RenRenShare(PhotoShareControl&) override {}
  void DoubanShare(PhotoShareControl&) override {}
  void TwitterShare(PhotoShareControl&) override {}
  void FacebookShare(PhotoShareControl&) override {}
  void ShareScrollBeginDrag() override {}
  void ShareScrollEndDecelerate() override {}

  void shareDidLogin(ShareLoginBase& login) override;
  void shareDidNotNetWork(ShareLoginBase&) override;
  void shareDidLoginTimeOut(ShareLoginBase&) override;
  void SharePublishSuccess(SharePublishBase&) override;
  void SharePublishWrongToken(SharePublishBase&) override;

  // The compose screen pushed last (for tests; null before any).
  SharePublishBase* publishScreen() const { return publishScreen_.get(); }

 private:
  void weiboShare(int service);
  void animationPushPublishView(const std::shared_ptr<SharePublishBase>& screen);
  void shareResultAnimation(int style);

  std::shared_ptr<PhotoShareControl> shareControl_;
  std::shared_ptr<QVButton> shareButton_;
  bool isIgNoreEvents_ = false;
  int shareButtonTime_ = 0;
  std::shared_ptr<ShareLoginBase> shareLoginControl_;
  std::shared_ptr<SharePublishBase> publishScreen_;
  kit::Image thumbImage_;
  QVSkillInfo skillInfo_;
};
