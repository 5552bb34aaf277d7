// Offline filter operations: an operation takes still images, computes one result in
// main() and hands it back. Queued runs go one at a time through one process-wide serial
// operation queue and report to a delegate on the main loop; instant runs compute on the
// calling thread and report to nobody. Also the converters between platform images, the
// image record and OpenCV matrices.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "app/engine/cpu/ImageRecord.h"
#include "platform/media/Image.h"

// The input side of an operation.
class CPUImageInput {
 public:
  virtual ~CPUImageInput() = default;
  virtual void setInputImages(const std::vector<kit::Image>& images) = 0;
};

// Whoever receives a result (the empty image stands for nil), on the main thread.
class CPUImageFilterDelegate {
 public:
  virtual ~CPUImageFilterDelegate() = default;
  virtual void processFinished(const kit::Image& result) = 0;
};

class CPUImageOutput {
 public:
  virtual ~CPUImageOutput() = default;
  virtual kit::Image main() { return {}; }
  const std::shared_ptr<CPUImageInput>& target() const { return _target; }
  void setTarget(std::shared_ptr<CPUImageInput> target) { _target = std::move(target); }

 protected:
  std::shared_ptr<CPUImageInput> _target;
};

class CPUImageFilter : public CPUImageOutput,
                       public CPUImageInput,
                       public CPUImageFilterDelegate,
                       public std::enable_shared_from_this<CPUImageFilter> {
 public:
  using Completion = std::function<void(const kit::Image&)>;

  // Operations live in shared_ptrs: the queue keeps a queued one alive until it ran.
  CPUImageFilter();
  ~CPUImageFilter() override = default;

  // Stores the images and queues the operation.
  void setInputImages(const std::vector<kit::Image>& images) override;
  // Queues doFilter() on the shared queue.
  void applyFilter();
  // On the queue: main(), then processFinished() on the main loop for a delegate that is
  // still alive then (also for an empty result).
  void doFilter();
  // The base answers nothing.
  kit::Image main() override { return {}; }
  // main() on the calling thread with this one image; no queue, no delegate.
  kit::Image processImageInstantly(const kit::Image& image);
  // Used when the operation is its own delegate: runs the block.
  void processFinished(const kit::Image& result) override;

  const std::vector<kit::Image>& images() const { return _images; }
  void setImages(std::vector<kit::Image> images) { _images = std::move(images); }
  std::weak_ptr<CPUImageFilterDelegate> delegate() const { return _delegate; }
  // Held weakly: a delegate gone before the result arrives receives nothing.
  void setDelegate(std::weak_ptr<CPUImageFilterDelegate> delegate) { _delegate = std::move(delegate); }
  const Completion& block() const { return _block; }
  void setBlock(Completion block) { _block = std::move(block); }

  // Cancels every queued operation that has not started.
  static void cancelAllIncompleteOperations();
  // Tests: waits until the shared queue is empty.
  static void waitUntilAllOperationsAreFinished();

  // ---- converters (each answers a new object the caller owns) ----
  // 8-bit RGBA (premultiplied) of the stored bitmap, orientation not applied, at the
  // bitmap's size in points. Empty for an empty image.
  static cv::Mat IplImageFromUIImage(const kit::Image& image);
  // The same pixels in a vector (tightly packed), with their size: a look that paints in
  // a buffer of its own takes it without a further copy. Empty for an empty image.
  static std::vector<uint8_t> bytesFromUIImage(const kit::Image& image, int* width, int* height);
  // An image over a copy of an 8-bit 4-channel RGBA (premultiplied) matrix, scale 1, the
  // given orientation; empty for any other matrix.
  static kit::Image UIImageFromIplImage(const cv::Mat& mat, kit::ImageOrientation orientation);
  // A record of the bitmap's pixel size with bytes blue, green, red, ignored, carrying
  // the image's orientation code. Null for an empty image.
  static ImagePtr UIImage2Image(const kit::Image& image);
  // An image of the record's pixels (blue, green, red, ignored), scale 1, the record's
  // orientation. The record stays the caller's.
  static kit::Image Image2UIImage(const Image* record);
  static kit::Image UIImageCopy2UIImage(const kit::Image& image);

 protected:
  std::vector<kit::Image> _images;
  std::weak_ptr<CPUImageFilterDelegate> _delegate;
  Completion _block;
};
