#include "app/camera/FilterCameraViewController.h"

#include <cmath>

#include "app/album/QVAlbumData.h"
#include "app/album/QVPhotoSimpleController.h"
#include "app/base/QVDevice.h"
#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/ResourceLoaderQueue.h"
#include "app/base/Statistics.h"
#include "app/base/UIImageUtils.h"
#include "app/camera/ShakeDelegateCtrl.h"
#include "app/camera/VolumeKeyCapture.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVNavigationAnimation.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "app/harlune/TJApi.h"
#include "app/settings/QVFeedBack.h"
#include "app/share/SharePhotoMessage.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewAnimation.h"

namespace {

constexpr int kViewerCounter = 16;
constexpr int kFilterFeedbackBit = 1;
constexpr int kBackgroundColourEntry = 10;
constexpr double kBarHeight = 54;
constexpr double kWideImage = 1000;
constexpr double kFlightWidth = 852, kFlightHeight = 640;

FilterCameraViewController::SettingPageMaker& settingPageMaker() {
  static FilterCameraViewController::SettingPageMaker maker;
  return maker;
}

double screenHeight() { return QVSkinFactory::getFullScreenHeight(); }
double screenWidth() { return QVSkinFactory::getFullScreenWidth(); }

std::shared_ptr<FilterCameraViewController>& instance() {
  static std::shared_ptr<FilterCameraViewController> page;
  return page;
}

}  // namespace

void FilterCameraViewController::setSettingPageMaker(SettingPageMaker maker) { settingPageMaker() = std::move(maker); }

std::shared_ptr<FilterCameraViewController> FilterCameraViewController::getInstance() {
  auto& page = instance();
  if (!page) page = std::make_shared<FilterCameraViewController>();
  return page;
}

void FilterCameraViewController::resetForTesting() {
  if (auto& page = instance()) {
    page->endIgnoringInteractionEvents();
    if (ShakeDelegateCtrl::getShakeDelegate().orientationDel() == page.get())
      ShakeDelegateCtrl::getShakeDelegate().setOrientationDelegate(nullptr);
  }
  instance().reset();
}

FilterCameraViewController::FilterCameraViewController() = default;

FilterCameraViewController::~FilterCameraViewController() {
  kit::RunLoop::main().cancelAll(this);
  if (ignoring_) kit::Application::shared().endIgnoringInteractionEvents();
  if (initialised_) ResourceLoaderQueue::Destroy();
}

void FilterCameraViewController::init() {
  if (initialised_) return;
  initialised_ = true;
  needChangeView_ = screenHeight() > 480;
  saveImages_.clear();
  isNightProcessing_ = isUseTimer_ = false;
  takePhotoEnabled_ = true;
  ResourceLoaderQueue::Init();
  volCapture_ = std::make_unique<VolumeKeyCapture>();
  // A volume key shoots only while this page has the keys, nothing holds the touches
  // and the shutter is enabled.
  auto volumeShot = [this] {
    if (isFirstResponder() && !kit::Application::shared().isIgnoringInteractionEvents() && takePhotoEnabled_)
      takePhotoFrom(kSourceVolumeKey);
  };
  volCapture_->setVolumeUp(volumeShot);
  volCapture_->setVolumeDown(volumeShot);
  ShakeDelegateCtrl::getShakeDelegate().setOrientationDelegate(this);
}

// --- View

void FilterCameraViewController::loadView() {
  setView(std::make_shared<kit::View>(QVSkinFactory::getFullScreenBound()));
}

void FilterCameraViewController::viewDidLoad() {
  view()->setClipsToBounds(true);
  updateSkin();
  loadSubviews();
}

void FilterCameraViewController::updateSkin() {
  if (auto colour = QVSkinFactory::getColor(kBackgroundColourEntry)) view()->setBackgroundColor(*colour);
}

void FilterCameraViewController::loadSubviews() {
  double H = screenHeight();
  kit::View& root = *view();
  if (needChangeView_) {
    camTitle_ = std::make_shared<QVImageView>(kit::Rect(0, 0, 320, kBarHeight));
    camTitle_->setImageName("top_background.png");
    root.addSubview(camTitle_);
  }
  toolbar_ = std::make_shared<QVCameraToolBar>(kit::Point{0, double(H - kBarHeight)});
  toolbar_->setDelegate(this);

  cameraView_ = std::make_shared<QVCameraView>(kit::Rect(0, 0, 320, H - kBarHeight));
  cameraView_->setDelegate(this);
  root.addSubview(cameraView_);
  root.addSubview(toolbar_);

  countdown_ = std::make_shared<QVCountdownView>(kit::Point{0, 0});
  countdown_->setDelegate(this);
  countdown_->setHidden(true);
  countdown_->setCenter(cameraView_->center());
  root.insertSubviewAbove(countdown_, cameraView_.get());

  timeView_ = std::make_shared<QVTimerView>(kit::Point{131, 5});
  timeView_->setDelegate(this);
  cameraView_->addSubviewAboveControl(timeView_);
}

CameraModeBar* FilterCameraViewController::cameraModeBar() {
  if (!cameraModeBar_) {
    double y = toolbar_->frame().y() - kBarHeight;
    cameraModeBar_ = std::make_shared<CameraModeBar>(kit::Rect(0, y, 320, kBarHeight), this);
    view()->addSubview(cameraModeBar_);
  }
  return cameraModeBar_.get();
}

QVFilterGroupView* FilterCameraViewController::filterGroup() {
  if (!filterGroup_) {
    cameraModeBar();
    filterGroup_ = QVFilterGroupView::initWithPhaseAndOffset(0, kit::Point{0, toolbar_->frame().y() - 100});
    filterGroup_->setDelegate(this);
    cameraView_->addSubviewAboveControl(filterGroup_);
  }
  return filterGroup_.get();
}

int FilterCameraViewController::mode() const {
  return cameraModeBar_ ? cameraModeBar_->getCameraMode() : kModeNormal;
}

void FilterCameraViewController::viewDidUnload() {
  countdown_.reset();
  timeView_.reset();
}

void FilterCameraViewController::viewWillAppear(bool animated) {
  FilterEditController::viewWillAppear(animated);
  filterGroup();
  disableCameraEvents();
  // The bars come back with the camera's next frame, however the page came back.
  cameraView_->addVideoFrameListener();
  cameraView_->announceNextFrame();
  // Once per process the rest of the start follows the running camera; a camera that
  // does not run (or gives no frame) must not hold the touches for ever.
  scheduleRestLoad(cameraView_->isRunning() ? kLoadRestDelay : kCameraStartGrace);
}

void FilterCameraViewController::scheduleRestLoad(double delay) {
  if (restLoaded_) return;
  if (restLoadCall_) kit::RunLoop::main().cancel(restLoadCall_);
  restLoadCall_ = kit::RunLoop::main().after(delay, [this] {
    restLoadCall_ = 0;
    rootScrollDelayLoadView();
  }, this);
}

void FilterCameraViewController::rootScrollDelayLoadView() {
  if (!restLoaded_) {
    restLoaded_ = true;
    if (auto root = qvRootController()) root->loadDelayedView();
  }
  enableCameraEvents();
}

void FilterCameraViewController::viewDidAppear(bool animated) {
  FilterEditController::viewDidAppear(animated);  // takes the first responder
  cameraView_->startCamera();
  cameraView_->resumeCamera();
  isDidAppear_ = true;
  if (activeCall_) kit::RunLoop::main().cancel(activeCall_);
  activeCall_ = kit::RunLoop::main().after(kActiveDelay, [this] {
    activeCall_ = 0;
    cameraActive();
  }, this);
}

void FilterCameraViewController::cameraActive() { cameraView_->setActive(true); }

void FilterCameraViewController::viewWillDisappear(bool animated) {
  FilterEditController::viewWillDisappear(animated);
  // A compare view still open counts as cancelled; without one there is nothing to record.
  bool comparing = isDuringCompare();
  removeCompareView(false);
  if (comparing) compareCancel();
  resignFirstResponder();
  if (filterGroup_) filterGroup_->setActive(false);
  if (activeCall_) kit::RunLoop::main().cancel(activeCall_);
  activeCall_ = 0;
  cameraView_->setActive(false);
  cameraView_->pauseCamera(true);
  isDidAppear_ = false;
}

void FilterCameraViewController::startCamera() {
  if (isDidAppear_) return;
  cameraView_->startCamera();
  cameraView_->pauseCamera(true);
}

void FilterCameraViewController::stopCamera() { cameraView_->stopCamera(); }

// --- Touch gate: the page holds at most one level of the application's gate.

void FilterCameraViewController::beginIgnoringInteractionEvents() {
  if (ignoring_) return;
  ignoring_ = true;
  kit::Application::shared().beginIgnoringInteractionEvents();
}

void FilterCameraViewController::endIgnoringInteractionEvents() {
  if (!ignoring_) return;
  ignoring_ = false;
  kit::Application::shared().endIgnoringInteractionEvents();
}

// --- The shutter

void FilterCameraViewController::takePhotoFrom(int source) {
  takePhotoEnabled_ = false;
  if (source == kSourceButton || source == kSourceVolumeKey) {
    useVolumeKey_ = source == kSourceVolumeKey;
    if (isUseTimer_) {
      doCountDown();
      return;
    }
  }
  photo_orientation_ = ShakeDelegateCtrl::getShakeDelegate().qvGetOrientation();
  useCountDown_ = source == kSourceCountdown;
  doTakePhoto();
}

void FilterCameraViewController::doTakePhoto() {
  beginIgnoringInteractionEvents();
  toolbar_->highlightPhotoBtn(true);
  toolbar_->setGroupPressed(false);
  toolbar_->setModePressed(false);
  isAnimating_ = true;
  cameraView_->takePhotoWithOrientation(photo_orientation_);
  if (auto root = qvRootController()) root->setScrollEnabled(true);
}

// --- Capture results

void FilterCameraViewController::photoProcessStarted() {
  isNightProcessing_ = true;
  if (!progress_) {
    progress_ = std::make_shared<QVProgressView>();
    progress_->initWithOffset(kit::Point{0, 0});
    cameraView_->addSubviewBelowControl(progress_);
  }
  progress_->startProgress();
}

void FilterCameraViewController::photoSucceedWithRawAndProcessedShouldVS(const kit::Image& raw,
                                                                         const kit::Image& processed,
                                                                         bool shouldVS) {
  if (progress_) progress_->stopProgress();
  isNightProcessing_ = false;
  int m = mode();
  if (m == kModeNight || m == kModeAuto) {
    shouldVS = QVSettingManager::get(setting::kNightCompare);
    QVSettingManager::set(setting::kNightCompare, !shouldVS);
  }
  if (shouldVS && !fromOhterApp()) {
    addCompareViewWithOriginAndResult(raw, processed);
    cameraView_->pauseCamera(false);
    endIgnoringInteractionEvents();
  } else {
    savePhoto(processed, {});
  }
}

void FilterCameraViewController::photoCapturedWithImageAndData(const kit::Image& image,
                                                               const std::vector<uint8_t>& data) {
  savePhoto(image, data);
}

void FilterCameraViewController::photoCaptureError() {
  if (progress_) progress_->stopProgress();
  isNightProcessing_ = false;
  if (saveImages_.empty()) endIgnoringInteractionEvents();
  // The shutter comes back: the shot failed and nothing waits for it.
  toolbar_->highlightPhotoBtn(false);
  takePhotoEnabled_ = true;
}

// --- Compare view

void FilterCameraViewController::addCompareViewWithOriginAndResult(const kit::Image& raw,
                                                                   const kit::Image& processed) {
  cameraView_->setHidden(true);
  countdown_->setHidden(true);
  timeView_->setHidden(true);
  int m = mode();
  if (m != kModeNight && m != kModeAuto) filterGroup()->setHidden(true);
  if (auto root = qvRootController()) root->setScrollEnabled(false);
  compareView_ = QVImageCompareView::initWithFrameAndViewFrameAndOriginAndResult(
      QVSkinFactory::getFullScreenBound(), cameraView_->getVideoViewFrame(), raw, processed);
  compareView_->setDelegate(this);
  // Above every bar of the page: its own cross and tick sit where the tool bar is, and
  // nothing else of the page may take a touch while the shot waits for an answer.
  view()->addSubview(compareView_);
}

int FilterCameraViewController::compareFilterID() {
  int m = mode();
  if (m == kModeNight) return kNightFilterID;
  if (m == kModeAuto) return kAutoFilterID;
  return filterGroup()->getSelectedFilter();
}

void FilterCameraViewController::addCompareRecord(bool saved) {
  int count = compareView_ ? compareView_->compareCount() : 0;
  Statistics::instance().addActionRecorder(TakePhotoAndPreviewRecorder(compareFilterID(), saved, count));
}

bool FilterCameraViewController::compareOk(const kit::Image& image) {
  addCompareRecord(true);
  beginIgnoringInteractionEvents();
  savePhoto(image, {});
  isAnimating_ = false;
  return true;
}

void FilterCameraViewController::compareCancel() {
  addCompareRecord(false);
  doCancel();
  removeCompareView(true);
  cameraView_->resumeCamera();
  takePhotoEnabled_ = true;
  toolbar_->highlightPhotoBtn(false);
}

void FilterCameraViewController::removeCompareView(bool animated) {
  cameraView_->setHidden(false);
  int m = mode();
  if (m != kModeNight && m != kModeAuto) filterGroup()->setHidden(false);
  timeView_->setHidden(false);
  if (auto root = qvRootController()) root->setScrollEnabled(true);
  if (m == kModeCountdown) countdown_->setHidden(false);
  if (compareView_) {
    std::shared_ptr<QVImageCompareView> leaving = std::move(compareView_);
    compareView_.reset();
    if (animated) {
      kit::ViewAnimation::animate(kCompareFade, [leaving] { leaving->setAlpha(0); },
                                  [leaving](bool) { leaving->removeFromSuperview(); });
    } else {
      leaving->removeFromSuperview();
    }
  }
  isAnimating_ = false;
}

void FilterCameraViewController::doCancel() {
  if (animView_) {
    animView_->setDelegate(nullptr);
    animView_->removeAnimotion();
    animView_->removeFromSuperview();
    animView_.reset();
  }
  toolbar_->setAntiShakeMode(false);
}

// --- Saving

void FilterCameraViewController::savePhoto(const kit::Image& image, const kit::Data& data) {
  if (fromOhterApp()) {
    toolbar_->highlightPhotoBtn(false);
    kit::Image shot = UIImageUtils::imageSetOrientationOrientation(image.upright(), photo_orientation_);
    previewView_ = std::make_shared<QVImagePreviewView>(QVSkinFactory::getFullScreenBound(), shot);
    previewView_->setDelegate(this);
    view()->addSubview(previewView_);
    cameraView_->pauseCamera(false);
    endIgnoringInteractionEvents();
    return;
  }
  saveImages_.push_back({image, data});
  // Photos that wait behind the one being written are written without their JPEG bytes.
  if (saveImages_.size() == 1) savePhotoToAlbum(image, data);
  else saveImages_.back().data.clear();
}

std::shared_ptr<kit::PhotoLibrary> FilterCameraViewController::library() {
  if (albumData_)
    if (auto library = albumData_->library()) return library;
  if (!ownLibrary_) ownLibrary_ = kit::PhotoLibrary::create();
  return ownLibrary_;
}

void FilterCameraViewController::savePhotoToAlbum(const kit::Image& image, const kit::Data& data) {
  bool back = cameraView_->devicePosition() != 2;
  if (cameraView_->isMultiInputFilter() && back) saveOrirntationRudareNight(image);
  else saveOrientationData(data, image);

  if (image.isEmpty() || image.uprightPixelWidth() < kWideImage) {
    saveAnimation(image);
  } else if (back) {
    kit::Image small = image.upright().resized(int(kFlightWidth), int(kFlightHeight));
    saveAnimation(small.withOrientation(image.orientation()));
  } else {
    // No thumbnail flies: the camera comes back and the compare view goes at once.
    cameraView_->resumeCamera();
    removeCompareView(false);
  }

  TakePhotoRecorder record;
  record.cameraViewMode = 0;
  record.cameraMode = !back;
  record.flashMode = cameraView_->flashMode();
  int m = mode();
  record.filterID = m == kModeNight ? kNightFilterID : m == kModeAuto ? kAutoFilterID
                                                                      : filterGroup()->getSelectedFilter();
  record.photoMode = photo_orientation_ == 3 || photo_orientation_ == 4;
  record.shutterMode = useVolumeKey_;
  record.timer = useCountDown_;
  record.manunalFocus = !cameraView_->isAutoFocus();
  record.manunalExposure = !cameraView_->isAutoExposure();
  record.mode = m;
  record.countDownType = countdown_->getCountDownType();
  record.zoomScale = float(cameraView_->getZoomScale());
  Statistics::instance().addActionRecorder(record);
  takePhotoEnabled_ = true;
}

void FilterCameraViewController::saveOrientationData(const kit::Data& data, const kit::Image& image) {
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  auto completion = [weak](const std::string& assetURL, const std::optional<kit::PhotoError>& error) {
    if (error) KIT_LOGE("writeImageDataToSavedPhotosAlbum error %s~~~~~~~~~", error->message.c_str());
    else if (assetURL.empty()) KIT_LOG("writeImageDataToSavedPhotosAlbum assetURL~~~~~~~~~");
    if (auto self = std::static_pointer_cast<FilterCameraViewController>(weak.lock())) self->savePhotoComplete(error);
  };
  if (!data.empty()) {
    static constexpr int kExifByOrientation[] = {6, 6, 8, 1, 3};
    int code = photo_orientation_ >= 1 && photo_orientation_ <= 4 ? photo_orientation_ : 1;
    library()->writeImageDataToSavedPhotosAlbum(data, kit::orientationFromExif(kExifByOrientation[code]),
                                                completion);
    return;
  }
  kit::Image tagged = UIImageUtils::imageSetOrientationOrientation(image, photo_orientation_);
  library()->writeImageToSavedPhotosAlbum(tagged, tagged.orientation(), completion);
}

void FilterCameraViewController::saveOrirntationRudareNight(const kit::Image& image) {
  kit::Image tagged = image;
  switch (photo_orientation_) {
    case 2: tagged = image.withScaleAndOrientation(1.0, kit::ImageOrientation::Left); break;
    case 3: tagged = image.withScaleAndOrientation(1.0, kit::ImageOrientation::Up); break;
    case 4: tagged = image.withScaleAndOrientation(1.0, kit::ImageOrientation::Down); break;
    default: break;
  }
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  library()->writeImageToSavedPhotosAlbum(
      tagged, tagged.orientation(), [weak](const std::string&, const std::optional<kit::PhotoError>& error) {
        if (error) KIT_LOGE("writeImageToSavedPhotosAlbum error %s", error->message.c_str());
        if (auto self = std::static_pointer_cast<FilterCameraViewController>(weak.lock())) self->savePhotoComplete(error);
      });
}

void FilterCameraViewController::savePhotoComplete(const std::optional<kit::PhotoError>& error) {
  if (!saveImages_.empty()) saveImages_.pop_front();
  if (saveImages_.size() <= kMaxQueuedWithTouches) {
    endIgnoringInteractionEvents();
    toolbar_->highlightPhotoBtn(false);
  }
  if (!saveImages_.empty()) savePhotoToAlbum(saveImages_.front().image, {});
  if (albumData_) albumData_->setNotification(albumData_->notification() - 1);
  if (error && QVDevice::osVersion() > 2 && QVAuthorization::determined()) checkAndOpenAlbum();
}

void FilterCameraViewController::saveAnimation(const kit::Image& image) {
  if (albumData_) albumData_->setNotification(albumData_->notification() + 1);
  if (animView_) {
    animView_->setDelegate(nullptr);
    animView_->removeAnimotion();
    animView_->removeFromSuperview();
    animView_.reset();
  }
  double H = screenHeight();
  kit::Rect start(0, 0, 320, 426);
  if (needChangeView_ && !toolbar_->groupPressed()) {
    double h = H - 108, w = 3 * h / 4;
    start = kit::Rect((320 - w) / 2, kBarHeight, w, h);
  }
  animView_ = std::make_shared<AnimationUIImageView>(
      kit::Rect(-start.width(), start.y(), start.width(), start.height()), image);
  animView_->setDelegate(this);
  cameraView_->addSubviewBelowControl(animView_);
  animView_->savePhotoAnimationToRectAfterDelay(start, kit::Rect(23, H - 50, 26, 26), kFlightDelay);
  if (filterGroup()->hasFilter()) QVFeedBack::addfeedBackCheck(kFilterFeedbackBit);
  else QVFeedBack::removefeedBackCheck(kFilterFeedbackBit);
}

void FilterCameraViewController::saveAnimationDidStart() {
  cameraView_->resumeCamera();
  removeCompareView(false);
}

void FilterCameraViewController::saveAnimationDidStop() {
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
  if (!QVSettingManager::get(setting::kSlideToPhotoTips) &&
      QVSettingManager::get(setting::kClickedAlbum)) {
    slideTips_ = std::make_shared<QVTipsLarge>();
    slideTips_->initWithTypeAndOffset(0, kit::Point{0, cameraView_->getVideoViewCenter().y});
    slideTips_->setTransform(getSlideTipsTransform());
    slideTips_->setDelegate(this);
    view()->addSubview(slideTips_);
  }
}

void FilterCameraViewController::tipsWillRemove(QVTips& tips) {
  if (slideTips_.get() == &tips) slideTips_.reset();
}

// --- Send-back mode

void FilterCameraViewController::setFromOhterApp(bool fromOtherApp) {
  if (!toolbar_) view();
  toolbar_->setOtherApp(fromOtherApp);
  if (fromOtherApp) toolbar_->setExitForOtherApp(false);
}

bool FilterCameraViewController::fromOhterApp() const { return toolbar_ && toolbar_->otherApp(); }

void FilterCameraViewController::previewSendToApp(const kit::Image& image) {
  if (fromOhterApp()) toolbar_->setExitForOtherApp(true);
  cameraView_->resumeCamera();
  Statistics::instance().addActionRecorder(TovanuCallRecorder(filterGroup()->getSelectedFilter(), 1));
  SharePhotoMessage::respTovanuImageMessage(image);
  previewView_.reset();
  takePhotoEnabled_ = true;
}

void FilterCameraViewController::previewBackToCamera() {
  cameraView_->resumeCamera();
  previewView_.reset();
  takePhotoEnabled_ = true;
}

void FilterCameraViewController::backtoApp() {
  Statistics::instance().addActionRecorder(TovanuCallRecorder(filterGroup()->getSelectedFilter(), 0));
  TJApi::openTJApp();
  if (fromOhterApp()) toolbar_->setExitForOtherApp(true);
}

// --- Modes and bars

void FilterCameraViewController::modeSelected(int selected) {
  switch (selected) {
    case kModeNormal: normalModeSelected(); break;
    case kModeCountdown: countdownModeSelected(); break;
    case kModeNight: nightModeSelected(); break;
    case kModeAuto: autoModeSelected(); break;
    default: break;
  }
  toolbar_->setModePressed(false);
}

void FilterCameraViewController::normalModeSelected() {
  cameraView_->setMultiPhotosMode(false);
  switchFilterWithIndex(filterGroup()->getSelectedFilterIndex());
  setEnable_CountDown(false);
  setEnable_FilterGroup(true);
  cameraView_->setModeViewWithTextAndAnimation(false, "普通模式", true);
}

void FilterCameraViewController::countdownModeSelected() {
  cameraView_->setMultiPhotosMode(false);
  switchFilterWithIndex(filterGroup()->getSelectedFilterIndex());
  setEnable_CountDown(true);
  setEnable_FilterGroup(true);
  cameraView_->setModeViewWithTextAndAnimation(false, "倒计时模式", true);
}

void FilterCameraViewController::nightModeSelected() {
  cameraView_->setMultiPhotosMode(true);
  switchFilterWithIndex(kNightFilterIndex);
  setEnable_CountDown(false);
  setEnable_FilterGroup(false);
  cameraView_->setModeViewWithTextAndAnimation(false, "夜景模式", true);
}

void FilterCameraViewController::autoModeSelected() {
  cameraView_->setMultiPhotosMode(false);
  switchFilterWithIndex(kAutoFilterIndex);
  setEnable_CountDown(false);
  setEnable_FilterGroup(false);
  cameraView_->setModeViewWithTextAndAnimation(false, "自动模式", true);
}

void FilterCameraViewController::setEnable_CountDown(bool enabled) {
  if (enabled) {
    countdown_->setHidden(false);
  } else {
    stopCountDown();
    countdown_->setHidden(true);
  }
}

void FilterCameraViewController::setEnable_FilterGroup(bool enabled) {
  toolbar_->setButtonEnabled(QVCameraToolBar::kGroup, enabled);
  toolbar_->setButtonAlpha(QVCameraToolBar::kGroup, enabled ? 1.0 : 0.5);
  if (!enabled) filterGroup()->setHidden(true);
}

void FilterCameraViewController::btnModePressed(QVButton&, std::function<void()> doWhenFinish) {
  bool pressed = toolbar_->modePressed();
  filterGroup()->setFilterLabelHidden(pressed);
  cameraModeBar()->switchModeBar(pressed, std::move(doWhenFinish));
  changeImageViewTransFormToDefault(pressed, true);
}

void FilterCameraViewController::btnGroupPressed(QVButton&, std::function<void()> doWhenFinish) {
  bool pressed = toolbar_->groupPressed();
  filterGroup()->switchFilterGroupWithAnimationWhenFinish(pressed, true, std::move(doWhenFinish));
  changeImageViewTransFormToDefault(pressed, true);
}

void FilterCameraViewController::changeImageViewTransFormToDefault(bool up, bool animated) {
  if (!needChangeView_) return;
  if (camTitle_) camTitle_->setHidden(false);
  if (!animated) {
    doChangeImageViewTransFormToDefault(up);
    if (up && camTitle_) camTitle_->setHidden(true);
    return;
  }
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::ViewAnimation::animate(0.25, 0, kit::ViewAnimationOptionCurveEaseIn,
                              [this, up] { doChangeImageViewTransFormToDefault(up); },
                              [weak, up](bool) {
                                auto self = std::static_pointer_cast<FilterCameraViewController>(weak.lock());
                                if (self && up && self->camTitle_) self->camTitle_->setHidden(true);
                              });
}

void FilterCameraViewController::doChangeImageViewTransFormToDefault(bool up) {
  countdown_->setNumberTranlateY(up ? -kBarHeight : 0);
  cameraView_->setVideoUp(up);
}

void FilterCameraViewController::switchFilterWithIndex(int index) {
  cameraView_->switchFilterWithFilterIndex(index);
}

void FilterCameraViewController::selectingGroup(bool selecting) {
  if (auto root = qvRootController()) root->setScrollEnabled(!selecting);
}

void FilterCameraViewController::cameraPositionChanged(bool front) { timeView_->showGuideTips(front); }

// --- Album and settings

void FilterCameraViewController::pushScreen(kit::ViewControllerPtr controller) {
  auto root = qvRootController();
  if (!root || !controller) return;
  auto animation = QVNavigationAnimation::animationWithNavigation(root->getRootNavigation());
  animation->setType(QVNavigationAnimation::kTypeMoveIn);
  animation->setDirection(1);
  animation->pushViewControllerAndImage(std::move(controller), {});
}

void FilterCameraViewController::checkAndOpenAlbum() {
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  auto openNext = [weak] {
    kit::MainQueue::async([weak] {
      if (auto self = std::static_pointer_cast<FilterCameraViewController>(weak.lock())) self->openAlbum();
    });
  };
  if (QVSettingManager::get(setting::kClickedAlbum)) {
    openNext();
  } else {
    QVAuthorization::authorization().setDelegate(
        std::static_pointer_cast<FilterCameraViewController>(shared_from_this()));
    if (QVDevice::osVersion() > 2) {
      if (albumData_) albumData_->initAlbums();
      QVSettingManager::set(setting::kClickedAlbum, true);
      if (QVAuthorization::determined()) openNext();
    } else {
      QVAuthorization::authorization().requestAuthorization();
    }
  }
  if (auto root = qvRootController()) root->setScrollEnabled(true);
}

void FilterCameraViewController::authorizationDetermined(bool granted) {
  if (granted) {
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    kit::MainQueue::async([weak] {
      if (auto self = std::static_pointer_cast<FilterCameraViewController>(weak.lock())) self->openAlbum();
    });
  }
  QVSettingManager::set(setting::kClickedAlbum, true);
}

void FilterCameraViewController::openAlbum() {
  if (!albumData_) return;
  toolbar_->setButtonHighlight(QVCameraToolBar::kAlbum, true);
  cameraView_->stopCamera();
  Statistics::instance().getStatRecorderByID(kViewerCounter)->addCount();
  auto viewer = std::make_shared<QVPhotoSimpleController>(albumData_, albumData_->numberOfPhotos() - 1);
  viewer->setQvRootController(qvRootController_);
  viewer->setAlbumReloadType(1);
  pushScreen(viewer);
}

void FilterCameraViewController::btnSettingPressed(QVButton&) {
  cameraView_->stopCamera();
  if (auto& maker = settingPageMaker())
    if (auto settingsPage = maker(qvRootController_)) pushScreen(settingsPage);
  if (auto root = qvRootController()) root->setScrollEnabled(true);
}

void FilterCameraViewController::backToCamera() {
  toolbar_->setButtonHighlight(QVCameraToolBar::kAlbum, false);
}

// --- Pager drag decision

bool FilterCameraViewController::pointInFrame(kit::Point p) {
  auto inside = [&](const kit::View* v) {
    return v && !v->isHidden() && v->convertRectToView(v->bounds(), view().get()).contains(p);
  };
  if (filterGroup_ && toolbar_->groupPressed() && inside(filterGroup_.get())) return false;
  if (inside(toolbar_.get())) return false;
  if (inside(timeView_.get())) return false;
  if (cameraView_->pointOnButtons(view()->convertPointToView(p, cameraView_.get()))) return false;
  return true;
}

void FilterCameraViewController::checkCanBeDragged(const kit::TouchList& touches) {
  if (isAntiShakePressed_ || touches.empty()) {
    canBeDragged_ = false;
    return;
  }
  const kit::TouchPtr& touch = touches.front();
  canBeDragged_ = pointInFrame(touch->locationInView(view().get()));
  if (compareView_) canBeDragged_ = false;
  if (touch->tapCount() > 1) canBeDragged_ = false;
}

// --- Orientation

void FilterCameraViewController::qvOrientationChangedNotify(int orientation) {
  kit::ViewAnimation::animate(0.3, [this, orientation] { doOrientationChanged(orientation); });
}

void FilterCameraViewController::doOrientationChanged(int orientation) {
  timeView_->qvOrientationChangedNotify(orientation);
  switch (orientation) {
    case 1: countdown_->setTransform(kit::AffineTransform()); break;
    case 2: countdown_->setTransform(kit::AffineTransform::rotation(M_PI)); break;
    case 3: countdown_->setTransform(kit::AffineTransform::rotation(M_PI / 2)); break;
    case 4: countdown_->setTransform(kit::AffineTransform::rotation(-M_PI / 2)); break;
    default: break;
  }
  if (slideTips_) slideTips_->setTransform(getSlideTipsTransform());
  cameraView_->qvOrientationChangedNotify(orientation);
}

kit::AffineTransform FilterCameraViewController::getSlideTipsTransform() {
  if (!slideTips_) return {};
  slideTips_->setTransform(kit::AffineTransform());
  kit::Point c = slideTips_->center();
  double tw = slideTips_->frame().width();
  double W = screenWidth(), H = screenHeight();
  auto moveTo = [&](double x, double y, double angle) {
    return kit::AffineTransform::rotation(angle).concat(kit::AffineTransform::translation(x - c.x, y - c.y));
  };
  switch (ShakeDelegateCtrl::getShakeDelegate().qvGetOrientation()) {
    case 4: return moveTo(W / 2, H - QVCameraToolBar::kHeight - tw / 2, -M_PI / 2);
    case 3: return moveTo(W / 2, (camTitle_ ? camTitle_->frame().height() : 0) + tw / 2, M_PI / 2);
    case 2: return moveTo(W - tw / 2, c.y, M_PI);
    default: return {};
  }
}

// --- Countdown

void FilterCameraViewController::countdownIsOver() {
  enableCameraEventsExceptPhoto();
  takePhotoFrom(kSourceCountdown);
}

void FilterCameraViewController::countdownTypeChangeNotify(int type) {
  isUseTimer_ = type != 0;
  countdown_->changeCountdownType(type);
}

void FilterCameraViewController::doCountDown() {
  if (countdown_->isRunning()) stopCountDown();
  else startCountDown();
}

void FilterCameraViewController::startCountDown() {
  disableCameraEventsExceptPhoto();
  countdown_->startCountdown();
}

void FilterCameraViewController::stopCountDown() {
  countdown_->stopCountdown();
  enableCameraEventsExceptPhoto();
  takePhotoEnabled_ = true;
}

void FilterCameraViewController::enableCameraEventsExceptPhoto() {
  timeView_->setUserInteractionEnabled(true);
  cameraView_->setUserInteractionEnabled(true);
  if (filterGroup_) filterGroup_->setUserInteractionEnabled(true);
  toolbar_->setButtonEnabled(kAllButShutter, true);
  if (auto root = qvRootController()) root->setScrollEnabled(true);
}

void FilterCameraViewController::disableCameraEventsExceptPhoto() {
  timeView_->setUserInteractionEnabled(false);
  cameraView_->setUserInteractionEnabled(false);
  if (filterGroup_) filterGroup_->setUserInteractionEnabled(false);
  toolbar_->setButtonEnabled(kAllButShutter, false);
  if (auto root = qvRootController()) root->setScrollEnabled(false);
}

void FilterCameraViewController::enableCameraEvents() {
  timeView_->setUserInteractionEnabled(true);
  toolbar_->setUserInteractionEnabled(true);
  cameraView_->setUserInteractionEnabled(true);
}

void FilterCameraViewController::disableCameraEvents() {
  timeView_->setUserInteractionEnabled(false);
  toolbar_->setUserInteractionEnabled(false);
  cameraView_->setUserInteractionEnabled(false);
}

// --- Background and return

void FilterCameraViewController::applicationEvent(int event) {
  if (event != 0 && event != 1) return;
  if (!isFirstResponder()) {
    if (auto root = qvRootController()) {
      if (event == 0) root->qvDidBackGroud();
      else root->qvWillForeGround();
    }
    return;
  }
  if (event == 0) {
    if (animView_) animView_->setDelegate(nullptr);
    if (countdown_->isRunning()) stopCountDown();
    countdown_->setHidden(true);
    disableCameraEvents();
    doCancel();
    if (!isNightProcessing_) {
      // A shot still waiting in the compare view is dropped; the shutter and the volume
      // keys come back with the camera.
      if (isDuringCompare()) {
        takePhotoEnabled_ = true;
        toolbar_->highlightPhotoBtn(false);
      }
      removeCompareView(false);
      cameraView_->resumeCamera();
      cameraView_->pauseCamera(true);
    }
    isDidAppear_ = false;
    cameraView_->setActive(false);
    if (activeCall_) kit::RunLoop::main().cancel(activeCall_);
    activeCall_ = 0;
    // The bars come back with the camera's next frame; a camera that keeps running through
    // the background announced its first frame long ago, so the next one is announced.
    cameraView_->announceNextFrame();
    if (toolbar_->exitForOtherApp()) toolbar_->setOtherApp(false);
  } else {
    if (activeCall_) kit::RunLoop::main().cancel(activeCall_);
    activeCall_ = kit::RunLoop::main().after(kActiveDelay, [this] {
      activeCall_ = 0;
      cameraActive();
    }, this);
    cameraView_->addVideoFrameListener();
    // A frame that came while the page was away found no listener and used up the
    // announcement: the first frame after the return is announced again.
    cameraView_->announceNextFrame();
    if (auto root = qvRootController()) root->backToCameraAction();
    endIgnoringInteractionEvents();
    cameraView_->clearVideo();
    delayToResumeCamera();
  }
}

void FilterCameraViewController::delayToResumeCamera() {
  kit::RunLoop::main().after(kResumeDelay, [this] { cameraView_->resumeCamera(); }, this);
}
