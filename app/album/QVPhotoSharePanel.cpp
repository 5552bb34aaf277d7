/*
 * Turns each share target into work on the photo the viewer shows. Pictures for the apps are
 * prepared on the share queue and sent from there. Network services go through their login object
 * to a compose screen, which is pushed over a window snapshot, and the results come back as
 * toasts. viewerWillGo nulls viewer_, which every entry point checks, and the delegates the panel
 * set are cleared before it goes. Queued work holds the panel only weakly, so answers that arrive
 * after the panel or the viewer is gone are dropped.
 */
#include "app/album/QVPhotoSharePanel.h"

#include "app/album/QVPhotoBaseController.h"
#include "app/base/QVPhotoDataDelegate.h"
#include "app/frame/DIYUIImageUtils.h"
#include "app/frame/QVNavigationAnimation.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/base/UIImageUtils.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVSkinStyleSheet.h"
#include "app/frame/QVSquareTips.h"
#include "app/harlune/TJApi.h"
#include "app/services/QVFeedBack.h"
#include "app/harlune/YomiApi.h"
#include "app/share/ShareLoginStatus.h"
#include "app/share/SharePhotoMessage.h"
#include "app/share/ShareQueue.h"
#include "app/share/ShareServices.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/TweetComposer.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

constexpr kit::Point kToastCenter{160, 240};
constexpr int kBarTitleStyle = 12, kLabelButtonStyle = 21;

}  // namespace

QVPhotoSharePanel::QVPhotoSharePanel(QVPhotoBaseController& viewer)
    : viewer_(&viewer), bar_(PhotoShareControl::make({0, 0, 320, QVPhotoBaseController::kShareBarHeight})) {
  // The bar reports its targets to this panel from the start.
  bar_->setDelegate(this);
}

// The publish screen, if it still exists, is detached only while its delegate is this panel; a
// screen naming another delegate is left alone.
QVPhotoSharePanel::~QVPhotoSharePanel() {
  bar_->setDelegate(nullptr);
  if (shareLoginControl_) shareLoginControl_->setDelegate(nullptr);
  for (auto* tip : {&tipYomiVersionLow_, &tipTovanuVersionLow_})
    if (*tip) (*tip)->setDelegate(nullptr);
  if (auto screen = publishScreen_.lock())
    if (screen->delegate() == this) screen->setDelegate(nullptr);
}

// The tips keep their delegate, because tipsWillRemove only resets this panel's fields and needs
// no viewer.
void QVPhotoSharePanel::viewerWillGo() {
  viewer_ = nullptr;
  bar_->setDelegate(nullptr);
  if (shareLoginControl_) shareLoginControl_->setDelegate(nullptr);
  if (auto screen = publishScreen_.lock())
    if (screen->delegate() == this) screen->setDelegate(nullptr);
}

// ---------------------------------------------------------------- the picture

kit::Image QVPhotoSharePanel::ajustImageSize(QVPhotoDataDelegate& source, int index) {
  using Optional = QVPhotoDataDelegate::Optional;
  // The size is asked for only when the source answers the optional call and says it supports it;
  // otherwise, or for an empty size, the full-screen image is used.
  if (!source.answers(Optional::supportGetImageSize) || !source.supportGetImageSize())
    return source.imageAtIndex(index);
  kit::Size size = source.imageSizeAtIndex(index);
  double w = size.width, h = size.height;
  if (w <= 0 || h <= 0) return source.imageAtIndex(index);
  double q = w / h;
  // A 1000 × 3000 photo (q = 0.33) becomes its original scaled to 640 × 1920, and a 4000 × 1000
  // photo (q = 4) becomes 3840 × 960; a q of exactly 0.5 or 2 falls through to the full-screen
  // image.
  if (q < 0.5) {
    kit::Image full = source.originalImageAtIndex(index);
    return w <= 640 ? full : UIImageUtils::imageScaleToSize(full, {640, h * 640 / w});
  }
  if (q > 2) {
    kit::Image full = source.originalImageAtIndex(index);
    return h <= 960 ? full : UIImageUtils::imageScaleToSize(full, {w * 960 / h, 960});
  }
  return source.imageAtIndex(index);
}

// ---------------------------------------------------------------- app messages

void QVPhotoSharePanel::messageYomiShare(PhotoShareControl&) {
  if (ShareLoginStatus::checkYomi()) sendPicture(&SharePhotoMessage::sendYomiImageMessage);
  else installYomi();
}

void QVPhotoSharePanel::messageTovanuShare(PhotoShareControl&) {
  if (ShareLoginStatus::checkTovanu()) sendPicture(&SharePhotoMessage::sendTovanuImageMessage);
  else installTovanu();
}

void QVPhotoSharePanel::messageTovanuTimelineShare(PhotoShareControl&) {
  if (ShareLoginStatus::checkTovanu()) sendPicture(&SharePhotoMessage::sendTovanuTimelineImageMessage);
  else installTovanu();
}

// Does nothing once the viewer is gone or has no view loaded.
void QVPhotoSharePanel::blockViewer(bool block) {
  if (viewer_ && viewer_->isViewLoaded()) viewer_->view()->setUserInteractionEnabled(!block);
}

void QVPhotoSharePanel::sendPicture(Sender send) {
  if (!viewer_) return;
  if (auto* progress = viewer_->processView()) progress->startProgress();
  blockViewer(true);
  // The index is fixed at this point, so the picture is of the photo shown at the press even if
  // the viewer moves on.
  std::weak_ptr<QVPhotoSharePanel> weak = weak_from_this();
  auto source = viewer_->dataSource();
  int index = viewer_->currentIndex();
  ShareQueue::AddTask([weak, source, index, send]() mutable {
    send(ajustImageSize(*source, index));
    // The data source goes back with the answer, so it is never let go off the main thread.
    kit::MainQueue::async([weak, source = std::move(source)] {
      auto panel = weak.lock();
      // If the panel or the viewer is gone, the answer is dropped.
      if (!panel || !panel->viewer_) return;
      if (auto* progress = panel->viewer_->processView()) progress->stopProgress();
      panel->blockViewer(false);
    });
  });
}

void QVPhotoSharePanel::showInstallTip(std::shared_ptr<QVTips>& field, int type, double x) {
  if (!viewer_) return;
  double H = QVSkinFactory::getFullScreenHeight();
  // The old tip is detached before it is cleared, so its removal reaches no delegate.
  if (auto old = std::move(field)) {
    old->setDelegate(nullptr);
    old->clearTips();
  }
  field = std::make_shared<QVTips>();
  field->initWithTypeAndOffset(type, {x, H - 155});
  viewer_->view()->addSubview(field);
  field->setDelegate(this);
  field->setCenter({160, H - 150});
}

void QVPhotoSharePanel::installYomi() {
  // An app that passes the API check gets no tip, so a press without a login then does nothing.
  if (YomiApi::isYomiSupportApi()) return;
  showInstallTip(tipYomiVersionLow_, 1, 23);
}

void QVPhotoSharePanel::installTovanu() {
  if (TJApi::isTJAppSupportApi()) return;
  showInstallTip(tipTovanuVersionLow_, 2, 7);
}

void QVPhotoSharePanel::tipsWillRemove(QVTips& tips) {
  // Only the field holding the removed tip is reset; a tip that has already been replaced matches
  // neither field.
  for (auto* tip : {&tipYomiVersionLow_, &tipTovanuVersionLow_})
    if (tip->get() == &tips) tip->reset();
}

// ---------------------------------------------------------------- network services

void QVPhotoSharePanel::networkShare(int code) {
  if (!viewer_) return;
  // The index is taken at the press, so a compose screen opened after a login still shows that
  // photo.
  sharePhotoIndex_ = viewer_->currentIndex();
  if (!ShareServices::isLoggedIn(code)) {
    startLogin(code);
    return;
  }
  // This login object only makes the compose screen and is not kept.
  auto login = ShareServices::makeLogin(code);
  if (!login) {
    KIT_LOGE("share: service %d has no client yet", code);
    return;
  }
  pushComposeScreen(*login);
}

void QVPhotoSharePanel::startLogin(int code) {
  // The previous login is detached before it is replaced, so its late answers reach nothing.
  if (shareLoginControl_) shareLoginControl_->setDelegate(nullptr);
  shareLoginControl_ = ShareServices::makeLogin(code);
  // loginCode_ is set even when no login exists, and shareDidLogin reads it only for the current
  // login.
  loginCode_ = code;
  if (!shareLoginControl_) {
    KIT_LOGE("share: service %d has no login yet", code);
    return;
  }
  shareLoginControl_->setDelegate(this);
  shareLoginControl_->shareLogin();
}

void QVPhotoSharePanel::shareDidLogin(ShareLoginBase& login) {
  if (!viewer_) return;
  bar_->reloadButtonStatus();
  // A Twitter login goes on to the tweet sheet; any other login goes to its service's compose
  // screen.
  if (&login == shareLoginControl_.get() && loginCode_ == kTwitter) {
    twitterPublish();
    return;
  }
  pushComposeScreen(login);
}

void QVPhotoSharePanel::pushComposeScreen(ShareLoginBase& login) {
  auto screen = login.createSharePhotoBase();
  if (!screen) {
    KIT_LOGE("share: the service made no compose screen");
    return;
  }
  animationPushPublishView(screen);
}

void QVPhotoSharePanel::animationPushPublishView(const std::shared_ptr<SharePublishBase>& screen) {
  if (!viewer_) return;
  screen->setDelegate(this);
  auto& source = viewer_->dataSource();
  screen->setImage(source->imageAtIndex(sharePhotoIndex_));
  // The screen builds what it uploads from the album itself.
  screen->setImageFromAlbumWithIndex(source, sharePhotoIndex_);
  // The screen is held weakly: the navigation keeps it alive, and the destructor detaches it only
  // if it still exists.
  publishScreen_ = screen;
  animationPushView(screen);
}

void QVPhotoSharePanel::animationPushView(const std::shared_ptr<kit::ViewController>& screen) {
  if (!viewer_) return;
  auto root = viewer_->qvRootController();
  kit::NavigationController* navigation = root ? root->getRootNavigation() : nullptr;
  // Without the root navigation, nothing is pushed and no error is shown.
  if (!navigation) return;
  // With no key window, the snapshot stays empty.
  kit::Image snapshot;
  if (auto* window = kit::Application::shared().keyWindow())
    snapshot = DIYUIImageUtils::renderImageFromViewAndScale(window->shared_from_this(), 1);
  auto animation = QVNavigationAnimation::animationWithNavigation(navigation);
  animation->setType(QVNavigationAnimation::kTypeMoveIn);
  animation->setDirection(1);
  animation->pushViewControllerAndImage(screen, snapshot);
}

// ---------------------------------------------------------------- Twitter

namespace {

// The tweet sheet in the program's skin: the top bar's strip, its title look, and the
// label buttons' capsules, over a white card.
kit::ComposeSheet::Style tweetSheetStyle() {
  kit::ComposeSheet::Style style;
  style.barImage = QVSkinFactory::getResourceImage("top_background.png");
  style.buttonImage = QVSkinFactory::getResourceImage("labelbutton_normal.png");
  style.buttonPressedImage = QVSkinFactory::getResourceImage("labelbutton_highlight.png");
  auto color = [](int labelStyle, kit::Color fallback) {
    const QVLabelStyleRecord* record = QVSkinFactory::getLabelStyle(labelStyle);
    // A missing skin record or an unreadable color keeps the style's own default.
    return record ? QVColorStyle::getColor(record->text).value_or(fallback) : fallback;
  };
  style.titleColor = color(kBarTitleStyle, style.titleColor);
  style.buttonTitleColor = color(kLabelButtonStyle, style.buttonTitleColor);
  return style;
}

}  // namespace

void QVPhotoSharePanel::TwitterShare(PhotoShareControl&) {
  if (!viewer_) return;
  sharePhotoIndex_ = viewer_->currentIndex();
  // Without a saved account, the Twitter login starts, and its success comes back through
  // shareDidLogin to twitterPublish.
  if (kit::TweetComposer::canSendTweet()) twitterPublish();
  else startLogin(kTwitter);
}

void QVPhotoSharePanel::twitterPublish() {
  if (!viewer_) return;
  Statistics::instance().addActionRecorder(ShareRecorder(kTwitter, 1));
  if (auto* progress = viewer_->processView()) progress->startProgress();
  blockViewer(true);
  std::weak_ptr<QVPhotoSharePanel> weak = weak_from_this();
  auto source = viewer_->dataSource();
  int index = sharePhotoIndex_;
  ShareQueue::AddTask([weak, source, index]() mutable {
    kit::Image picture = ajustImageSize(*source, index);
    kit::MainQueue::async([weak, source = std::move(source), picture] {
      auto panel = weak.lock();
      if (!panel || !panel->viewer_) return;
      if (auto* progress = panel->viewer_->processView()) progress->stopProgress();
      // The sheet is made on the main thread, once the picture is ready.
      auto sheet = kit::TweetComposer::make(tweetSheetStyle());
      sheet->addImage(picture);
      // What the sheet did is not looked at: it says so itself.
      panel->viewer_->presentViewController(sheet, true);
      panel->blockViewer(false);
    });
  });
}

// ---------------------------------------------------------------- the bar's row and toasts

void QVPhotoSharePanel::ShareScrollBeginDrag() {
  if (!viewer_) return;
  // While the bar's row is dragged, the root pager does not scroll; it scrolls again after the row
  // stops only if the viewer allows the outer drag.
  if (auto root = viewer_->qvRootController()) root->updateScrollState(false);
}

void QVPhotoSharePanel::ShareScrollEndDecelerate() {
  if (!viewer_) return;
  if (!viewer_->superScrollShouldDrag()) return;
  if (auto root = viewer_->qvRootController()) root->updateScrollState(true);
}

void QVPhotoSharePanel::SharePublishSuccess(SharePublishBase&) {
  // The feedback steps run even after the viewer is gone; only the toast needs the viewer.
  QVFeedBack::addfeedBackCheck(2);
  ShareResultAnimation(kSuccessToast);
  QVFeedBack::attentionFeedBack();
}

void QVPhotoSharePanel::SharePublishWrongToken(SharePublishBase&) {
  if (!viewer_) return;
  bar_->reloadButtonStatus();
  auto toast = std::make_shared<QVLongTextSquareTips>();
  toast->initWithCenterWithStyle(kToastCenter, kWrongTokenToast);
  auto& windows = kit::Application::shared().windows();
  // The toast goes on the application's last window when there is one, and otherwise on the
  // viewer's view.
  kit::View* host = windows.empty() ? viewer_->view().get() : windows.back();
  host->addSubview(toast);
  fadeToast(toast);
}

void QVPhotoSharePanel::ShareResultAnimation(int style) {
  if (!viewer_) return;
  auto toast = std::make_shared<QVSquareTips>();
  toast->initWithCenterWithStyle(kToastCenter, style);
  viewer_->view()->addSubview(toast);
  fadeToast(toast);
}

void QVPhotoSharePanel::fadeToast(const std::shared_ptr<QVSquareTips>& toast) {
  blockViewer(true);
  toast_ = toast;
  std::weak_ptr<QVPhotoSharePanel> weak = weak_from_this();
  std::weak_ptr<kit::View> shown = toast;
  toast->disappearAnimation([weak, shown] {
    if (auto view = shown.lock()) view->removeFromSuperview();
    auto panel = weak.lock();
    if (!panel) return;
    // The field is cleared only if it still holds this toast, so a newer toast keeps its own
    // field.
    if (panel->toast_ == shown.lock()) panel->toast_.reset();
    panel->blockViewer(false);
  });
}
