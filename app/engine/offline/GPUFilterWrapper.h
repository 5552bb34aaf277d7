// The catalogue's default offline operation: runs one GPU look over a still at the
// still's own pixel size (turned into the sensor's landscape layout first unless it is
// stored that way already).
#pragma once

#include <functional>
#include <memory>

#include "app/engine/offline/CPUImageFilter.h"

class GlintFilter;

class GPUFilterWrapper : public CPUImageFilter {
 public:
  using Maker = std::function<std::shared_ptr<GlintFilter>(int gpuFilterId)>;

  // The look is made by the maker registered with setGPUFilterMaker (the filter
  // catalogue registers its createGPUFilter there).
  explicit GPUFilterWrapper(int gpuFilterId);
  GPUFilterWrapper(int gpuFilterId, Maker maker) : gpuFilterId(gpuFilterId), maker_(std::move(maker)) {}

  // The first input image through the look; empty when there is none or no look for the id.
  kit::Image main() override;

  static void setGPUFilterMaker(Maker maker);

  // Width and height handed to the look for a still (points, swapped unless the still is
  // stored in the sensor's layout, orientation Right).
  static void lookSizeForImage(const kit::Image& image, int* width, int* height);
  // The still scaled down (area filter, aspect kept) so that its longest side fits the
  // GL texture limit; the still itself when it fits. Hold the GL context.
  static kit::Image fitToTextureLimit(const kit::Image& image);

 private:
  int gpuFilterId;
  Maker maker_;
};
