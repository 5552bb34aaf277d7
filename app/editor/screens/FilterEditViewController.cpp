/*
 * Applies a chosen look to one photo, either live through a GPU chain (image provider, an optional
 * rotation filter, the look, then the on-screen GL view) or offline through the CPU looks, whose
 * result is shown in a separate image view laid under the GL one. The constructor settles the
 * photo's orientation and starts a statistics action; viewDidLoad builds the views and then
 * initCamera builds and fills the GPU chain, so the chain exists before any look switch. Switching
 * a look rebuilds the chain on a later main-queue turn, and either path can flag the look as
 * failed, which disables OK and shows a tip. Touching the picture lays the untouched photo over
 * both views until the touch ends. OK hands the shown result to the hub and cancel hands nothing;
 * both record the outcome and animate out.
 */
#include "app/editor/screens/FilterEditViewController.h"

#include <algorithm>

#include "app/base/QVSettingManager.h"
#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/filters/QVFilterManager.h"
#include "app/engine/gpu/GPUCanvas.h"
#include "app/engine/gpu/GlintFilter.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintRotationFilter.h"
#include "app/engine/gpu/GlintView.h"
#include "app/engine/gpu/ImageProvider.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/engine/looks/LookRender.h"
#include "app/frame/QVButton.h"
#include "app/frame/QVProgressView.h"
#include "app/frame/QVSkinFactory.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewAnimation.h"

using kit::Rect;

namespace {

// The strip's top sits this far above the screen's bottom; e.g. a 667-point screen puts it at 513.
constexpr double kStripHeight = 154;  // from the strip's top to the screen's bottom
// Key looked up through the bundle's localized strings for the failure tip's text.
constexpr const char* kLookFailed = "滤镜处理失败";

// True only for stills tagged turned-right; those skip both uprighting and the rotation filter.
bool storedTurnedRight(const kit::Image& image) { return image.orientation() == kit::ImageOrientation::Right; }

}  // namespace

FilterEditViewController::FilterEditViewController(const kit::Image& image, std::weak_ptr<PhotoEditDelegate> delegate)
    : rawImage_(image),
      // The chain reads stored bitmaps: anything but the camera's turned-right still is
      // made upright first, so the look sees the picture as the user does.
      photo_(storedTurnedRight(image) ? image : image.upright()),
      delegate_(std::move(delegate)) {
  // Fits the photo's size into the tool area for this screen height; both image views use this
  // rect.
  imageViewRect_ = editor_geometry::fitInToolBox(photo_.size(), QVSkinFactory::getFullScreenHeight());
  // Starts the timer whose duration record() reports on OK or cancel.
  Statistics::instance().beginAction();
  // Going to the background hides the untouched-photo overlay, so it is not left covering the
  // result when the app returns.
  observer_ = kit::NotificationCenter::defaultCenter().observe(
      kit::kAppDidEnterBackground, [this](const kit::Notification&) { showProcessed(); }, nullptr, true);
}

FilterEditViewController::~FilterEditViewController() {
  observer_.remove();
  // Balances a begin from processStart whose processFinished never came, so the app does not stay
  // deaf to touches.
  if (ignoringTouches_) kit::Application::shared().endIgnoringInteractionEvents();
  // Delegates are cleared before the tips are cleared, so no later callback reaches this
  // controller.
  for (auto* tips : {compareTips_.get(), failureTips_.get()})
    if (tips) {
      tips->setDelegate(nullptr);
      tips->clearTips();
    }
  if (filterGroup_) filterGroup_->setDelegate(nullptr);
  if (toolbar_) toolbar_->setDelegate(nullptr);
  // The GPU objects are unlinked and released inside the image-processing context, the one they
  // were made in.
  if (imageProvider_) {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    imageProvider_->removeAllTargets();
    if (rotationFilter_) rotationFilter_->removeAllTargets();
    if (filter()) filter()->removeAllTargets();
    imageProvider_.reset();
    rotationFilter_.reset();
    imageView_.reset();
  }
}

// ---------------------------------------------------------------- building

void FilterEditViewController::viewDidLoad() {
  FilterEditController::viewDidLoad();
  const double H = QVSkinFactory::getFullScreenHeight();
  auto root = view();
  root->addSubview(QVSkinFactory::getBackgroundView());
  // Added before the GL view, so it lies under it; the two are switched by hiding one, not by
  // reordering.
  cpuImageView_ = std::make_shared<kit::ImageView>(imageViewRect_);
  cpuImageView_->setHidden(true);
  root->addSubview(cpuImageView_);
  {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    imageView_ = std::make_shared<GlintView>(imageViewRect_);
  }
  root->addSubview(imageView_);
  filterGroup_ = QVFilterGroupView::initWithPhaseAndOffset(1, {0, H - kStripHeight});
  filterGroup_->setDelegate(this);
  root->addSubview(filterGroup_);
  toolbar_ = std::make_shared<QVFilterEditToolbar>(kit::Point{0, H - QVFilterEditToolbar::kHeight});
  toolbar_->setDelegate(this);
  root->addSubview(toolbar_);
  // OK stays off until switchFilterWithIndex picks an index other than 0.
  toolbar_->enableBtnOK(false);
  // Clears any frame-and-mask renderer before initCamera installs its canvas.
  setFrameAndMaskRenderer(nullptr);
  initCamera();
}

void FilterEditViewController::initCamera() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  imageProvider_ = std::make_shared<ImageProvider>();
  auto canvas = std::make_shared<GPUCanvas>();
  // The chain starts at frame 0, mask 0 and GPU look 0, before the user picks anything.
  canvas->setFrameIdx(0);
  canvas->setMaskIdx(0);
  setFrameAndMaskRenderer(canvas);
  setFilter(FilterFactory::createGPUFilter(0));
  rotationFilter_ = std::make_shared<GlintRotationFilter>(0);
  linkChain();
  // The photo is opened only after linkChain has wired every target, so it goes through the full
  // chain.
  imageProvider_->openImage(photo_);
  // One count per chain fill; renderGPUFilter adds the others.
  ++gpuRenders_;
}

void FilterEditViewController::linkChain() {
  // Callers must have removed old targets first, as renderGPUFilter does, or links would pile up.
  if (storedTurnedRight(photo_)) {
    imageProvider_->addTarget(filter());
  } else {
    imageProvider_->addTarget(rotationFilter_);
    rotationFilter_->addTarget(filter());
  }
  // Whatever the orientation, the look is told the landscape size of the sensor layout.
  const kit::Size size = photo_.size();
  // Width and height go in swapped: an upright photo 3000 wide and 4000 high gives the look width
  // 4000, height 3000.
  filter()->setWidthAndHeight(int(size.height), int(size.width));
  filter()->addTarget(imageView_);
  // The look draws through the frame-and-mask renderer and its current vertices, so
  // setFrameAndMaskRenderer must already have run.
  filter()->setOriginRenderer(frameAndMaskRenderer());
  filter()->setVertex(frameAndMaskRenderer()->getCurVertex().data());
}

void FilterEditViewController::viewWillAppear(bool animated) {
  FilterEditController::viewWillAppear(animated);
  filterGroup_->switchFilterGroupWithAnimationWhenFinish(true, false, nullptr);
  imageView_->setFrame(imageViewRect_);
  cpuImageView_->setFrame(imageViewRect_);
  // Strip and toolbar start at 0.01 alpha and fade to full over half a second.
  filterGroup_->setAlpha(0.01);
  toolbar_->setAlpha(0.01);
  kit::ViewAnimation::animate(0.5, [&] {
    filterGroup_->setAlpha(1);
    toolbar_->setAlpha(1);
  });
}

// ---------------------------------------------------------------- picking a look

void FilterEditViewController::switchFilterWithIndex(int index) {
  // Index 0 gets no compare tip and keeps OK off; any other index may show the tip and turns OK
  // on.
  if (index != 0) showCompareTips();
  filterIndex_ = index;
  // A new choice clears the previous failure; the render paths set it again if this look fails
  // too.
  lookFailed_ = false;
  toolbar_->enableBtnOK(index != 0);
  switchFilter(QVFilterManager::defaultManager().finalOfFilterAtIndexAndUseForFront(index, false));
}

void FilterEditViewController::switchGPUFilter(int filterId) {
  // Hides the CPU result view so the live chain shows.
  cpuShown_ = false;
  cpuImageView_->setHidden(true);
  imageView_->setHidden(false);
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  // The rebuild runs on a later main-queue turn holding only a weak reference, so a controller
  // closed in between is not touched.
  kit::MainQueue::async([weak, filterId] {
    if (auto strong = weak.lock()) static_cast<FilterEditViewController&>(*strong).renderGPUFilter(filterId);
  });
}

void FilterEditViewController::renderGPUFilter(int filterId) {
  {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    if (filter()) filter()->removeAllTargets();
    setFilter(nullptr);
    imageProvider_->removeAllTargets();
    rotationFilter_->removeAllTargets();
    std::shared_ptr<GlintFilter> look = FilterFactory::createGPUFilter(filterId);
    // A null look is taken as a missing texture: the chain falls back to look 0 and the failure
    // tip follows the render.
    if (!look) {
      // No look without its texture: show the plain photo and say so.
      lookFailed_ = true;
      look = FilterFactory::createGPUFilter(0);
    }
    setFilter(look);
    linkChain();
    imageProvider_->changeFilter();
  }
  ++gpuRenders_;
  if (lookFailed_) showFailure();
  imageView_->setNeedsDisplay();
}

void FilterEditViewController::switchCPUFilter(int filterId) {
  // The offline looks take a still as the camera stores it: landscape, turned right.
  if (cpuInput_.isEmpty())
    cpuInput_ = storedTurnedRight(photo_)
                    ? photo_
                    : look_render::sensorFrameFromUpright(photo_).withOrientation(kit::ImageOrientation::Right);
  applyCPUFilterWithImages(filterId, {cpuInput_});
}

void FilterEditViewController::processStart() {
  // The flag keeps begin and end paired: a second processStart before finishing does not begin
  // again.
  if (!ignoringTouches_) {
    kit::Application::shared().beginIgnoringInteractionEvents();
    ignoringTouches_ = true;
  }
  // Made once and kept, inserted under the toolbar so the toolbar stays on top.
  if (!progress_) {
    progress_ = std::make_shared<QVProgressView>();
    progress_->initWithOffset({0, 0});
    view()->insertSubviewBelow(progress_, toolbar_.get());
  }
  progress_->startProgress();
}

void FilterEditViewController::processFinished(const kit::Image& result) {
  // An empty result leaves the current view showing and only flags failure.
  if (result.isEmpty()) {
    lookFailed_ = true;
  } else {
    // The looks hand back the still's stored bitmap without its orientation: shown and
    // handed on upright, as the photo came.
    kit::Image shown = result;
    // Only an Up-tagged result with exactly cpuInput_'s pixel size is taken as that stored bitmap:
    // a 4000x3000 Up result from a Right input is retagged Right and uprighted to 3000x4000; any
    // other result is shown as it came.
    if (result.orientation() == kit::ImageOrientation::Up && result.pixelWidth() == cpuInput_.pixelWidth() &&
        result.pixelHeight() == cpuInput_.pixelHeight())
      shown = result.withOrientation(cpuInput_.orientation()).upright();
    cpuImageView_->setImage(shown);
    cpuImageView_->setHidden(false);
    imageView_->setHidden(true);
    cpuShown_ = true;
  }
  // The base class gets the raw result, not the uprighted copy.
  FilterEditController::processFinished(result);
  if (progress_) progress_->stopProgress();
  // Touches come back whether or not the look failed.
  if (ignoringTouches_) {
    ignoringTouches_ = false;
    kit::Application::shared().endIgnoringInteractionEvents();
  }
  if (lookFailed_) showFailure();
}

void FilterEditViewController::showFailure() {
  // OK stays off until switchFilterWithIndex turns it on again.
  toolbar_->enableBtnOK(false);
  // Only one failure tip exists at a time: the old one is cleared before the new one replaces it.
  if (failureTips_) failureTips_->clearTips();
  failureTips_ = std::make_shared<QVTips>();
  failureTips_->initWithTypeAndOffset(7, {0, 0});
  failureTips_->setDescription(kit::Bundle::localizedString(kLookFailed));
  // Centred across the screen and halfway down the area above the toolbar.
  failureTips_->setCenter({QVSkinFactory::getFullScreenWidth() / 2,
                           (QVSkinFactory::getFullScreenHeight() - QVFilterEditToolbar::kHeight) / 2});
  failureTips_->setDelegate(this);
  view()->addSubview(failureTips_);
}

// ---------------------------------------------------------------- compare

void FilterEditViewController::showCompareTips() {
  // Any tip already showing is cleared even when no new one follows.
  if (compareTips_) compareTips_->clearTips();
  const int shown = QVSettingManager::get(setting::kCameraYuanTuTips);
  // The setting counts tips shown: counts 0, 1 and 2 each show one, so the tip appears at most
  // three times.
  if (shown > 2) return;
  compareTips_ = std::make_shared<QVTips>();
  compareTips_->initWithTypeAndOffset(kCompareTipsType, {0, 0});
  compareTips_->setCenter({QVSkinFactory::getFullScreenWidth() / 2,
                           (QVSkinFactory::getFullScreenHeight() - QVFilterEditToolbar::kHeight) / 2});
  compareTips_->setDelegate(this);
  view()->addSubview(compareTips_);
  QVSettingManager::set(setting::kCameraYuanTuTips, shown + 1);
}

void FilterEditViewController::tipsWillRemove(QVTips& tips) {
  // Drops only the matching pointer, so one tip's removal does not release the other.
  if (compareTips_.get() == &tips) compareTips_.reset();
  if (failureTips_.get() == &tips) failureTips_.reset();
}

void FilterEditViewController::showOriginal() {
  // Built on first touch with the GL view's frame at that time; placed above the GL view, which
  // also puts it above the CPU view added earlier. It shows rawImage_, the photo as passed in, not
  // photo_.
  if (!origin_) {
    origin_ = std::make_shared<kit::ImageView>(imageView_->frame());
    origin_->setImage(rawImage_);
    view()->insertSubviewAbove(origin_, imageView_.get());
  }
  origin_->setHidden(false);
}

void FilterEditViewController::showProcessed() {
  if (origin_) origin_->setHidden(true);
}

void FilterEditViewController::touchesBegan(const kit::TouchList&, const kit::Event&) { showOriginal(); }
void FilterEditViewController::touchesEnded(const kit::TouchList&, const kit::Event&) { showProcessed(); }
void FilterEditViewController::touchesCancelled(const kit::TouchList&, const kit::Event&) { showProcessed(); }

// ---------------------------------------------------------------- strip, OK, cancel

void FilterEditViewController::btnGroupPressedDoWhenFinish(QVButton&, std::function<void()> whenFinish) {
  // The toolbar's group-pressed state picks which group the strip switches to, animated, passing
  // whenFinish along.
  filterGroup_->switchFilterGroupWithAnimationWhenFinish(toolbar_->groupPressed(), true, std::move(whenFinish));
}

// saved is 1 for OK and 0 for cancel; the duration runs from the constructor's beginAction.
void FilterEditViewController::record(int saved) {
  auto& statistics = Statistics::instance();
  statistics.addActionRecorder(
      PhotoFilterRecorder(saved, filterGroup_->getSelectedFilter(), statistics.getActionDuration()));
}

void FilterEditViewController::btnOkPressed(QVButton&) {
  // Nothing is handed on while closing, for index 0, or after a failure.
  if (closing_ || filterIndex_ == 0 || lookFailed_) return;
  kit::Image result;
  // The result comes from whichever path is showing: the CPU view's image, or the look's current
  // GPU output read in the image-processing context.
  if (cpuShown_) {
    result = cpuImageView_->image();
  } else if (filter()) {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    result = filter()->imageFromCurrentlyProcessedOutput();
  }
  if (result.isEmpty()) {
    // Never hand the hub a blank picture as a result.
    lookFailed_ = true;
    showFailure();
    return;
  }
  // Set before handing on, so a second tap cannot deliver twice.
  closing_ = true;
  // The background hook is dropped now, before the exit animation runs.
  observer_.remove();
  record(1);
  if (auto hub = delegate_.lock()) hub->updateImage(result);
  doPopAnimation();
}

void FilterEditViewController::btnCancelPressed(QVButton&) {
  // Cancel hands nothing to the hub; it only records 0 and leaves.
  if (closing_) return;
  closing_ = true;
  observer_.remove();
  record(0);
  doPopAnimation();
}

void FilterEditViewController::doPopAnimation() {
  // The completion holds a weak reference, so if the controller is gone when the animation ends,
  // the pop is skipped.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  auto done = [weak](bool) {
    if (auto strong = weak.lock()) static_cast<FilterEditViewController&>(*strong).doPopAction();
  };
  // With the group shown, strip and toolbar fade out over 0.5 s; otherwise the toolbar slides down
  // its own height over 0.3 s.
  if (toolbar_->groupPressed()) {
    kit::ViewAnimation::animate(
        0.5,
        [&] {
          filterGroup_->setAlpha(0);
          toolbar_->setAlpha(0);
        },
        done);
  } else {
    kit::ViewAnimation::animate(
        0.3, [&] { toolbar_->setTransform(kit::AffineTransform::translation(0, QVFilterEditToolbar::kHeight)); },
        done);
  }
}

void FilterEditViewController::doPopAction() {
  // Asks the hub to pop, passing true and this controller; nothing happens if the hub is gone.
  if (auto hub = delegate_.lock()) hub->popAnimationWithControl(true, this);
}
