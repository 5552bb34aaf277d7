// Skin smoothing on the GPU: the edge-aware blur composite and the blend stage with which
// the face editor smooths a still, and the two stages of the same blur that the soft
// marker composite reuses.
//
// The face editor's pair: `smoothFaceGauss` makes an edge-aware Gaussian-blurred copy of
// a still (all stages straight, so the still keeps its orientation); `smoothFaceFinal1`
// then takes that copy in slot 0 and the unblurred still in slot 1 and blends the two,
// by its strength, where the picture is skin and the difference is fine texture.
#pragma once

#include <array>
#include <string>

#include "app/engine/gpu/MultiFilterConnect.h"
#include "platform/media/Image.h"

// The 33 weights of a Gaussian of sigma 7.5 pixels for the offsets -16 .. +16.
extern const std::array<float, 33> kSmoothFaceGauss;
// The brightening skin-tone curve: entry i is the output level (0..1) for level i / 255.
extern const std::array<float, 256> kSmoothFaceCurve;

// GLSL shared by the skin-smoothing shaders of the engine: texel() and at() from
// `width`/`height`, luma(), rangeWeight() (the bilateral colour weight),
// skinLikelihood() and fineTexture() (the high-pass gate). Safe to call during static
// initialisation.
std::string smoothFaceShaderHeader();

// A straight stage of this family: `width` and `height` are the pixel size of the
// picture it sees (its sampling step), the upright preview's 640 x 852 until loaded.
class SmoothFaceStage : public BaseImageFilter {
 protected:
  explicit SmoothFaceStage(const std::string& fragmentShader);
  void loadGauss();
  void loadCurve();
};

// Horizontal half of the edge-aware Gaussian: the 33 `gauss` weights along the row, each
// tap also weighted by how close its colour is to the centre's.
class smoothFaceBlurX : public SmoothFaceStage {
 public:
  smoothFaceBlurX();
};

// Vertical half of the same blur.
class smoothFaceFinal : public SmoothFaceStage {
 public:
  smoothFaceFinal();
};

// One wider, edge-aware ring over the blurred copy, of radius strength x 24 pixels, so
// larger blemishes flatten too; strength 0 leaves the copy as it is.
class smoothFaceFinal2 : public SmoothFaceStage {
 public:
  explicit smoothFaceFinal2(float strength);
  float strength() const { return strength_; }

 private:
  float strength_;
};

// The blurred copy of a still: smoothFaceBlurX -> smoothFaceFinal -> smoothFaceFinal2.
class smoothFaceGauss : public MultiFilterConnect {
 public:
  explicit smoothFaceGauss(float strength);
  float strength() const { return strength_; }

 private:
  float strength_;
};

// The face editor's blend: slot 0 the blurred copy, slot 1 the unblurred image (uploaded
// once, kept for the object's life). Strength 0 gives the image back unchanged.
class smoothFaceFinal1 : public SmoothFaceStage {
 public:
  smoothFaceFinal1(float strength, const kit::Image& image);
  // Shows on the next render.
  void setStrength(float strength);
  float strength() const { return strength_; }
  // False (logged) when the image could not be uploaded: the stage would blend with
  // nothing.
  bool isComplete() const { return getInputTexture(1) != 0; }

 private:
  float strength_;
};

// Vertical half of the edge-aware blur over the marker drawing, then half the lift of
// the skin-tone curve.
class smoothFaceFinalForMark : public SmoothFaceStage {
 public:
  smoothFaceFinalForMark();
};
