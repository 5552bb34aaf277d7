#include "app/engine/face/FaceDetector.h"

#include <algorithm>
#include <cstdlib>

#include <opencv2/imgproc.hpp>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"

namespace {

constexpr const char* kFaceCascade = "haarcascade_frontalface_default.xml";
constexpr const char* kEyeCascade = "haarcascade_eye.xml";
// The eye search works on the face box's eye band brought to this width.
constexpr int kEyeBandWidth = 200;

}  // namespace

std::string FaceDetector::cascadeDirectory() {
  std::vector<std::string> folders;
  if (const char* own = std::getenv("QV_HAAR_DIR"); own && *own) folders.emplace_back(own);
  folders.emplace_back("/usr/share/opencv4/haarcascades");
  folders.emplace_back("/usr/share/opencv/haarcascades");
  for (const std::string& folder : folders)
    if (kit::fileExists(kit::joinPath(folder, kFaceCascade))) return folder;
  return {};
}

std::shared_ptr<FaceDetector> FaceDetector::shared() {
  static const std::shared_ptr<FaceDetector> detector = [] {
    std::shared_ptr<FaceDetector> made(new FaceDetector());
    const std::string folder = cascadeDirectory();
    if (folder.empty()) {
      KIT_LOGE("face detection unavailable: no %s in $QV_HAAR_DIR or the OpenCV data folders "
               "(install the opencv-data package)", kFaceCascade);
      return std::shared_ptr<FaceDetector>();
    }
    if (!made->load(folder)) return std::shared_ptr<FaceDetector>();
    return made;
  }();
  return detector;
}

bool FaceDetector::load(const std::string& folder) {
  for (auto [classifier, name] : {std::pair{&face_, kFaceCascade}, {&eyes_, kEyeCascade}}) {
    const std::string path = kit::joinPath(folder, name);
    bool loaded = false;
    try {
      loaded = classifier->load(path);
    } catch (const cv::Exception&) {
      loaded = false;
    }
    if (!loaded) {
      KIT_LOGE("face detection unavailable: cannot read the cascade %s", path.c_str());
      return false;
    }
  }
  return true;
}

std::vector<FaceFeature> FaceDetector::featuresInImage(const cv::Mat& rgba) {
  std::vector<FaceFeature> features;
  if (rgba.empty() || rgba.type() != CV_8UC4) return features;
  std::lock_guard<std::mutex> hold(lock_);
  const int width = rgba.cols, height = rgba.rows;
  cv::Mat grey;
  cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);

  // Faces on the working copy.
  const double scale = std::min(1.0, double(kWorkingSide) / std::max(width, height));
  cv::Mat small;
  if (scale < 1.0) cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
  else small = grey.clone();
  cv::equalizeHist(small, small);
  std::vector<cv::Rect> faces;
  const int minSide = std::max(24, std::min(small.cols, small.rows) / 20);
  face_.detectMultiScale(small, faces, 1.1, 5, 0, cv::Size(minSide, minSide));
  std::sort(faces.begin(), faces.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });

  for (const cv::Rect& found : faces) {
    const cv::Rect2d box(found.x / scale, found.y / scale, found.width / scale, found.height / scale);
    FaceFeature feature;
    feature.bounds = cv::Rect2d(box.x, height - (box.y + box.height), box.width, box.height);

    // Eyes in the band from 18 % to 60 % of the face's height, one on each half.
    const cv::Rect band = cv::Rect(cv::Point(int(box.x), int(box.y + box.height * 0.18)),
                                   cv::Point(int(box.x + box.width), int(box.y + box.height * 0.6))) &
                          cv::Rect(0, 0, width, height);
    if (band.width >= 8 && band.height >= 4) {
      const double f = double(kEyeBandWidth) / band.width;
      cv::Mat eyeBand;
      cv::resize(grey(band), eyeBand, cv::Size(), f, f, f > 1 ? cv::INTER_LINEAR : cv::INTER_AREA);
      cv::equalizeHist(eyeBand, eyeBand);
      std::vector<cv::Rect> eyes;
      eyes_.detectMultiScale(eyeBand, eyes, 1.1, 3, 0, cv::Size(kEyeBandWidth / 10, kEyeBandWidth / 10),
                             cv::Size(kEyeBandWidth / 2, kEyeBandWidth / 2));
      const cv::Rect* best[2] = {nullptr, nullptr};
      for (const cv::Rect& eye : eyes) {
        const int side = eye.x + eye.width / 2 < eyeBand.cols / 2 ? 0 : 1;
        if (!best[side] || eye.area() > best[side]->area()) best[side] = &eye;
      }
      if (best[0] && best[1]) {
        auto centre = [&](const cv::Rect& eye) {
          const double x = band.x + (eye.x + eye.width / 2.0) / f, y = band.y + (eye.y + eye.height / 2.0) / f;
          return cv::Point2d(x, height - y);
        };
        feature.leftEyePosition = centre(*best[0]);
        feature.rightEyePosition = centre(*best[1]);
        feature.hasLeftEyePosition = feature.hasRightEyePosition = true;
        feature.mouthPosition = cv::Point2d(box.x + box.width / 2, height - (box.y + box.height * 0.78));
        feature.hasMouthPosition = true;
      }
    }
    features.push_back(feature);
  }
  return features;
}
