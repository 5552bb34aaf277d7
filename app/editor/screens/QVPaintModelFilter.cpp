/*
 * Computes the paint editor's background effects on the calling thread. The blur is a CPU round
 * blur taken from the filter factory. The grey effect is a GPU pass run once through an image
 * provider and read back.
 */
#include "app/editor/screens/QVPaintModelFilter.h"

#include <memory>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintRotationFilter.h"
#include "app/engine/gpu/ImageProvider.h"
#include "app/engine/looks/ColourLooks.h"
#include "app/engine/looks/FilterFactory.h"
#include "app/engine/offline/CPUImageFilter.h"

namespace {
constexpr int kAverageRoundBlurId = 90;
}

kit::Image QVPaintModelFilter::handleByFilterAndImage(int filterId, const kit::Image& image) const {
  switch (filterId) {
    case kGrayBackground: return model_ZelGrayFilter(image);
    case kBlurBackground: return model_AVG_ROUND(image);
    default: return image;
  }
}

kit::Image QVPaintModelFilter::model_AVG_ROUND(const kit::Image& image) const {
  // The factory may give no filter for the id; the answer is then the empty image.
  std::shared_ptr<CPUImageFilter> blur = FilterFactory::createCPUFilter(kAverageRoundBlurId);
  return blur ? blur->processImageInstantly(image) : kit::Image();
}

kit::Image QVPaintModelFilter::model_ZelGrayFilter(const kit::Image& image) const {
  if (image.isEmpty()) return {};
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  auto provider = std::make_shared<ImageProvider>();
  provider->openImage(image);
  auto gray = std::make_shared<ZelGrayFilter>();
  std::shared_ptr<GlintRotationFilter> rotation;
  // Right-oriented images go straight to the grey filter; every other orientation passes through a
  // rotation filter built with 0 first.
  if (image.orientation() == kit::ImageOrientation::Right) {
    provider->addTarget(gray);
  } else {
    rotation = std::make_shared<GlintRotationFilter>(0);
    provider->addTarget(rotation);
    rotation->addTarget(gray);
  }
  // Runs the chain once and reads back the grey output, then detaches the targets so the provider
  // keeps no links to the filters.
  provider->changeFilter();
  kit::Image result = gray->imageFromCurrentlyProcessedOutput();
  provider->removeAllTargets();
  if (rotation) rotation->removeAllTargets();
  return result;
}
