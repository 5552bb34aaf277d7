// The machinery the brush-stroke painters share: gradient, edge flow (structure tensor),
// flow-aligned difference-of-Gaussians edge response and its levels, flow coherence,
// the marked-pixel stroke picker, and stamping one rotated, scaled brush tip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stroke {

// int(n x 1.414) + 1 entries of exp(-i^2 / 2s^2) / (s sqrt(2 pi)), s = n / 2.
std::vector<float> kernelOfGauss(int n);
// Centre and first tap of a difference of Gaussians.
void kernelOfDOG(float d[2], float sigmaC, float sigmaS, float rho);

// Gradients (gx, gy per pixel) from 4-byte pixels, channels weighted 0.2, 0.5, 0.3, or
// from a grey plane; borders 0.
void sobelColour(const uint8_t* pixels, int width, int height, float* grad);
void sobelGrey(const uint8_t* grey, int width, int height, float* grad);

enum class FlowRule { Oil, Ink };
// Smooths gx^2, gx gy, gy^2 with kernel taps at multiples of tapStep up to tapStep x taps
// (rows then columns, neighbours strictly inside only) and turns them into a unit flow
// vector per pixel (two floats).
void structTensor(const float* grad, float* flow, int width, int height, const std::vector<float>& kernel,
                  int tapStep, int taps, FlowRule rule);

// Flow-aligned DoG response of 4-byte pixels.
void differentOfGuass(const uint8_t* pixels, const float* flow, int width, int height, const float d[2],
                      float* response);
// Linear map of the responses onto 0..255 (all 0 when they are flat), then equalised.
void edgeLevels(const float* response, uint8_t* level, size_t count);
// From gradients: the flow (structTensor) and the equalised edge levels of the flow-aligned
// DoG of `pixels` (sigmas 2.0 and 3.5, rho 0.995).
void flowAndEdgeLevels(const float* grad, const uint8_t* pixels, int width, int height,
                       const std::vector<float>& kernel, int tapStep, int taps, FlowRule rule, float* flow,
                       uint8_t* level);

// Coherence of the flow around each pixel: ratio1 from the plain sum of dot products,
// ratio2 (when not null) from the Gaussian-weighted sum.
float mapRatio(float o);
void brushRatios(const float* flow, int width, int height, float* ratio1, float* ratio2);

// Saturation boost of 4-byte pixels through hue-saturation-value bytes (byte 3 = 255).
void boostSaturation(const uint8_t* src, uint8_t* dst, int width, int height);

// Angle of a flow vector (0 for a zero vector).
float flowAngle(float fx, float fy);

// Picks unpainted pixels at random and marks a square around each.
class Picker {
 public:
  Picker(int width, int height, int radius, int bias, bool startBelowEnd);
  // Answers false when no unmarked pixel is reachable from the random start.
  bool pick(float scale, const uint8_t* level, int* out);
  void clearMarks();
  std::vector<uint8_t>& marks() { return marks_; }

 private:
  int width_, height_, radius_, bias_;
  bool startBelowEnd_;
  std::vector<uint8_t> marks_;
};

enum class Blend { Opacity, Fixed, HalfOpacity };
// Stamps brush tip `brush` ((2R + 1)^2 4-byte pixels, byte 0 = opacity) in `colour`
// into 4-byte `canvas`, centred at (x, y), turned by theta and scaled by (sx, sy).
// Blend::Opacity uses the tip's opacity, Fixed uses `fixedAlpha` where the tip is not
// clear, HalfOpacity uses (128 x opacity) >> 8.
void brushPainting(uint8_t* canvas, int width, int height, const uint8_t* brush, int radius, int x, int y,
                   float theta, float sx, float sy, const uint8_t colour[3], Blend blend, int fixedAlpha);

}  // namespace stroke
