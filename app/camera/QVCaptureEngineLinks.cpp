#include "app/camera/QVCaptureEngineLinks.h"

#include "app/engine/looks/Manga.h"

namespace {

QVCaptureEngineLinks defaults() {
  return {&Manga::backToTakePhoto, &QVCaptureEngineLinks::stubDenoiseWithLevel};
}

}  // namespace

QVCaptureEngineLinks& QVCaptureEngineLinks::shared() {
  static QVCaptureEngineLinks links = defaults();
  return links;
}

void QVCaptureEngineLinks::resetForTesting() { shared() = defaults(); }

kit::Image QVCaptureEngineLinks::stubDenoiseWithLevel(const kit::Image& image, int) { return image; }
