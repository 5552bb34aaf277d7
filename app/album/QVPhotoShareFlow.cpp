/*
 * Builds the share bar once, slides it up from behind the tool bar and back down when the share
 * button is pressed, and keeps the button's picture in step with the bar. A press sets the
 * viewer's isIgNoreEvents_, and only the end of the slide clears it, so presses during a slide or
 * in full screen are dropped.
 */
#include "app/album/QVPhotoShareFlow.h"

#include "app/album/QVPhotoBaseController.h"
#include "app/album/QVPhotoSharePanel.h"
#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/frame/QVToolBar.h"
#include "app/share/PhotoShareControl.h"
#include "platform/ui/ViewAnimation.h"

namespace {
constexpr int kShareCounter = 62;
}  // namespace

void QVPhotoShareFlow::loadShareControl() {
  if (shareBar_) return;
  sharePanel_ = std::make_shared<QVPhotoSharePanel>(viewer_);
  shareBar_ = sharePanel_->bar();
  // Closed, the bar lies behind the tool bar and below the screen's edge.
  shareBar_->setFrame({0, QVSkinFactory::getFullScreenHeight() - QVPhotoBaseController::kBarHeight, 320,
                       QVPhotoBaseController::kShareBarHeight});
  shareBar_->setHidden(true);
  auto view = viewer_.view();
  // The bar sits below the tool bar in view order, and that is what keeps the closed bar covered.
  view->insertSubviewBelow(shareBar_, viewer_.toolBar());
  processView_ = std::make_shared<QVProgressView>();
  processView_->initWithCenterAndStyle(view->bounds().center(), 2);
  view->addSubview(processView_);
}

void QVPhotoShareFlow::viewerWillGo() {
  if (sharePanel_) sharePanel_->viewerWillGo();
}

bool QVPhotoShareFlow::isOpen() const { return shareBar_ && !shareBar_->isHidden(); }

void QVPhotoShareFlow::reloadShareButtons() {
  if (shareBar_) shareBar_->reloadButtonStatus();
}

void QVPhotoShareFlow::closeAtOnce() {
  if (!shareBar_) return;
  shareBar_->setHidden(true);
  // This also undoes the transform of an open slide, so the next opening starts from the closed
  // place; the button's picture is left as it is.
  shareBar_->setTransform(kit::AffineTransform::identity());
}

void QVPhotoShareFlow::setButtonOpen(bool open) {
  QVButton* button = viewer_.shareButton();
  if (!button) return;
  const char* picture = open ? "share_highlight.png" : "share_normal.png";
  button->setImageName(picture, 0);
  button->setImageName(picture, 1);
}

void QVPhotoShareFlow::btnSharePress() {
  if (viewer_.isIgNoreEvents_ || viewer_.bFullScreen()) return;
  viewer_.isIgNoreEvents_ = true;
  // Only a press that opens the bar is counted.
  if (!isOpen()) Statistics::instance().getStatRecorderByID(kShareCounter)->addCount();
  doSharePress();
}

void QVPhotoShareFlow::doSharePress() {
  // With no bar made yet, the press takes the closing branch: the slide moves nothing but still
  // clears isIgNoreEvents_.
  if (shareBar_ && shareBar_->isHidden()) {
    QVSettingManager::set(setting::kSharePhotoTips, true);
    // The hints point at the tool bar and would cover the bar's row.
    viewer_.removeNotifyTips();
    shareBar_->setHidden(false);
    switchShareControl(true);
    shareBar_->reloadButtonStatus();
  } else {
    switchShareControl(false);
  }
}

void QVPhotoShareFlow::switchShareControl(bool open) {
  auto bar = shareBar_;
  // The bar takes no touches while it slides; the completion gives them back.
  if (bar) bar->setUserInteractionEnabled(false);
  std::weak_ptr<kit::ViewController> weak = viewer_.weak_from_this();
  kit::ViewAnimation::animate(
      QVPhotoBaseController::kShareSlideDuration, 0, kit::ViewAnimationOptionLayoutSubviews,
      [&] {
        if (bar)
          bar->setTransform(open ? kit::AffineTransform::translation(0, -QVPhotoBaseController::kShareBarHeight)
                                 : kit::AffineTransform::identity());
      },
      [weak, this, bar, open](bool) {
        // The viewer owns this flow: while it lives, so does the flow.
        auto strong = weak.lock();
        if (!strong) return;
        setButtonOpen(open);
        if (bar) {
          // A closing bar is hidden only after it has slid down, so it stays visible during the
          // slide.
          if (!open) bar->setHidden(true);
          bar->setUserInteractionEnabled(true);
        }
        // This clears the flag that btnSharePress set; without it, every later press would be
        // dropped.
        viewer_.isIgNoreEvents_ = false;
      });
}
