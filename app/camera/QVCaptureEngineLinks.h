// The two engine operations the capture view calls through replaceable functions: the
// comic look's return to shooting, and the strength-graded denoise of a shot. The
// denoise is not part of the engine yet; its entry is a plain stand-in (named as such)
// that keeps the shot path whole.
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

  // Stand-in until the denoise is part of the engine: the shot unchanged. The camera
  // reports no denoise step, so no shot reaches it.
  static kit::Image stubDenoiseWithLevel(const kit::Image& image, int level);
};
