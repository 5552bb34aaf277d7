// The flow-based denoise composite: a separable bilateral smoothing for flat areas, a
// smoothing that walks along the local edge direction (the minor eigenvector of a
// structure tensor) for edged areas, an optional second round of both, an optional
// separable surface blur and an optional sharpening of what stands out afterwards.
//
// Stages and what they exchange (every texture RGBA8, values 0..1 as stored):
//   Lens               the photo itself (turned or straight as its flag says)
//   bilateral H, V     rgb = the photo smoothed where colours are alike, a = 1
//   GrayFilterP        rgb = the photo, a = its luma (the value the flow walk compares)
//   DirectionFilterP   rg = luma gradient + 0.5 (0.5 = none), zero below its threshold
//   FBBSST             rg = (unit edge tangent + 1) / 2, (0.5, 0.5) where there is no
//                      edge; nearest-filtered so no reader blends two directions
//   FBB                slot 0 grey stage, slot 1 flow, slot 2 bilateral: flat pixels
//                      (flow shorter than sqrt 0.02) take the bilateral result, edged
//                      ones the average of 11 taps along the flow weighted by luma
//                      likeness
// Texel steps are fixed fractions of the picture (1/640 of its width, 1/852 of its
// height) whatever its pixel size: no stage is told the photo's size.
#pragma once

#include <memory>

#include "app/engine/gpu/BaseImageFilter.h"
#include "app/engine/gpu/MultiFilterConnect.h"
#include "app/engine/looks/FlowStages.h"

class DirectionFilterP;

// One-dimensional bilateral pass: 2 radius taps `step` texels apart, weight
// exp(-d^2 dist_exp) exp(-clr_exp |s - c|^2).
class FBBBilateralOneDim : public BaseImageFilter {
 public:
  explicit FBBBilateralOneDim(int isVertical);
  // dist_exp = 0.5 / sigma^2, clr_exp = 0.5 / (sigma / 255)^2, then step and radius.
  void setInputSigma(float sigma, int step, int radius);
};

// Flow of the structure tensor of four corner gradients (the edge tangent).
class FBBSST : public FlowStage {
 public:
  FBBSST();
};

// Smoothing along the flow; slot 0 grey stage, slot 1 flow, slot 2 bilateral result.
class FBB : public BaseImageFilter {
 public:
  FBB();
  // `input_sigma` (on the 0..1 luma scale) and `input_alpha` (0 keeps the walked result).
  void setInputSigma(float sigma, float alpha);
};

// One-dimensional surface blur: neighbours closer than `threshold` (mean squared
// difference) count with weight threshold - difference.
class FBBSurfaceOneDim : public BaseImageFilter {
 public:
  explicit FBBSurfaceOneDim(int isVertical);
  void setInputThreshold(float threshold, int radius);
};

// Unsharp step 5c - up - down - left - right where a channel differs from a direct
// neighbour by more than 15/255; elsewhere the pixel stays.
class FBBSharpeness : public BaseImageFilter {
 public:
  FBBSharpeness();
};

class FBBSmoothBigNoise : public MultiFilterConnect {
 public:
  // Flag bits: 2 a second round, 4 a surface blur (with the second round only), 8 a
  // sharpening stage at the end.
  static constexpr int kSecondRound = 2, kSurfaceBlur = 4, kSharpen = 8;

  explicit FBBSmoothBigNoise(int rotate = 1, int flag = 0);

  // Thresholds, bilateral and flow-walk sigmas of both rounds; the second round's radius
  // is at most 3. Takes effect on the next render.
  void setParam(float param, float sigmaFlat, float sigmaEdge, float sigmaFlat2, int radius, int bStep1,
                int bStep2);

  int rotate() const { return rotate_; }
  int flag() const { return flag_; }

  // The configurable stages (the second round's exist even when not in the graph).
  const std::shared_ptr<FBBBilateralOneDim>& bilateralH() const { return bilateral_H; }
  const std::shared_ptr<FBBBilateralOneDim>& bilateralV() const { return bilateral_V; }
  const std::shared_ptr<FBBBilateralOneDim>& bilateralH2() const { return bilateral_H2; }
  const std::shared_ptr<FBBBilateralOneDim>& bilateralV2() const { return bilateral_V2; }
  const std::shared_ptr<DirectionFilterP>& sobelStage() const { return sobel; }
  const std::shared_ptr<DirectionFilterP>& sobelStage2() const { return sobel2; }
  const std::shared_ptr<FBB>& fbbStage() const { return fbb; }
  const std::shared_ptr<FBB>& fbbStage2() const { return fbb2; }

 private:
  void NewFilter();

  int rotate_;
  int flag_;
  std::shared_ptr<FBBBilateralOneDim> bilateral_H, bilateral_V, bilateral_H2, bilateral_V2;
  std::shared_ptr<DirectionFilterP> sobel, sobel2;
  std::shared_ptr<FBB> fbb, fbb2;
};
