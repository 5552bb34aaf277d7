// The road of one shot inside the capture view, from the shutter to the images handed to
// the camera page: the shutter blink or the front screen flash, the still capture, the
// crop of a digitally zoomed still, the seven-frame collection of multi-frame looks, the
// offline final look, and the hand-over of the raw and the processed image (or of the
// failure) through the view's delegate.
//
// Owned by its QVCameraView, which outlives it; its timers are filed under the view, so
// the view's cancelAll drops them. Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/engine/offline/CPUImageFilter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "platform/ui/View.h"

class QVCameraView;

class QVShotPipeline : public CPUImageFilterDelegate {
 public:
  explicit QVShotPipeline(QVCameraView& view);
  ~QVShotPipeline() override;
  QVShotPipeline(const QVShotPipeline&) = delete;
  QVShotPipeline& operator=(const QVShotPipeline&) = delete;

  // Starts a shot with the device orientation 1..4.
  void takePhotoWithOrientation(int orientation);
  // Starts an offline look on the images, after telling the delegate.
  void applyFilterWithImages(int filterId, const std::vector<kit::Image>& images);
  // One frame of a multi-frame shot.
  void snapShotForRudareNight(const kit::Image& frame);
  // CPUImageFilterDelegate
  void processFinished(const kit::Image& result) override;

  kit::View* shutterBoard() const { return shutterBoard_.get(); }
  bool isCollectingFrames() const { return collecting_; }
  bool isProcessing() const { return cpuFilter_ != nullptr; }

 private:
  void takePhoto(int orientation);
  void stillCaptured(bool withFilter, const kit::Image& image, const kit::Image& filtered,
                     const std::vector<uint8_t>& jpeg);
  void showShutterBoard();
  void hideShutterBoard(bool animated);
  bool screenFlash() const;
  void endMultiFrameCapture();
  void multiFrameTimedOut();

  QVCameraView& view_;
  int orientation_ = 1;
  std::shared_ptr<CPUImageFilter> cpuFilter_;
  std::vector<kit::Image> multiSnapshots_;
  bool collecting_ = false;
  kit::RunLoop::CallId multiFrameTimeout_ = 0;
  kit::Image originImage_;
  std::shared_ptr<kit::View> shutterBoard_;
  double brightness_ = 0;
  // Outlives the pipeline inside queued blocks: they check it before touching it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
