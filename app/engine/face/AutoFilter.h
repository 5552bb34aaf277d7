// Automatic enhancement of one still (catalogue id 96). A portrait (a face found, or any
// shot of the front camera) gets its skin smoothed and lightly whitened; any other
// picture is tone-mapped on its value channel when it is dark or has both deep shadows
// and bright highlights, and otherwise gets auto-contrast and a touch of saturation.
#pragma once

#include <functional>

#include "app/engine/offline/CPUImageFilter.h"

class QVFaceHandle;

class AutoFilter : public CPUImageFilter {
 public:
  kit::Image main() override;

  // Whether the camera in use faces the user; the camera registers its answer (until
  // then: no).
  static void setFrontCameraQuery(std::function<bool()> query);
  static bool frontCameraInUse();

  // Test seam: called with each new handle before it is used.
  void setHandleSetup(std::function<void(QVFaceHandle&)> setup) { setup_ = std::move(setup); }

  static constexpr double kSmooth = 0.4, kWhiten = 0.3;
  static constexpr float kPower = 25, kSigma = 80, kSaturation = 0.1f;

 private:
  std::function<void(QVFaceHandle&)> setup_;
};
