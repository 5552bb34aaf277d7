/*
 * Runs the viewer's full-screen delete button from tap to the end of the animation. makeButton and
 * the orientation methods place and rotate the button, and its tag and picture tell this program's
 * photos from others. A tap shows a tip for a foreign photo, or a confirmation for its own. A
 * confirmed alert starts the delete. beginDeleteState blocks touches and arms a watchdog.
 * deleteWentThrough, startDelPhotoAnimation and saveAnimationDidStop fly the photo into the
 * button. Each of the ending paths funnels into endDeleteState, and deleting_ makes the begin and
 * the end happen once each.
 */
#include "app/album/QVPhotoDeleteFlow.h"

#include <numbers>

#include "app/album/QVPhotoBaseController.h"
#include "app/album/QVTurnedFrame.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/frame/DIYUIImageUtils.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewAnimation.h"

namespace {

using kit::AffineTransform;
using kit::Point;
using kit::Rect;
using kit::Size;

constexpr double kPi = std::numbers::pi;

double screenWidth() { return QVSkinFactory::getFullScreenWidth(); }
double screenHeight() { return QVSkinFactory::getFullScreenHeight(); }

}  // namespace

std::shared_ptr<QVButton> QVPhotoDeleteFlow::makeButton(int orientation) {
  Point at = calcPointForDeleteBtnWhenOrientationChanged(orientation);
  delPhotoBtn_ = std::make_shared<QVButton>(Rect(at.x, at.y, 50, 50));
  delPhotoBtn_->addTarget(this, [this](kit::Control&, const kit::Event*) { onDeletePhotoWithIndex(); },
                          kit::ControlEventTouchUpInside);
  return delPhotoBtn_;
}

void QVPhotoDeleteFlow::viewerWillGo() {
  // The id is zeroed without cancelling, so the endDeleteState below does not cancel it; the timer
  // was filed under the viewer.
  deleteWatchdog_ = 0;
  if (alertView_) alertView_->setDelegate(nullptr);
  dismissAlert();
  if (sysPhotoTips_) sysPhotoTips_->setDelegate(nullptr);
  if (delPhotoAnimView_) delPhotoAnimView_->setDelegate(nullptr);
  endDeleteState();
}

Point QVPhotoDeleteFlow::calcPointForDeleteBtnWhenOrientationChanged(int orientation) {
  double W = screenWidth(), H = screenHeight();
  switch (orientation) {
    // With a 320 by 480 screen, code 1 puts the 50-point button at (260, 420) with no rotation.
    // Unknown codes keep the last offset and angle.
    case 1: delBtnCGAngle_ = 0; deleteBtnOffset_ = {W - 60, H - 60}; break;
    case 2: delBtnCGAngle_ = kPi; deleteBtnOffset_ = {10, 10}; break;
    case 3: delBtnCGAngle_ = kPi / 2; deleteBtnOffset_ = {10, H - 60}; break;
    case 4: delBtnCGAngle_ = 3 * kPi / 2; deleteBtnOffset_ = {W - 60, 10}; break;
    default: return deleteBtnOffset_;
  }
  // The corner of the button that the delete animation aims at.
  plusOnOrientationX_ = orientation == 1 || orientation == 4;
  plusOnOrientationY_ = orientation == 1 || orientation == 3;
  return deleteBtnOffset_;
}

void QVPhotoDeleteFlow::updateDeleteBtnWithOrientationAndIndex(int orientation, int index) {
  if (!delPhotoBtn_) return;
  Point at = calcPointForDeleteBtnWhenOrientationChanged(orientation);
  // Placed through setTurnedFrame because the button carries the rotation transform set in
  // updateDeleteBtnStateWithIndex.
  setTurnedFrame(*delPhotoBtn_, {at.x, at.y, 50, 50});
  updateDeleteBtnStateWithIndex(index);
  viewer_.view()->addSubview(delPhotoBtn_);
}

void QVPhotoDeleteFlow::updateDeleteBtnStateWithIndex(int index) {
  if (!delPhotoBtn_) return;
  if (viewer_.dataSource()->isEditable(index)) {
    // onDeletePhotoWithIndex and clickedButtonAtIndex compare this tag against the viewer's own
    // and foreign tags. Only an editable photo gets a separate disabled picture.
    delPhotoBtn_->setTag(48);
    delPhotoBtn_->setImageName("del_photo_m-normal.png", 0);
    delPhotoBtn_->setImageName("del_photo_m-disable.png", 1);
  } else {
    delPhotoBtn_->setTag(49);
    delPhotoBtn_->setImageName("del_photo_s.png", 0);
    delPhotoBtn_->setImageName("del_photo_s.png", 1);
  }
  delPhotoBtn_->setTransform(AffineTransform::rotation(delBtnCGAngle_));
}

void QVPhotoDeleteFlow::hideDeleteBtnIfNeeded(bool hide) {
  if (!delPhotoBtn_) return;
  // Outside full screen the button is always hidden. Otherwise it fades in from alpha 0 over 0.3
  // seconds.
  if (!viewer_.bFullScreen() || hide) {
    delPhotoBtn_->setHidden(true);
    return;
  }
  delPhotoBtn_->setHidden(false);
  delPhotoBtn_->setAlpha(0);
  // The block holds its own pointer to the button, so it stays valid even if delPhotoBtn_ is
  // replaced mid-fade.
  auto button = delPhotoBtn_;
  kit::ViewAnimation::animate(0.3, 0, kit::ViewAnimationOptionLayoutSubviews, [button] { button->setAlpha(1); });
}

void QVPhotoDeleteFlow::onDeletePhotoWithIndex() {
  if (!delPhotoBtn_) return;
  // A foreign photo gets a tip instead of a confirmation.
  if (delPhotoBtn_->tag() == QVPhotoBaseController::kDeleteForeignTag) {
    Statistics::instance().addActionRecorder(DeletePhotoRecord(0, 0));
    // The old tip is moved out and its delegate cut before it clears, so its removal callback
    // cannot reset the new tip.
    if (auto old = std::move(sysPhotoTips_)) {
      old->setDelegate(nullptr);
      old->clearTips();
    }
    auto tip = std::make_shared<QVTips>();
    tip->initWithTypeAndOffset(13, {-125, 15});
    // The centre's x is minus half the tip's width, which puts the tip wholly left of the button's
    // origin.
    tip->setCenter({-tip->frame().width() / 2, 25});
    tip->setDelegate(this);
    // A subview of the button, so that it stands to its left and turns with it.
    delPhotoBtn_->addSubview(tip);
    sysPhotoTips_ = tip;
    return;
  }
  // Any earlier alert is dismissed first, so at most one confirmation is open.
  dismissAlert();
  alertView_ = kit::AlertView::make(kit::Bundle::localizedString("删除照片"), "", this,
                                    kit::Bundle::localizedString("删除"),
                                    {kit::Bundle::localizedString("取消")});
  alertView_->show();
}

void QVPhotoDeleteFlow::dismissAlert() {
  // alertView_ is emptied before dismissing. If the dismissal reports button 0, which
  // clickedButtonAtIndex treats as confirm, that method sees a panel other than alertView_ and
  // ignores it.
  if (auto alert = std::move(alertView_)) alert->dismissWithClickedButtonIndex(0, false);
}

void QVPhotoDeleteFlow::clickedButtonAtIndex(kit::ModalPanel& panel, int index) {
  // Answers from any panel but the current alert are ignored.
  if (&panel != alertView_.get()) return;
  // keep holds the alert alive to the end of this call and leaves alertView_ empty.
  auto keep = std::move(alertView_);
  // Any other button, a missing button or a non-own tag is recorded as a cancel.
  if (index != 0 || !delPhotoBtn_ || delPhotoBtn_->tag() != QVPhotoBaseController::kDeleteOwnTag) {
    Statistics::instance().addActionRecorder(DeletePhotoRecord(1, 0));
    return;
  }
  Statistics::instance().addActionRecorder(DeletePhotoRecord(1, 1));
  beginDeleteState();
  // Reload type 2 marks a delete in progress; the failure path and the watchdog set it back to 1
  // only if it is still 2.
  viewer_.setAlbumReloadType(2);
  std::weak_ptr<kit::ViewController> weak = viewer_.weak_from_this();
  // Heard only when no change notice will show the delete: the photo stayed (refused,
  // failed, out of range), or it went without a change of the saved-photos count.
  viewer_.dataSource()->deletePhotoBlock(viewer_.currentIndex(), [weak, this](int result) {
    // The answer may come off the main thread; all state changes are posted to the main queue.
    kit::MainQueue::async([weak, this, result] {
      // The viewer owns this flow: while it lives, so does the flow.
      auto strong = weak.lock();
      if (!strong) return;
      if (viewer_.albumReloadType() == 2) viewer_.setAlbumReloadType(1);
      endDeleteState();
      // Result 1 reloads the current index so the page shows the photo that stayed.
      if (result == 1) viewer_.reloadWithIndexOnMain(viewer_.currentIndex());
    });
  });
}

void QVPhotoDeleteFlow::beginDeleteState() {
  // Begins at most once, so the interaction-ignore count stays balanced with the single
  // endDeleteState.
  if (deleting_) return;
  deleting_ = true;
  kit::Application::shared().beginIgnoringInteractionEvents();
  deleteWatchdog_ = kit::RunLoop::main().after(
      QVPhotoBaseController::kDeleteWatchdog,
      [this] {
        // The id is zeroed first, so endDeleteState does not cancel the timer that is already
        // firing.
        deleteWatchdog_ = 0;
        if (!deleting_) return;
        KIT_LOGE("delete: no answer from the photo library, the screen takes touches again");
        if (viewer_.albumReloadType() == 2) viewer_.setAlbumReloadType(1);
        endDeleteState();
      },
      &viewer_);
}

void QVPhotoDeleteFlow::endDeleteState() {
  if (!deleting_) return;
  deleting_ = false;
  // When the delete ends some other way, a pending watchdog is cancelled so it cannot fire later.
  if (deleteWatchdog_) kit::RunLoop::main().cancel(deleteWatchdog_);
  deleteWatchdog_ = 0;
  kit::Application::shared().endIgnoringInteractionEvents();
}

Rect QVPhotoDeleteFlow::imageCropRectWithOrientation(const kit::Image& image, int orientation,
                                                         double zoom) const {
  return QVPhotoBaseController::imageCropRect(image.size(), orientation, zoom, QVSkinFactory::getFullScreenSize(),
                       viewer_.scrollView()->center());
}

kit::Image QVPhotoDeleteFlow::animationImageWithIndex(int index) {
  auto page = viewer_.pageAt(index);
  if (!page) return {};
  const kit::Image& image = page->imageView()->image();
  // The button is hidden during the snapshot to keep it out of the picture, then set back to its
  // earlier hidden state.
  bool hidden = delPhotoBtn_ && delPhotoBtn_->isHidden();
  if (delPhotoBtn_) delPhotoBtn_->setHidden(true);
  kit::Image screen = DIYUIImageUtils::renderImageFromViewAndScale(viewer_.view(), 2);
  if (delPhotoBtn_) delPhotoBtn_->setHidden(hidden);
  Rect r = imageCropRectWithOrientation(image, viewer_.orientation(), page->zoomScale());
  return DIYUIImageUtils::renderImageFromImageAndSizeAndOffset(screen, r.size, r.origin);
}

void QVPhotoDeleteFlow::deleteWentThrough() {
  // Show the neighbour in the user's direction.
  QVPhotoBaseController& viewer = viewer_;
  Statistics::instance().addActionRecorder(DeleteCallBackRecord());
  // At either end of the album the direction is forced. With current 4 of 5 photos it goes right,
  // showing 3. With current 0 it goes left, showing 0, the photo that slides in.
  if (viewer.currentIndex() >= viewer.photoCount() - 1) viewer.fingerDirectionRight_ = true;
  else if (viewer.currentIndex() < 1) viewer.fingerDirectionRight_ = false;
  int shown = viewer.fingerDirectionRight_ ? viewer.currentIndex() - 1 : viewer.currentIndex();
  viewer.prePhotoIndex_ = shown;
  viewer.albumReloadType_ = 1;
  viewer.lastThumbsOffsetY_ = QVPhotoBaseController::kThumbsBottomMarker;
  // When shown equals the current index, or is -1, the page after it is used. For current 2 going
  // left, that is page 3.
  auto neighbour = viewer.pageAt(shown != viewer.currentIndex() && shown >= 0 ? shown : shown + 1);
  // Only a full-size image is reused; otherwise an empty image is passed.
  kit::Image image = neighbour && neighbour->bBigPhoto() ? neighbour->getImage() : kit::Image();
  // The animation starts before the reload, so it snapshots the deleted photo's page while that
  // page is still current.
  startDelPhotoAnimation();
  viewer.reloadWithIndexAndImage(shown, image);
  updateDeleteBtnStateWithIndex(shown);
}

void QVPhotoDeleteFlow::startDelPhotoAnimation() {
  // Without the button or the page there is nothing to fly: the delete ends here.
  auto page = viewer_.pageAt(viewer_.currentIndex());
  // No saveAnimationDidStop will come on this path, so the gate is let go here.
  if (!delPhotoBtn_ || !page) {
    endDeleteState();
    return;
  }
  // The view is made once and inserted below the button, so the photo flies under it.
  if (!delPhotoAnimView_) {
    delPhotoAnimView_ = std::make_shared<AnimationUIImageView>(Rect(), kit::Image());
    delPhotoAnimView_->setContentMode(kit::ContentMode::ScaleAspectFit);
    viewer_.view()->insertSubviewBelow(delPhotoAnimView_, delPhotoBtn_.get());
  }
  // A flight still running must not end this delete.
  delPhotoAnimView_->setDelegate(nullptr);
  delPhotoAnimView_->removeAnimotion();
  delPhotoAnimView_->setHidden(false);
  kit::Image picture = animationImageWithIndex(viewer_.currentIndex());
  delPhotoAnimView_->setImage(picture);

  Rect r = imageCropRectWithOrientation(page->imageView()->image(), viewer_.orientation(), page->zoomScale());
  // Halved from the 2x render: 640 by 960 becomes 320 by 480.
  r = Rect(r.x() / 2, r.y() / 2, r.width() / 2, r.height() / 2);
  if (auto* window = viewer_.view()->window()) r = viewer_.view()->convertRectFromView(r, window);
  const Rect& bounds = viewer_.view()->bounds();
  // The flight starts from that rect centred in the viewer's bounds.
  Rect start((bounds.width() - r.width()) / 2, (bounds.height() - r.height()) / 2, r.width(), r.height());

  const Rect& shown = page->imageView()->frame();
  // The view starts off screen, at half the picture's pixel size to match the 2x render.
  delPhotoAnimView_->setFrame(
      {-shown.width(), -shown.height(), picture.pixelWidth() / 2.0, picture.pixelHeight() / 2.0});
  delPhotoAnimView_->setDelegate(this);
  Point c = delPhotoBtn_->center();
  Size button = delPhotoBtn_->bounds().size;
  // The flight ends in a 26-point square at the corner chosen by the orientation flags.
  Rect target(c.x - 0.5 * plusOnOrientationX_ * button.width, c.y - 0.5 * plusOnOrientationY_ * button.height, 26,
              26);
  delPhotoAnimView_->savePhotoAnimationToRectAfterDelay(start, target, 0);
}

void QVPhotoDeleteFlow::saveAnimationDidStop() {
  // The flight view is hidden rather than removed, so the next delete reuses it.
  if (delPhotoAnimView_) delPhotoAnimView_->setHidden(true);
  endDeleteState();
}

void QVPhotoDeleteFlow::tipsWillRemove(QVTips& tips) {
  // A tip is dropped only if it is the current one.
  if (&tips == sysPhotoTips_.get()) sysPhotoTips_.reset();
}
