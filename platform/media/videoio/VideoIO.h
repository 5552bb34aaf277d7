// Video files, webcams and the picture formats our own codecs do not read go through
// OpenCV's videoio and imgcodecs. Those two bring about 150 more libraries into a process
// (FFmpeg, GStreamer, GDAL, poppler...), some 45 MB resident, which a run on the synthetic
// camera or on photos never uses. So they live in a module the program loads the first
// time it opens such a source (kit::videoIOModule in the media library), and this header
// is all the two sides share: OpenCV types and plain functions, no code of either side.
#pragma once

#include <opencv2/core.hpp>

namespace kit::videoio {

// An opened video file or webcam. Used from one thread at a time.
class Reader {
 public:
  virtual ~Reader() = default;
  // The next picture, BGR; false at the end of a file or when the device stops.
  virtual bool read(cv::Mat* picture) = 0;
  // Frames a second the source declares; 0 when it declares none.
  virtual double framesPerSecond() const = 0;
  // Back to the first frame of a file; false when the source cannot seek.
  virtual bool rewind() = 0;
};

// What the module exports, as the C symbol named kEntryName. A different version is a
// module of another build and is not used.
struct Module {
  int version;
  // Null when the file does not open as a video.
  Reader* (*openVideoFile)(const char* path);
  // A V4L2 device at the largest size it offers up to width x height (its own choice
  // when they are 0); null when none answers at `path`.
  Reader* (*openWebcam)(const char* path, int width, int height);
  // Any picture file OpenCV reads, turned upright by its EXIF orientation, as BGR; an
  // empty matrix when it cannot be read.
  cv::Mat (*readPicture)(const char* path);
};

inline constexpr int kModuleVersion = 1;
inline constexpr const char* kEntryName = "kit_videoio_module";

}  // namespace kit::videoio
