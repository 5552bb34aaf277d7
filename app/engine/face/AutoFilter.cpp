/*
 * Runs the automatic enhancement of one picture. main turns the first image upright and wraps it
 * in a face handle, running the optional setup hook first. It treats the picture as a portrait
 * when the registered front-camera query says yes or a face is detected. Portraits get skin
 * smoothing then global whitening; other pictures go through enhanced. The query is kept in a
 * function-local static with its own lock.
 */
#include "app/engine/face/AutoFilter.h"

#include <mutex>

#include "app/engine/cpu/PixelBasics.h"
#include "app/engine/cpu/ToneMapping.h"
#include "app/engine/face/FaceAlgorithm.h"
#include "app/engine/face/QVFaceHandle.h"

namespace {

std::mutex& queryLock() {
  static std::mutex lock;
  return lock;
}

std::function<bool()>& frontCameraQuery() {
  static std::function<bool()> query;
  return query;
}

// A landscape or a still life: tone mapping where the light is hard, else a gentle lift.
ImagePtr enhanced(const Image* record) {
  ImagePtr out = makeImage(record->width, record->height, 4, record->stride);
  if (!out) return nullptr;
  if (is_hdr(record)) {
    image_filter_hdr_hsv(record, out.get(), AutoFilter::kPower, AutoFilter::kSigma);
  } else {
    imageAutoContrast(record, out.get());
    image_saturation(out.get(), AutoFilter::kSaturation);
  }
  return out;
}

}  // namespace

void AutoFilter::setFrontCameraQuery(std::function<bool()> query) {
  std::lock_guard<std::mutex> hold(queryLock());
  frontCameraQuery() = std::move(query);
}

bool AutoFilter::frontCameraInUse() {
  std::function<bool()> query;
  {
    std::lock_guard<std::mutex> hold(queryLock());
    // The query is copied under the lock and called outside it, so a query that calls
    // setFrontCameraQuery cannot deadlock on the non-recursive mutex. An empty query means no.
    query = frontCameraQuery();
  }
  return query && query();
}

kit::Image AutoFilter::main() {
  if (_images.empty() || _images.front().isEmpty()) return {};
  // The face detector needs the picture upright; the result stays upright.
  const kit::Image input = _images.front().upright();
  QVFaceHandle handle(input, cv::Rect(0, 0, input.pixelWidth(), input.pixelHeight()));
  if (setup_) setup_(handle);

  ImagePtr result;
  bool portrait = frontCameraInUse();
  if (!portrait) {
    handle.detectHumanFace();
    portrait = handle.faceFound();
  }
  if (portrait) {
    handle.face_algorithm_360smooth_skin_gpu(kSmooth);
    result = UIImage2Image(handle.getHandledImage());
    if (result) face_algorithm_global_whiten(result->data, result->width, result->height, kWhiten);
  } else {
    ImagePtr record = UIImage2Image(input);
    if (record) result = enhanced(record.get());
  }
  if (!result) return {};
  // The result was built from the upright picture, so its orientation is reset to 0.
  result->orientation = 0;
  return Image2UIImage(result.get());
}
