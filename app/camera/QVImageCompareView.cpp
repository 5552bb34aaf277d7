/*
 * Builds a compare view in two steps. Each factory adds the two photos with the result on top,
 * then doInit adds the preview bar and the tip. While a finger is down the result view is hidden,
 * so the origin beneath it shows. The bar's buttons go to the delegate by tag. The tip appears at
 * most three times, counted in a persisted setting, and the view drops its pointer to the tip when
 * told the tip will be removed.
 */
#include "app/camera/QVImageCompareView.h"

#include "app/camera/QVPreviewBar.h"
#include "app/frame/QVButton.h"
#include "app/base/QVSettingManager.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/ui/ImageView.h"

namespace {
constexpr int kCompareTipType = 9;  // "点击屏幕查看原图"
// Once the stored count reaches this, no tip is made.
constexpr int kTipShows = 3;
}  // namespace

QVImageCompareView::QVImageCompareView(const kit::Rect& frame) : kit::View(frame) {}

QVImageCompareView::~QVImageCompareView() {
  // Unhooks the tip's delegate pointer so it no longer refers to this view.
  if (compareTips_) compareTips_->setDelegate(nullptr);
}

std::shared_ptr<QVImageCompareView> QVImageCompareView::initWithFrameAndViewFrameAndOriginAndResult(
    const kit::Rect& frame, const kit::Rect& imageFrame, const kit::Image& origin,
    const kit::Image& result) {
  auto view = std::make_shared<QVImageCompareView>(frame);
  view->addPhotos(imageFrame, kit::ContentMode::ScaleAspectFill, origin, result);
  view->doInit();
  return view;
}

std::shared_ptr<QVImageCompareView> QVImageCompareView::initWithFrameAndOriginAndResult(
    const kit::Rect& frame, const kit::Image& origin, const kit::Image& result) {
  auto view = std::make_shared<QVImageCompareView>(frame);
  // The image frame ends above the bottom bar so the photos are not covered by it.
  kit::Rect imageFrame{0, 0, frame.width(), frame.height() - QVToolBar::kBarHeight};
  view->addPhotos(imageFrame, kit::ContentMode::ScaleAspectFit, origin, result);
  view->doInit();
  return view;
}

void QVImageCompareView::addPhotos(const kit::Rect& imageFrame, kit::ContentMode mode,
                                   const kit::Image& origin, const kit::Image& result) {
  originView_ = std::make_shared<kit::ImageView>(imageFrame);
  originView_->setImage(origin);
  originView_->setContentMode(mode);
  addSubview(originView_);
  // Added after the origin so it lies on top; touches hide it to reveal the origin.
  resultView_ = std::make_shared<kit::ImageView>(imageFrame);
  resultView_->setImage(result);
  resultView_->setContentMode(mode);
  addSubview(resultView_);
}

void QVImageCompareView::doInit() {
  QVPreviewBar bar = qvMakePreviewBar(bounds().height(), this,
                                      [this](QVButton& b) { buttonPressed(b); });
  cross_ = bar.cross;
  tick_ = bar.tick;
  addSubview(bar.bar);
  showCompareTips();
}

void QVImageCompareView::showCompareTips() {
  // A tip left from an earlier call is cleared before a new one may appear.
  if (compareTips_) compareTips_->clearTips();
  int shown = QVSettingManager::get(setting::kCameraYuanTuTips);
  if (shown >= kTipShows) return;
  auto tip = std::make_shared<QVTips>();
  tip->initWithTypeAndOffset(kCompareTipType, {0, 0});
  tip->setCenter({QVSkinFactory::getFullScreenWidth() / 2,
                  (QVSkinFactory::getFullScreenHeight() - QVToolBar::kBarHeight) / 2});
  tip->setDelegate(this);
  compareTips_ = tip;
  addSubview(tip);
  // Counted when shown, so stored values 0, 1 and 2 show a tip and the fourth view and later show
  // none.
  QVSettingManager::set(setting::kCameraYuanTuTips, shown + 1);
}

void QVImageCompareView::buttonPressed(QVButton& button) {
  if (!delegate_) return;
  if (button.tag() == 0) {
    delegate_->compareCancel();
  } else if (button.tag() == 1) {
    // A true result leaves the tick disabled, so further taps on it do nothing.
    if (delegate_->compareOk(resultView_->image())) button.setEnabled(false);
  }
}

void QVImageCompareView::tipsWillRemove(QVTips& tips) {
  // Only the tip this view still holds is dropped; any other tip is ignored.
  if (compareTips_.get() == &tips) compareTips_.reset();
}

void QVImageCompareView::touchesBegan(const kit::TouchList&, const kit::Event&) {
  resultView_->setHidden(true);
  // Counts each press on the view; compareCount() reads it back.
  ++compareCount_;
}

void QVImageCompareView::touchesEnded(const kit::TouchList&, const kit::Event&) {
  resultView_->setHidden(false);
}
