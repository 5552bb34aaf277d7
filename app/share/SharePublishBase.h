// The compose-and-publish screen of every network share service: the picture as a
// thumbnail, an editable text preset with a default, a counter of what is left under
// the service's limit, optional "@" (mention) and "#" (topic) buttons and an optional
// follow-us flag. "分享" hands one message to the service's sender and waits behind a
// shield and a spinner. Success closes the screen and tells the opener; a rejected login
// wipes the stored account and closes it; any other failure is shown here and the screen
// stays open for another try with a fresh sender.
//
// A service specialises the screen through the virtual "template" operations below
// (title, limit, counting, sender, tag, follow flag, statistics, failure codes).
//
// Opening it (the photo viewer):
//   auto screen = login->createSharePhotoBase();
//   screen->setDelegate(this);
//   screen->setImage(album->imageAtIndex(index));
//   screen->setImageFromAlbumWithIndex(album, index);
//   // push it on the navigation stack
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "app/frame/QVViewController.h"
#include "app/share/ShareFriendPickerDelegate.h"
#include "app/share/SharePhotoBase.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "platform/ui/TextField.h"

class QVButton;
class QVImageView;
class QVLabel;
class QVLabelButton;
class QVPhotoDataDelegate;
class QVProgressView;
class QVTopBar;
class SharePublishBase;
struct ShareFriendHooks;

namespace kit {
class Button;
class Control;
}  // namespace kit

// What the screen tells its opener; every operation is optional. Failures other than a
// rejected login are handled by the screen itself.
class SharePublishBaseDelegate {
 public:
  virtual ~SharePublishBaseDelegate() = default;
  // The post went out; sent after the success statistic, before the screen closes.
  virtual void SharePublishSuccess(SharePublishBase&) {}
  // The user left with "取消".
  virtual void SharePublishCancel(SharePublishBase&) {}
  // The service rejected the stored login; sent after the account was wiped, before the
  // screen closes.
  virtual void SharePublishWrongToken(SharePublishBase&) {}
};

class SharePublishBase : public QVViewController,
                         public SharePhotoDelegate,
                         public ShareFriendPickerDelegate,
                         public kit::TextViewDelegate {
 public:
  // The follow-us flag's states (its tag).
  enum AttenTag { kAttenUnticked = 1, kAttenTicked = 2, kAttenFollowing = 3 };
  // Delay between the tap on "分享" and preparing an album photo, so that the shield
  // and the spinner are on screen before that work starts.
  static constexpr double kAlbumPrepareDelay = 0.1;
  static constexpr int kDefaultMaxChars = 140;
  // The panel's stretch insets (top, left, bottom, right).
  static constexpr double kPanelCapTop = 120, kPanelCapLeft = 130, kPanelCapBottom = 51, kPanelCapRight = 20;
  static constexpr double kThumbnailSide = 94;
  // Where the tips and the spinner stand on the topmost window.
  static constexpr double kTipCenterX = 160, kTipCenterY = 240;
  // The shield covers everything below the top bar's buttons.
  static constexpr double kShieldTop = 50;
  // Tip styles.
  static constexpr int kSendingStyle = 3;
  static constexpr int kFailedTip = 2;
  static constexpr int kNoNetworkTip = 3;

  SharePublishBase();
  ~SharePublishBase() override;

  // ---- Set by the opener before the screen is pushed
  SharePublishBaseDelegate* delegate() const { return delegate_; }
  void setDelegate(SharePublishBaseDelegate* delegate) { delegate_ = delegate; }  // not owned
  // The picture shown and, unless it comes from the album, sent.
  const kit::Image& image() const { return image_; }
  void setImage(const kit::Image& image) { image_ = image; }
  // The picture is photo `index` of the album: what is sent is chosen at publish time.
  void setImageFromAlbumWithIndex(std::shared_ptr<QVPhotoDataDelegate> source, int index);
  const std::string& defaultContent() const { return defaultContent_; }
  void setDefaultContent(const std::string& text) { defaultContent_ = text; }
  const std::string& strComeFrom() const { return strComeFrom_; }
  void setStrComeFrom(const std::string& text) { strComeFrom_ = text; }

  // ---- Template operations: a service overrides those it needs
  // Drops the current sender and makes the service's (see replaceSender).
  virtual void initSharePhotoClass() {}
  // The top bar's title.
  virtual std::string defineShareTypeName() { return ""; }
  // The text's limit in the service's units.
  virtual int getMaxCharsCount() { return kDefaultMaxChars; }
  // The length of a text in the service's units (UTF-16 code units here).
  virtual int textLength(const std::string& text);
  // The tag appended to a post: "#来自Vistrel#" when the Info key "PublishTag" is true,
  // else "QV Test".
  virtual std::string comeFromText();
  // The text posted: the text and the tag, or the text alone when both together would
  // reach the limit.
  virtual std::string sendText();
  // The text preset into the editor.
  virtual std::string DefaultText() { return ""; }
  // Shows and sets the follow-us flag from the stored attention status (see
  // showAttentionStatus); nothing here, the flag stays hidden.
  virtual void initAttenButtonApperence() {}
  // Acts on the follow-us flag when publishing.
  virtual void attentionUs() {}
  // Stores the flag's state after the user toggled it.
  virtual void saveAttenStatus() {}
  // Opens the friend picker (see pushFriendPicker).
  virtual void btnATPress() {}
  virtual void saveSuccessStatisticRecord(SharePhotoBase& sender) {}
  virtual void saveFailedStatisticRecord(SharePhotoBase& sender) {}
  // Reacts to a failure code of the service: the "发送失败" tip here; a service turns
  // its rejected-login codes into rejectLogin().
  virtual void SharePublishFailedWithErrorNo(int errorNo);
  // Wipes the service's stored account.
  virtual void RemoveUserInfo() {}

  // ---- Actions
  void publishWeibo();        // "分享"
  void stopSendAndCancel();   // "取消"
  void btnTopicPress();       // "#": "##" at the cursor, the cursor between them
  void btnAttenPress();       // the follow-us flag
  // Refreshes the counter and whether "分享" may be tapped.
  void calculateTextLength();
  // Chooses fullImage from the album photo's size.
  void ajustImageSize();
  // Prepares the album photo and hands the message to the sender.
  void initPublishDataInThread(const std::string& text);
  // Back to editing after a failure, with a fresh sender.
  void rePrepairPublishStatus();
  // Takes the shield and the spinner away.
  void removeShadow();
  // Closes the screen: shield and spinner away, the sender let go, the screen popped.
  void viewCancel();
  // The "无网络" tip.
  void SharePublishNetDidNotWork();
  // A square tip of `style` centred on the topmost window; it fades out by itself.
  void ShareResultAnimation(int style);
  // The same with a long-text tip.
  void ShareLongResultAnimation(int style);
  // Lays the panel and its contents out above a keyboard of `keyboardSize`.
  void layoutSubviews(kit::Size keyboardSize);
  void keyboardWasShown(const kit::Notification& notice);
  void registerKeyboardNotification();
  void unregisterKeyboardNotification();

  // How an album photo of `pixels` is sent: the full-resolution photo as it is, scaled
  // to `size`, or the full-screen image the opener set.
  struct AlbumSendChoice {
    enum Kind { kScreenImage, kFullResolution, kScaled } kind = kScreenImage;
    kit::Size size;
  };
  static AlbumSendChoice albumSendChoice(kit::Size pixels);

  // Counting rules of the services: each UTF-16 code unit counts 1 or 0.5, the sum is
  // rounded up. AsciiHalf: units outside U+0000..U+007F count 1. ThreeByteWhole: units
  // whose UTF-8 form has three bytes count 1 (so ASCII, two-byte letters and each half
  // of a surrogate pair count 0.5).
  static int lengthAsciiHalf(const std::string& text);
  static int lengthThreeByteWhole(const std::string& text);
  static int lengthUtf16(const std::string& text);

  // ---- Delegates
  void sharePhotoSuccess(SharePhotoBase& sender) override;
  void sharePhotoNetDidNotWork(SharePhotoBase& sender) override;
  void sharePhotoFailedWithErrorNo(SharePhotoBase& sender, int errorNo) override;
  // Inserts the mentions at the cursor, which stays where it was.
  void shareFriendNameDidPicker(const std::string& mentions, ShareFriendPickerBase* picker) override;
  void textViewDidChange(kit::TextView& view) override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  // The counter's colours follow the skin (once its label has taken the new style).
  void updateSkin() override;

  // ---- State and parts of the built screen (null before viewDidLoad)
  bool isSharing() const { return isSharing_; }
  bool imageFromAlbum() const { return imageFromAlbum_; }
  int indexInAlbum() const { return indexInAlbum_; }
  const kit::Image& fullImage() const { return fullImage_; }
  SharePhotoBase* sharePhoto() const { return sharePhoto_.get(); }
  QVTopBar* topBar() const { return topBar_.get(); }
  QVLabelButton* btnCancel() const { return btnCancel_.get(); }
  QVLabelButton* btnPublish() const { return btnPublish_.get(); }
  QVImageView* backGround() const { return backGround_.get(); }
  kit::TextView* textView() const { return textView_.get(); }
  QVLabel* textNumber() const { return textNumber_.get(); }
  QVImageView* imageView() const { return imageView_.get(); }
  QVButton* btnAT() const { return btnAT_.get(); }
  QVButton* btnTopic() const { return btnTopic_.get(); }
  QVButton* btnAtten() const { return btnAtten_.get(); }
  QVLabel* textAtten() const { return textAtten_.get(); }
  QVProgressView* processView() const { return processView_.get(); }
  kit::Button* btnShadow() const { return btnShadow_.get(); }

 protected:
  // Makes `sender` the current one, with this screen as its delegate. The old sender's
  // delegate is cleared and it is let go on the next turn of the main loop, so one that
  // is still reporting its outcome survives its own callback.
  void replaceSender(std::shared_ptr<SharePhotoBase> sender);
  // The rejected-login reaction: RemoveUserInfo, SharePublishWrongToken, close.
  void rejectLogin();
  // A failure code of the service: one of its `rejectedLoginCodes` is a rejected login,
  // anything else gets the base's reaction.
  void rejectLoginOrFail(int errorNo, std::initializer_list<int> rejectedLoginCodes);
  // The share statistic of a post: service `serviceCode`, sent or not.
  static void recordShareStatistic(int serviceCode, bool success);
  // Shows the follow-us flag for an attention status: 0 (never asked) and 1 (wants to
  // follow) ticked, 3 (declined) unticked, 2 (already following) hidden.
  void showAttentionStatus(int status);
  // Pushes a friend picker over the screen with the screenshot slide.
  void pushFriendPicker(std::shared_ptr<kit::ViewController> picker);
  // The follow-us flag and "@" of a service whose friends come through `hooks`: the flag
  // shown from the stored attention status; a toggle stores 1 (ticked) or 3 (unticked);
  // on publishing a ticked flag follows the official account and an unticked one stores
  // 3 (a hidden flag too: it keeps its unticked state); "@" pushes the service's picker.
  void initAttentionFrom(const ShareFriendHooks& hooks);
  void saveAttentionTo(const ShareFriendHooks& hooks);
  void attentionUsWith(const ShareFriendHooks& hooks);
  void pickFriendsWith(const ShareFriendHooks& hooks);
  // Places the panel and its contents above a keyboard of `keyboardSize` (inside the
  // layout's animation); a service that moves a button does it after the base.
  virtual void placeSubviews(kit::Size keyboardSize);

 private:
  void sendMessage(const kit::Image& picture, const std::string& text);
  void setAttenTag(int tag);
  // The topmost window, which the shield, the spinner and the tips go on.
  kit::View* topHost();
  // The reaction to an outcome: the sender and the screen both stay alive until it ends.
  template <class Reaction>
  void onOutcome(SharePhotoBase& sender, Reaction reaction);

  SharePublishBaseDelegate* delegate_ = nullptr;
  bool isSharing_ = false;
  bool imageFromAlbum_ = false;
  int indexInAlbum_ = -1;
  kit::Image image_;
  kit::Image fullImage_;
  std::shared_ptr<QVPhotoDataDelegate> dataSource_;
  std::string defaultContent_;
  std::string strComeFrom_;
  std::shared_ptr<SharePhotoBase> sharePhoto_;

  std::shared_ptr<QVTopBar> topBar_;
  std::shared_ptr<QVLabelButton> btnCancel_, btnPublish_;
  std::shared_ptr<QVImageView> backGround_;
  std::shared_ptr<kit::TextView> textView_;
  std::shared_ptr<QVLabel> textNumber_;
  std::shared_ptr<QVImageView> imageView_;
  std::shared_ptr<QVButton> btnAT_, btnTopic_, btnAtten_;
  std::shared_ptr<QVLabel> textAtten_;
  std::shared_ptr<QVProgressView> processView_;
  std::shared_ptr<kit::Button> btnShadow_;
  kit::Observation keyboardObservation_;
  kit::RunLoop::CallId prepareCall_ = 0;
};
