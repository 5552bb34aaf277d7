// The loadable side of HaarCascade.h: cv::CascadeClassifier behind the plain table.
#include <memory>

#include <opencv2/objdetect.hpp>

#include "app/engine/face/cascade/HaarCascade.h"

namespace {

// Adapts cv::CascadeClassifier to the module's interface; load reports any failure as false
// instead of throwing.
class Classifier : public face_cascade::Cascade {
 public:
  bool load(const char* path) {
    try {
      // A malformed file can make OpenCV throw cv::Exception; it is caught here, so a bad file
      // gives false like an unreadable one.
      return classifier_.load(path) && !classifier_.empty();
    } catch (const cv::Exception&) {
      return false;
    }
  }
  void detect(const cv::Mat& grey, std::vector<cv::Rect>* found, double scaleFactor, int minNeighbours,
              cv::Size minSize, cv::Size maxSize) override {
    classifier_.detectMultiScale(grey, *found, scaleFactor, minNeighbours, 0, minSize, maxSize);
  }

 private:
  cv::CascadeClassifier classifier_;
};

// Returns an owning raw pointer that the caller must delete; on failure the unique_ptr frees the
// unused classifier.
face_cascade::Cascade* load(const char* path) {
  auto classifier = std::make_unique<Classifier>();
  return classifier->load(path) ? classifier.release() : nullptr;
}

}  // namespace

extern "C" {
// A namespace-scope const has internal linkage in C++; this extern declaration gives the table
// external linkage and default visibility, so the loader can find it by kEntryName.
__attribute__((visibility("default"))) extern const face_cascade::Module qv_haar_cascade_module;
const face_cascade::Module qv_haar_cascade_module = {face_cascade::kModuleVersion, load};
}
