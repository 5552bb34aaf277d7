/*
 * Runs a GPU look, chosen by its id, on the first input still. It copies the registered maker at
 * construction, fits the still under the device texture limit, and makes the look's filter through
 * the maker. Under the shared image-processing GL context, the still is then fed from an image
 * provider into that filter, directly or through a rotation filter. The filter's output is read
 * back and all targets are detached afterwards.
 */
#include "app/engine/offline/GPUFilterWrapper.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "app/engine/gpu/GlintFilter.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintRotationFilter.h"
#include "app/engine/gpu/ImageProvider.h"
#include "platform/foundation/Log.h"

namespace {

std::mutex& makerMutex() {
  static std::mutex m;
  return m;
}

GPUFilterWrapper::Maker& registeredMaker() {
  static GPUFilterWrapper::Maker maker;
  return maker;
}

}  // namespace

// The maker is copied under the mutex. A later setGPUFilterMaker() call changes only wrappers
// constructed after it.
GPUFilterWrapper::GPUFilterWrapper(int id) : gpuFilterId(id) {
  std::lock_guard<std::mutex> lock(makerMutex());
  maker_ = registeredMaker();
}

void GPUFilterWrapper::setGPUFilterMaker(Maker maker) {
  std::lock_guard<std::mutex> lock(makerMutex());
  registeredMaker() = std::move(maker);
}

void GPUFilterWrapper::lookSizeForImage(const kit::Image& image, int* width, int* height) {
  const kit::Size points = image.size();
  const int w = static_cast<int>(points.width), h = static_cast<int>(points.height);
  // Only the Right orientation keeps width and height as given. Every other orientation exchanges
  // them: 3000 x 4000 points reported as Up become 4000 x 3000.
  if (image.orientation() == kit::ImageOrientation::Right) {
    *width = w;
    *height = h;
  } else {
    *width = h;
    *height = w;
  }
}

kit::Image GPUFilterWrapper::fitToTextureLimit(const kit::Image& image) {
  const int limit = GlintOpenGLESContext::maximumTextureSizeForThisDevice();
  const int longest = std::max(image.pixelWidth(), image.pixelHeight());
  if (limit <= 0 || longest <= limit) return image;
  // A texture above the limit would render black: scale the still down to fit.
  const double f = static_cast<double>(limit) / longest;
  const int w = std::max(1, static_cast<int>(std::floor(image.pixelWidth() * f)));
  const int h = std::max(1, static_cast<int>(std::floor(image.pixelHeight() * f)));
  KIT_LOG("still of %d x %d pixels exceeds the GL texture limit %d; filtering it at %d x %d", image.pixelWidth(),
          image.pixelHeight(), limit, w, h);
  return image.resized(w, h, kit::ResizeFilter::Area);
}

kit::Image GPUFilterWrapper::main() {
  if (_images.empty() || _images.front().isEmpty()) return {};
  if (!maker_) {
    KIT_LOGE("no GPU look maker for filter %d", gpuFilterId);
    return {};
  }
  // Every GL use of the run, queued or instant, holds the shared context.
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  const kit::Image image = fitToTextureLimit(_images.front());
  std::shared_ptr<GlintFilter> filter = maker_(gpuFilterId);
  if (!filter) {
    KIT_LOGE("no GPU look for filter %d", gpuFilterId);
    return {};
  }
  auto provider = std::make_shared<ImageProvider>();
  provider->openImage(image);
  int width = 0, height = 0;
  lookSizeForImage(image, &width, &height);
  filter->setWidthAndHeight(width, height);
  std::shared_ptr<GlintRotationFilter> rotation;
  // The routing here must agree with lookSizeForImage(): the Right orientation goes straight to
  // the filter, and every other orientation passes through the rotation first.
  if (image.orientation() == kit::ImageOrientation::Right) {
    provider->addTarget(filter);
  } else {
    rotation = std::make_shared<GlintRotationFilter>(0);
    provider->addTarget(rotation);
    rotation->addTarget(filter);
  }
  // Processing runs synchronously, so the output read on the next line is already complete.
  provider->changeFilter();
  kit::Image result = filter->imageFromCurrentlyProcessedOutput();
  // Detaching the chain's targets after the readback keeps the provider and rotation from still
  // referencing the filter once main() returns.
  provider->removeAllTargets();
  if (rotation) rotation->removeAllTargets();
  return result;
}
