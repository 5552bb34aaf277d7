/*
 * Builds the camera page's live view and owns the process-wide still camera, a single
 * GlintStillCamera in a function-local static that feeds one GPU look (filter_), which draws into
 * the touch layer's preview. Look changes are deferred to the next run-loop turn and rebuild the
 * chain under the shared image-processing GL context; an alive_ flag shared with every deferred
 * block stops them once the view is destroyed. As the touch layer's delegate it maps layer points
 * to the device's 0..1 space through the frame renderer's vertices to set focus and exposure, and
 * while the control position is 1 it watches the device's focusing to echo it on the layer. Flash,
 * camera position and similar settings come from the control view, and shots are handed to the
 * shot pipeline.
 */
#include "app/camera/QVCameraView.h"

#include <cmath>

#include "app/camera/QVCaptureEngineLinks.h"
#include "app/filters/QVFilterLabel.h"
#include "app/filters/QVFilterManager.h"
#include "app/engine/face/AutoFilter.h"
#include "app/engine/gpu/GPUCanvas.h"
#include "app/engine/gpu/GlintFilter.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintView.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/CaptureDevice.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"

namespace {

constexpr double kBarHeight = 54;
// Screens taller than this get a top bar of kBarHeight above the preview.
constexpr double kTallScreen = 480;
constexpr double kModeFade = 0.25;

// Texture coordinates of the live look: the sensor frame turned upright, and for the
// front camera the same turn mirrored.
constexpr GlintFilter::Quad kBackCoordinates = {0, 1, 0, 0, 1, 1, 1, 0};
constexpr GlintFilter::Quad kFrontCoordinates = {0, 0, 0, 1, 1, 0, 1, 1};

// Frame sizes given to the look in setLiveSize, back size for position 1 and front size otherwise.
constexpr int kBackWidth = 852, kBackHeight = 640;
constexpr int kFrontWidth = 640, kFrontHeight = 480;

// Flash modes of the camera control.
constexpr int kFlashAuto = 0, kFlashOff = 1, kFlashOn = 2, kFlashTorch = 3;

// Created on first use and shared by every QVCameraView; it lives until resetStillCameraForTesting
// or process exit.
std::shared_ptr<GlintStillCamera>& stillCameraSlot() {
  static std::shared_ptr<GlintStillCamera> camera;
  return camera;
}

}  // namespace

// ---- the process-wide still camera --------------------------------------------------

void QVCameraView::preStartCameraDevice() {
  auto& camera = stillCameraSlot();
  // Idempotent: later calls, and every view's initCamera, reuse the running camera.
  if (camera) return;
  // The automatic enhancement treats every front-camera shot as a portrait.
  AutoFilter::setFrontCameraQuery(&QVCameraView::frontCamera);
  camera = std::make_shared<GlintStillCamera>(1);
  camera->startCameraCapture();
}

bool QVCameraView::frontCamera() {
  const auto& camera = stillCameraSlot();
  // False when no camera exists yet or it has no input device.
  if (!camera) return false;
  auto device = camera->inputCamera();
  return device && device->position() == kit::CaptureDevicePosition::Front;
}

const std::shared_ptr<GlintStillCamera>& QVCameraView::stillCamera() { return stillCameraSlot(); }

void QVCameraView::resetStillCameraForTesting() {
  auto& camera = stillCameraSlot();
  if (!camera) return;
  // Stopped and drained first so no frame is in flight while the chain is taken apart.
  camera->stopCameraCapture();
  camera->waitForCaptureQueue();
  {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    camera->removeAllTargets();
  }
  // Without the context held: a still completion still queued releases GL objects.
  camera.reset();
}

// ---- building -----------------------------------------------------------------------

QVCameraView::QVCameraView(const kit::Rect& frame) : kit::View(frame) {
  // initCamera creates videoView_, which initSubviews then configures; the shot pipeline is made
  // last with a reference to this view.
  initCamera();
  initSubviews();
  shot_ = std::make_unique<QVShotPipeline>(*this);
}

QVCameraView::~QVCameraView() {
  *alive_ = false;
  kit::RunLoop::main().cancelAll(this);
  kit::NotificationCenter::defaultCenter().removeObserver(this);
  if (observedDevice_) observedDevice_->removeAdjustingFocusObserver(focusObservation_);
  auto& camera = stillCameraSlot();
  // The camera is shared, so the night delegate is cleared only if this view still holds it.
  if (camera && camera->erebugNightDelegate() == this) {
    camera->setErebugNightDelegate(nullptr);
    camera->setIsRudareNight(false);
  }
  // The look's GL objects go in the shared context.
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  if (camera && filter_) camera->removeTarget(filter_);
  frameAndMaskRenderer_.reset();
  filter_.reset();
}

void QVCameraView::initCamera() {
  preStartCameraDevice();
  auto& camera = stillCameraSlot();
  camera->setErebugNightDelegate(this);
  // The touch layer holds the preview; it is made here so the chain can end in it.
  const double height = QVSkinFactory::getFullScreenHeight();
  const bool tall = height > kTallScreen;
  const double width = kit::Screen::main().bounds().size.width;
  videoView_ = std::make_shared<QVCameraVideoView>(
      kit::Rect{0, tall ? kBarHeight : 0, width, height - kBarHeight - (tall ? kBarHeight : 0)});
  // Read from the preview, so 345 x 460 or 320 x 426; the point mappings below use it.
  cameraSize_ = videoView_->video()->bounds().size;

  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  filter_ = FilterFactory::createGPUFilter(0);
  // Chain order is camera, look, preview; look 0 is made before any index is chosen.
  camera->addTarget(filter_);
  filter_->addTarget(videoView_->video());
  setFrameVertex();
}

void QVCameraView::initSubviews() {
  const double height = QVSkinFactory::getFullScreenHeight();
  videoView_->setDelegate(this);
  // Zoom is allowed at first; updateZoomStatus revises it on each look or position change.
  videoView_->setZoom(true);
  addSubview(videoView_);

  modeLabel_ = QVFilterLabel::initWithOffsetHasWait({106, height - kBarHeight - 33 - 33}, false);
  modeLabel_->setText("普通模式");
  modeLabel_->setAlpha(0);
  addSubview(modeLabel_);

  control_ = std::make_shared<QVCameraControlView>(kit::Rect{0, 0, 320, height - kBarHeight}, this);
  control_->setPosition(1);
  addSubview(control_);
}

void QVCameraView::setFrameVertex() {
  if (!filter_) return;
  // The frame renderer is made once and shared by every look built later.
  if (!frameAndMaskRenderer_) {
    frameAndMaskRenderer_ = std::make_shared<GPUCanvas>();
    frameAndMaskRenderer_->setMaskIdx(0);
    frameAndMaskRenderer_->setFrameIdx(0);
  }
  filter_->setOriginRenderer(frameAndMaskRenderer_);
  filter_->setVertex(frameAndMaskRenderer_->getCurVertex().data());
}

std::weak_ptr<QVCameraView> QVCameraView::weakSelf() {
  std::weak_ptr<kit::View> self = weak_from_this();
  // Empty when the view is not owned by a shared_ptr.
  if (auto strong = self.lock()) return std::static_pointer_cast<QVCameraView>(strong);
  return {};
}

// ---- camera life --------------------------------------------------------------------

void QVCameraView::startCamera() {
  QVCaptureEngineLinks::shared().mangaBackToTakePhoto();
  stillCameraSlot()->startCameraCapture();
  // The comic look restarts its backgrounds through a fresh chain.
  if (filterIndex_ == kMangaIndex) switchFilterWithFilterIndex(kMangaIndex);
}

void QVCameraView::stopCamera() { stillCameraSlot()->stopCameraCapture(); }

void QVCameraView::pauseCamera(bool clear) {
  stillCameraSlot()->setPause(true);
  setObserveAdjustFocus(false);
  // Only a clearing pause blanks the preview and hides the indicators.
  if (clear) videoView_->clearVideo();
}

void QVCameraView::resumeCamera() {
  stillCameraSlot()->setPause(false);
  setObserveAdjustFocus(true);
}

void QVCameraView::setActive(bool active) {
  // Repeated calls with the same value do nothing.
  if (active == active_) return;
  active_ = active;
  if (active) {
    control_->resetFlashMode();
    videoView_->resetCameraVideo();
    // Focus watching resumes only when the camera is not paused; resumeCamera turns it on
    // otherwise.
    if (!stillCameraSlot()->pause()) setObserveAdjustFocus(true);
  } else {
    setCameraFlash(kFlashOff);
    setObserveAdjustFocus(false);
    // Leaving the page drops zoom to 1.0 and hides the bar.
    videoView_->setZoomScale(1.0);
    videoView_->setZoomHidden(true);
  }
}

bool QVCameraView::isRunning() const {
  const auto& camera = stillCameraSlot();
  // False when no camera exists; otherwise either of its running flags suffices.
  return camera && (camera->isRunning() || camera->running());
}

// ---- looks --------------------------------------------------------------------------

void QVCameraView::switchFilterWithFilterIndex(int index) {
  filterIndex_ = index;
  // Zoom permission changes at once; the look itself changes on the next run-loop turn.
  updateZoomStatus();
  if (!filterManager_) filterManager_ = &QVFilterManager::defaultManager();
  switchGPUFilter(filterManager_->previewOfFilterAtIndex(index));
}

void QVCameraView::switchGPUFilter(int filterId) {
  std::shared_ptr<bool> alive = alive_;
  // Deferred so the chain is rebuilt outside the caller; the shared alive flag skips it after
  // destruction.
  kit::RunLoop::main().after(0, [this, alive, filterId] {
    if (*alive) rebuildLiveChain(filterId);
  }, this);
}

void QVCameraView::rebuildLiveChain(int filterId) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  auto& camera = stillCameraSlot();
  // The old look is released and every target detached under the GL context before the new one is
  // made.
  filter_.reset();
  camera->removeAllTargets();
  filter_ = FilterFactory::createGPUFilter(filterId);
  if (!filter_) {
    // A look whose textures are missing cannot run; the plain look keeps the preview alive.
    KIT_LOGE("live look %d cannot be made; the preview shows the plain look", filterId);
    filter_ = FilterFactory::createGPUFilter(0);
  }
  camera->addTarget(filter_);
  std::shared_ptr<bool> alive = alive_;
  // Sized one turn later again, with the same alive check.
  kit::RunLoop::main().after(0, [this, alive] {
    if (*alive) setLiveSize();
  }, this);
  filter_->setOriginRenderer(frameAndMaskRenderer_);
  // Position 2 uses the mirrored coordinates; any other position uses the back ones.
  filter_->setTextureCoordinate((control_->position() == 2 ? kFrontCoordinates : kBackCoordinates).data());
  filter_->addTarget(videoView_->video());
  setFrameVertex();
  // Records the requested id, even when look 0 was made instead.
  prevFilterId_ = filterId;
}

void QVCameraView::setLiveSize() {
  if (!filter_) return;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  if (control_->position() == 1)
    filter_->setWidthAndHeight(kBackWidth, kBackHeight);
  else
    filter_->setWidthAndHeight(kFrontWidth, kFrontHeight);
}

int QVCameraView::finalOfFilter() const {
  auto& manager = QVFilterManager::defaultManager();
  const int finalId = manager.finalOfFilterAtIndexAndUseForFront(filterIndex_, control_->position() == 2);
  // Zero means no separate final look: a preview id of 7 with a final id of 7 gives 0.
  return finalId == manager.previewOfFilterAtIndex(filterIndex_) ? 0 : finalId;
}

bool QVCameraView::hasFilter() const { return prevFilterId_ != 0 || finalOfFilter() != 0; }

bool QVCameraView::isMultiInputFilter() const {
  auto& manager = QVFilterManager::defaultManager();
  // At 1.0 the manager's multi-input list decides; once zoomed, any look not listed as
  // single-input counts as multi-input.
  if (getZoomScale() == 1.0) return manager.isMultiInputFilterAtIndex(filterIndex_);
  return !manager.isSingleInputFilterAtIndex(filterIndex_);
}

int QVCameraView::filterId() const {
  const int finalId = finalOfFilter();
  // The final look wins when there is one; otherwise the preview look's id.
  return finalId != 0 ? finalId : prevFilterId_;
}

void QVCameraView::updateZoomStatus() {
  // The front camera never zooms; the back camera zooms only for single-input looks other than the
  // comic one.
  if (control_->position() == 2) {
    videoView_->setZoom(false);
    return;
  }
  const bool single = QVFilterManager::defaultManager().isSingleInputFilterAtIndex(filterIndex_);
  videoView_->setZoom(filterIndex_ != kMangaIndex && single);
}

int QVCameraView::getZoomTipsType() {
  // Front camera gives 0, so no tip; otherwise indices 21, 3 and kMangaIndex give types 1, 2 and
  // 3, which the layer turns into tip types 10, 11 and 12.
  if (control_->position() == 2) return 0;
  switch (filterIndex_) {
    case 21:
      return 1;
    case 3:
      return 2;
    case kMangaIndex:
      return 3;
    default:
      return 0;
  }
}

// ---- camera control -----------------------------------------------------------------

void QVCameraView::cameraPositionChanged(bool front) {
  auto& camera = stillCameraSlot();
  {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    // Detached under the GL context before the device is rotated.
    camera->removeAllTargets();
  }
  // Focus watching follows the device in use.
  const bool observing = observeAdjustFocus_;
  // Focus watching is tied to one device, so it is dropped before rotating and restored afterwards
  // only if it was on; setObserveAdjustFocus(true) then attaches only while the control position
  // is 1.
  setObserveAdjustFocus(false);
  camera->rotateCamera();
  videoView_->resetCameraVideo();
  // Set again after rotateCamera, along with the rebuilt look.
  camera->setErebugNightDelegate(this);
  switchGPUFilter(prevFilterId_);
  std::shared_ptr<bool> alive = alive_;
  // Size, front-camera zoom reset and zoom permission wait one turn, with the alive check.
  kit::RunLoop::main().after(0, [this, alive, front] {
    if (!*alive) return;
    if (front) videoView_->setZoomScale(1.0);
    setLiveSize();
    updateZoomStatus();
  }, this);
  if (observing) setObserveAdjustFocus(true);
  if (delegate_) delegate_->cameraPositionChanged(front);
}

const float* QVCameraView::getCurVertex() {
  // Without a frame renderer the full quad is returned.
  return frameAndMaskRenderer_ ? frameAndMaskRenderer_->getCurVertex().data() : GlintFilter::kFullQuadVertices.data();
}

void QVCameraView::setCameraFlash(int flashMode) {
  auto device = stillCameraSlot()->inputCamera();
  // Nothing changes when there is no device or it cannot be locked.
  if (!device || !device->lockForConfiguration()) return;
  const bool flash = device->hasFlash();
  auto torchOff = [&] {
    if (device->isTorchActive()) device->setTorchMode(kit::CaptureTorchMode::Off);
  };
  auto setFlash = [&](kit::CaptureFlashMode mode) {
    if (device->isFlashModeSupported(mode)) device->setFlashMode(mode);
  };
  switch (flashMode) {
    case kFlashAuto:
      torchOff();
      // Auto is set only on a device with a flash; Off and On depend only on the mode being
      // supported.
      if (flash) setFlash(kit::CaptureFlashMode::Auto);
      break;
    case kFlashOff:
      torchOff();
      setFlash(kit::CaptureFlashMode::Off);
      break;
    case kFlashOn:
      torchOff();
      setFlash(kit::CaptureFlashMode::On);
      break;
    case kFlashTorch:
      // The torch comes on only with a flash and torch support, and the flash itself is then
      // switched off; unknown modes change nothing.
      if (flash && device->isTorchModeSupported(kit::CaptureTorchMode::On))
        device->setTorchMode(kit::CaptureTorchMode::On);
      setFlash(kit::CaptureFlashMode::Off);
      break;
    default:
      break;
  }
  device->unlockForConfiguration();
}

bool QVCameraView::cameraHasFlash() {
  auto device = stillCameraSlot()->inputCamera();
  return device && device->hasFlash();
}

bool QVCameraView::cameraHasFront() {
  return kit::CaptureDevices::deviceWithPosition(kit::CaptureDevicePosition::Front) != nullptr;
}

int QVCameraView::devicePosition() const { return control_->position(); }
int QVCameraView::flashMode() const { return control_->flashMode(); }
bool QVCameraView::backFlash() const { return control_->isBackFlash(); }
void QVCameraView::setBackFlash(bool back) { control_->setIsBackFlash(back); }
bool QVCameraView::multiPhotosMode() const { return control_->isMultiPhotosFlash(); }
void QVCameraView::setMultiPhotosMode(bool multi) { control_->setIsMultiPhotosFlash(multi); }
int QVCameraView::getNoiseLevel() const { return control_->getNoiseLevel(); }
bool QVCameraView::isAutoFocus() const { return videoView_->isAutoFocus(); }
bool QVCameraView::isAutoExposure() const { return videoView_->isAutoExposure(); }
bool QVCameraView::pointOnButtons(kit::Point p) const { return control_->pointOnButtons(p); }

void QVCameraView::qvOrientationChangedNotify(int orientation) {
  control_->qvOrientationChangedNotify(orientation);
  videoView_->qvOrientationChangedNotify(orientation);
}

// ---- views --------------------------------------------------------------------------

void QVCameraView::setModeViewWithTextAndAnimation(bool hide, const std::string& text, bool animated) {
  QVFilterLabel* label = modeLabel_.get();
  // Showing sets the text before fading in.
  if (!hide) {
    label->setText(text);
    if (animated)
      kit::ViewAnimation::animate(kModeFade, [label] { label->setAlpha(1); });
    else
      label->setAlpha(1);
    return;
  }
  // An immediate hide makes the label invisible before changing the text.
  if (!animated) {
    label->setAlpha(0);
    label->setText(text);
    return;
  }
  // Held until the fade's completion, which swaps the text only after the old text has faded out.
  std::shared_ptr<QVFilterLabel> kept = modeLabel_;
  kit::ViewAnimation::animate(kModeFade, [label] { label->setAlpha(0); },
                              [kept, text](bool) { kept->setText(text); });
}

void QVCameraView::setVideoUp(bool up) {
  const bool tall = QVSkinFactory::getFullScreenHeight() > kTallScreen;
  kit::Rect f = videoView_->frame();
  // Tall screens: 54 down, 0 up; short screens: 0 down, -54 up.
  f.origin.y = (tall ? kBarHeight : 0) - (up ? kBarHeight : 0);
  videoView_->setFrame(f);
}

void QVCameraView::addSubviewBelowControl(const std::shared_ptr<kit::View>& view) {
  insertSubviewBelow(view, control_.get());
}

void QVCameraView::addSubviewAboveControl(const std::shared_ptr<kit::View>& view) {
  insertSubviewAbove(view, control_.get());
}

void QVCameraView::announceNextFrame() {
  if (const auto& camera = stillCameraSlot()) camera->announceNextFrame();
}

void QVCameraView::addVideoFrameListener() {
  // The flag prevents registering twice and makes removal a no-op when not listening.
  if (isAddedunnningLisner_) return;
  isAddedunnningLisner_ = true;
  kit::NotificationCenter::defaultCenter().addObserver(this, kReceiveVideoFrameNotification,
                                                       [this](const kit::Notification&) { receiveVideoFrame(); });
}

void QVCameraView::removeVideoFrameListener() {
  if (!isAddedunnningLisner_) return;
  isAddedunnningLisner_ = false;
  kit::NotificationCenter::defaultCenter().removeObserver(this, kReceiveVideoFrameNotification);
}

void QVCameraView::receiveVideoFrame() {
  // Removes itself first, so the delegate hears once per addVideoFrameListener call.
  removeVideoFrameListener();
  if (delegate_) delegate_->videoFrameStarted();
}

void QVCameraView::clearVideo() { videoView_->clearVideo(); }
double QVCameraView::getZoomScale() const { return videoView_->zoomScale(); }
kit::Rect QVCameraView::getVideoViewFrame() const { return videoView_->frame(); }
kit::Point QVCameraView::getVideoViewCenter() const { return videoView_->center(); }

// ---- focus and exposure -------------------------------------------------------------

kit::Point QVCameraView::transformAVCaptureDevicePoint(kit::Point p) const {
  // Needs the renderer made in setFrameVertex, and at least six vertex values; v[0], v[2] give the
  // quad's x extent and v[1], v[5] its y extent.
  const auto& v = frameAndMaskRenderer_->getCurVertex();
  const double qw = v[2] - v[0], qh = v[5] - v[1];
  const double cx = (v[0] + v[2]) / 2, cy = (v[1] + v[5]) / 2;
  const double W = cameraSize_.width, H = cameraSize_.height;
  // Undoes the quad's placement in layer space, mapping the point onto the whole camera size.
  const double x = W / 2 + (p.x - W / 2 * (1 + cx)) * 2 / qw;
  const double y = H / 2 + (p.y - H / 2 * (1 + cy)) * 2 / qh;
  if (control_->position() == 2) return {y / H, x / W};
  // Axes are swapped into device space: with vertices spanning -1..1 (qw = qh = 2, cx = cy = 0) on
  // a 320 x 426 layer, the back-camera point (80, 106.5) gives (0.25, 0.75); the front camera
  // gives (0.25, 0.25).
  return {y / H, 1 - x / W};
}

kit::Point QVCameraView::unTransformAVCaptureDevicePoint(kit::Point p) const {
  const auto& v = frameAndMaskRenderer_->getCurVertex();
  const double qw = v[2] - v[0], qh = v[5] - v[1];
  const double cx = (v[0] + v[2]) / 2, cy = (v[1] + v[5]) / 2;
  const double W = cameraSize_.width, H = cameraSize_.height;
  const double u = p.x;
  // Exact inverse of transformAVCaptureDevicePoint: the device axes are swapped back, un-mirrored
  // for the back camera, then placed into the quad.
  const double w = control_->position() == 2 ? 1 - p.y : p.y;
  const double x = W * (1 - w), y = u * H;
  return {W / 2 * (1 + cx) + (x - W / 2) * qw / 2, H / 2 * (1 + cy) + (y - H / 2) * qh / 2};
}

std::shared_ptr<kit::CaptureDevice> QVCameraView::deviceForControlPosition() const {
  const auto position = control_->position() == 2 ? kit::CaptureDevicePosition::Front : kit::CaptureDevicePosition::Back;
  // First device with the control's position; the still camera's input when none matches.
  for (const auto& device : kit::CaptureDevices::videoDevices())
    if (device->position() == position) return device;
  return stillCameraSlot()->inputCamera();
}

void QVCameraView::setCameraOptionAtPoint(int flags, kit::Point point) {
  const kit::Point sensor = transformAVCaptureDevicePoint(point);
  // Points that map outside 0..1, such as touches beyond the drawn quad, are ignored.
  if (sensor.x < 0 || sensor.x > 1 || sensor.y < 0 || sensor.y > 1) return;
  auto device = deviceForControlPosition();
  if (!device || !device->lockForConfiguration()) return;
  // Bit 1 sets focus and bit 2 exposure, each only where the device supports it; both share one
  // configuration lock.
  if ((flags & 1) && device->isFocusPointOfInterestSupported() &&
      device->isFocusModeSupported(kit::CaptureFocusMode::AutoFocus)) {
    device->setFocusPointOfInterest(sensor);
    device->setFocusMode(kit::CaptureFocusMode::ContinuousAutoFocus);
  }
  if ((flags & 2) && device->isExposurePointOfInterestSupported() &&
      device->isExposureModeSupported(kit::CaptureExposureMode::ContinuousAutoExposure)) {
    device->setExposurePointOfInterest(sensor);
    device->setExposureMode(kit::CaptureExposureMode::ContinuousAutoExposure);
  }
  device->unlockForConfiguration();
}

void QVCameraView::settingFocusExposure(bool setting) {
  if (delegate_) delegate_->isCameraRresponding(setting);
}

void QVCameraView::setObserveAdjustFocus(bool observe) {
  // The layer's flag follows the request, even when no observer can be attached.
  videoView_->setFeHidden(!observe);
  if (!observe) {
    if (observedDevice_) observedDevice_->removeAdjustingFocusObserver(focusObservation_);
    observedDevice_.reset();
    observeAdjustFocus_ = false;
    return;
  }
  // Recorded before the checks, so cameraPositionChanged can restore the wish on the front camera
  // or without a device.
  observeAdjustFocus_ = true;
  auto device = stillCameraSlot()->inputCamera();
  // At most one device is observed; a second call while observing does nothing.
  if (observedDevice_ || control_->position() != 1 || !device) return;
  observedDevice_ = device;
  std::shared_ptr<bool> alive = alive_;
  focusObservation_ = device->addAdjustingFocusObserver([this, alive](bool adjusting) {
    // Only the start of focusing is shown.
    if (!adjusting) return;
    // Told on the thread that changed the device; the view is served on the main thread.
    kit::MainQueue::async([this, alive] {
      // Dropped if the view is gone, watching was turned off or the device was released before the
      // block ran.
      if (!*alive || !observeAdjustFocus_ || !observedDevice_) return;
      videoView_->cameraAdjustFocusAt(unTransformAVCaptureDevicePoint(observedDevice_->focusPointOfInterest()));
    });
  });
}

// ---- still camera -------------------------------------------------------------------

void QVCameraView::deviceStarted() {
  if (delegate_) delegate_->cameraStarted();
}

void QVCameraView::deviceStopped() {
  if (delegate_) delegate_->cameraStopped();
  // Blanks the preview after telling the delegate.
  clearVideo();
}

void QVCameraView::deviceFrameReceived() {
  if (delegate_) delegate_->videoFrameStarted();
}

// ---- a shot -------------------------------------------------------------------------

kit::Image QVCameraView::zoomPhoto(const kit::Image& still, kit::Size previewSize, double zoom, bool rescale) {
  // An empty still, a zoom of 0 or less or an empty preview size gives an empty image.
  if (still.isEmpty() || zoom <= 0 || previewSize.isEmpty()) return {};
  const kit::Size size = still.size();
  const double w = size.width, h = size.height;
  const double cw = w / zoom;
  // Crop of the still's centre at the preview's aspect: a 960 x 1280 still, a 320 x 426 preview
  // and zoom 2 give cw 480 and ch 426 / 320 x 960 / 2 = 639.
  const double ch = previewSize.height / previewSize.width * w / zoom;
  // The whole still is drawn shifted so the crop lands at the origin: (-240, -320.5) in that
  // example.
  kit::Rect dest{-(w - cw) / 2, -(h - ch) / 2, w, h};
  if (!rescale) return still.drawnOnCanvas(int(std::lround(cw)), int(std::lround(ch)), dest);
  const double k = kStillWidth / cw;
  dest = {dest.origin.x * k, dest.origin.y * k, w * k, h * k};
  // Rescaling fits the crop's width to kStillWidth and scales the offsets by the same factor; the
  // canvas is kStillWidth x kStillHeight whatever the crop's aspect.
  return still.drawnOnCanvas(kStillWidth, kStillHeight, dest);
}

// ---- a shot: the pipeline does the work --------------------------------------------

void QVCameraView::takePhotoWithOrientation(int orientation) { shot_->takePhotoWithOrientation(orientation); }

void QVCameraView::applyFilterWithImages(int filterId, const std::vector<kit::Image>& images) {
  shot_->applyFilterWithImages(filterId, images);
}

void QVCameraView::snapShotForRudareNight(const kit::Image& frame) { shot_->snapShotForRudareNight(frame); }
