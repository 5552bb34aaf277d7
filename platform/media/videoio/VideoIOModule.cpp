// The loadable side of VideoIO.h: thin wrappers over cv::VideoCapture and cv::imread.
// OpenCV's V4L2 backend negotiates a webcam's pixel format (MJPEG or YUYV) and converts
// to BGR itself, so one reader serves files and webcams alike.
#include <memory>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "platform/media/videoio/VideoIO.h"

namespace {

class CaptureReader : public kit::videoio::Reader {
 public:
  explicit CaptureReader(std::unique_ptr<cv::VideoCapture> capture) : capture_(std::move(capture)) {}

  bool read(cv::Mat* picture) override { return capture_->read(*picture) && !picture->empty(); }
  double framesPerSecond() const override {
    const double fps = capture_->get(cv::CAP_PROP_FPS);
    return fps > 0 ? fps : 0;
  }
  bool rewind() override { return capture_->set(cv::CAP_PROP_POS_FRAMES, 0); }

 private:
  std::unique_ptr<cv::VideoCapture> capture_;
};

kit::videoio::Reader* openVideoFile(const char* path) {
  auto capture = std::make_unique<cv::VideoCapture>();
  if (!capture->open(path, cv::CAP_ANY) || !capture->isOpened()) return nullptr;
  return new CaptureReader(std::move(capture));
}

kit::videoio::Reader* openWebcam(const char* path, int width, int height) {
  auto capture = std::make_unique<cv::VideoCapture>();
  if (!capture->open(path, cv::CAP_V4L2) || !capture->isOpened()) return nullptr;
  if (width > 0 && height > 0) {
    capture->set(cv::CAP_PROP_FRAME_WIDTH, width);
    capture->set(cv::CAP_PROP_FRAME_HEIGHT, height);
  }
  return new CaptureReader(std::move(capture));
}

cv::Mat readPicture(const char* path) { return cv::imread(path, cv::IMREAD_COLOR); }

}  // namespace

extern "C" {
__attribute__((visibility("default"))) extern const kit::videoio::Module kit_videoio_module;
const kit::videoio::Module kit_videoio_module = {kit::videoio::kModuleVersion, openVideoFile, openWebcam, readPicture};
}
