// Two engine operations the capture view calls through replaceable functions: the comic
// composite's reset to shooting (a plain stand-in, named as such, until that look is part
// of the engine) and the strength-graded denoise of a shot (the engine's denoiser; tests
// put a recorder in its place).
#pragma once

#include <functional>

#include "platform/media/Image.h"

struct QVCaptureEngineLinks {
  // The comic composite starts its rotating backgrounds over (the camera came back).
  std::function<void()> mangaBackToTakePhoto;
  // The shot denoised at `level` 1..3; the image itself when nothing was done.
  std::function<kit::Image(const kit::Image& image, int level)> denoiseWithLevel;

  // The links in force.
  static QVCaptureEngineLinks& shared();
  // Back to the defaults (tests).
  static void resetForTesting();

  // Stand-in until the comic composite is part of the engine: nothing to restart.
  static void stubMangaBackToTakePhoto();
};
