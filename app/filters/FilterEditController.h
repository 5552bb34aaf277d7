// The base of the screens that show a photo or the camera through a switchable look
// (the camera page and the editor's filter tool): it holds the GPU look of the screen's
// preview chain and the frame-and-mask renderer handed to it, sends a look id to the GPU
// or the offline hook, and runs one offline operation at a time for the screen.
#pragma once

#include <memory>
#include <vector>

#include "app/engine/offline/CPUImageFilter.h"
#include "app/frame/QVViewController.h"
#include "platform/media/Image.h"

class GlintFilter;
class GPUCanvas;

class FilterEditController : public QVViewController, public CPUImageFilterDelegate {
 public:
  FilterEditController();
  // The renderer goes first, then the look, in the shared GL context.
  ~FilterEditController() override;

  // An offline id goes to switchCPUFilter, any other to switchGPUFilter.
  void switchFilter(int filterId);
  // Hooks for the screens; nothing here.
  virtual void switchCPUFilter(int filterId) {}
  virtual void switchGPUFilter(int filterId) {}
  virtual void processStart() {}

  // processStart, then the offline operation for the id, queued on the images with this
  // controller as its delegate (a newer one replaces the kept reference).
  void applyCPUFilterWithImages(int filterId, const std::vector<kit::Image>& images);
  // Drops the kept operation; screens show the result and call this.
  void processFinished(const kit::Image& result) override;
  bool isProcessing() const { return cpuFilter_ != nullptr; }

  // Shake hooks; nothing here.
  virtual void doShake() {}
  virtual void doAtSteady() {}
  virtual void doStableDuration(double seconds) {}
  bool isRealTime() const { return true; }

  const std::shared_ptr<GlintFilter>& filter() const { return filter_; }
  void setFilter(std::shared_ptr<GlintFilter> filter);
  const std::shared_ptr<GPUCanvas>& frameAndMaskRenderer() const { return frameAndMaskRenderer_; }
  void setFrameAndMaskRenderer(std::shared_ptr<GPUCanvas> renderer);

  bool canBecomeFirstResponder() const override { return true; }
  void viewDidAppear(bool animated) override;

 private:
  std::shared_ptr<GlintFilter> filter_;
  std::shared_ptr<GPUCanvas> frameAndMaskRenderer_;
  std::shared_ptr<CPUImageFilter> cpuFilter_;
};
