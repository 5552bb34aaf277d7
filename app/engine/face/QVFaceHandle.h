// The face engine of one still: finds its first face and renders the beautified photo
// from six amounts (face flash, whitening, skin smoothing, eye enlargement, face
// slimming, skin colour). It keeps working copies of the image and caches the expensive
// steps: the Gaussian-blurred copy and the GPU blend stage survive between renders of the
// same image, and a partial render reuses the last full render's smoothed pixels.
//
// Threads: rendering, image replacement and getHandledImage hold the handle's lock.
// Detection runs one at a time per handle on a copy of the image taken under the lock and
// applies its boxes only if the image has not been replaced meanwhile (each image has a
// generation number). The shown image can be read from any thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "app/engine/cpu/ImageRecord.h"
#include "app/engine/face/FaceDetector.h"
#include "platform/media/Image.h"

class ImageProvider;
class smoothFaceFinal1;

// The face entry points as the handle calls them; the default forwards to the engine's
// functions (tests record the calls instead).
class FaceEntryPoints {
 public:
  virtual ~FaceEntryPoints() = default;
  virtual void enlargeEye2(const unsigned char* src, unsigned char* dst, int w, int h, _Rect left, _Rect right,
                           double strength);
  virtual void slimFace(const unsigned char* src, unsigned char* dst, int w, int h, _Rect face, double strength,
                        int maskFlag);
  virtual void faceFlash(unsigned char* px, int w, int h, int mode, double strength);
  virtual void globalWhiten(unsigned char* px, int w, int h, double amount);
  virtual void justWhitenFace(unsigned char* px, int w, int h, _Rect face, _Rect left, _Rect right, _Rect mouth,
                              double whiten, double skinColour);
  virtual void destroyMaskImage();
  virtual void imageTemperature(unsigned char* px, int w, int h, double value);
  // Where whitenFace, enlargeEye2 and slimFace may write for these boxes (clipped).
  virtual _Rect reach(int w, int h, _Rect face, _Rect left, _Rect right);
};

class QVFaceHandle {
 public:
  using Detector = std::function<std::vector<FaceFeature>(const cv::Mat& rgba)>;

  // The frame is accepted and not used.
  QVFaceHandle(const kit::Image& image, cv::Rect frame = {});
  virtual ~QVFaceHandle();
  QVFaceHandle(const QVFaceHandle&) = delete;
  QVFaceHandle& operator=(const QVFaceHandle&) = delete;

  // Test seams: the entry points and the detector the handle uses (defaults: the
  // engine's functions and the shared Haar detector).
  void setEntryPoints(std::shared_ptr<FaceEntryPoints> entryPoints);
  void setDetector(Detector detector);

  // Replaces the image: caches dropped, the engine's skin mask dropped, a new generation.
  // Boxes and `done` stay as they were (the caller clears `done` and detects again).
  void setImage(const kit::Image& image);

  void detectHumanFace() { detectFace(); }
  // Prepares once per process, detects on a copy of the current image, sets `done`.
  void detectFace();
  static bool detectorReady();
  // Loads the masks and flash tables into the entry points; false (logged) when one of
  // them is missing or malformed (the steps that need it then do nothing).
  static bool prepareFaceDetection();

  bool faceFound() const;
  bool done() const { return done_; }
  void setDone(bool done) { done_ = done; }

  // Renders (see the class comment); the result becomes the handled image.
  void processImage(double faceFlash, double skinTone, double smoothSkin, double enlargeEye, double slimFace,
                    double skinColor, bool partlyUpdate);
  // GPU skin smoothing of the whole image into the working pixels.
  void face_algorithm_360smooth_skin_gpu(double strength);

  kit::Image handledImage() const;
  kit::Image getHandledImage();

  _Rect faceRc() const;
  _Rect leftEyeRc() const;
  _Rect rightEyeRc() const;
  _Rect mouthRc() const;
  unsigned generation() const;

  // Loaders (static: the tables are process-wide). False (logged) on a missing,
  // short or malformed file.
  static bool loadMaskFile(const std::string& textureName, int maskId);
  static bool loadRawFile(const std::string& path, int maskId, int width, int height);
  static bool loadRawBitmapFile(const std::string& path, int maskId);
  static bool loadFaceFlashFile(const std::string& normal, const std::string& strong);

 protected:
  // The GPU smoothing proper, with the lock held: true when the working pixels now hold
  // the smoothed picture, false when no GPU result could be had (the working pixels then
  // stay as they were).
  virtual bool smoothWithLockHeld(double strength);

 private:
  void applyFeatures(const std::vector<FaceFeature>& features, int imageHeight);
  void setShown(const kit::Image& image);
  // The RGBA copy of the current image, made on first use. Lock held.
  const cv::Mat& originalLocked();

  mutable std::mutex condition_;
  std::mutex detecting_;
  std::shared_ptr<FaceEntryPoints> entryPoints_;
  Detector detector_;

  cv::Mat originalRgba_, smoothedRgba_, rgba_;
  cv::Mat source_;  // what the eye and face reshaping read while they write rgba_
  cv::Mat flashed_;  // the render with the face flash, handed to the shown image
  // The flash amount flashed_ holds, and whether it is good outside the reach (no full
  // render since it was made).
  double flashedAmount_ = 0;
  bool flashedValid_ = false;
  // Where rgba_ may differ from smoothedRgba_ (the last render's face steps); outside
  // it the working copy is the smoothed one, so a render restores only this and its own.
  cv::Rect stale_;
  // The shown image is the last render of the working pixels (getHandledImage hands it
  // back); false once something else writes them.
  bool renderShown_ = false;
  kit::Image originalImg_, gaussBakImg_;
  std::shared_ptr<ImageProvider> provider2_;
  std::shared_ptr<smoothFaceFinal1> filter2_;
  _Rect faceRc_{}, leftEyeRc_{}, rightEyeRc_{}, mouthRc_{};
  std::atomic<bool> done_{false};
  unsigned generation_ = 0;

  mutable std::mutex shownLock_;
  kit::Image handledShowImage_;
};
