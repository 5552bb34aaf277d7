/*
 * The camera page's implementation, kept as one shared object per process that is created on first
 * request and wired once by init. It builds the capture view, tool bar, countdown and timer when
 * the view loads, and builds the mode bar and filter strip lazily on first use. On each appearance
 * the camera's touches stay off until the camera starts, gives a frame, or a grace delay runs out.
 * After that it handles mode switches, opening the album and settings, the pager's drag decision,
 * orientation transforms, the countdown and the background-and-return cycle. Shot work is handed
 * to shot_, and delayed calls are queued on the main run loop with this page as owner.
 */
#include "app/camera/FilterCameraViewController.h"

#include <cmath>

#include "app/album/QVAlbumData.h"
#include "app/album/QVPhotoSimpleController.h"
#include "app/base/QVDevice.h"
#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/ResourceLoaderQueue.h"
#include "app/base/Statistics.h"
#include "app/camera/ShakeDelegateCtrl.h"
#include "app/camera/VolumeKeyCapture.h"
#include "app/frame/QVImageView.h"
#include "app/frame/QVNavigationAnimation.h"
#include "app/frame/QVSkinFactory.h"
#include "app/harlune/TJApi.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewAnimation.h"

namespace {

constexpr int kViewerCounter = 16;
constexpr int kBackgroundColourEntry = 10;
constexpr double kBarHeight = 54;

// Full-screen sizes as the skin factory reports them; the bars themselves use a fixed width of
// 320.
double screenHeight() { return QVSkinFactory::getFullScreenHeight(); }
double screenWidth() { return QVSkinFactory::getFullScreenWidth(); }

// A function-local static holds the single page; getInstance fills it, resetForTesting empties it,
// and the reference lets both share it.
std::shared_ptr<FilterCameraViewController>& instance() {
  static std::shared_ptr<FilterCameraViewController> page;
  return page;
}

}  // namespace

void FilterCameraViewController::setNavigator(std::weak_ptr<QVNavigator> navigator) {
  navigator_ = std::move(navigator);
  if (cameraView_) cameraView_->videoView()->zoomBar()->setNavigator(navigator_);
}

// Allocates with make_shared but does not call init, which the root pager must call once. Shared
// ownership is needed because later code uses weak_from_this and shared_from_this.
std::shared_ptr<FilterCameraViewController> FilterCameraViewController::getInstance() {
  auto& page = instance();
  if (!page) page = std::make_shared<FilterCameraViewController>();
  return page;
}

// Releases the touch gate and unhooks the orientation delegate only while it still points at this
// page, then drops the static reference; other owners of the pointer keep the object alive.
void FilterCameraViewController::resetForTesting() {
  if (auto& page = instance()) {
    page->gate_.end();
    if (ShakeDelegateCtrl::getShakeDelegate().orientationDel() == page.get())
      ShakeDelegateCtrl::getShakeDelegate().setOrientationDelegate(nullptr);
  }
  instance().reset();
}

FilterCameraViewController::FilterCameraViewController() = default;

// cancelAll(this) drops every run-loop call queued with this page as owner (activation, rest load,
// resume), so none of them fires on a destroyed page. The resource loader queue is destroyed only
// if init created it.
FilterCameraViewController::~FilterCameraViewController() {
  kit::RunLoop::main().cancelAll(this);
  gate_.end();
  if (initialised_) ResourceLoaderQueue::Destroy();
}

// Guarded by initialised_, so later calls do nothing. The tall layout is chosen when the screen
// height is above 480: for example, 568 gets the title bar and 480 does not.
void FilterCameraViewController::init() {
  if (initialised_) return;
  initialised_ = true;
  needChangeView_ = screenHeight() > 480;
  isUseTimer_ = false;
  takePhotoEnabled_ = true;
  ResourceLoaderQueue::Init();
  volCapture_ = std::make_unique<VolumeKeyCapture>();
  // A volume key shoots only while this page has the keys, nothing holds the touches
  // and the shutter is enabled.
  auto volumeShot = [this] {
    if (isFirstResponder() && !kit::Application::shared().isIgnoringInteractionEvents() && takePhotoEnabled_)
      takePhotoFrom(kSourceVolumeKey);
  };
  // Both volume keys share one handler, so either key fires the same shot.
  volCapture_->setVolumeUp(volumeShot);
  volCapture_->setVolumeDown(volumeShot);
  // resetForTesting undoes this registration.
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

// The title bar (tall layout only) sits at the top, and the tool bar sits one bar height above the
// bottom. For example, with H = 568 the tool bar is at y 514 and the camera view is 514 high.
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
  cameraView_->videoView()->zoomBar()->setNavigator(navigator_);
  root.addSubview(cameraView_);
  root.addSubview(toolbar_);

  countdown_ = std::make_shared<QVCountdownView>(kit::Point{0, 0});
  // The countdown and the timer report through controls_, which forwards each call to this page's
  // method of the same name.
  countdown_->setDelegate(&controls_);
  countdown_->setHidden(true);
  countdown_->setCenter(cameraView_->center());
  // Placed directly above the camera view, so the tool bar, added earlier, still draws over it.
  root.insertSubviewAbove(countdown_, cameraView_.get());

  timeView_ = std::make_shared<QVTimerView>(kit::Point{131, 5});
  timeView_->setDelegate(&controls_);
  cameraView_->addSubviewAboveControl(timeView_);
}

// Built on first use, one bar height above the tool bar; for example, a tool bar at y 514 puts it
// at y 460. It is added last to the root view, so it draws above the earlier subviews.
CameraModeBar* FilterCameraViewController::cameraModeBar() {
  if (!cameraModeBar_) {
    double y = toolbar_->frame().y() - kBarHeight;
    cameraModeBar_ = std::make_shared<CameraModeBar>(kit::Rect(0, y, 320, kBarHeight), &controls_);
    view()->addSubview(cameraModeBar_);
  }
  return cameraModeBar_.get();
}

QVFilterGroupView* FilterCameraViewController::filterGroup() {
  if (!filterGroup_) {
    // Ensures the mode bar exists before the strip, so mode() reads the bar rather than falling
    // back to normal mode. The strip sits 100 points above the tool bar's top.
    cameraModeBar();
    filterGroup_ = QVFilterGroupView::initWithPhaseAndOffset(0, kit::Point{0, toolbar_->frame().y() - 100});
    filterGroup_->setDelegate(&controls_);
    cameraView_->addSubviewAboveControl(filterGroup_);
  }
  return filterGroup_.get();
}

int FilterCameraViewController::mode() const {
  // Until the mode bar is built, the page reports normal mode.
  return cameraModeBar_ ? cameraModeBar_->getCameraMode() : kModeNormal;
}

// Only the countdown and the timer are released; the other views stay.
void FilterCameraViewController::viewDidUnload() {
  countdown_.reset();
  timeView_.reset();
}

void FilterCameraViewController::viewWillAppear(bool animated) {
  FilterEditController::viewWillAppear(animated);
  // Creates the strip and mode bar before the page shows. disableCameraEvents keeps the timer,
  // tool bar and camera view dead until a camera start, a first frame or the rest load turns them
  // back on.
  filterGroup();
  disableCameraEvents();
  // The bars come back with the camera's next frame, however the page came back.
  cameraView_->addVideoFrameListener();
  cameraView_->announceNextFrame();
  // Once per process the rest of the start follows the running camera; a camera that
  // does not run (or gives no frame) must not hold the touches for ever.
  scheduleRestLoad(cameraView_->isRunning() ? kLoadRestDelay : kCameraStartGrace);
}

// Does nothing once the rest is loaded. A pending call is cancelled first, so the latest request
// wins: for example, a 3 s grace replaced by a 0.05 s delay when the camera starts.
void FilterCameraViewController::scheduleRestLoad(double delay) {
  if (restLoaded_) return;
  if (restLoadCall_) kit::RunLoop::main().cancel(restLoadCall_);
  restLoadCall_ = kit::RunLoop::main().after(delay, [this] {
    restLoadCall_ = 0;
    rootScrollDelayLoadView();
  }, this);
}

// The root's delayed views load only once, but camera events are enabled on every call, including
// the grace timer's.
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
  // Cancelling first means repeated appearances leave only one pending activation.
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
  // Whether a compare view is open is read before it is removed, because removal clears the answer
  // isDuringCompare gives.
  removeCompareView(false);
  if (comparing) compareCancel();
  resignFirstResponder();
  if (filterGroup_) filterGroup_->setActive(false);
  // A pending activation is dropped so the camera view is not made active after the page has left.
  if (activeCall_) kit::RunLoop::main().cancel(activeCall_);
  activeCall_ = 0;
  cameraView_->setActive(false);
  cameraView_->pauseCamera(true);
  isDidAppear_ = false;
}

void FilterCameraViewController::startCamera() {
  // While the page is shown, viewDidAppear has already started and resumed the camera; otherwise
  // the camera is started but kept paused.
  if (isDidAppear_) return;
  cameraView_->startCamera();
  cameraView_->pauseCamera(true);
}

void FilterCameraViewController::stopCamera() { cameraView_->stopCamera(); }

// --- Send-back mode

void FilterCameraViewController::setFromOhterApp(bool fromOtherApp) {
  // Reading view() loads the view, so toolbar_ exists before it is used.
  if (!toolbar_) view();
  toolbar_->setOtherApp(fromOtherApp);
  // Entering send-back mode clears the exit flag. backtoApp sets it, and going to the background
  // then turns send-back mode off.
  if (fromOtherApp) toolbar_->setExitForOtherApp(false);
}

bool FilterCameraViewController::fromOhterApp() const { return toolbar_ && toolbar_->otherApp(); }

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
  // The mode button is released for every value, including unknown ones, which switch nothing.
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
  // Night mode is the only mode that turns on multi-photo capture. Like auto mode, it forces a
  // fixed filter index and disables both the countdown and the strip.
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

// Disabling stops a running countdown and restores the shutter; enabling only shows the countdown
// without starting it.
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
  // Disabling also hides the strip; enabling leaves its visibility to the group button.
  if (!enabled) filterGroup()->setHidden(true);
}

void FilterCameraViewController::btnModePressed(QVButton&, std::function<void()> doWhenFinish) {
  // Reads the tool bar's pressed state after the press, then moves the mode bar, the strip's label
  // and the preview to match it.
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
  // Only the tall layout moves anything. The title is shown before the move and hidden only after
  // an upward move ends, so it stays visible while the views slide.
  if (!needChangeView_) return;
  if (camTitle_) camTitle_->setHidden(false);
  if (!animated) {
    doChangeImageViewTransFormToDefault(up);
    if (up && camTitle_) camTitle_->setHidden(true);
    return;
  }
  // The completion holds a weak pointer, so an animation that ends after the page is gone does
  // nothing.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::ViewAnimation::animate(0.25, 0, kit::ViewAnimationOptionCurveEaseIn,
                              [this, up] { doChangeImageViewTransFormToDefault(up); },
                              [weak, up](bool) {
                                auto self = std::static_pointer_cast<FilterCameraViewController>(weak.lock());
                                if (self && up && self->camTitle_) self->camTitle_->setHidden(true);
                              });
}

void FilterCameraViewController::doChangeImageViewTransFormToDefault(bool up) {
  // Moving up lifts the countdown number by one bar height (-54); moving down puts it back at 0.
  countdown_->setNumberTranlateY(up ? -kBarHeight : 0);
  cameraView_->setVideoUp(up);
}

void FilterCameraViewController::switchFilterWithIndex(int index) {
  cameraView_->switchFilterWithFilterIndex(index);
}

void FilterCameraViewController::selectingGroup(bool selecting) {
  // Pager scrolling stays off while a filter group is being chosen.
  if (auto root = qvRootController()) root->setScrollEnabled(!selecting);
}

void FilterCameraViewController::cameraPositionChanged(bool front) { timeView_->showGuideTips(front); }

// --- Album and settings

void FilterCameraViewController::pushScreen(kit::ViewControllerPtr controller) {
  auto root = qvRootController();
  // Without a root or a controller nothing is pushed.
  if (!root || !controller) return;
  auto animation = QVNavigationAnimation::animationWithNavigation(root->getRootNavigation());
  animation->setType(QVNavigationAnimation::kTypeMoveIn);
  animation->setDirection(1);
  animation->pushViewControllerAndImage(std::move(controller), {});
}

void FilterCameraViewController::checkAndOpenAlbum() {
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  auto openNext = [weak] {
    // Opening is posted to the main queue and reaches the page only if it still exists.
    kit::MainQueue::async([weak] {
      if (auto self = std::static_pointer_cast<FilterCameraViewController>(weak.lock())) self->openAlbum();
    });
  };
  // After the first album tap the viewer opens directly. On the first tap this page becomes the
  // authorization delegate, and the path then depends on the OS version.
  if (QVSettingManager::get(setting::kClickedAlbum)) {
    openNext();
  } else {
    QVAuthorization::authorization().setDelegate(
        std::static_pointer_cast<FilterCameraViewController>(shared_from_this()));
    if (QVDevice::osVersion() > 2) {
      if (albumData_) albumData_->initAlbums();
      // The clicked flag is set before the answer arrives, so a second tap takes the direct path.
      QVSettingManager::set(setting::kClickedAlbum, true);
      // No prompt asks the user here: the answer itself opens the viewer (which says so
      // when access was refused), not a second tap.
      QVAuthorization::whenDetermined([openNext](bool) { openNext(); });
    } else {
      // On older versions an explicit request is made; authorizationDetermined opens the album
      // only on a grant.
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
  // The tap is recorded whatever the answer, so a refusal does not prompt again on the next tap.
  QVSettingManager::set(setting::kClickedAlbum, true);
}

void FilterCameraViewController::openAlbum() {
  // Without album data nothing happens, not even the highlight.
  if (!albumData_) return;
  toolbar_->setButtonHighlight(QVCameraToolBar::kAlbum, true);
  cameraView_->stopCamera();
  Statistics::instance().getStatRecorderByID(kViewerCounter)->addCount();
  // The viewer opens at the album's last index; backToCamera later clears the album button's
  // highlight.
  auto viewer = std::make_shared<QVPhotoSimpleController>(albumData_, albumData_->numberOfPhotos() - 1);
  viewer->setQvRootController(qvRootController_);
  viewer->setNavigator(navigator_);
  viewer->setAlbumReloadType(1);
  pushScreen(viewer);
}

void FilterCameraViewController::btnSettingPressed(QVButton&) {
  // The camera stops even when no navigator or settings page exists.
  cameraView_->stopCamera();
  if (auto navigator = navigator_.lock())
    if (auto settingsPage = navigator->openSettings(qvRootController_)) pushScreen(settingsPage);
  if (auto root = qvRootController()) root->setScrollEnabled(true);
}

void FilterCameraViewController::backToCamera() {
  toolbar_->setButtonHighlight(QVCameraToolBar::kAlbum, false);
}

// --- Pager drag decision

bool FilterCameraViewController::pointInFrame(kit::Point p) {
  // A point counts only inside views that are visible. Returning false means the touch belongs to
  // a control: the strip (only while the group is pressed), the tool bar, the timer, or the camera
  // view's buttons.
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
  // An anti-shake press or an empty touch list blocks dragging outright.
  if (isAntiShakePressed_ || touches.empty()) {
    canBeDragged_ = false;
    return;
  }
  const kit::TouchPtr& touch = touches.front();
  canBeDragged_ = pointInFrame(touch->locationInView(view().get()));
  // An open compare view or a multi-tap overrides the point test. Only the first touch is
  // examined.
  if (shot_.compareView()) canBeDragged_ = false;
  if (touch->tapCount() > 1) canBeDragged_ = false;
}

// --- Orientation

void FilterCameraViewController::qvOrientationChangedNotify(int orientation) {
  kit::ViewAnimation::animate(0.3, [this, orientation] { doOrientationChanged(orientation); });
}

void FilterCameraViewController::doOrientationChanged(int orientation) {
  timeView_->qvOrientationChangedNotify(orientation);
  switch (orientation) {
    // Orientation 1 gives identity, 2 a half turn, 3 a quarter turn and 4 the opposite quarter
    // turn; other values leave the countdown as it was.
    case 1: countdown_->setTransform(kit::AffineTransform()); break;
    case 2: countdown_->setTransform(kit::AffineTransform::rotation(M_PI)); break;
    case 3: countdown_->setTransform(kit::AffineTransform::rotation(M_PI / 2)); break;
    case 4: countdown_->setTransform(kit::AffineTransform::rotation(-M_PI / 2)); break;
    default: break;
  }
  if (QVTipsLarge* tips = shot_.slideTips()) tips->setTransform(getSlideTipsTransform());
  cameraView_->qvOrientationChangedNotify(orientation);
}

kit::AffineTransform FilterCameraViewController::getSlideTipsTransform() {
  QVTipsLarge* tips = shot_.slideTips();
  if (!tips) return {};
  // The transform is reset to identity first, so the center and width are measured unrotated. The
  // result rotates the hint, then translates it to a target center. For example, for orientation 2
  // with W = 320 and tw = 100, the target is x 270 with y unchanged. Any orientation other than 2,
  // 3 or 4 gives identity.
  tips->setTransform(kit::AffineTransform());
  kit::Point c = tips->center();
  double tw = tips->frame().width();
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
  // Everything but the shutter is re-enabled before the countdown's shot is fired.
  enableCameraEventsExceptPhoto();
  takePhotoFrom(kSourceCountdown);
}

void FilterCameraViewController::countdownTypeChangeNotify(int type) {
  // Type 0 means the timer is off; any other type means it is on.
  isUseTimer_ = type != 0;
  countdown_->changeCountdownType(type);
}

void FilterCameraViewController::doCountDown() {
  if (countdown_->isRunning()) stopCountDown();
  else startCountDown();
}

void FilterCameraViewController::startCountDown() {
  // The shutter stays enabled while the countdown runs, so a second press can still reach
  // doCountDown.
  disableCameraEventsExceptPhoto();
  countdown_->startCountdown();
}

void FilterCameraViewController::stopCountDown() {
  countdown_->stopCountdown();
  enableCameraEventsExceptPhoto();
  // Restoring the flag here also covers a countdown stopped by a mode switch.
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

// Unlike the variants without the shutter, these switch the whole tool bar's interaction and leave
// the strip and pager scrolling alone.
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
  // Events other than 0 and 1 are ignored. While another page holds the keys, only the root is
  // told.
  if (event != 0 && event != 1) return;
  if (!isFirstResponder()) {
    if (auto root = qvRootController()) {
      if (event == 0) root->qvDidBackGroud();
      else root->qvWillForeGround();
    }
    return;
  }
  if (event == 0) {
    // The flight's delegate is cleared so its stop callback does not reach the shot flow after the
    // app leaves.
    if (AnimationUIImageView* flight = shot_.animView()) flight->setDelegate(nullptr);
    if (countdown_->isRunning()) stopCountDown();
    countdown_->setHidden(true);
    disableCameraEvents();
    doCancel();
    // While an offline look is processing, the compare view and the camera are left alone.
    if (!shot_.isProcessing()) {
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
    // The bars come back with the camera's next frame, announced as a start's first is
    // (the camera closes for the background only after this notice, and its first frame
    // was announced long ago).
    cameraView_->announceNextFrame();
    // Send-back mode ends once backtoApp has set the exit flag.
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
    // Releases any touch gate still held, so touches work on return.
    gate_.end();
    cameraView_->clearVideo();
    delayToResumeCamera();
  }
}

void FilterCameraViewController::delayToResumeCamera() {
  // Queued with this page as owner, so the destructor's cancelAll drops it.
  kit::RunLoop::main().after(kResumeDelay, [this] { cameraView_->resumeCamera(); }, this);
}
