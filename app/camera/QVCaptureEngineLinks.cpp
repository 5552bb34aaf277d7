#include "app/camera/QVCaptureEngineLinks.h"

namespace {

QVCaptureEngineLinks standIns() {
  return {&QVCaptureEngineLinks::stubMangaBackToTakePhoto, &QVCaptureEngineLinks::stubDenoiseWithLevel};
}

}  // namespace

QVCaptureEngineLinks& QVCaptureEngineLinks::shared() {
  static QVCaptureEngineLinks links = standIns();
  return links;
}

void QVCaptureEngineLinks::resetForTesting() { shared() = standIns(); }

void QVCaptureEngineLinks::stubMangaBackToTakePhoto() {}

kit::Image QVCaptureEngineLinks::stubDenoiseWithLevel(const kit::Image& image, int) { return image; }
