// Finds faces in a still with OpenCV's Haar cascade detector (the frontal-face cascade,
// then the eye cascade inside each face box) and reports them the way a platform face
// detector does: bounds and feature positions in pixels with the origin at the
// bottom-left corner of the picture.
//
// Detection runs on a copy scaled down to a long side of about 640 pixels and maps back;
// the eyes are searched in the upper part of each face box, cut from the full picture and
// brought to a fixed working size (with the glasses cascade for an eye the plain one
// missed). The mouth is not searched: it is placed from the face
// box (centre, 78 % of the way down), and reported only when both eyes were found.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "app/engine/face/cascade/HaarCascade.h"

struct FaceFeature {
  cv::Rect2d bounds;  // origin bottom-left
  bool hasLeftEyePosition = false, hasRightEyePosition = false, hasMouthPosition = false;
  // The eye on the picture's left and the one on its right.
  cv::Point2d leftEyePosition, rightEyePosition, mouthPosition;
};

class FaceDetector {
 public:
  // The shared detector, its cascades loaded once (with the module that runs them); null
  // (with a logged reason naming the folder searched) when the cascade files or the
  // module cannot be found or read.
  static std::shared_ptr<FaceDetector> shared();
  // The folder holding the Haar cascades: $QV_HAAR_DIR, else the system's OpenCV data
  // folders. Empty when none holds the frontal-face cascade.
  static std::string cascadeDirectory();

  // Faces of an RGBA (4 bytes a pixel) picture, largest first. Safe from any thread (one
  // detection at a time).
  std::vector<FaceFeature> featuresInImage(const cv::Mat& rgba);

  // The long side of the working copy.
  static constexpr int kWorkingSide = 640;

 private:
  FaceDetector() = default;
  bool load(const std::string& folder);

  std::mutex lock_;
  std::unique_ptr<face_cascade::Cascade> face_, eyes_, glasses_;
};
