/*
 * Keeps one process-wide set of engine links, filled on first use with the comic look and the
 * denoise wrapper; tests overwrite or restore it.
 */
#include "app/camera/QVCaptureEngineLinks.h"

#include "app/engine/looks/FBBDenoise.h"
#include "app/engine/looks/Manga.h"

namespace {

QVCaptureEngineLinks defaults() {
  return {&Manga::backToTakePhoto, &FBBDenoiseWrapper};
}

}  // namespace

QVCaptureEngineLinks& QVCaptureEngineLinks::shared() {
  static QVCaptureEngineLinks links = defaults();
  return links;
}

// Assigns over the shared object in place, so references taken from shared() stay valid.
void QVCaptureEngineLinks::resetForTesting() { shared() = defaults(); }
