// OpenCV's object detector (objdetect) brings its deep-learning, calibration and feature
// modules and protobuf with it, about 6 MB a process pays from its start. Faces are only
// looked for when a look or the editor asks, so the Haar cascades are run from a module
// the face detector loads on its first use; this header is all the two sides share.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

namespace face_cascade {

// One cascade read from its XML file. Used from one thread at a time.
class Cascade {
 public:
  virtual ~Cascade() = default;
  // cv::CascadeClassifier::detectMultiScale with flags 0; an empty maxSize has no bound.
  virtual void detect(const cv::Mat& grey, std::vector<cv::Rect>* found, double scaleFactor, int minNeighbours,
                      cv::Size minSize, cv::Size maxSize) = 0;
};

// What the module exports, as the C symbol named kEntryName.
struct Module {
  int version;
  // Null when the file does not read as a cascade.
  Cascade* (*load)(const char* path);
};

inline constexpr int kModuleVersion = 1;
inline constexpr const char* kEntryName = "qv_haar_cascade_module";

}  // namespace face_cascade
