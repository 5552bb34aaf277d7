#include "app/engine/offline/CPUImageFilter.h"

#include <opencv2/imgproc.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/Queue.h"
#include "platform/foundation/RunLoop.h"

namespace {

// One queue for every offline operation of the process, one operation at a time.
kit::OperationQueue& sharedQueue() {
  static kit::OperationQueue queue("CPUImageFilter", 1);
  return queue;
}

}  // namespace

CPUImageFilter::CPUImageFilter() { sharedQueue(); }

void CPUImageFilter::setInputImages(const std::vector<kit::Image>& images) {
  _images = images;
  applyFilter();
}

void CPUImageFilter::applyFilter() {
  auto self = weak_from_this().lock();
  if (!self) {
    KIT_LOGE("offline operation not held by a shared_ptr; not queued");
    return;
  }
  sharedQueue().addOperation([self] { self->doFilter(); });
}

void CPUImageFilter::doFilter() {
  // The shared GL context is not held around the whole operation: every GL entry inside
  // main() takes the context guard itself, so a look that runs seconds on the CPU does
  // not keep the main thread's preview waiting for the context.
  kit::Image result = main();
  // The delegate is looked up on the main loop, so one that went away meanwhile gets
  // nothing; the operation stays alive until then (it may be its own delegate).
  auto self = weak_from_this().lock();
  kit::MainQueue::async([self, delegate = _delegate, result] {
    if (auto receiver = delegate.lock()) receiver->processFinished(result);
  });
}

kit::Image CPUImageFilter::processImageInstantly(const kit::Image& image) {
  _images = {image};
  return main();
}

void CPUImageFilter::processFinished(const kit::Image& result) {
  if (_block) _block(result);
}

void CPUImageFilter::cancelAllIncompleteOperations() {
  // OperationQueue's cancel also flags the running one, which never looks at the flag.
  sharedQueue().cancelAllOperations();
}

void CPUImageFilter::waitUntilAllOperationsAreFinished() { sharedQueue().waitUntilAllOperationsAreFinished(); }

cv::Mat CPUImageFilter::IplImageFromUIImage(const kit::Image& image) {
  if (image.isEmpty()) return {};
  cv::Mat bitmap(image.pixelHeight(), image.pixelWidth(), CV_8UC4);
  image.copyBytes(kit::PixelLayout::RGBAPremultiplied, bitmap.data, bitmap.step);
  const double scale = image.scale() > 0 ? image.scale() : 1.0;
  const int w = static_cast<int>(image.pixelWidth() / scale), h = static_cast<int>(image.pixelHeight() / scale);
  if (w == bitmap.cols && h == bitmap.rows) return bitmap;
  if (w <= 0 || h <= 0) return {};
  cv::Mat sized;
  cv::resize(bitmap, sized, cv::Size(w, h), 0, 0, cv::INTER_AREA);
  return sized;
}

std::vector<uint8_t> CPUImageFilter::bytesFromUIImage(const kit::Image& image, int* width, int* height) {
  *width = *height = 0;
  if (image.isEmpty()) return {};
  const double scale = image.scale() > 0 ? image.scale() : 1.0;
  if (static_cast<int>(image.pixelWidth() / scale) == image.pixelWidth() &&
      static_cast<int>(image.pixelHeight() / scale) == image.pixelHeight()) {
    *width = image.pixelWidth();
    *height = image.pixelHeight();
    return image.toBytes(kit::PixelLayout::RGBAPremultiplied);
  }
  const cv::Mat sized = IplImageFromUIImage(image);  // continuous: made by resize
  if (sized.empty()) return {};
  *width = sized.cols;
  *height = sized.rows;
  return std::vector<uint8_t>(sized.datastart, sized.dataend);
}

kit::Image CPUImageFilter::UIImageFromIplImage(const cv::Mat& mat, kit::ImageOrientation orientation) {
  if (mat.empty() || mat.type() != CV_8UC4) return {};
  return kit::Image::fromBytes(mat.data, mat.cols, mat.rows, mat.step, kit::PixelLayout::RGBAPremultiplied, 1.0,
                               orientation);
}

ImagePtr CPUImageFilter::UIImage2Image(const kit::Image& image) {
  if (image.isEmpty()) return nullptr;
  ImagePtr record = makeImage(image.pixelWidth(), image.pixelHeight(), 4, image.pixelWidth() * 4);
  if (!record) return nullptr;
  // Drawn into an opaque context: colour over black, the alpha byte left over unused.
  image.copyBytes(kit::PixelLayout::BGRAPremultiplied, record->data, record->stride);
  record->orientation = static_cast<int>(image.orientation());
  return record;
}

kit::Image CPUImageFilter::Image2UIImage(const Image* record) {
  if (!record || !record->data || record->bpp != 4) return {};
  return kit::Image::fromBytes(record->data, record->width, record->height, record->stride, kit::PixelLayout::BGRX,
                               1.0, kit::orientationFromCode(record->orientation));
}

kit::Image CPUImageFilter::UIImageCopy2UIImage(const kit::Image& image) {
  ImagePtr record = UIImage2Image(image);
  return Image2UIImage(record.get());
}
