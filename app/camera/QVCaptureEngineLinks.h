// The two engine operations the capture view calls through replaceable functions: the
// comic look's return to shooting and the strength-graded denoise of a shot (tests put
// recorders in their places).
#pragma once

#include <functional>

#include "platform/media/Image.h"

struct QVCaptureEngineLinks {
  // The comic look serves the camera again (the camera came back): Manga::backToTakePhoto.
  std::function<void()> mangaBackToTakePhoto;
  // The shot denoised at `level` 1..3; the image itself when nothing was done.
  std::function<kit::Image(const kit::Image& image, int level)> denoiseWithLevel;

  // The links in force.
  static QVCaptureEngineLinks& shared();
  // Back to the defaults (tests).
  static void resetForTesting();
};
