// The recommend-to-friends page: tells friends about the app as a link message through
// the firm's chat app or messenger, or as a post on Sina Weibo or the firm's microblog
// through their recommend compose screens (logging in first when needed). Leaving
// records how often each row was used.
#pragma once

#include <memory>

#include "app/frame/QVViewController.h"
#include "app/share/ShareLoginBase.h"
#include "app/share/SharePublishBase.h"

namespace kit {
class ScrollView;
}
class QVButton;
class QVImageView;
class QVLabelButton;
class QVTopBar;

class QVSettingShareToFriend : public QVViewController, public ShareLoginDelegate, public SharePublishBaseDelegate {
 public:
  static constexpr const char* kMessageDescription = "如画般的艺术滤镜和超完美的美肤美容效果！";
  static constexpr const char* kChatTitle = "Vistrel-相机艺术家";
  static constexpr const char* kMessengerTitle = "Vistrel-艺术相机";
  static constexpr const char* kPictureName = "logo120px.png";
  // Info.plist key of the product's store page, the link of the message.
  static constexpr const char* kStorePageKey = "AppStorePageURL";

  QVSettingShareToFriend();
  ~QVSettingShareToFriend() override;

  void viewDidLoad() override;
  void reloadData();
  void btnBackPressed();

  void messageTovanuShare();
  void messageYomiShare();
  void weiboSinaShare();
  void weiboYomiShare();

  void shareDidLogin(ShareLoginBase& login) override;
  void shareDidNotNetWork(ShareLoginBase&) override;
  void shareDidLoginTimeOut(ShareLoginBase&) override;
  void SharePublishSuccess(SharePublishBase&) override;
  void SharePublishWrongToken(SharePublishBase&) override;

  int sinaCount() const { return sinaCount_; }
  int hlCount() const { return hlCount_; }
  int yomiCount() const { return yomiCount_; }
  int pallowinCount() const { return pallowinCount_; }
  // Rows 0..3: chat, messenger, Sina Weibo, the firm's microblog.
  QVButton* rowButton(int row) const { return rows_[size_t(row)].get(); }
  QVImageView* rowIcon(int row) const { return icons_[size_t(row)].get(); }
  QVLabelButton* backButton() const { return backButton_.get(); }
  ShareLoginBase* shareLoginControl() const { return shareLoginControl_.get(); }

 private:
  void weiboShare(int service, int& count);
  void animationPushPublishView(const std::shared_ptr<SharePublishBase>& screen);
  void installTips(int style);
  void shareResultAnimation(int style);

  std::shared_ptr<QVTopBar> topBar_;
  std::shared_ptr<QVLabelButton> backButton_;
  std::shared_ptr<kit::ScrollView> scroll_;
  std::shared_ptr<QVButton> rows_[4];
  std::shared_ptr<QVImageView> icons_[4];
  std::shared_ptr<ShareLoginBase> shareLoginControl_;
  std::shared_ptr<SharePublishBase> publishScreen_;
  int sinaCount_ = 0, hlCount_ = 0, yomiCount_ = 0, pallowinCount_ = 0;
};
