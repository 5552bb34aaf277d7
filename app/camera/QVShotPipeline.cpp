/*
 * Runs one shot. takePhotoWithOrientation shows the shutter board and starts the capture, delayed
 * for the front screen flash. A multi-input look collects frames from snapShotForRudareNight under
 * a timeout. Any other look takes a still, which stillCaptured hands over directly or passes to an
 * offline CPU look. processFinished takes that look's result, rebuilds the live chain or flips the
 * images where needed, and gives raw and processed images to the delegate. Queued blocks hold
 * alive_ and return once the pipeline is gone.
 */
#include "app/camera/QVShotPipeline.h"

#include "app/base/UIImageUtils.h"
#include "app/camera/QVCaptureEngineLinks.h"
#include "app/camera/QVCameraView.h"
#include "app/engine/gpu/GlintFilter.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/Log.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"

namespace {

constexpr double kBarHeight = 54;
constexpr double kShutterBlink = 0.1;
constexpr double kShutterAlpha = 0.75;
// With camera position 2, this flash mode makes the screen act as the flash.
constexpr int kFlashOn = 2;

// The face and ink looks read the shot's orientation.
bool needsDeviceOrientation(int filterId) {
  return filterId == 77 || filterId == 78 || filterId == 104 || filterId == 105;
}

// The looks whose offline run leaves the live chain unusable (it is rebuilt after).
bool rebuildsLiveChain(int filterId) { return filterId == 33 || filterId == 34 || filterId == 107; }

}  // namespace

QVShotPipeline::QVShotPipeline(QVCameraView& view) : view_(view) {}

QVShotPipeline::~QVShotPipeline() {
  *alive_ = false;
  // The empty delegate keeps a still-running filter from calling back into a destroyed pipeline.
  if (cpuFilter_) cpuFilter_->setDelegate({});
}

bool QVShotPipeline::screenFlash() const { return view_.control()->position() == 2 && view_.control()->flashMode() == kFlashOn; }

void QVShotPipeline::takePhotoWithOrientation(int orientation) {
  view_.setObserveAdjustFocus(false);
  showShutterBoard();
  if (screenFlash()) {
    std::shared_ptr<bool> alive = alive_;
    // The white board lights the subject first; the capture follows kScreenFlashLead later and is
    // filed under the view.
    kit::RunLoop::main().after(QVCameraView::kScreenFlashLead, [this, alive, orientation] {
      if (*alive) takePhoto(orientation);
    }, &view_);
  } else {
    takePhoto(orientation);
  }
}

void QVShotPipeline::showShutterBoard() {
  // Made once and added back to the view for each shot.
  if (!shutterBoard_) {
    shutterBoard_ = std::make_shared<kit::View>(
        kit::Rect{0, 0, kit::Screen::main().bounds().size.width, QVSkinFactory::getFullScreenHeight() - kBarHeight});
    shutterBoard_->setUserInteractionEnabled(false);
  }
  view_.addSubview(shutterBoard_);
  // Drops any fade still running from a previous shot before restyling.
  shutterBoard_->removeAllAnimations();
  if (screenFlash()) {
    shutterBoard_->setBackgroundColor(kit::Color::white());
    shutterBoard_->setAlpha(1);
    // Saved so hideShutterBoard can restore it.
    brightness_ = kit::Screen::main().brightness();
    kit::Screen::main().setBrightness(1.0);
  } else {
    shutterBoard_->setBackgroundColor(kit::Color::black());
    shutterBoard_->setAlpha(kShutterAlpha);
    std::shared_ptr<kit::View> board = shutterBoard_;
    // The black board is a 0.1 s blink that removes itself; hideShutterBoard only acts with screen
    // flash.
    kit::RunLoop::main().after(kShutterBlink, [board] { board->removeFromSuperview(); }, &view_);
  }
  shutterBoard_->setHidden(false);
}

void QVShotPipeline::hideShutterBoard(bool animated) {
  if (!screenFlash() || !shutterBoard_) return;
  std::shared_ptr<kit::View> board = shutterBoard_;
  if (animated) {
    // Fades over 0.2 s after a 0.1 s delay, then puts alpha back to 1 for the next shot.
    kit::ViewAnimation::animate(0.2, kShutterBlink, kit::ViewAnimationOptionCurveEaseIn, [board] { board->setAlpha(0); },
                                [board](bool) {
                                  board->setAlpha(1);
                                  board->removeFromSuperview();
                                });
  } else {
    board->removeFromSuperview();
  }
  kit::Screen::main().setBrightness(brightness_);
}

void QVShotPipeline::takePhoto(int orientation) {
  orientation_ = orientation;
  auto& camera = QVCameraView::stillCamera();
  // No still is taken here. Frames arrive through snapShotForRudareNight until enough are
  // collected or the timeout fires.
  if (view_.isMultiInputFilter()) {
    multiSnapshots_.clear();
    originImage_ = {};
    collecting_ = true;
    camera->setIsRudareNight(true);
    std::shared_ptr<bool> alive = alive_;
    multiFrameTimeout_ = kit::RunLoop::main().after(QVCameraView::kMultiFrameTimeout, [this, alive] {
      if (*alive) multiFrameTimedOut();
    }, &view_);
    return;
  }
  std::shared_ptr<bool> alive = alive_;
  const bool withFilter = view_.hasFilter();
  // The third argument is 0 with a filter and 1 without one.
  camera->capturePhotoProcessedUpToFilterExtend(
      view_.filter(), view_.control()->position(), withFilter ? 0 : 1,
      [this, alive, withFilter](const kit::Image& image, const kit::Image& filtered, const std::string& error,
                                const std::vector<uint8_t>& jpeg) {
        if (!*alive) return;
        // An error is only logged; stillCaptured treats an all-empty result as the failure.
        if (!error.empty()) KIT_LOGE("still capture: %s", error.c_str());
        stillCaptured(withFilter, image, filtered, jpeg);
      });
}

void QVShotPipeline::stillCaptured(bool withFilter, const kit::Image& image, const kit::Image& filtered,
                                 const std::vector<uint8_t>& jpeg) {
  const int finalId = view_.finalOfFilter();
  hideShutterBoard(true);
  // Only a capture that returned nothing at all is reported as an error.
  if (image.isEmpty() && filtered.isEmpty() && jpeg.empty()) {
    if (view_.delegate()) view_.delegate()->photoCaptureError();
    return;
  }
  view_.pauseCamera(false);
  const double zoom = view_.getZoomScale();

  if (!withFilter) {
    // A zoomed unfiltered shot is cropped from the decoded JPEG and handed over with empty data,
    // since the bytes hold the uncropped picture.
    if (zoom > 1 && !jpeg.empty()) {
      kit::Image cropped = QVCameraView::zoomPhoto(kit::decodeImage(jpeg, 1.0), view_.cameraSize(), zoom, false);
      if (view_.delegate()) view_.delegate()->photoCapturedWithImageAndData(cropped, {});
      return;
    }
    if (view_.delegate()) view_.delegate()->photoCapturedWithImageAndData(image, jpeg);
    return;
  }

  const int noise = view_.getNoiseLevel();
  // An offline step runs for digital zoom, a final look or denoise. Otherwise the capture's own
  // filtered image is the result.
  if (zoom > 1 || finalId != 0 || noise != 0) {
    // The origin is the zoom crop, else the unfiltered image when a live look is set (prevFilterId
    // non-zero), else the filtered image.
    if (zoom > 1 && !jpeg.empty())
      originImage_ = QVCameraView::zoomPhoto(kit::decodeImage(jpeg, 1.0), view_.cameraSize(), zoom, true);
    else if (view_.prevFilterId() != 0)
      originImage_ = image;
    else
      originImage_ = filtered;
    // With no final look the live look is applied offline; finalId 0 and prevFilterId 12 apply 12.
    const int applyId = finalId != 0 ? finalId : view_.prevFilterId();
    kit::Image input = needsDeviceOrientation(applyId)
                           ? UIImageUtils::imageSetOrientationOrientation(originImage_, orientation_)
                           : originImage_;
    // Denoise runs before the look, on the input with its orientation already set.
    if (noise != 0) input = QVCaptureEngineLinks::shared().denoiseWithLevel(input, noise);
    applyFilterWithImages(applyId, {input});
    return;
  }
  // The compare flag is false here; only processFinished can set it.
  if (view_.delegate()) view_.delegate()->photoSucceedWithRawAndProcessedShouldVS(image, filtered, false);
}

void QVShotPipeline::applyFilterWithImages(int filterId, const std::vector<kit::Image>& images) {
  if (view_.delegate()) view_.delegate()->photoProcessStarted();
  // Replaces any earlier filter; isProcessing() stays true until processFinished resets it.
  cpuFilter_ = FilterFactory::createCPUFilter(filterId);
  // Results find the pipeline through its view's shared_ptr (the view owns the pipeline).
  std::shared_ptr<kit::View> view = view_.shared_from_this();
  // An aliasing shared_ptr: it points at this pipeline but shares ownership of the view, so the
  // view and the pipeline it owns stay alive while the filter holds the delegate.
  cpuFilter_->setDelegate(std::shared_ptr<CPUImageFilterDelegate>(view, this));
  cpuFilter_->setInputImages(images);
}

void QVShotPipeline::snapShotForRudareNight(const kit::Image& frame) {
  // Frames arriving outside a collection, before it starts or after its end or timeout, are
  // dropped.
  if (!collecting_) return;
  multiSnapshots_.push_back(frame);
  // The kReferenceFrame-th frame to arrive, counted from 1, becomes the origin image.
  if (int(multiSnapshots_.size()) == QVCameraView::kReferenceFrame) originImage_ = frame;
  if (int(multiSnapshots_.size()) < QVCameraView::kFramesPerMultiShot) return;
  endMultiFrameCapture();
}

void QVShotPipeline::endMultiFrameCapture() {
  auto& camera = QVCameraView::stillCamera();
  // Cancelled first so multiFrameTimedOut cannot fail a shot that has completed.
  kit::RunLoop::main().cancel(multiFrameTimeout_);
  multiFrameTimeout_ = 0;
  collecting_ = false;
  const int finalId = view_.finalOfFilter();
  hideShutterBoard(true);
  std::vector<kit::Image> frames = std::move(multiSnapshots_);
  // A moved-from vector is valid but unspecified; clear makes it empty for the next shot.
  multiSnapshots_.clear();
  applyFilterWithImages(finalId, frames);
  camera->setIsRudareNight(false);
  view_.pauseCamera(false);
  // The flash fires with this still; its picture is not used.
  camera->capturePhotoProcessedUpToFilterExtend(view_.filter(), view_.control()->position(), 1, nullptr);
}

void QVShotPipeline::multiFrameTimedOut() {
  multiFrameTimeout_ = 0;
  // A timeout firing after the collection has ended does nothing.
  if (!collecting_) return;
  KIT_LOGE("multi-frame shot: %zu of %d frames arrived; the shot is dropped", multiSnapshots_.size(),
           QVCameraView::kFramesPerMultiShot);
  collecting_ = false;
  QVCameraView::stillCamera()->setIsRudareNight(false);
  multiSnapshots_.clear();
  originImage_ = {};
  hideShutterBoard(true);
  if (view_.delegate()) view_.delegate()->photoCaptureError();
}

void QVShotPipeline::processFinished(const kit::Image& result) {
  const int finalId = view_.finalOfFilter();
  kit::Image processed = result;
  if (rebuildsLiveChain(finalId)) {
    view_.switchGPUFilter(view_.prevFilterId());
  } else if (view_.control()->position() == 2 && FilterFactory::isRudareNight(finalId)) {
    originImage_ = UIImageUtils::CPUFlippedImage(originImage_);
    processed = UIImageUtils::CPUFlippedImage(processed);
  }
  // Multi-input results are denoised after the look. If denoise changes the orientation, the
  // earlier one is put back at scale 1.0.
  if (view_.isMultiInputFilter() && view_.needFBBDenoiseWrapper() && !processed.isEmpty()) {
    const kit::ImageOrientation before = processed.orientation();
    processed = QVCaptureEngineLinks::shared().denoiseWithLevel(processed, view_.getNoiseLevel());
    if (processed.orientation() != before) processed = processed.withScaleAndOrientation(1.0, before);
  }
  // A compare is offered only when no live look was set and the final look is an enhanced filter.
  const bool compare = view_.prevFilterId() == 0 && FilterFactory::isEnhancedFilter(finalId);
  // The origin and the filter are cleared before any delegate call, so a shot started from that
  // call begins with clean state.
  kit::Image raw = std::move(originImage_);
  originImage_ = {};
  cpuFilter_.reset();
  if (!view_.delegate()) return;
  // An empty result goes to photoCaptureError rather than being handed over as a success.
  if (processed.isEmpty()) {
    // A look that could not render is a failed shot, not an unfiltered success.
    KIT_LOGE("the look %d gave no picture; the shot is dropped", finalId != 0 ? finalId : view_.prevFilterId());
    view_.delegate()->photoCaptureError();
    return;
  }
  view_.delegate()->photoSucceedWithRawAndProcessedShouldVS(raw, processed, compare);
}
