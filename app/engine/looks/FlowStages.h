// The single-pass stages of the drawing composites (cartoon, print, watercolour and the
// comic look): grey preparation, Sobel gradient, smoothed structure tensor and its flow,
// binarised edges and line smoothing along the flow, flow-based difference of Gaussians,
// two-pass colour quantisation, flow-guided bilateral smoothing, line-over-colour mixing,
// watercolour and canvas texture, Gaussian blur. A stage only makes sense inside a
// composite (MultiFilterConnect): the composite wires the slots as its graph says.
//
// DATA CONTRACT between the stages. Every intermediate texture is RGBA8; every value is
// in 0..1 as stored. Directions and coordinates are in the upright picture's texture
// axes (x to the right, y along the texture's t axis); "vector encoded" means
// v = stored * 2 - 1, so 0.5 is zero.
//
//   picture   (Gray*, GaussBlur*, bilateral stages, FlowBasedBL, WarterColor*, the
//              rotation stage of the edit cartoon)
//             rgb = colour (lightly smoothed by the grey stages), a = its luma (Rec. 601)
//             where the stage writes it. Readers take grey as luma(rgb), never from a.
//   gradient  (Direction*)
//             rg = Sobel gradient of the luma (or of one colour channel, weighted 0.7,
//             where that one is stronger: colour edges of equal lightness), vector
//             encoded, in grey levels per working pixel: a step from black to white
//             gives length 1 (clamped to -1..1);
//             b  = gradient length, clamped to 1; a = the luma of the centre pixel.
//             DirectionFilterP zeroes gradients shorter than its `threshold`.
//   tensor    (StructTensor*; nearest-filtered so that no reader blends two directions)
//             rg = flow: the unit eigenvector of the smoothed structure tensor with the
//                  smaller eigenvalue (the edge tangent), vector encoded, sign chosen so
//                  that y >= 0 (a reader that walks along it keeps its own heading);
//             b  = anisotropy (l1 - l2) / (l1 + l2): 0 flat or corner, 1 a clean edge;
//             a  = edge strength sqrt(l1), same unit as the gradient length.
//   lines     (EdgeBinarizationP, EdgeFilterEdit, EdgeBlur*, FlowBasedBlur)
//             rgb = paper tone: 1 white paper, 0 full ink; a = 1.
//   axis      a direction without its sign as its doubled angle (cos 2a, sin 2a),
//             vector encoded in two channels; unlike a direction it may be linearly
//             filtered (encodeAxis / decodeAxis in the stage shaders).
//   pencil    (FlowBasedDoG, EdgeBinarization) rg = paper tone as in lines; ba = the
//             axis the strokes follow: the flow (for the print's pencil leaning to the
//             diagonal where the tensor's edge strength is low).
//   dog       (FlowBasedDoGForEdge) r = difference of Gaussians across the edge (the
//             most negative of the luma's and, weighted 0.7, the colour channels'),
//             D / `par` vector encoded in one channel (0.5 = no difference, below 0.5 the
//             dark side of an edge); g = luma (smoothed a little across the edge);
//             ba = the flow's axis, its length (before encoding) 0.5 + 0.5 c where c,
//             0..1, is how clear the tensor's edge is.
//   colour    (ColorToon*, outputs of the mixing stages) rgb = colour, a = 1.
//   lab       (ConvertToLAB and the cartoon looks' stages after it up to ConvertFromLAB)
//             r = L* / 100, g = (a* + 128) / 255, b = (b* + 128) / 255 (CIE L*a*b*,
//             D65, from sRGB), a = 1.
//
// Units. Kernels are sized in "working pixels": one pixel of the upright picture at the
// size the stage's composite runs it, except that a frame larger than the preview
// (852 x 640) counts the preview's share of the picture as one pixel, so an offline
// still gets the same drawing as the preview, at its own resolution. Working pixels
// are square whatever the frame's shape: every stage also takes the landscape frame
// size that its composite forwards (`width`/`height`, or `frameSize` for the
// watercolour passes). Until a size is forwarded, the stages with texel steps take
// (oneInvHeight, oneInvWidth) as the pixel (the steps name the landscape frame, whose
// sides the upright picture swaps).
#pragma once

#include <atomic>
#include <string>

#include "app/engine/gpu/BaseImageFilter.h"
#include "app/engine/gpu/MultiFilterConnect.h"

// The process-wide watercolour scale a watercolour composite sets while it is created.
// Stages take it as a constructor argument (the global is only the default), so a
// composite created later never changes one that runs.
extern std::atomic<float> scaleForOilPaint;

// A stage: a look with a size rule (its output is its input times sizeFactor(); the
// framebuffer follows the size when it changes, so a camera switch is safe) and optional
// nearest-neighbour output sampling.
class FlowStage : public BaseImageFilter {
 public:
  float sizeFactor() const { return sizeFactor_; }
  // Input times the size factor (sides within a thousandth of a whole pixel snapped to
  // it, so that a scaled-down and scaled-up picture comes back whole), then as the base.
  void setInputSize(kit::Size size) override;

 protected:
  FlowStage(const char* vertexShader, const std::string& fragmentShader, bool isRotate, float sizeFactor = 1);
  // The output texture samples nearest-neighbour from now on (also after a new framebuffer).
  void useNearestOutput();
  void setupFilterForSize(kit::Size size) override;
  // `oneInvWidth` and `oneInvHeight`.
  void loadSteps(float dx, float dy);

 private:
  void applyOutputFiltering();
  float sizeFactor_;
  bool nearest_ = false;
};

// The two weights of a bilateral smoothing that some stages carry beside their shader:
// `inv_2sigma2` the range weight's 1/(2 sigma^2), `inv_sigma_root_2pi` the spatial
// Gaussian's scale. The setters only store; what the GPU uses is fixed when the stage
// is made.
class StoredBilateralWeights {
 public:
  void set_inv_2sigma2(float value) { inv2Sigma2_ = value; }
  void set_inv_sigma_root_2pi(float value) { invSigmaRoot2Pi_ = value; }
  float inv_2sigma2() const { return inv2Sigma2_; }
  float inv_sigma_root_2pi() const { return invSigmaRoot2Pi_; }

 protected:
  explicit StoredBilateralWeights(float inv2Sigma2 = 0, float invSigmaRoot2Pi = 0)
      : inv2Sigma2_(inv2Sigma2), invSigmaRoot2Pi_(invSigmaRoot2Pi) {}

 private:
  float inv2Sigma2_, invSigmaRoot2Pi_;
};

// ---- grey preparation ------------------------------------------------------------

// Picture contract; turned; steps s/852, s/640. A still pushed in through newImageReady
// runs on into the following stages like a camera frame (reported with time 0).
class GrayFilter : public FlowStage {
 public:
  explicit GrayFilter(float scale = scaleFact);
  void newImageReady() override;
};

// Picture contract; turned for flag != 0 (the plain init), straight for 0; steps 1/852, 1/640.
class GrayFilterP : public FlowStage {
 public:
  explicit GrayFilterP(int flag = 1);
};

// ---- gradient ----------------------------------------------------------------------

class DirectionFilter : public FlowStage {
 public:
  explicit DirectionFilter(float scale = scaleFact);
};

// Renders at its input times `sizeFactor`; the taps stay two preview pixels apart.
class DirectionFilterP : public FlowStage {
 public:
  explicit DirectionFilterP(float sizeFactor = 1);
  void setThreshold(float threshold);
};

class DirectionFilterEdit : public FlowStage {
 public:
  DirectionFilterEdit();
};

// ---- structure tensor and flow (nearest-filtered outputs) --------------------------

// Renders at its input times `sizeFactor` (the flow is smooth: the cartoon takes it at
// half its gradient's size); the taps stay one gradient pixel apart.
class StructTensorFIlter : public FlowStage {
 public:
  explicit StructTensorFIlter(float scale = scaleFact, float sizeFactor = 1);
};

class StructTensorFIlterP : public FlowStage {
 public:
  explicit StructTensorFIlterP(float scale = scaleFact);
};

class StructTensorFIlterEdit : public FlowStage {
 public:
  StructTensorFIlterEdit();
};

// Renders at its input size (the print hands it a half-size gradient).
class StructTensorFIlter2 : public FlowStage {
 public:
  StructTensorFIlter2();
};

// ---- binarised edges ---------------------------------------------------------------

// Slot 0 tensor, slot 1 picture; lines where the difference of Gaussians across the
// flow falls below `par`, with the flow's axis (the pencil contract); renders at its
// input times `sizeFactor` (0: the composite's scale).
class EdgeBinarization : public FlowStage {
 public:
  explicit EdgeBinarization(float scale = scaleFact, float sizeFactor = 0);
  void setBinarizationParameter(float par);
};

// The print's binarisation: the luma sharpened by the same difference of Gaussians
// (XDoG), ink below `par`: dark areas go solid, edges get an outline.
class EdgeBinarizationP : public FlowStage {
 public:
  explicit EdgeBinarizationP(float scale = scaleFact);
  void setBinarizationParameter(float par);
};

// The edit cartoon's lines (slot 0 tensor, slot 1 picture); renders at twice its input.
class EdgeFilterEdit : public FlowStage {
 public:
  EdgeFilterEdit();
};

// ---- smoothing along the flow (line integral convolution) -------------------------

// Slot 0 lines, slot 1 tensor. `radius` steps each way along the flow, weights
// exp(-d^2 / inv_2sigma) (the value is the kernel's 2 sigma^2 in working pixels^2);
// radius 0 means the stage's own default (3 steps, 4.5). The radius goes up to the
// stage's longest walk: 3 steps, 6 for the flow print's FlowBasedBlur.
class FlowLineBlur : public FlowStage {
 public:
  void ParameterSetEdgeBlurAndinv_2sigma(int radius, float value);

 protected:
  // A walk of up to `maxSteps` steps each way, with the default weights; `straight` for
  // a shader that walks straight in pairs of steps.
  FlowLineBlur(const std::string& fragmentShader, int maxSteps, bool straight = false);

 private:
  int maxSteps_;
  bool straight_;
};

// Slot 0 lines with the axis (EdgeBinarization's), slot 1 unused; walks straight.
class EdgeBlur : public FlowLineBlur {
 public:
  EdgeBlur();
};

class EdgeBlurP : public FlowLineBlur {
 public:
  EdgeBlurP();
};

// Tells its targets half its own size (the edit cartoon's colour passes run at half).
class EdgeBlurEdit : public FlowLineBlur {
 public:
  EdgeBlurEdit();

 protected:
  void informTargetsAboutNewFrameAtTime(GlintFrameTime time) override;
};

// Slot 0 pencil: walks the axis the pencil carries (slot 1 unused).
class FlowBasedBlur : public FlowLineBlur {
 public:
  FlowBasedBlur();
};

// ---- colour quantisation -----------------------------------------------------------

// Vertical pass (slot 1 picture, slot 0 unused): edge-preserving smoothing, rendering at
// a third of its input.
class ColorToonFilter_Y : public FlowStage, public StoredBilateralWeights {
 public:
  ColorToonFilter_Y();
};

// Horizontal pass over the vertical one (slot 0), then soft luma quantisation.
class ColorToonFilter_X : public FlowStage, public StoredBilateralWeights {
 public:
  ColorToonFilter_X();
};

// ---- lines over colour (slot 0 colour, slot 1 lines) ------------------------------
// The "stage" mixers snap the luma to flat cel levels; the "no stage" ones keep the
// colour's own gradation.

class MixEdgeFilter : public FlowStage {
 public:
  MixEdgeFilter();
};

class MixEdgeNoStage : public FlowStage {
 public:
  explicit MixEdgeNoStage(int scale = 3);
};

class MixEdgeFilterEdit : public FlowStage {
 public:
  explicit MixEdgeFilterEdit(int scale = 2);
};

class MixEdgeNoStageEdit : public FlowStage {
 public:
  MixEdgeNoStageEdit();
};

// ---- flow-guided bilateral smoothing (slot 0 picture, slot 1 tensor) -------------
// `_new` smooths across the flow (along the gradient, where the range weight keeps the
// edges), `2_new` along the flow. `inv_2sigma2` is the range weight's 1/(2 sigma^2) on
// colour distance; `inv_sigma_root_2pi` scales the spatial Gaussian.

// The GPU keeps the weights the constructor loaded.
class FlowBilateral : public FlowStage, public StoredBilateralWeights {
 protected:
  FlowBilateral(const std::string& fragmentShader, float inv2Sigma2, float invSigmaRoot2Pi, bool isRotate = false);
};

class BilateralFilter_new : public FlowBilateral {
 public:
  BilateralFilter_new();
};

class BilateralFilter2_new : public FlowBilateral {
 public:
  BilateralFilter2_new();
};

// ---- flow-based print ----------------------------------------------------------------

// Slot 0 tensor (half size), slot 1 picture: the picture smoothed along the flow with a
// range weight, at twice its input (the full size).
class FlowBasedBL : public FlowStage, public StoredBilateralWeights {
 public:
  FlowBasedBL();
  void setBinarizationParameter(float par);
};

// Slot 0 picture, slot 1 tensor: the dog contract, `par` the full-scale difference.
class FlowBasedDoGForEdge : public FlowStage {
 public:
  FlowBasedDoGForEdge();
  void setBinarizationParameter(float par);
};

// Slot 0 dog (slot 1 unused): the difference integrated along the flow and thresholded
// into lines (`par` the line threshold, `par_b` the luma, taken from the dog, under
// which shadows are hatched), the pencil contract.
class FlowBasedDoG : public FlowStage {
 public:
  FlowBasedDoG();
  void setBinarizationParameterAndBlack(float par, float parBlack);
};

// ---- Gaussian blur and grey (picture contract) -----------------------------------

// Turned: a Gaussian of sigma 1 working pixel and the light smoothing of the grey stage
// in one pass.
class GaussGrayFilter : public FlowStage {
 public:
  GaussGrayFilter();
};

// ---- watercolour ---------------------------------------------------------------------
// `width`/`height` are float uniforms holding the working size (852/o, 640/o); the
// integer size the composite forwards does not apply to them (it only goes to the
// separate `frameSize`, which keeps the working pixel square on any frame shape).

// Pigment abstraction at 1/o of the size: a generalised Kuwahara filter.
class WarterColor : public FlowStage {
 public:
  explicit WarterColor(float oilScale = scaleForOilPaint);
  void setWidthAndHeight(int width, int height) override;
};

// Wet edges: pigment pooling at colour boundaries, turbulent density.
class WarterColor2 : public FlowStage {
 public:
  explicit WarterColor2(float oilScale = scaleForOilPaint);
  void setWidthAndHeight(int width, int height) override;
};

// Back to the full size (input times o) on the paper texture its composite loads into
// slot 1 (tiled, one texel per preview pixel).
class MixTextureFilter : public FlowStage {
 public:
  explicit MixTextureFilter(float oilScale = scaleForOilPaint);
};

// ---- the cartoon looks' stages (all turned; `width`/`height` where they have them)

// sRGB to the lab contract.
class ConvertToLAB : public FlowStage {
 public:
  ConvertToLAB();
};

// The lab contract back to sRGB.
class ConvertFromLAB : public FlowStage {
 public:
  ConvertFromLAB();
  // 0 (the default): the colours only; above 0 also draws the lightness edges this dark.
  void setOutline(float strength);
};

// Bilateral smoothing in lab: `BilateralFilter` over a "+" of taps, `BilateralFilter2`
// over an "x", so that the pair covers every direction however the chain turns the
// frame between them. `inv_2sigma2` weighs the lab distance, `inv_sigma_root_2pi`
// scales the spatial Gaussian; the setters only store.
class BilateralFilter : public FlowBilateral {
 public:
  BilateralFilter();
};

class BilateralFilter2 : public FlowBilateral {
 public:
  BilateralFilter2();
};

// Lab in slot 0, the black-on-white edge image its user loads into slot 1: L* darkened
// to ink where the edge image is dark.
class MixDOG : public FlowStage {
 public:
  MixDOG();
};

// Lab: L* quantised to soft cel levels (Winnemoeller's tanh steps).
class LuminanceFilter : public FlowStage {
 public:
  LuminanceFilter();
};

// A one-pass toon over sRGB: light smoothing, luma in soft cel levels with the chroma
// kept, and Sobel outlines in dark ink.
class ToonBlur : public FlowStage {
 public:
  ToonBlur();
};
