// The automatic beautify looks of the catalogue (ids 77 and 78): a face handle on the
// still, the whole-picture or face path with fixed amounts. Type 1 (beautifyAll) finds
// the face first and also enlarges the eyes and slims the face; type 0 never detects and
// only smooths, whitens, tints and brightens.
#pragma once

#include <functional>
#include <memory>

#include "app/engine/offline/CPUImageFilter.h"

class QVFaceHandle;

class FaceBeautify : public CPUImageFilter {
 public:
  explicit FaceBeautify(int type) : beautifyAll_(type == 1) {}
  kit::Image main() override;

  bool beautifyAll() const { return beautifyAll_; }
  // Test seam: called with each new handle before it is used.
  void setHandleSetup(std::function<void(QVFaceHandle&)> setup) { setup_ = std::move(setup); }

  // The amounts: face flash, skin tone, smoothing, eye, slimming, skin colour.
  static constexpr double kFlash = 0.3, kSkinTone = 0.4, kSmooth = 0.5, kEye = 0.2, kSlim = 0.25, kSkinColor = 0.7;

 private:
  bool beautifyAll_;
  std::function<void(QVFaceHandle&)> setup_;
};
