// The still-photo denoiser: maps a strength (or the camera's noise level 1..3) to the
// settings of the flow-based denoise composite and runs the photo through it on the GPU.
#pragma once

#include <optional>

#include "platform/media/Image.h"

struct FBBDenoiseSettings {
  int flag;  // composite flag bits (FBBSmoothBigNoise)
  float param, sigmaFlat, sigmaEdge, sigmaFlat2;
  int radius, bStep1, bStep2;
};

// The settings for a strength; none (the photo stays as it is) below 0.01. Strengths
// above 1 count as 1.
std::optional<FBBDenoiseSettings> FBBDenoiseSettingsForStrength(float strength);
// Noise level 1, 2, 3 to strength 0.25, 0.55, 0.85; any other level to -1 (nothing).
float FBBDenoiseStrengthForLevel(int noiseLevel);

// The photo denoised (same size and orientation); the photo itself when the strength
// asks for nothing or the GPU gave no picture (logged).
kit::Image FBBDenoise(const kit::Image& image, float strength);
kit::Image FBBDenoiseWrapper(const kit::Image& image, int noiseLevel);
