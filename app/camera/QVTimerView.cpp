/*
 * A self-timer button that steps through four countdown types, one per press. The constructor
 * reads the stored type, builds a QVButton whose two images come from kLooks by type, and shows
 * that type quietly. Each press advances the type, swaps the images, shows a QVCameraTips for the
 * new type and tells the delegate. Orientation changes from outside turn the view and shift both
 * tips. tipsWillRemove drops the pointer to a tip that goes away, so later calls skip it.
 */
#include "app/camera/QVTimerView.h"

#include <algorithm>
#include <cmath>

#include "app/camera/QVCameraIconTurn.h"
#include "app/camera/QVCameraTips.h"
#include "app/frame/QVButton.h"
#include "app/base/QVSettingManager.h"

namespace {

constexpr int kGuideTipType = 4;

struct TimerLook {
  const char* normal;
  const char* highlight;
};
// Indexed by timer type 0..3; each row gives the button's normal and highlighted image.
constexpr TimerLook kLooks[] = {
    {"cam_timeroff_normal.png", "cam_timeroff_highlight.png"},
    {"cam_timer3_normal.png", "cam_timer3_highlight.png"},
    {"cam_timer5_normal.png", "cam_timer5_highlight.png"},
    {"cam_timer10_normal.png", "cam_timer10_highlight.png"},
};

}  // namespace

QVTimerView::QVTimerView(kit::Point offset) : kit::View({offset.x, offset.y, kWidth, kHeight}) {
  background_ = QVButton::buttonWithFrame(bounds(), kLooks[0].normal, kLooks[0].highlight,
                                          std::nullopt);
  background_->addTarget(this, [this](kit::Control&, const kit::Event*) { btnCameraPressed(); },
                         kit::ControlEventTouchUpInside);
  addSubview(background_);
  // A stored type outside 0..3 (only an old settings file can hold one) reads as off.
  int stored = QVSettingManager::get(setting::kCountdownType);
  currenttype_ = stored >= 0 && stored <= 3 ? stored : 0;
  // Quiet, so no tip shows at start; the delegate is still null here, so it is not told this first
  // type.
  doChangeCamerType(true);
}

QVTimerView::~QVTimerView() {
  // The tips are shared and may outlive this view, so their pointers back to it are cleared.
  if (tips_) tips_->setDelegate(nullptr);
  if (guideTips_) guideTips_->setDelegate(nullptr);
}

void QVTimerView::btnCameraPressed() {
  if (!delegate_) return;
  switchCamTimerType();
  doChangeCamerType(false);
  QVSettingManager::set(setting::kCountdownTips, true);
}

// Wraps after 3: a press on 10 s (type 3) gives off (type 0).
void QVTimerView::switchCamTimerType() { currenttype_ = (currenttype_ + 1) % 4; }

void QVTimerView::doChangeCamerType(bool quiet) {
  // Clears the previous type's tip before the new one is made.
  if (tips_) tips_->clearTips();
  background_->setImageName(kLooks[currenttype_].normal, 0);
  background_->setImageName(kLooks[currenttype_].highlight, 1);
  if (!quiet) doChangeTips();
  if (delegate_) delegate_->countdownTypeChangeNotify(currenttype_);
}

void QVTimerView::doChangeTips() {
  auto tip = std::make_shared<QVCameraTips>();
  tip->initWithTypeAndOffset(currenttype_, {51, 12});
  tips_ = tip;
  changeTipsOffset();
  tip->setDelegate(this);
  addSubview(tip);
}

void QVTimerView::showGuideTips(bool show) {
  if (guideTips_) guideTips_->clearTips();
  // Nothing shows once a press has set kCountdownTips.
  if (!show || QVSettingManager::get(setting::kCountdownTips)) return;
  auto guide = std::make_shared<QVCameraTips>();
  guide->initWithTypeAndOffset(kGuideTipType, {-36, 45});
  guide->setCenter({30, 56});
  guideTips_ = guide;
  guide->setDelegate(this);
  addSubview(guide);
  changeGuideTipsTransform();
}

void QVTimerView::changeTipsOffset() {
  if (!tips_) return;
  // The shift depends on the orientation and the tip's width, so it is applied again whenever
  // either may have changed.
  tips_->setTransform(qvTipShiftForOrientation(selforientation_, tips_->bounds().width()));
}

void QVTimerView::changeGuideTipsTransform() {
  if (!guideTips_) return;
  // Half the guide's width plus 20 sets the sideways shift: a 100-wide guide moves by (70, -33) in
  // orientation 3 and by (-70, -33) in 4, while orientations other than 2, 3 and 4 keep a
  // default-constructed transform.
  int w = int(guideTips_->bounds().width() / 2);
  kit::AffineTransform t;
  switch (selforientation_) {
    case 2: t = kit::AffineTransform::translation(0, -65); break;
    case 3: t = kit::AffineTransform::translation(w + 20, -33); break;
    case 4: t = kit::AffineTransform::translation(-w - 20, -33); break;
    default: break;
  }
  guideTips_->setTransform(t);
}

void QVTimerView::qvOrientationChangedNotify(int orientation) {
  selforientation_ = orientation;
  setTransform(qvIconTurnForOrientation(orientation, transform()));
  changeTipsOffset();
  changeGuideTipsTransform();
}

void QVTimerView::tipsWillRemove(QVTips& tips) {
  // Compares by address, so only the pointer to the departing tip is dropped.
  if (tips_.get() == &tips) tips_.reset();
  if (guideTips_.get() == &tips) guideTips_.reset();
}
