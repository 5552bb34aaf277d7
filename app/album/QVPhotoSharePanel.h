// The viewer's side of its share bar: what each share target does with the photo the
// viewer shows. The messenger and the chat app get the picture at once (prepared on the
// share queue behind the viewer's progress view); a network service opens its compose
// screen, after its login when it is not logged in; Twitter opens the platform's tweet
// sheet when a Twitter account is saved, its login page otherwise. Results of logins and
// posts come back as toasts over the viewer. Owned by the viewer; everything runs on
// the main thread except the picture preparation.
#pragma once

#include <memory>

#include "app/frame/QVTips.h"
#include "app/share/PhotoShareControl.h"
#include "app/share/ShareLoginBase.h"
#include "app/share/SharePublishBase.h"
#include "platform/media/Image.h"

class QVPhotoBaseController;
class QVPhotoDataDelegate;
class QVSquareTips;

class QVPhotoSharePanel : public PhotoShareControlProtocol,
                          public ShareLoginDelegate,
                          public SharePublishBaseDelegate,
                          public QVTipsDelegate,
                          public std::enable_shared_from_this<QVPhotoSharePanel> {
 public:
  // Share service codes of the bar's targets.
  enum Code {
    kMessenger = 1,
    kChat = 2,
    kMicroblog = 3,
    kSina = 4,
    kSocialSpace = 5,
    kRenren = 6,
    kDouban = 7,
    kChatTimeline = 8,
    kTwitter = 9,
    kFacebook = 10,
  };
  static constexpr int kNoNetworkToast = 3;
  static constexpr int kTimeOutToast = 4;
  static constexpr int kSuccessToast = 5;
  static constexpr int kWrongTokenToast = 3;

  explicit QVPhotoSharePanel(QVPhotoBaseController& viewer);
  ~QVPhotoSharePanel() override;

  // The bar, made at once.
  const std::shared_ptr<PhotoShareControl>& bar() const { return bar_; }
  // The viewer goes: later results reach nothing.
  void viewerWillGo();

  // The picture sent to the messenger, the chat app and Twitter for photo `index`: very
  // long photos at full length but at most 640 px across (tall) or 960 px high (wide),
  // every other shape as the full-screen image.
  static kit::Image ajustImageSize(QVPhotoDataDelegate& source, int index);

  // --- PhotoShareControlProtocol
  void messageYomiShare(PhotoShareControl& bar) override;
  void messageTovanuShare(PhotoShareControl& bar) override;
  void messageTovanuTimelineShare(PhotoShareControl& bar) override;
  void weiboYomiShare(PhotoShareControl&) override { networkShare(kMicroblog); }
  void weiboSinaShare(PhotoShareControl&) override { networkShare(kSina); }
  void TessalyShare(PhotoShareControl&) override { networkShare(kSocialSpace); }
  void RenRenShare(PhotoShareControl&) override { networkShare(kRenren); }
  void DoubanShare(PhotoShareControl&) override { networkShare(kDouban); }
  void FacebookShare(PhotoShareControl&) override { networkShare(kFacebook); }
  void TwitterShare(PhotoShareControl& bar) override;
  void ShareScrollBeginDrag() override;
  void ShareScrollEndDecelerate() override;

  // --- ShareLoginDelegate: a refused or failed login ends silently.
  void shareDidLogin(ShareLoginBase& login) override;
  void shareDidNotNetWork(ShareLoginBase&) override { ShareResultAnimation(kNoNetworkToast); }
  void shareDidLoginTimeOut(ShareLoginBase&) override { ShareResultAnimation(kTimeOutToast); }

  // --- SharePublishBaseDelegate
  // A post went out: a rating-prompt trigger and the success toast.
  void SharePublishSuccess(SharePublishBase&) override;
  // The service refused the stored login (now wiped): the long toast "非法token".
  void SharePublishWrongToken(SharePublishBase&) override;

  void tipsWillRemove(QVTips& tips) override;

  // A toast of `style` over the viewer, which takes no touches until it has faded.
  void ShareResultAnimation(int style);

  // What tests read.
  ShareLoginBase* shareLoginControl() const { return shareLoginControl_.get(); }
  int sharePhotoIndex() const { return sharePhotoIndex_; }
  QVTips* tipYomiVersionLow() const { return tipYomiVersionLow_.get(); }
  QVTips* tipTovanuVersionLow() const { return tipTovanuVersionLow_.get(); }
  QVSquareTips* toast() const { return toast_.get(); }

 private:
  using Sender = void (*)(const kit::Image&);
  // Prepares the current photo on the share queue and hands it to `send` there.
  void sendPicture(Sender send);
  void installYomi();
  void installTovanu();
  void showInstallTip(std::shared_ptr<QVTips>& field, int type, double x);
  void networkShare(int code);
  // Starts the service's login (the previous login object goes).
  void startLogin(int code);
  // Prepares the photo on the share queue, then presents the tweet sheet with it.
  void twitterPublish();
  // Opens the compose screen that `login` makes for the photo at sharePhotoIndex.
  void pushComposeScreen(ShareLoginBase& login);
  void animationPushPublishView(const std::shared_ptr<SharePublishBase>& screen);
  // Pushes `screen` over a snapshot of the key window, moving in from below.
  void animationPushView(const std::shared_ptr<kit::ViewController>& screen);
  // Shows `toast` over the viewer, which takes no touches until it has faded.
  void fadeToast(const std::shared_ptr<QVSquareTips>& toast);
  // The screen keeps the viewer's view from touches while something runs on it.
  void blockViewer(bool block);

  QVPhotoBaseController* viewer_;  // the owner
  std::shared_ptr<PhotoShareControl> bar_;
  std::shared_ptr<ShareLoginBase> shareLoginControl_;
  int loginCode_ = 0;
  int sharePhotoIndex_ = -1;
  std::shared_ptr<QVTips> tipYomiVersionLow_, tipTovanuVersionLow_;
  std::shared_ptr<QVSquareTips> toast_;
  std::weak_ptr<SharePublishBase> publishScreen_;
};
