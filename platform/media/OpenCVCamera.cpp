// File-fed and webcam capture devices. Folders of PNG and JPEG pictures are read with the
// media library's own codecs; video files, webcams and other picture formats go through
// OpenCV's readers in the module of platform/media/videoio, loaded the first time one is
// opened. OpenCV is already the project's imaging library; its V4L2 backend negotiates
// the pixel format (MJPEG or YUYV) and converts to BGR itself, so one reader serves files
// and webcams alike.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/foundation/LoadableModule.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/CaptureBackends.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/videoio/VideoIO.h"
#include "platform/foundation/LargeBuffer.h"

namespace kit {

namespace {

constexpr double kStillQuality = 0.92;

}  // namespace

// The centre 3:4 (portrait) part of an upright picture of width x height.
cv::Rect sensorStillCropRect(int width, int height);
// That part of `picture` turned into the sensor's landscape layout, into `turned` (whose
// memory is reused when it has the size already).
void sensorStillCrop(const cv::Mat& picture, cv::Mat* turned);

namespace {

// sensorFrameFromUpright with the resampling scratch of the caller.
void convertToSensorFrame(std::vector<uint8_t>& out, const uint8_t* pixels, int width, int height,
                          size_t bytesPerRow, int channels, int outWidth, int outHeight, cv::Mat& scaled,
                          cv::Mat& turned);

// OpenCV's readers, loaded the first time a source needs them; null (with the reason in
// `error`) when the module cannot be loaded.
const videoio::Module* videoIOModule(std::string* error) {
  return static_cast<const videoio::Module*>(
      loadableModuleTable(QV_VIDEOIO_MODULE, videoio::kEntryName, videoio::kModuleVersion, error));
}

// A picture file as upright BGR: PNG and JPEG (by their first bytes) through our own
// codecs, turned by the JPEG's EXIF orientation; any other format through the module.
// Empty when it cannot be read.
cv::Mat readPictureFile(const std::string& path) {
  uint8_t head[16] = {};
  size_t got = 0;
  {
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(head), sizeof head);
    got = size_t(std::max<std::streamsize>(in.gcount(), 0));
  }
  if (got == 0) return {};
  if (imageFileType(head, got) != ImageFileType::Unknown) {
    std::string error;
    const Image image = decodeImageFile(path, 1.0, &error).upright();
    if (image.isEmpty()) {
      KIT_LOGE("camera picture %s: %s", path.c_str(), error.c_str());
      return {};
    }
    const cv::Mat rgba(image.pixelHeight(), image.pixelWidth(), CV_8UC4, const_cast<uint8_t*>(image.rgba()),
                       image.bytesPerRow());
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    return bgr;
  }
  const videoio::Module* module = videoIOModule(nullptr);
  return module ? module->readPicture(path.c_str()) : cv::Mat();
}

// The upright BGR picture of a source, turned into frames and stills.
class PictureStream : public CaptureStream {
 public:
  // `picturesRepeat`: the source shows each picture for many frames (a folder), not a
  // new one each frame (a video, a webcam).
  PictureStream(CaptureDevicePosition position, bool picturesRepeat)
      : position_(position), picturesRepeat_(picturesRepeat) {}

  bool nextFrame(CaptureFrame* frame, std::string* error) override {
    if (interrupted_) return interruptedAnswer(error);
    cv::Mat picture;
    if (!readPicture(&picture, error)) return false;
    if (interrupted_) return interruptedAnswer(error);
    const Size size = sensorFrameSize(position_);
    frame->width = int(size.width);
    frame->height = int(size.height);
    const size_t frameBytes = size_t(frame->width) * size_t(frame->height) * 4;
    if (!picturesRepeat_) {
      // Every frame of a video or a webcam is a picture of its own, converted straight
      // into the frame's memory.
      frame->sharedBGRA.reset();
      sensorFrameFromUpright(frame->bgra, picture.data, picture.cols, picture.rows, picture.step,
                             picture.channels(), frame->width, frame->height);
      frame->pictureID = nextPictureID();
    } else {
      // A folder shows one picture for many frames: it is converted once, with scratch
      // memory let go of at once, and its frames share that one copy and say so by their
      // picture id. A new picture gets new memory, as frames may still show the old one.
      if (!sensor_ || picture.data != converted_.data || picture.size() != converted_.size() ||
          picture.type() != converted_.type() || sensor_->size() != frameBytes) {
        auto sensor = std::make_shared<std::vector<uint8_t>>();
        cv::Mat scaled, turned;
        convertToSensorFrame(*sensor, picture.data, picture.cols, picture.rows, picture.step, picture.channels(),
                             frame->width, frame->height, scaled, turned);
        sensor_ = std::move(sensor);
        converted_ = picture;
        pictureID_ = nextPictureID();
      }
      std::vector<uint8_t>().swap(frame->bgra);
      frame->sharedBGRA = sensor_;
      frame->pictureID = pictureID_;
    }
    frame->time = Clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    last_ = picture;
    return true;
  }

  std::vector<uint8_t> captureStill(std::string* error) override {
    cv::Mat picture;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      picture = last_;
    }
    if (picture.empty()) {
      if (error) *error = "no frame has arrived yet";
      return {};
    }
    // Turned into memory kept from shot to shot (stills come one at a time, on the
    // session's completion thread) and encoded from there, without an Image between.
    cv::Mat turned = sensorStillBuffer(picture);
    sensorStillCrop(picture, &turned);
    return encodeJPEGFromBGR(turned.data, turned.cols, turned.rows, turned.step, turned.channels(),
                             ImageOrientation::Right, kStillQuality, error);
  }

  void interrupt() override { interrupted_ = true; }

 protected:
  // The next upright picture (BGR), waiting as the source's pace demands.
  virtual bool readPicture(cv::Mat* picture, std::string* error) = 0;

  bool interruptedAnswer(std::string* error) {
    if (error) *error = "interrupted";
    return false;
  }

  // Sleeps until the next frame time at `fps`, in small slices so interrupt() is prompt.
  void pace(double fps) {
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / std::clamp(fps, 1.0, 120.0)));
    auto now = std::chrono::steady_clock::now();
    if (next_ == std::chrono::steady_clock::time_point{} || next_ < now - period) next_ = now;
    while (!interrupted_ && std::chrono::steady_clock::now() < next_) {
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          next_ - std::chrono::steady_clock::now(), std::chrono::milliseconds(5)));
    }
    next_ += period;
  }

  std::atomic<bool> interrupted_{false};

 private:
  // The still's turned picture, in stillSensor_ (the sensor layout of `picture`'s centre
  // 3:4 part).
  cv::Mat sensorStillBuffer(const cv::Mat& picture) {
    const cv::Rect crop = sensorStillCropRect(picture.cols, picture.rows);
    sizeLargeBuffer(stillSensor_, size_t(crop.width) * size_t(crop.height) * picture.elemSize());
    return cv::Mat(crop.width, crop.height, picture.type(), stillSensor_.data());
  }

  // Ids unique in the process, so that frames of another stream never pass for this
  // one's.
  static uint64_t nextPictureID() {
    static std::atomic<uint64_t> last{0};
    return ++last;
  }

  const CaptureDevicePosition position_;
  const bool picturesRepeat_;
  std::mutex mutex_;
  cv::Mat last_;
  // The reader thread's: the picture converted last (held, so that its pixels cannot be
  // another picture's while it is) and its sensor frame.
  cv::Mat converted_;
  std::shared_ptr<const std::vector<uint8_t>> sensor_;
  uint64_t pictureID_ = 0;  // of sensor_
  std::vector<uint8_t> stillSensor_;  // the completion thread's
  std::chrono::steady_clock::time_point next_{};
};

// Each picture of a folder stays on screen for `holdSeconds` (on the program's clock)
// while frames keep coming at 30 a second, so the live view shows one photo long enough
// to be shot, and the still is the photo on screen.
class FolderStream : public PictureStream {
 public:
  FolderStream(std::vector<std::string> files, CaptureDevicePosition position, double holdSeconds)
      : PictureStream(position, true), files_(std::move(files)), hold_(holdSeconds) {}

 protected:
  bool readPicture(cv::Mat* picture, std::string* error) override {
    pace(30);
    const double now = Clock::now();
    if (!current_.empty() && now - shownSince_ < hold_) {
      *picture = current_;
      return true;
    }
    for (size_t tries = 0; tries < files_.size(); ++tries) {
      const std::string& file = files_[next_++ % files_.size()];
      cv::Mat read = readPictureFile(file);
      if (read.empty()) continue;
      current_ = read;
      shownSince_ = now;
      *picture = current_;
      return true;
    }
    if (error) *error = "no image in the folder can be read";
    return false;
  }

 private:
  std::vector<std::string> files_;
  const double hold_;
  size_t next_ = 0;
  cv::Mat current_;
  double shownSince_ = 0;
};

class VideoStream : public PictureStream {
 public:
  VideoStream(std::unique_ptr<videoio::Reader> capture, CaptureDevicePosition position, bool loop)
      : PictureStream(position, false), capture_(std::move(capture)), loop_(loop) {
    fps_ = capture_->framesPerSecond();
    if (!(fps_ > 0)) fps_ = 30;
  }

 protected:
  bool readPicture(cv::Mat* picture, std::string* error) override {
    if (loop_) pace(fps_);  // a webcam paces itself
    if (capture_->read(picture)) return true;
    if (loop_ && !interrupted_) {
      capture_->rewind();
      if (capture_->read(picture)) return true;
    }
    if (error) *error = loop_ ? "the video file has no readable frame" : "the webcam stopped delivering frames";
    return false;
  }

 private:
  std::unique_ptr<videoio::Reader> capture_;
  const bool loop_;
  double fps_ = 30;
};

// How long a folder camera shows each picture: QV_CAMERA_STILL_SECONDS, else 3 s.
double stillHoldSeconds() {
  constexpr double kDefaultHold = 3;
  const char* value = std::getenv("QV_CAMERA_STILL_SECONDS");
  if (!value || !*value) return kDefaultHold;
  char* end = nullptr;
  double seconds = std::strtod(value, &end);
  if (end == value || *end || !(seconds >= 0) || seconds > 86400) {
    KIT_LOG("QV_CAMERA_STILL_SECONDS=%s is not a number of seconds; holding each picture %g s", value, kDefaultHold);
    return kDefaultHold;
  }
  return seconds;
}

bool isImageFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".tif" || ext == ".tiff" ||
         ext == ".webp";
}

std::unique_ptr<CaptureStream> openFile(const std::string& path, CaptureDevicePosition position, std::string* error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
      if (entry.is_regular_file(ec) && isImageFile(entry.path())) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
      if (error) *error = "the folder " + path + " holds no images";
      return nullptr;
    }
    return std::make_unique<FolderStream>(std::move(files), position, stillHoldSeconds());
  }
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (error) *error = path + " is not a file or folder";
    return nullptr;
  }
  if (isImageFile(path)) return std::make_unique<FolderStream>(std::vector<std::string>{path}, position, stillHoldSeconds());
  const videoio::Module* module = videoIOModule(error);
  if (!module) return nullptr;
  std::unique_ptr<videoio::Reader> capture(module->openVideoFile(path.c_str()));
  if (!capture) {
    if (error) *error = "the video file " + path + " cannot be opened";
    return nullptr;
  }
  return std::make_unique<VideoStream>(std::move(capture), position, true);
}

std::unique_ptr<CaptureStream> openWebcam(const std::string& path, CaptureDevicePosition position,
                                          std::string* error) {
  const videoio::Module* module = videoIOModule(error);
  if (!module) return nullptr;
  // The largest picture the driver offers up to full HD: stills are taken at this size.
  std::unique_ptr<videoio::Reader> capture(module->openWebcam(path.c_str(), 1920, 1080));
  if (!capture) {
    if (error) *error = "no V4L2 capture device answers there";
    return nullptr;
  }
  return std::make_unique<VideoStream>(std::move(capture), position, false);
}

CaptureCapabilities recordedOnly() {
  // No flash, no torch, no focus or exposure control: requests are recorded, not faked.
  return CaptureCapabilities{};
}

}  // namespace

std::shared_ptr<CaptureDevice> makeFileCaptureDevice(const std::string& path, CaptureDevicePosition position) {
  return std::make_shared<CaptureDevice>(
      "file:" + path, "File " + std::filesystem::path(path).filename().string(), position, recordedOnly(),
      [path](CaptureDevice& device, std::string* error) { return openFile(path, device.position(), error); });
}

std::shared_ptr<CaptureDevice> makeWebcamCaptureDevice(const std::string& path, CaptureDevicePosition position) {
  return std::make_shared<CaptureDevice>(
      path, "Webcam " + path, position, recordedOnly(),
      [path](CaptureDevice& device, std::string* error) { return openWebcam(path, device.position(), error); });
}

std::string firstWebcamPath() {
  std::error_code ec;
  std::vector<std::string> candidates;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("video", 0) == 0) candidates.push_back(entry.path().string());
  }
  std::sort(candidates.begin(), candidates.end());
  // A machine without video devices never loads the readers.
  const videoio::Module* module = candidates.empty() ? nullptr : videoIOModule(nullptr);
  if (!module) return {};
  for (const std::string& path : candidates) {
    if (std::unique_ptr<videoio::Reader>(module->openWebcam(path.c_str(), 0, 0))) return path;
  }
  return {};
}

std::vector<uint8_t> sensorFrameFromUpright(const uint8_t* pixels, int width, int height, size_t bytesPerRow,
                                            int channels, int outWidth, int outHeight) {
  std::vector<uint8_t> out;
  sensorFrameFromUpright(out, pixels, width, height, bytesPerRow, channels, outWidth, outHeight);
  return out;
}

void sensorFrameFromUpright(std::vector<uint8_t>& out, const uint8_t* pixels, int width, int height,
                            size_t bytesPerRow, int channels, int outWidth, int outHeight) {
  // The scratch of the calling thread: a camera reader converts frame after frame.
  thread_local cv::Mat scaled, turned;
  convertToSensorFrame(out, pixels, width, height, bytesPerRow, channels, outWidth, outHeight, scaled, turned);
}

namespace {

void convertToSensorFrame(std::vector<uint8_t>& out, const uint8_t* pixels, int width, int height,
                          size_t bytesPerRow, int channels, int outWidth, int outHeight, cv::Mat& scaled,
                          cv::Mat& turned) {
  if (!pixels || width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) {
    out.clear();
    return;
  }
  const cv::Mat picture(height, width, channels == 4 ? CV_8UC4 : CV_8UC3, const_cast<uint8_t*>(pixels), bytesPerRow);
  // The centre part with the portrait shape of the turned output.
  int cropWidth = width, cropHeight = int(std::lround(double(width) * outWidth / outHeight));
  if (cropHeight > height) {
    cropHeight = height;
    cropWidth = int(std::lround(double(height) * outHeight / outWidth));
  }
  const cv::Mat crop = picture(cv::Rect((width - cropWidth) / 2, (height - cropHeight) / 2, cropWidth, cropHeight));
  cv::resize(crop, scaled, cv::Size(outHeight, outWidth), 0, 0, cv::INTER_AREA);
  cv::rotate(scaled, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
  out.resize(size_t(outWidth) * size_t(outHeight) * 4);
  cv::Mat bgra(outHeight, outWidth, CV_8UC4, out.data());
  if (channels == 4) {
    turned.copyTo(bgra);
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  } else {
    cv::cvtColor(turned, bgra, cv::COLOR_BGR2BGRA);
  }
}

}  // namespace

cv::Rect sensorStillCropRect(int width, int height) {
  int cropWidth = width, cropHeight = width * 4 / 3;
  if (cropHeight > height) {
    cropHeight = height;
    cropWidth = height * 3 / 4;
  }
  return cv::Rect((width - cropWidth) / 2, (height - cropHeight) / 2, cropWidth, cropHeight);
}

void sensorStillCrop(const cv::Mat& picture, cv::Mat* turned) {
  cv::rotate(picture(sensorStillCropRect(picture.cols, picture.rows)), *turned, cv::ROTATE_90_COUNTERCLOCKWISE);
}

Image sensorStillFromUpright(const uint8_t* pixels, int width, int height, size_t bytesPerRow, int channels) {
  if (!pixels || width <= 0 || height <= 0) return {};
  const cv::Mat picture(height, width, channels == 4 ? CV_8UC4 : CV_8UC3, const_cast<uint8_t*>(pixels), bytesPerRow);
  cv::Mat turned, bgra;
  sensorStillCrop(picture, &turned);
  if (channels == 4) {
    bgra = turned;
  } else {
    cv::cvtColor(turned, bgra, cv::COLOR_BGR2BGRA);
  }
  return Image::fromBytes(bgra.data, bgra.cols, bgra.rows, bgra.step, PixelLayout::BGRX, 1.0,
                          ImageOrientation::Right);
}

}  // namespace kit
