/*
 * Carries a shot of the camera page from the shutter to the saved photo. takePhotoFrom either
 * starts the page's countdown or, through doTakePhoto, asks the camera view for a photo. The
 * capture callbacks then open the compare view, the send-back preview or savePhoto. Saving writes
 * queued images one at a time through the photo library; each completion pops the queue and starts
 * the next while a thumbnail flies to the album corner. stage_ moves between idle, shooting and
 * processing, and gate_.begin and gate_.end calls are paired around each shot and each compare
 * answer.
 */
#include "app/camera/CameraShotFlow.h"

#include "app/album/QVAlbumData.h"
#include "app/base/QVAuthorization.h"
#include "app/base/QVDevice.h"
#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/base/UIImageUtils.h"
#include "app/camera/CameraTouchGate.h"
#include "app/camera/FilterCameraViewController.h"
#include "app/camera/ShakeDelegateCtrl.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/services/QVFeedBack.h"
#include "app/share/SharePhotoMessage.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ViewAnimation.h"

namespace {

// Bit set in the feedback checks after a save when a filter is in use, and cleared otherwise.
constexpr int kFilterFeedbackBit = 1;
constexpr double kBarHeight = 54;
// Upright width below which the saved image itself is the flight thumbnail.
constexpr double kWideImage = 1000;
// Size of the flight thumbnail made from wide back-camera stills.
constexpr double kFlightWidth = 852, kFlightHeight = 640;

using Page = FilterCameraViewController;

}  // namespace

CameraShotFlow::CameraShotFlow(FilterCameraViewController& page, CameraTouchGate& gate) : page_(page), gate_(gate) {}

CameraShotFlow::~CameraShotFlow() = default;

void CameraShotFlow::shotSettled() {
  // Only the shooting stage drops to idle; a shot still being processed keeps its stage.
  if (stage_ == Stage::kShooting) stage_ = Stage::kIdle;
}

// --- The shutter

void CameraShotFlow::takePhotoFrom(int source) {
  // The shutter stays off until a save is started, a capture fails, the compare view is cancelled
  // or the preview closes.
  page_.setTakePhotoEnabled(false);
  // Only button and volume-key presses set the recorded shutter kind and may start the countdown.
  // Other sources, the countdown's included, shoot at once and keep the shutter kind from the
  // earlier press.
  if (source == Page::kSourceButton || source == Page::kSourceVolumeKey) {
    useVolumeKey_ = source == Page::kSourceVolumeKey;
    if (page_.isUseTimer()) {
      page_.doCountDown();
      return;
    }
  }
  // The device orientation at this moment is the one that saving and the record use later.
  photo_orientation_ = ShakeDelegateCtrl::getShakeDelegate().qvGetOrientation();
  useCountDown_ = source == Page::kSourceCountdown;
  doTakePhoto();
}

void CameraShotFlow::doTakePhoto() {
  gate_.begin();
  QVCameraToolBar* toolbar = page_.toolbar();
  toolbar->highlightPhotoBtn(true);
  toolbar->setGroupPressed(false);
  toolbar->setModePressed(false);
  // A shot already in processing keeps that stage.
  if (stage_ != Stage::kProcessing) stage_ = Stage::kShooting;
  page_.cameraView()->takePhotoWithOrientation(photo_orientation_);
  if (auto root = page_.qvRootController()) root->setScrollEnabled(true);
}

// --- Capture results

void CameraShotFlow::photoProcessStarted() {
  stage_ = Stage::kProcessing;
  // The progress view is made once and reused for later shots.
  if (!progress_) {
    progress_ = std::make_shared<QVProgressView>();
    progress_->initWithOffset(kit::Point{0, 0});
    page_.cameraView()->addSubviewBelowControl(progress_);
  }
  progress_->startProgress();
}

void CameraShotFlow::photoSucceedWithRawAndProcessedShouldVS(const kit::Image& raw, const kit::Image& processed,
                                                             bool shouldVS) {
  if (progress_) progress_->stopProgress();
  // Processing is over, so the stage returns to shooting until the shot settles.
  if (stage_ == Stage::kProcessing) stage_ = Stage::kShooting;
  int m = page_.mode();
  // Night and auto modes ignore the argument and alternate. The stored setting decides this shot
  // and is stored inverted, so with true stored this shot compares and the next one saves
  // directly.
  if (m == Page::kModeNight || m == Page::kModeAuto) {
    shouldVS = QVSettingManager::get(setting::kNightCompare);
    QVSettingManager::set(setting::kNightCompare, !shouldVS);
  }
  // Shots for another app never compare; savePhoto sends them to the preview.
  if (shouldVS && !page_.fromOhterApp()) {
    addCompareViewWithOriginAndResult(raw, processed);
    page_.cameraView()->pauseCamera(false);
    // The gate ends while the compare view waits; compareOk begins it again.
    gate_.end();
  } else {
    // No JPEG bytes go with the processed image, so it is written as an image.
    savePhoto(processed, {});
  }
}

void CameraShotFlow::photoCapturedWithImageAndData(const kit::Image& image, const std::vector<uint8_t>& data) {
  savePhoto(image, data);
}

void CameraShotFlow::photoCaptureError() {
  if (progress_) progress_->stopProgress();
  if (stage_ == Stage::kProcessing) stage_ = Stage::kShooting;
  // While saves are pending, savePhotoComplete ends the gate instead.
  if (saveImages_.empty()) gate_.end();
  // The shutter comes back: the shot failed and nothing waits for it.
  page_.toolbar()->highlightPhotoBtn(false);
  page_.setTakePhotoEnabled(true);
}

// --- Compare view

void CameraShotFlow::addCompareViewWithOriginAndResult(const kit::Image& raw, const kit::Image& processed) {
  QVCameraView* cameraView = page_.cameraView();
  cameraView->setHidden(true);
  page_.countdown()->setHidden(true);
  page_.timeView()->setHidden(true);
  int m = page_.mode();
  // The filter group is hidden, and later shown again, only outside night and auto modes.
  if (m != Page::kModeNight && m != Page::kModeAuto) page_.filterGroup()->setHidden(true);
  if (auto root = page_.qvRootController()) root->setScrollEnabled(false);
  compareView_ = QVImageCompareView::initWithFrameAndViewFrameAndOriginAndResult(
      QVSkinFactory::getFullScreenBound(), cameraView->getVideoViewFrame(), raw, processed);
  compareView_->setDelegate(this);
  // Above every bar of the page: its own cross and tick sit where the tool bar is, and
  // nothing else of the page may take a touch while the shot waits for an answer.
  page_.view()->addSubview(compareView_);
}

int CameraShotFlow::compareFilterID() {
  int m = page_.mode();
  // Night and auto use fixed filter ids; other modes report the selected filter.
  if (m == Page::kModeNight) return Page::kNightFilterID;
  if (m == Page::kModeAuto) return Page::kAutoFilterID;
  return page_.filterGroup()->getSelectedFilter();
}

void CameraShotFlow::addCompareRecord(bool saved) {
  // Without a compare view the record counts 0 comparisons.
  int count = compareView_ ? compareView_->compareCount() : 0;
  Statistics::instance().addActionRecorder(TakePhotoAndPreviewRecorder(compareFilterID(), saved, count));
}

bool CameraShotFlow::compareOk(const kit::Image& image) {
  addCompareRecord(true);
  // Begins again the gate that photoSucceedWithRawAndProcessedShouldVS ended, so the save's
  // completion can end it.
  gate_.begin();
  savePhoto(image, {});
  shotSettled();
  return true;
}

void CameraShotFlow::compareCancel() {
  addCompareRecord(false);
  doCancel();
  removeCompareView(true);
  page_.cameraView()->resumeCamera();
  page_.setTakePhotoEnabled(true);
  page_.toolbar()->highlightPhotoBtn(false);
}

void CameraShotFlow::removeCompareView(bool animated) {
  page_.cameraView()->setHidden(false);
  int m = page_.mode();
  if (m != Page::kModeNight && m != Page::kModeAuto) page_.filterGroup()->setHidden(false);
  page_.timeView()->setHidden(false);
  if (auto root = page_.qvRootController()) root->setScrollEnabled(true);
  // The countdown comes back only in countdown mode, although addCompareViewWithOriginAndResult
  // hid it in every mode.
  if (m == Page::kModeCountdown) page_.countdown()->setHidden(false);
  if (compareView_) {
    // The view leaves compareView_ before the fade, and the animation blocks keep it alive until
    // it is removed.
    std::shared_ptr<QVImageCompareView> leaving = std::move(compareView_);
    compareView_.reset();
    if (animated) {
      kit::ViewAnimation::animate(Page::kCompareFade, [leaving] { leaving->setAlpha(0); },
                                  [leaving](bool) { leaving->removeFromSuperview(); });
    } else {
      leaving->removeFromSuperview();
    }
  }
  shotSettled();
}

void CameraShotFlow::dropAnimation() {
  if (!animView_) return;
  // The delegate is cleared first so the dropped flight reports nothing back to the flow.
  animView_->setDelegate(nullptr);
  animView_->removeAnimotion();
  animView_->removeFromSuperview();
  animView_.reset();
}

void CameraShotFlow::doCancel() {
  dropAnimation();
  page_.toolbar()->setAntiShakeMode(false);
}

// --- Saving

void CameraShotFlow::savePhoto(const kit::Image& image, const kit::Data& data) {
  // For another app the shot goes to the preview instead of the album: it is made upright, then
  // re-tagged from the shot's orientation (codes 2..6 only).
  if (page_.fromOhterApp()) {
    page_.toolbar()->highlightPhotoBtn(false);
    kit::Image shot = UIImageUtils::imageSetOrientationOrientation(image.upright(), photo_orientation_);
    previewView_ = std::make_shared<QVImagePreviewView>(QVSkinFactory::getFullScreenBound(), shot);
    previewView_->setDelegate(this);
    page_.view()->addSubview(previewView_);
    page_.cameraView()->pauseCamera(false);
    gate_.end();
    return;
  }
  // Only the first queued photo is written now; each completion starts the next one from its image
  // alone.
  saveImages_.push_back({image, data});
  // Photos that wait behind the one being written are written without their JPEG bytes.
  if (saveImages_.size() == 1) savePhotoToAlbum(image, data);
  else saveImages_.back().data.clear();
}

std::shared_ptr<kit::PhotoLibrary> CameraShotFlow::library() {
  // The album data's library is preferred; when there is none, the flow creates a library of its
  // own once.
  if (const auto& album = page_.albumData())
    if (auto library = album->library()) return library;
  if (!ownLibrary_) ownLibrary_ = kit::PhotoLibrary::create();
  return ownLibrary_;
}

void CameraShotFlow::savePhotoToAlbum(const kit::Image& image, const kit::Data& data) {
  QVCameraView* cameraView = page_.cameraView();
  // Device position 2 counts as the front camera and anything else as the back.
  bool back = cameraView->devicePosition() != 2;
  // Back-camera stills of a multi-input filter are written as tagged images. The rest go through
  // saveOrientationData, which uses the JPEG bytes when there are any.
  if (cameraView->isMultiInputFilter() && back) saveOrirntationRudareNight(image);
  else saveOrientationData(data, image);

  // Empty or narrow images fly as they are, wide back-camera stills fly as a small copy, and wide
  // front-camera stills do not fly.
  if (image.isEmpty() || image.uprightPixelWidth() < kWideImage) {
    saveAnimation(image);
  } else if (back) {
    // The stored bitmap redrawn at 852 x 640 (640 x 852 when it is stored standing),
    // keeping the still's orientation: the flight shows it as the saved photo is shown,
    // and nothing of the full still is turned on the main thread.
    const bool lying = image.pixelWidth() >= image.pixelHeight();
    saveAnimation(image.resized(int(lying ? kFlightWidth : kFlightHeight), int(lying ? kFlightHeight : kFlightWidth),
                                kit::ResizeFilter::Area));
  } else {
    // No thumbnail flies: the camera comes back and the compare view goes at once.
    cameraView->resumeCamera();
    // Without a flight saveAnimationDidStart never runs, so its camera resume and compare-view
    // removal happen here.
    removeCompareView(false);
  }

  TakePhotoRecorder record;
  record.cameraViewMode = 0;
  // True for the front camera.
  record.cameraMode = !back;
  record.flashMode = cameraView->flashMode();
  int m = page_.mode();
  record.filterID = m == Page::kModeNight ? Page::kNightFilterID
                    : m == Page::kModeAuto ? Page::kAutoFilterID
                                           : page_.filterGroup()->getSelectedFilter();
  record.photoMode = photo_orientation_ == 3 || photo_orientation_ == 4;
  record.shutterMode = useVolumeKey_;
  record.timer = useCountDown_;
  record.manunalFocus = !cameraView->isAutoFocus();
  record.manunalExposure = !cameraView->isAutoExposure();
  record.mode = m;
  record.countDownType = page_.countdown()->getCountDownType();
  record.zoomScale = float(cameraView->getZoomScale());
  Statistics::instance().addActionRecorder(record);
  // The shutter returns once the write has started, not when it completes.
  page_.setTakePhotoEnabled(true);
}

void CameraShotFlow::saveOrientationData(const kit::Data& data, const kit::Image& image) {
  std::weak_ptr<kit::ViewController> weak = page_.weak_from_this();
  auto completion = [weak, this](const std::string& assetURL, const std::optional<kit::PhotoError>& error) {
    if (error) KIT_LOGE("writeImageDataToSavedPhotosAlbum error %s~~~~~~~~~", error->message.c_str());
    else if (assetURL.empty()) KIT_LOG("writeImageDataToSavedPhotosAlbum assetURL~~~~~~~~~");
    // The page owns this flow: while it lives, so does the flow.
    if (auto page = weak.lock()) savePhotoComplete(error);
  };
  if (!data.empty()) {
    // Indexed by the orientation code 1..4; index 0 is never read after the clamp. Code 2 gives
    // EXIF 8, and codes outside 1..4 fall back to 1, giving EXIF 6.
    static constexpr int kExifByOrientation[] = {6, 6, 8, 1, 3};
    int code = photo_orientation_ >= 1 && photo_orientation_ <= 4 ? photo_orientation_ : 1;
    library()->writeImageDataToSavedPhotosAlbum(data, kit::orientationFromExif(kExifByOrientation[code]),
                                                completion);
    return;
  }
  // Without bytes the image is tagged as imageSetOrientationOrientation does, so codes outside
  // 2..6 keep the image's own tag.
  kit::Image tagged = UIImageUtils::imageSetOrientationOrientation(image, photo_orientation_);
  library()->writeImageToSavedPhotosAlbum(tagged, tagged.orientation(), completion);
}

void CameraShotFlow::saveOrirntationRudareNight(const kit::Image& image) {
  kit::Image tagged = image;
  // Orientation 2 tags Left, 3 Up and 4 Down; other codes keep the image's own tag.
  switch (photo_orientation_) {
    case 2: tagged = image.withScaleAndOrientation(1.0, kit::ImageOrientation::Left); break;
    case 3: tagged = image.withScaleAndOrientation(1.0, kit::ImageOrientation::Up); break;
    case 4: tagged = image.withScaleAndOrientation(1.0, kit::ImageOrientation::Down); break;
    default: break;
  }
  std::weak_ptr<kit::ViewController> weak = page_.weak_from_this();
  library()->writeImageToSavedPhotosAlbum(
      tagged, tagged.orientation(), [weak, this](const std::string&, const std::optional<kit::PhotoError>& error) {
        if (error) KIT_LOGE("writeImageToSavedPhotosAlbum error %s", error->message.c_str());
        if (auto page = weak.lock()) savePhotoComplete(error);
      });
}

void CameraShotFlow::savePhotoComplete(const std::optional<kit::PhotoError>& error) {
  // Drops the photo just written, which is the queue's front.
  if (!saveImages_.empty()) saveImages_.pop_front();
  // The gate ends and the shutter highlight goes off once no more than kMaxQueuedWithTouches
  // photos still wait, not only after the last write.
  if (saveImages_.size() <= Page::kMaxQueuedWithTouches) {
    gate_.end();
    page_.toolbar()->highlightPhotoBtn(false);
  }
  if (!saveImages_.empty()) savePhotoToAlbum(saveImages_.front().image, {});
  // Undoes the increment of the album data's notification count made in saveAnimation.
  if (const auto& album = page_.albumData()) album->setNotification(album->notification() - 1);
  // A failed write makes the page check and open the album, but only on OS versions above 2 with
  // authorization already determined.
  if (error && QVDevice::osVersion() > 2 && QVAuthorization::determined()) page_.checkAndOpenAlbum();
}

void CameraShotFlow::saveAnimation(const kit::Image& image) {
  if (const auto& album = page_.albumData()) album->setNotification(album->notification() + 1);
  // A flight still running is dropped before the new one starts.
  dropAnimation();
  double H = QVSkinFactory::getFullScreenHeight();
  kit::Rect start(0, 0, 320, 426);
  // Tall layouts without the group pressed start from the full preview: H minus 108 high, 4:3
  // wide, centred and below the bar. With H = 568 that is 345 x 460 at x = -12.5.
  if (page_.tallLayout() && !page_.toolbar()->groupPressed()) {
    double h = H - 108, w = 3 * h / 4;
    start = kit::Rect((320 - w) / 2, kBarHeight, w, h);
  }
  animView_ = std::make_shared<AnimationUIImageView>(
      kit::Rect(-start.width(), start.y(), start.width(), start.height()), image);
  animView_->setDelegate(this);
  page_.cameraView()->addSubviewBelowControl(animView_);
  // It moves from the start rect into a 26 x 26 square near the bottom-left corner after the
  // page's flight delay.
  animView_->savePhotoAnimationToRectAfterDelay(start, kit::Rect(23, H - 50, 26, 26), Page::kFlightDelay);
  if (page_.filterGroup()->hasFilter()) QVFeedBack::addfeedBackCheck(kFilterFeedbackBit);
  else QVFeedBack::removefeedBackCheck(kFilterFeedbackBit);
}

void CameraShotFlow::saveAnimationDidStart() {
  // The start of the flight is where the camera comes back and the compare view goes.
  page_.cameraView()->resumeCamera();
  removeCompareView(false);
}

void CameraShotFlow::saveAnimationDidStop() {
  if (animView_) {
    animView_->setDelegate(nullptr);
    animView_->removeFromSuperview();
    animView_.reset();
  }
  if (slideTips_) {
    slideTips_->setDelegate(nullptr);
    slideTips_->clearTips();
    slideTips_.reset();
  }
  // The slide tip appears only while the kSlideToPhotoTips setting is false and kClickedAlbum is
  // true.
  if (!QVSettingManager::get(setting::kSlideToPhotoTips) &&
      QVSettingManager::get(setting::kClickedAlbum)) {
    slideTips_ = std::make_shared<QVTipsLarge>();
    slideTips_->initWithTypeAndOffset(0, kit::Point{0, page_.cameraView()->getVideoViewCenter().y});
    slideTips_->setTransform(page_.getSlideTipsTransform());
    slideTips_->setDelegate(this);
    page_.view()->addSubview(slideTips_);
  }
}

void CameraShotFlow::tipsWillRemove(QVTips& tips) {
  // Only the flow's own tip clears the reference.
  if (slideTips_.get() == &tips) slideTips_.reset();
}

// --- Send-back preview

void CameraShotFlow::previewSendToApp(const kit::Image& image) {
  if (page_.fromOhterApp()) page_.toolbar()->setExitForOtherApp(true);
  page_.cameraView()->resumeCamera();
  // The call record takes the selected filter, even in night or auto mode.
  Statistics::instance().addActionRecorder(TovanuCallRecorder(page_.filterGroup()->getSelectedFilter(), 1));
  SharePhotoMessage::respTovanuImageMessage(image);
  previewView_.reset();
  page_.setTakePhotoEnabled(true);
}

void CameraShotFlow::previewBackToCamera() {
  page_.cameraView()->resumeCamera();
  previewView_.reset();
  page_.setTakePhotoEnabled(true);
}
