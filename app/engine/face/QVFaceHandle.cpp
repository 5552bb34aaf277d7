/*
 * Holds one still for face beautifying: its original, the face rectangles found in it, and the
 * working buffers the beautify steps write. Detection snapshots the original under condition_ and
 * runs the detector outside it; a generation counter discards results for an image replaced
 * meanwhile. A render smooths on the GPU into rgba_ and keeps that as smoothedRgba_. Whitening,
 * eye enlarging and slimming follow through the replaceable entry points, then the face flash on a
 * separate copy. Partial renders restore and redo only the reach around the face. condition_
 * guards buffers and rectangles, detecting_ serialises detections, and shownLock_ guards only the
 * shown image. Masks and curves are loaded once per process by prepareFaceDetection.
 */
#include "app/engine/face/QVFaceHandle.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/engine/cpu/TimeRecorder.h"
#include "app/engine/face/FaceAlgorithm.h"
#include "app/engine/face/SmoothFace.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintOutput.h"
#include "app/engine/gpu/ImageProvider.h"
#include "app/engine/offline/CPUImageFilter.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/gl/GLTexture.h"

namespace {

// Process-wide: set on the first preparation, whichever handle does it.
std::atomic<bool> prepared{false};

// A zero width or height counts as no rectangle; cleared rectangles are all zero.
bool isEmpty(const _Rect& r) { return r.width == 0 || r.height == 0; }

std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unreadable file gives no bytes, which the loaders then refuse by size.
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The caller must have at + 4 bytes; loadRawBitmapFile checks for 26 before reading offsets 10, 18
// and 22.
uint32_t littleEndian32(const std::vector<unsigned char>& bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}

// Byte 0 (red) of every pixel of a decoded texture, packed.
std::vector<unsigned char> redPlane(const kit::Image& image) {
  // The mask pictures are greys, so the red byte alone carries each value.
  const size_t n = size_t(image.pixelWidth()) * size_t(image.pixelHeight());
  std::vector<unsigned char> plane(n);
  const uint8_t* px = image.rgba();
  for (size_t i = 0; i < n; ++i) plane[i] = px[i * 4];
  return plane;
}

}  // namespace

// ---- entry points ------------------------------------------------------------------

void FaceEntryPoints::enlargeEye2(const unsigned char* src, unsigned char* dst, int w, int h, _Rect left,
                                  _Rect right, double strength) {
  // Each method forwards to the matching function; a test can swap the whole object through
  // setEntryPoints.
  Java_com_quorvane_face_Algorithm_nativeEnlargeEye2(src, dst, w, h, left, right, strength);
}
void FaceEntryPoints::slimFace(const unsigned char* src, unsigned char* dst, int w, int h, _Rect face,
                               double strength, int maskFlag) {
  Java_com_quorvane_face_Algorithm_nativeSlimFace(src, dst, w, h, face, strength, maskFlag);
}
void FaceEntryPoints::faceFlash(unsigned char* px, int w, int h, int mode, double strength) {
  Java_com_quorvane_face_Algorithm_nativeFaceFlash(px, w, h, mode, strength);
}
void FaceEntryPoints::globalWhiten(unsigned char* px, int w, int h, double amount) {
  face_algorithm_global_whiten(px, w, h, amount);
}
void FaceEntryPoints::justWhitenFace(unsigned char* px, int w, int h, _Rect face, _Rect left, _Rect right,
                                     _Rect mouth, double whiten, double skinColour) {
  face_algorithm_just_whiten_face(px, w, h, face, left, right, mouth, whiten, skinColour);
}
void FaceEntryPoints::destroyMaskImage() { face_destroy_mask_image(); }
_Rect FaceEntryPoints::reach(int w, int h, _Rect face, _Rect left, _Rect right) {
  return face_algorithm_reach(w, h, face, left, right);
}
void FaceEntryPoints::imageTemperature(unsigned char* px, int w, int h, double value) {
  face_algorithm_image_temperature(px, w, h, value);
}

// ---- the handle --------------------------------------------------------------------

QVFaceHandle::QVFaceHandle(const kit::Image& image, cv::Rect)
    : entryPoints_(std::make_shared<FaceEntryPoints>()),
      detector_([](const cv::Mat& rgba) {
        auto shared = FaceDetector::shared();
        // With no usable detector the handle simply finds no faces.
        return shared ? shared->featuresInImage(rgba) : std::vector<FaceFeature>{};
      }) {
  KIT_LOGD("original rgba dimension: %d X %d", image.pixelWidth(), image.pixelHeight());
  // Only the image is kept here; its RGBA copy waits for originalLocked.
  originalImg_ = image;
  setShown(image);
}

// Caller must hold condition_; the returned reference stays valid only until setImage releases it.
const cv::Mat& QVFaceHandle::originalLocked() {
  // Made when first needed (by the detection, on its queue), not by whoever creates the
  // handle: for a big photo the copy is a good part of a screen's opening.
  if (originalRgba_.empty() && !originalImg_.isEmpty())
    originalRgba_ = CPUImageFilter::IplImageFromUIImage(originalImg_);
  return originalRgba_;
}

QVFaceHandle::~QVFaceHandle() {
  // The cached white-skin mask belongs to this picture, so it is dropped with the handle.
  entryPoints_->destroyMaskImage();
  if (provider2_) {
    // GL objects are released with the image-processing context current; targets are detached
    // before the provider goes.
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    provider2_->removeAllTargets();
    provider2_.reset();
    filter2_.reset();
  }
}

void QVFaceHandle::setEntryPoints(std::shared_ptr<FaceEntryPoints> entryPoints) {
  // Under condition_ because every render calls the entry points while holding it.
  std::lock_guard<std::mutex> hold(condition_);
  entryPoints_ = std::move(entryPoints);
}

void QVFaceHandle::setDetector(Detector detector) {
  // Under detecting_ because detectFace calls the detector holding only that lock.
  std::lock_guard<std::mutex> hold(detecting_);
  detector_ = std::move(detector);
}

void QVFaceHandle::setImage(const kit::Image& image) {
  std::lock_guard<std::mutex> hold(condition_);
  // Every derived buffer, the cached blur and both GPU stages are tied to the old pixels, so all
  // go.
  gaussBakImg_ = {};
  if (provider2_) {
    auto gl = GlintOpenGLESContext::useImageProcessingContext();
    provider2_->removeAllTargets();
  }
  provider2_.reset();
  filter2_.reset();
  rgba_.release();
  smoothedRgba_.release();
  source_.release();
  flashed_.release();
  flashedValid_ = false;
  renderShown_ = false;
  originalRgba_.release();
  originalImg_ = image;
  // A detection already running for the old image sees the change and drops its result.
  ++generation_;
  entryPoints_->destroyMaskImage();
  setShown(image);
}

// ---- detection ---------------------------------------------------------------------

bool QVFaceHandle::detectorReady() { return prepared; }

void QVFaceHandle::detectFace() {
  // The masks must be loaded before any entry point runs; the static mutex makes concurrent first
  // calls wait for one loader.
  if (!detectorReady()) prepareFaceDetection();
  // One detection at a time per handle, on the image's pixels as they were: the RGBA
  // copy is never written, and setImage replaces it by another, so holding it is enough.
  std::lock_guard<std::mutex> detecting(detecting_);
  cv::Mat copy;
  unsigned generation = 0;
  {
    std::lock_guard<std::mutex> hold(condition_);
    // cv::Mat assignment shares the pixel data, so this takes no copy; the buffer outlives a
    // setImage through the shared reference.
    copy = originalLocked();
    generation = generation_;
  }
  // Detection runs without condition_, so renders and getters are not held up by it.
  const std::vector<FaceFeature> features = copy.empty() ? std::vector<FaceFeature>{} : detector_(copy);
  std::lock_guard<std::mutex> hold(condition_);
  if (generation != generation_) return;  // computed for an image that is gone
  // The snapshot's row count flips the bottom-left positions back to top-left.
  applyFeatures(features, copy.rows);
  done_ = true;
}

// Converts the largest face to top-left rectangles; eyes are boxes twice as wide as high, 16 % of
// the face height high.
void QVFaceHandle::applyFeatures(const std::vector<FaceFeature>& features, int H) {
  clear_mrect(&faceRc_);
  clear_mrect(&leftEyeRc_);
  clear_mrect(&rightEyeRc_);
  if (features.empty()) return;
  const FaceFeature& f = features.front();
  // Example: H = 1000, bounds y 600 and height 200 give a top of 1000 - 600 - 200 = 200.
  faceRc_ = {int(f.bounds.x), int(H - f.bounds.y - f.bounds.height), int(f.bounds.width), int(f.bounds.height)};
  // Without all three positions only the face rectangle is kept, and the eye rectangles stay
  // cleared.
  if (!f.hasLeftEyePosition || !f.hasRightEyePosition || !f.hasMouthPosition) return;
  const int eh = int(faceRc_.height * 0.16), ew = 2 * eh;
  auto eyeBox = [&](cv::Point2d e) {
    // Example: face height 250 gives eh = 40, ew = 80; an eye at (300, 700) with H = 1000 gives
    // the box (260, 278, 80, 40).
    return _Rect{int(e.x - ew / 2), int((H - 2) - e.y - eh / 2), ew, eh};
  };
  leftEyeRc_ = eyeBox(f.leftEyePosition);
  rightEyeRc_ = eyeBox(f.rightEyePosition);
  // The mouth box is 40 % of the face wide and 16 % of its height high, centred on the placed
  // mouth position.
  const int mw = int(faceRc_.width * 0.4), mh = int(faceRc_.height * 0.16);
  mouthRc_ = {int(f.mouthPosition.x - mw / 2), int((H - 1) - f.mouthPosition.y - mh / 2), mw, mh};
}

bool QVFaceHandle::faceFound() const {
  std::lock_guard<std::mutex> hold(condition_);
  // Missing eyes are allowed; eye boxes that start above or left of the picture reject the face.
  auto eyeInside = [](const _Rect& r) { return isEmpty(r) || (r.x >= 0 && r.y >= 0); };
  return !isEmpty(faceRc_) && eyeInside(leftEyeRc_) && eyeInside(rightEyeRc_);
}

_Rect QVFaceHandle::faceRc() const {
  std::lock_guard<std::mutex> hold(condition_);
  return faceRc_;
}
_Rect QVFaceHandle::leftEyeRc() const {
  std::lock_guard<std::mutex> hold(condition_);
  return leftEyeRc_;
}
_Rect QVFaceHandle::rightEyeRc() const {
  std::lock_guard<std::mutex> hold(condition_);
  return rightEyeRc_;
}
_Rect QVFaceHandle::mouthRc() const {
  std::lock_guard<std::mutex> hold(condition_);
  return mouthRc_;
}
unsigned QVFaceHandle::generation() const {
  std::lock_guard<std::mutex> hold(condition_);
  return generation_;
}

// ---- preparation and loaders -------------------------------------------------------

bool QVFaceHandle::prepareFaceDetection() {
  // Function-local, so it is shared by every handle in the process.
  static std::mutex once;
  std::lock_guard<std::mutex> hold(once);
  if (prepared) return true;
  // Set before the loads, so a load that fails is not attempted again by later handles; only the
  // first call reports it.
  prepared = true;
  bool ok = true;
  // &= rather than && keeps every load running after a failure.
  ok &= loadMaskFile("Face/face_mask.jpg", kFaceShapeMask);
  ok &= loadMaskFile("Face/single_eye_mask_2.jpg", kSingleEyeMask);
  ok &= loadMaskFile("Face/mouse_mask.jpg", kMouthMask);
  ok &= loadRawBitmapFile(kit::Paths::resource("enlarge_eye_tmpl_n.bmp"), kEyeSpeedMap);
  // The slimming curve is read as a raw 127 x 199 one-byte table.
  ok &= loadRawFile(kit::Paths::resource("distort_curve_n.raw"), kSlimSpeedMap, 127, 199);
  ok &= loadFaceFlashFile("Face/face_flash_normal.jpg", "Face/face_flash_strong.jpg");
  return ok;
}

bool QVFaceHandle::loadMaskFile(const std::string& textureName, int maskId) {
  const kit::Image image = GlintOutput::decodeImageByName(textureName);
  if (image.isEmpty()) {
    KIT_LOGE("face mask %s cannot be read", textureName.c_str());
    return false;
  }
  const std::vector<unsigned char> plane = redPlane(image);
  // A null answer means all mask slots were full or the size was refused.
  return Java_com_quorvane_face_Algorithm_nativeSetMask(plane.data(), image.pixelWidth(), image.pixelHeight(),
                                                        maskId) != nullptr;
}

bool QVFaceHandle::loadRawFile(const std::string& path, int maskId, int width, int height) {
  const std::vector<unsigned char> bytes = path.empty() ? std::vector<unsigned char>{} : readFile(path);
  // A shorter file is refused; extra bytes past width x height are ignored.
  if (width <= 0 || height <= 0 || bytes.size() < size_t(width) * size_t(height)) {
    KIT_LOGE("speed map \"%s\": %zu bytes, %d x %d needed", path.c_str(), bytes.size(), width, height);
    return false;
  }
  return Java_com_quorvane_face_Algorithm_nativeSetMask(bytes.data(), width, height, maskId) != nullptr;
}

bool QVFaceHandle::loadRawBitmapFile(const std::string& path, int maskId) {
  const std::vector<unsigned char> bytes = path.empty() ? std::vector<unsigned char>{} : readFile(path);
  // 26 bytes cover the header fields read below, up to the height at offset 22.
  if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') {
    KIT_LOGE("eye template \"%s\" is missing or not a bitmap", path.c_str());
    return false;
  }
  // Standard bitmap header fields: pixel data offset at 10, width at 18, height at 22,
  // little-endian.
  const uint32_t offset = littleEndian32(bytes, 10);
  const int32_t width = int32_t(littleEndian32(bytes, 18)), height = int32_t(littleEndian32(bytes, 22));
  // A negative height (a top-down bitmap) is refused along with sizes over 8192 or beyond the
  // file.
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192 ||
      uint64_t(offset) + uint64_t(width) * uint64_t(height) > bytes.size()) {
    KIT_LOGE("eye template \"%s\": %d x %d pixels do not fit its %zu bytes", path.c_str(), width, height,
             bytes.size());
    return false;
  }
  // Rows are stored bottom row first: turn them top-down.
  std::vector<unsigned char> mask(size_t(width) * size_t(height));
  // Rows are copied width bytes each, one byte a pixel, with no row padding skipped.
  for (int32_t r = 0; r < height; ++r)
    std::memcpy(&mask[size_t(height - 1 - r) * size_t(width)], &bytes[offset + size_t(r) * size_t(width)],
                size_t(width));
  return Java_com_quorvane_face_Algorithm_nativeSetMask(mask.data(), width, height, maskId) != nullptr;
}

bool QVFaceHandle::loadFaceFlashFile(const std::string& normal, const std::string& strong) {
  // An image that fails to decode has zero pixels and is refused by the size check below.
  const kit::Image a = GlintOutput::decodeImageByName(normal), b = GlintOutput::decodeImageByName(strong);
  std::vector<unsigned char> tables;
  for (const kit::Image* image : {&a, &b}) {
    if (size_t(image->pixelWidth()) * size_t(image->pixelHeight()) < 256) {
      KIT_LOGE("face flash image %s holds fewer than 256 pixels", image == &a ? normal.c_str() : strong.c_str());
      return false;
    }
    const uint8_t* px = image->rgba();
    // The red, green and blue of the first 256 pixels form one table; A then B gives 1536 bytes.
    for (size_t k = 0; k < 256; ++k) tables.insert(tables.end(), px + k * 4, px + k * 4 + 3);
  }
  // The algorithm keeps tables already loaded, so later handles do not replace them.
  Java_com_quorvane_face_Algorithm_nativeSetFaceFlash(tables.data(), tables.size());
  return true;
}

// ---- rendering ---------------------------------------------------------------------

void QVFaceHandle::face_algorithm_360smooth_skin_gpu(double strength) {
  // Smoothing alone: the whole picture becomes stale so the next partial render restores every
  // pixel.
  std::lock_guard<std::mutex> hold(condition_);
  if (!smoothWithLockHeld(strength)) return;
  stale_ = cv::Rect(0, 0, rgba_.cols, rgba_.rows);
  // getHandledImage then builds its answer from rgba_ instead of the last shown rendering.
  renderShown_ = false;
}

// Caller holds condition_. Stage one blurs the original once per image into gaussBakImg_; stage
// two blends blur and original at the given strength, and later calls only change the strength.
bool QVFaceHandle::smoothWithLockHeld(double strength) {
  if (originalLocked().empty()) return false;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  const int w = originalRgba_.cols, h = originalRgba_.rows;
  if (gaussBakImg_.isEmpty()) {
    start_time_recorder("smooth part I");
    auto provider = std::make_shared<ImageProvider>();
    auto gauss = std::make_shared<smoothFaceGauss>(0.5f);
    gauss->setWidthAndHeight(w, h);
    provider->addTarget(gauss);
    provider->openImage(originalImg_);
    gaussBakImg_ = gauss->imageFromCurrentlyProcessedOutput();
    provider->removeAllTargets();
    pause_time_recorder("smooth part I");
    print_recorders();
    if (gaussBakImg_.isEmpty()) {
      KIT_LOGE("skin smoothing: the blurred copy could not be made");
      return false;
    }
  }
  if (!provider2_) {
    provider2_ = std::make_shared<ImageProvider>();
    provider2_->openImage(gaussBakImg_);
  }
  if (!filter2_) {
    filter2_ = std::make_shared<smoothFaceFinal1>(float(strength), originalImg_);
    // An incomplete blend stage is discarded so the next call tries again; the caller falls back
    // to the original.
    if (!filter2_->isComplete()) {
      filter2_.reset();
      return false;
    }
    filter2_->setWidthAndHeight(w, h);
    provider2_->addTarget(filter2_);
    // The blend reads both pictures pixel for pixel at their size: nearest sampling gives
    // the same pixels as linear, and costs less on software GL.
    for (GLuint texture : {provider2_->getOutputTexture(), filter2_->getInputTexture(1)}) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, texture);
      kit::glSetNearestClampSampling();
    }
  } else {
    filter2_->setStrength(float(strength));
  }
  // Re-renders the blend from the cached blur with the current strength.
  provider2_->changeFilter();
  // Read back straight into the working buffer it replaces (kept from render to render,
  // see processImage). The stage draws opaque pixels, which need no premultiplying.
  const bool hadPixels = !rgba_.empty();
  rgba_.create(h, w, CV_8UC4);
  if (rgba_.isContinuous() && filter2_->readCurrentlyProcessedOutput(rgba_.data, w, h)) return true;
  // A buffer created only for the failed readback is released, so an empty rgba_ keeps meaning no
  // working pixels.
  if (!hadPixels) rgba_.release();
  const kit::Image out = filter2_->imageFromCurrentlyProcessedOutput();
  cv::Mat smoothed = CPUImageFilter::IplImageFromUIImage(out);
  // The slower image readback must match the original's size, or the smoothing counts as failed.
  if (smoothed.empty() || smoothed.size() != originalRgba_.size()) {
    KIT_LOGE("skin smoothing: no result from the GPU");
    return false;
  }
  rgba_ = smoothed;
  return true;
}

void QVFaceHandle::processImage(double flash, double tone, double smooth, double eye, double slim, double colour,
                                bool partly) {
  std::lock_guard<std::mutex> hold(condition_);
  // The working images keep their buffers from render to render (copies go into them):
  // fresh buffers of a big photo cost a page fault every 4 KiB, more than the work.
  // A partial update needs a full one before it; without it, do the full one.
  if (smoothedRgba_.empty()) partly = false;
  if (!partly) {
    // The smoothing writes every working pixel; the original goes in only without it.
    if (!smoothWithLockHeld(smooth)) originalLocked().copyTo(rgba_);
    // smoothedRgba_ is the base every partial render restores from.
    rgba_.copyTo(smoothedRgba_);
    // Everything was rewritten, so nothing from a previous render is stale.
    stale_ = {};
    flashedValid_ = false;
  }
  // Still empty only when the original itself has no pixels; the original is then shown as is.
  if (smoothedRgba_.empty()) {
    rgba_.release();
    renderShown_ = false;
    setShown(CPUImageFilter::UIImageFromIplImage(originalLocked(), kit::ImageOrientation::Up));
    return;
  }
  unsigned char* px = rgba_.data;
  const int w = smoothedRgba_.cols, h = smoothedRgba_.rows;
  const cv::Rect whole(0, 0, w, h);
  // The face steps write only near the face: the working copy is brought back to the
  // smoothed pixels there and where the last render wrote, not everywhere.
  cv::Rect reach = whole;
  // Without a face the reach is the whole picture, as the global steps change every pixel.
  if (!isEmpty(faceRc_)) {
    const _Rect r = entryPoints_->reach(w, h, faceRc_, leftEyeRc_, rightEyeRc_);
    reach = cv::Rect(r.x, r.y, r.width, r.height) & whole;
  }
  // A buffer of another size or type is replaced by a full copy.
  if (rgba_.size() != smoothedRgba_.size() || rgba_.type() != smoothedRgba_.type()) {
    smoothedRgba_.copyTo(rgba_);
    px = rgba_.data;
  } else {
    // Restores both where the last render wrote and where this one will; cv::Rect | is the
    // bounding box, e.g. (100,100,200,200) | (120,90,200,200) is (100,90,220,210).
    const cv::Rect restore = stale_.empty() ? reach : reach.empty() ? stale_ : (stale_ | reach);
    if (!restore.empty()) smoothedRgba_(restore).copyTo(rgba_(restore));
  }
  // The rows the flashed copy must take again when only the face's part changed.
  const cv::Rect changedRows = [&] {
    // Whole rows, because the flash call takes a row pointer with the full width.
    const cv::Rect both = stale_.empty() ? reach : reach.empty() ? stale_ : (stale_ | reach);
    return both.empty() ? cv::Rect() : cv::Rect(0, both.y, w, both.height);
  }();
  // Remembered so the next partial render knows what to restore.
  stale_ = reach;
  // source_ keeps its buffer; only the reach is filled, which is all the warps read.
  source_.create(h, w, CV_8UC4);
  if (isEmpty(faceRc_)) {
    entryPoints_->globalWhiten(px, w, h, tone);
    // Example: colour 0.7 gives -(0.7^2.5) ≈ -0.41, cooling by 0.41.
    entryPoints_->imageTemperature(px, w, h, -std::pow(colour, 2.5));
  } else {
    // The reshaping reads what is there before it (only inside the reach).
    entryPoints_->justWhitenFace(px, w, h, faceRc_, leftEyeRc_, rightEyeRc_, mouthRc_, tone, colour);
    // A negative amount switches eye enlarging off; both eyes are needed.
    if (!isEmpty(leftEyeRc_) && !isEmpty(rightEyeRc_) && eye >= 0) {
      rgba_(reach).copyTo(source_(reach));
      entryPoints_->enlargeEye2(source_.data, px, w, h, leftEyeRc_, rightEyeRc_, eye);
    }
    if (slim >= 0) {
      // Refreshed after the eye step so slimming reads the enlarged eyes.
      rgba_(reach).copyTo(source_(reach));
      entryPoints_->slimFace(source_.data, px, w, h, faceRc_, slim, 0);
    }
  }
  // The face flash changes every pixel: on a copy, so that the working pixels stay the
  // smoothed ones outside the reach.
  const cv::Mat* rendered = &rgba_;
  if (!isEmpty(faceRc_) && flash != 0) {
    // Same amount and size: only the changed rows are copied and flashed again, with table A (mode
    // 1).
    if (flashedValid_ && flashedAmount_ == flash && flashed_.size() == rgba_.size()) {
      if (!changedRows.empty()) {
        rgba_(changedRows).copyTo(flashed_(changedRows));
        entryPoints_->faceFlash(flashed_.ptr(changedRows.y), w, changedRows.height, 1, flash);
      }
    } else {
      // First flash, a new amount or a new size flashes a full copy.
      rgba_.copyTo(flashed_);
      entryPoints_->faceFlash(flashed_.data, w, h, 1, flash);
    }
    flashedAmount_ = flash;
    flashedValid_ = true;
    rendered = &flashed_;
  }
  renderShown_ = true;
  // The shown image is the flashed copy when there is one, else the working pixels.
  setShown(CPUImageFilter::UIImageFromIplImage(*rendered, kit::ImageOrientation::Up));
}

kit::Image QVFaceHandle::handledImage() const {
  // Only shownLock_, so the shown image can be read while a render holds condition_.
  std::lock_guard<std::mutex> hold(shownLock_);
  return handledShowImage_;
}

kit::Image QVFaceHandle::getHandledImage() {
  std::lock_guard<std::mutex> hold(condition_);
  // After a smoothing alone the shown image is out of date, so the working pixels are converted
  // instead.
  if (renderShown_) return handledImage();
  return CPUImageFilter::UIImageFromIplImage(rgba_.empty() ? originalLocked() : rgba_, kit::ImageOrientation::Up);
}

void QVFaceHandle::setShown(const kit::Image& image) {
  std::lock_guard<std::mutex> hold(shownLock_);
  // Replaced whole under its own lock; readers get the previous or the new image, never a
  // half-written one.
  handledShowImage_ = image;
}
