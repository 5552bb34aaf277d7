/*
 * Base controller holding a screen's GPU look, its frame-and-mask renderer and the one offline
 * operation in flight. GL objects are released inside the image-processing context.
 */
#include "app/filters/FilterEditController.h"

#include "app/engine/gpu/GPUCanvas.h"
#include "app/engine/gpu/GlintFilter.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/looks/FilterFactory.h"

FilterEditController::FilterEditController() = default;

// The kept operation stops pointing at this controller before the controller goes. The renderer is
// dropped before the look, and the look is dropped while the GL context is held.
FilterEditController::~FilterEditController() {
  if (cpuFilter_) cpuFilter_->setDelegate({});
  frameAndMaskRenderer_.reset();
  if (filter_) {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    filter_.reset();
  }
}

void FilterEditController::switchFilter(int filterId) {
  if (FilterFactory::isCPUFilter(filterId))
    switchCPUFilter(filterId);
  else
    switchGPUFilter(filterId);
}

void FilterEditController::applyCPUFilterWithImages(int filterId, const std::vector<kit::Image>& images) {
  processStart();
  cpuFilter_ = FilterFactory::createCPUFilter(filterId);
  std::shared_ptr<kit::ViewController> self = shared_from_this();
  // The delegate pointer shares ownership of the controller, so the controller must already be
  // held by a shared_ptr. The images go in last, once the delegate is set.
  cpuFilter_->setDelegate(std::shared_ptr<CPUImageFilterDelegate>(self, static_cast<CPUImageFilterDelegate*>(this)));
  cpuFilter_->setInputImages(images);
}

void FilterEditController::processFinished(const kit::Image&) { cpuFilter_.reset(); }

void FilterEditController::setFilter(std::shared_ptr<GlintFilter> filter) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  filter_ = std::move(filter);
}

void FilterEditController::setFrameAndMaskRenderer(std::shared_ptr<GPUCanvas> renderer) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  frameAndMaskRenderer_ = std::move(renderer);
}

void FilterEditController::viewDidAppear(bool animated) {
  QVViewController::viewDidAppear(animated);
  becomeFirstResponder();
}
