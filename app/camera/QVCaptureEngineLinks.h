// The two engine operations the capture view calls whose looks are not part of the
// engine yet: the comic composite's reset to shooting, and the strength-graded denoise
// of a shot. Each is a replaceable function; until its look lands, the entry here is a
// plain stand-in (named as such) that keeps the shot path whole.
#pragma once

#include <functional>

#include "platform/media/Image.h"

struct QVCaptureEngineLinks {
  // The comic composite starts its rotating backgrounds over (the camera came back).
  std::function<void()> mangaBackToTakePhoto;
  // The shot denoised at `level` 1..3; the image itself when nothing was done.
  std::function<kit::Image(const kit::Image& image, int level)> denoiseWithLevel;

  // The links in force (the stand-ins until replaced).
  static QVCaptureEngineLinks& shared();
  // Back to the stand-ins (tests).
  static void resetForTesting();

  // Stand-in until the comic composite is part of the engine: nothing to restart.
  static void stubMangaBackToTakePhoto();
  // Stand-in until the denoise is part of the engine: the shot unchanged. The camera
  // reports no denoise step, so no shot reaches it.
  static kit::Image stubDenoiseWithLevel(const kit::Image& image, int level);
};
