#include "app/camera/QVCaptureEngineLinks.h"

#include "app/engine/looks/FBBDenoise.h"

namespace {

QVCaptureEngineLinks standIns() {
  return {&QVCaptureEngineLinks::stubMangaBackToTakePhoto, &FBBDenoiseWrapper};
}

}  // namespace

QVCaptureEngineLinks& QVCaptureEngineLinks::shared() {
  static QVCaptureEngineLinks links = standIns();
  return links;
}

void QVCaptureEngineLinks::resetForTesting() { shared() = standIns(); }

void QVCaptureEngineLinks::stubMangaBackToTakePhoto() {}
