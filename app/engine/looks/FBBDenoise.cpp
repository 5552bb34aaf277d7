/*
 * Turns a denoise strength into settings for the FBBSmoothBigNoise composite through a table of
 * ten bands, then runs the photo through that composite from an ImageProvider and reads the result
 * back. FBBDenoiseWrapper first maps a camera noise level to a strength; whenever no settings or
 * no picture come out, the input photo is returned.
 */
#include "app/engine/looks/FBBDenoise.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/ImageProvider.h"
#include "app/engine/looks/FBBSmoothBigNoise.h"
#include "platform/foundation/Log.h"

namespace {

// Stronger bands smooth harder, add a second round from 0.3 on, and step the first
// bilateral two texels apart from 0.5 on.
struct Band {
  float below;
  float param, sigmaFlat, sigmaEdge, sigmaFlat2;
  int radius, bStep1;
};
// Bands are sorted by their upper bound `below`, and a strength falls in the first band whose
// bound exceeds it; the last bound, 1.1, lies above the capped maximum of 1.
constexpr Band kBands[] = {
    {0.1f, 30, 20, 20, 20, 3, 1}, {0.2f, 40, 30, 30, 20, 3, 1}, {0.3f, 40, 30, 30, 30, 4, 1},
    {0.4f, 50, 40, 30, 30, 4, 1}, {0.5f, 60, 40, 40, 30, 5, 1}, {0.6f, 60, 30, 40, 30, 4, 2},
    {0.7f, 70, 30, 50, 30, 4, 2}, {0.8f, 80, 40, 50, 40, 4, 2}, {0.9f, 90, 40, 50, 40, 5, 2},
    {1.1f, 100, 40, 50, 40, 5, 2}};

}  // namespace

std::optional<FBBDenoiseSettings> FBBDenoiseSettingsForStrength(float strength) {
  // Written as a negated test so that NaN is turned away together with negatives, such as the -1
  // of an unknown noise level.
  if (!(strength >= 0)) return std::nullopt;
  const float g = std::min(strength, 1.0f);
  if (g < 0.01f) return std::nullopt;
  // Example: strength 0.55 falls in the band below 0.6 (param 60, radius 4, bStep1 2), so the flag
  // gets kSharpen, kSecondRound (0.55 > 0.3) and kSurfaceBlur (bStep1 2 > 1).
  const Band* band = std::find_if(std::begin(kBands), std::end(kBands), [g](const Band& b) { return g < b.below; });
  if (band == std::end(kBands)) band = std::end(kBands) - 1;
  const int flag = FBBSmoothBigNoise::kSharpen | (g > 0.3f ? FBBSmoothBigNoise::kSecondRound : 0) |
                   (band->bStep1 > 1 ? FBBSmoothBigNoise::kSurfaceBlur : 0);
  // bStep2 is always 1 here.
  return FBBDenoiseSettings{flag,           band->param,  band->sigmaFlat, band->sigmaEdge, band->sigmaFlat2,
                            band->radius,   band->bStep1, 1};
}

float FBBDenoiseStrengthForLevel(int noiseLevel) {
  switch (noiseLevel) {
    case 1: return 0.25f;
    case 2: return 0.55f;
    case 3: return 0.85f;
    default: return -1.0f;
  }
}

kit::Image FBBDenoise(const kit::Image& image, float strength) {
  const std::optional<FBBDenoiseSettings> settings = FBBDenoiseSettingsForStrength(strength);
  if (!settings || image.isEmpty()) return image;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  auto composite = std::make_shared<FBBSmoothBigNoise>(0, settings->flag);
  composite->setParam(settings->param, settings->sigmaFlat, settings->sigmaEdge, settings->sigmaFlat2,
                      settings->radius, settings->bStep1, settings->bStep2);
  auto provider = std::make_shared<ImageProvider>();
  provider->openImage(image);
  provider->addTarget(composite);
  provider->changeFilter();
  // The composite is built with rotation 0 and read back with the photo's own orientation, before
  // the provider drops its targets.
  kit::Image out = composite->imageFromCurrentlyProcessedOutputWithOrientation(image.orientation());
  provider->removeAllTargets();
  if (out.isEmpty()) {
    KIT_LOGE("denoise at %.2f gave no picture; the photo is kept as it was", double(strength));
    return image;
  }
  return out.withScaleAndOrientation(image.scale(), image.orientation());
}

kit::Image FBBDenoiseWrapper(const kit::Image& image, int noiseLevel) {
  return FBBDenoise(image, FBBDenoiseStrengthForLevel(noiseLevel));
}
