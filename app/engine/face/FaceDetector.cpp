/*
 * Loads three Haar cascades through a loadable module and runs them under one lock. The
 * frontal-face cascade runs on a shrunk, equalised grey copy. The eye and glasses cascades run on
 * the top of each face box, cut from the full-size grey picture and scaled to a 200-pixel-wide
 * band. Results are mapped back to full-picture pixels and flipped to a bottom-left origin.
 */
#include "app/engine/face/FaceDetector.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <opencv2/imgproc.hpp>

#include "platform/foundation/Files.h"
#include "platform/foundation/LoadableModule.h"
#include "platform/foundation/Log.h"

namespace {

// Cascade file names, looked up in the folder chosen by cascadeDirectory.
constexpr const char* kFaceCascade = "haarcascade_frontalface_default.xml";
constexpr const char* kEyeCascade = "haarcascade_eye.xml";
constexpr const char* kGlassesCascade = "haarcascade_eye_tree_eyeglasses.xml";
// The eye search works on the face box brought to this width.
constexpr int kEyeBandWidth = 200;

}  // namespace

std::string FaceDetector::cascadeDirectory() {
  std::vector<std::string> folders;
  // An unset or empty variable is skipped, so the system folders are tried next.
  if (const char* own = std::getenv("QV_HAAR_DIR"); own && *own) folders.emplace_back(own);
  folders.emplace_back("/usr/share/opencv4/haarcascades");
  folders.emplace_back("/usr/share/opencv/haarcascades");
  // The first folder holding the frontal-face cascade wins; the eye cascades are not checked here,
  // and a folder without them fails later in load.
  for (const std::string& folder : folders)
    if (kit::fileExists(kit::joinPath(folder, kFaceCascade))) return folder;
  return {};
}

std::shared_ptr<FaceDetector> FaceDetector::shared() {
  // The static is built once per process, so a failed lookup or load also stays null for every
  // later call.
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
  std::string error;
  // The module supplies the cascade reader; a missing or mismatched module leaves the detector
  // unloaded.
  auto* module = static_cast<const face_cascade::Module*>(kit::loadableModuleTable(
      QV_HAAR_CASCADE_MODULE, face_cascade::kEntryName, face_cascade::kModuleVersion, &error));
  if (!module) {
    KIT_LOGE("face detection unavailable: %s", error.c_str());
    return false;
  }
  // The three cascades load in this order, and the first unreadable one stops the load.
  for (auto [classifier, name] :
       {std::pair{&face_, kFaceCascade}, {&eyes_, kEyeCascade}, {&glasses_, kGlassesCascade}}) {
    const std::string path = kit::joinPath(folder, name);
    classifier->reset(module->load(path.c_str()));
    if (!*classifier) {
      KIT_LOGE("face detection unavailable: cannot read the cascade %s", path.c_str());
      return false;
    }
  }
  return true;
}

std::vector<FaceFeature> FaceDetector::featuresInImage(const cv::Mat& rgba) {
  std::vector<FaceFeature> features;
  // Anything but a non-empty 4-byte-a-pixel picture gives no faces.
  if (rgba.empty() || rgba.type() != CV_8UC4) return features;
  // One detection at a time, because the three cascade objects are shared by every caller.
  std::lock_guard<std::mutex> hold(lock_);
  const int width = rgba.cols, height = rgba.rows;
  cv::Mat grey;
  cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);

  // Faces on the working copy.
  const double scale = std::min(1.0, double(kWorkingSide) / std::max(width, height));
  // Example: 1920 x 1080 gives a scale of 640 / 1920 ≈ 0.333 and a 640 x 360 copy; pictures
  // already within 640 are cloned unscaled.
  cv::Mat small;
  if (scale < 1.0) cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
  else small = grey.clone();
  cv::equalizeHist(small, small);
  std::vector<cv::Rect> faces;
  // For the 640 x 360 copy, 360 / 20 = 18, so the smallest face searched is 24 x 24.
  const int minSide = std::max(24, std::min(small.cols, small.rows) / 20);
  face_->detect(small, &faces, 1.1, 5, cv::Size(minSide, minSide), cv::Size());
  // Largest area first, so callers that take the front element get the biggest face.
  std::sort(faces.begin(), faces.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });

  for (const cv::Rect& found : faces) {
    // Back to full-picture pixels, still top-left origin, for the eye search below.
    const cv::Rect2d box(found.x / scale, found.y / scale, found.width / scale, found.height / scale);
    FaceFeature feature;
    // Only the reported bounds are flipped; box stays top-down for the eye region.
    feature.bounds = cv::Rect2d(box.x, height - (box.y + box.height), box.width, box.height);

    // Eyes in the upper 62 % of the face box, one on each side: of the candidates the
    // one nearest where an eye sits (30 % or 70 % across, 38 % down), within a quarter
    // of the face's width. The plain eye cascade first, the one that sees through
    // glasses for a side it missed.
    const cv::Rect region = cv::Rect(cv::Point(int(box.x), int(box.y)),
                                     cv::Point(int(box.x + box.width), int(box.y + box.height * 0.62))) &
                            cv::Rect(0, 0, width, height);
    // Regions under 8 pixels on a side are skipped and the face is reported without eyes.
    if (region.width >= 8 && region.height >= 8) {
      // Example: a face 400 pixels wide gives f = 0.5 and area shrinking; a face 100 wide gives f
      // = 2 and linear enlarging.
      const double f = double(kEyeBandWidth) / box.width;
      cv::Mat eyeRegion;
      cv::resize(grey(region), eyeRegion, cv::Size(), f, f, f > 1 ? cv::INTER_LINEAR : cv::INTER_AREA);
      // Expected centres in the scaled region.
      const cv::Point2d expected[2] = {{(box.x + box.width * 0.3 - region.x) * f, (box.y + box.height * 0.38 - region.y) * f},
                                       {(box.x + box.width * 0.7 - region.x) * f, (box.y + box.height * 0.38 - region.y) * f}};
      std::optional<cv::Point2d> best[2];
      // A candidate counts only within 50 band pixels (a quarter of 200) of its expected centre.
      double bestDistance[2] = {kEyeBandWidth * 0.25, kEyeBandWidth * 0.25};
      for (face_cascade::Cascade* cascade : {eyes_.get(), glasses_.get()}) {
        // The glasses cascade runs only when the plain eye cascade left a side unfound.
        if (best[0] && best[1]) break;
        std::vector<cv::Rect> eyes;
        // An eye is a ninth to a third of the face's width.
        cascade->detect(eyeRegion, &eyes, 1.05, 3, cv::Size(kEyeBandWidth / 9, kEyeBandWidth / 9),
                        cv::Size(kEyeBandWidth / 3, kEyeBandWidth / 3));
        for (const cv::Rect& eye : eyes) {
          const cv::Point2d c(eye.x + eye.width / 2.0, eye.y + eye.height / 2.0);
          // One candidate may win both sides if it is near both expected centres; each side keeps
          // its nearest.
          for (int side = 0; side < 2; ++side) {
            const double d = cv::norm(c - expected[side]);
            if (d < bestDistance[side]) {
              best[side] = c;
              bestDistance[side] = d;
            }
          }
        }
      }
      // With only one eye found, no eye or mouth positions are reported.
      if (best[0] && best[1]) {
        // Band coordinates are divided by f back to pixels, offset by the region, then flipped to
        // the bottom-left origin.
        auto toPicture = [&](cv::Point2d c) { return cv::Point2d(region.x + c.x / f, height - (region.y + c.y / f)); };
        feature.leftEyePosition = toPicture(*best[0]);
        feature.rightEyePosition = toPicture(*best[1]);
        feature.hasLeftEyePosition = feature.hasRightEyePosition = true;
        feature.mouthPosition = cv::Point2d(box.x + box.width / 2, height - (box.y + box.height * 0.78));
        feature.hasMouthPosition = true;
      }
    }
    // Each detected face is reported, with or without eye and mouth positions.
    features.push_back(feature);
  }
  return features;
}
