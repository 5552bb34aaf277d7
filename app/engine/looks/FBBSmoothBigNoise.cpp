/*
 * Builds a flow-guided denoiser as a chain of GPU stages: a separable bilateral blur, a grey copy
 * of the frame, a DirectionFilterP stage whose red and green the tensor pass reads as a gradient,
 * a structure tensor giving the edge direction, and a flow walk that averages along it.
 * FBBSmoothBigNoise adds the stages in a fixed order and links outputs to input slots by position;
 * its flag adds a second round, a surface blur and a final sharpening. setParam retunes the kept
 * stages after construction.
 */
#include "app/engine/looks/FBBSmoothBigNoise.h"

#include <algorithm>
#include <string>

#include "app/engine/gpu/GlintShaders.h"
#include "app/engine/looks/SketchLooks.h"

namespace {

// Every size-dependent uniform comes from this picture size, whatever the size of the input.
constexpr int kWidth = 640, kHeight = 852;

// The longest one-dimensional kernel a pass runs (taps each way); larger radii are cut.
#define FBB_MAX_RADIUS "16"

// Standard vertex shader plus the four corners in 3 x 3 numbering (0 top-left, 2
// bottom-left, 5 top-right, 7 bottom-right).
const char* const kCornerVertexShader = R"(
attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform float oneInvWidth;
uniform float oneInvHeight;
varying vec2 textureCoordinate;
varying vec2 vTexture0;
varying vec2 vTexture2;
varying vec2 vTexture5;
varying vec2 vTexture7;
void main() {
    gl_Position = position;
    textureCoordinate = inputTextureCoordinate.xy;
    vTexture0 = textureCoordinate + vec2(-oneInvWidth, -oneInvHeight);
    vTexture2 = textureCoordinate + vec2(-oneInvWidth, oneInvHeight);
    vTexture5 = textureCoordinate + vec2(oneInvWidth, -oneInvHeight);
    vTexture7 = textureCoordinate + vec2(oneInvWidth, oneInvHeight);
}
)";

// The step of the one-dimensional passes: one texel of a 640 x 852 picture, across or down.
const std::string kOneDimHeader = R"(
precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform int isVertical;
uniform int radius;
uniform int width;
uniform int height;
vec2 direction() {
    return isVertical == 0 ? vec2(1.0 / float(width), 0.0) : vec2(0.0, 1.0 / float(height));
}
)";

// Bilateral: spatial and colour Gaussians multiplied.
const std::string kBilateralShader = kOneDimHeader + R"(
uniform float dist_exp;
uniform float clr_exp;
uniform int step;
void main() {
    vec3 c = texture2D(inputImageTexture, textureCoordinate).rgb;
    vec2 dir = direction();
    vec3 sum = c;
    float den = 1.0;
    for (int i = -)" FBB_MAX_RADIUS R"(; i <= )" FBB_MAX_RADIUS R"(; i++) {
        if (i == 0 || i < -radius || i > radius) continue;
        float d = float(step * i);
        vec3 s = texture2D(inputImageTexture, textureCoordinate + d * dir).rgb;
        vec3 diff = s - c;
        float w = exp(-d * d * dist_exp) * exp(-clr_exp * dot(diff, diff));
        den += w;
        sum += s * w;
    }
    gl_FragColor = vec4(sum / den, 1.0);
}
)";

// Surface blur: a linear falloff of weight with the mean squared colour difference.
const std::string kSurfaceShader = kOneDimHeader + R"(
uniform float threshold;
void main() {
    vec3 c = texture2D(inputImageTexture, textureCoordinate).rgb;
    vec2 dir = direction();
    vec3 sum = c * threshold;
    float den = threshold;
    for (int i = -)" FBB_MAX_RADIUS R"(; i <= )" FBB_MAX_RADIUS R"(; i++) {
        if (i == 0 || i < -radius || i > radius) continue;
        vec3 s = texture2D(inputImageTexture, textureCoordinate + float(i) * dir).rgb;
        vec3 diff = s - c;
        float e = dot(diff, diff) / 3.0;
        if (e >= threshold) continue;
        float w = threshold - e;
        den += w;
        sum += s * w;
    }
    gl_FragColor = vec4(sum / den, 1.0);
}
)";

// Structure tensor of the four corner gradients; its eigenvector of the smaller
// eigenvalue runs along the edge.
const std::string kTensorShader = R"(
precision highp float;
varying highp vec2 textureCoordinate;
varying highp vec2 vTexture0;
varying highp vec2 vTexture2;
varying highp vec2 vTexture5;
varying highp vec2 vTexture7;
uniform sampler2D inputImageTexture;
vec3 tensor(vec2 uv) {
    vec2 g = texture2D(inputImageTexture, uv).rg - 0.5;
    return vec3(g.x * g.x, g.x * g.y, g.y * g.y);
}
void main() {
    vec3 t = (tensor(vTexture0) + tensor(vTexture2) + tensor(vTexture5) + tensor(vTexture7)) / 2.25;
    float E = t.x, F = t.y, G = t.z;
    float lambda = E + G + sqrt((E - G) * (E - G) + 4.0 * F * F);
    vec2 v = vec2(lambda / 2.0 - E, -F);
    if (length(v) < 0.00001) v = vec2(0.0);
    else v = normalize(v);
    gl_FragColor = vec4((v.x + 1.0) / 2.0, (v.y + 1.0) / 2.0, 0.0, 1.0);
}
)";

// Flow walk: five steps each way along the flow, re-reading the flow at every step, the
// taps weighted by how alike their luma (alpha of slot 0) is to the centre's.
const std::string kFlowWalkShader = R"(
precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform sampler2D inputImageTexture3;
uniform float oneInvWidth;
uniform float oneInvHeight;
uniform float input_sigma;
uniform float input_alpha;
vec2 flowAt(vec2 p) {
    return (2.0 * texture2D(inputImageTexture2, p).xy - 1.0) * vec2(oneInvWidth, oneInvHeight);
}
void main() {
    vec4 c = texture2D(inputImageTexture, textureCoordinate);
    vec4 b = texture2D(inputImageTexture3, textureCoordinate);
    vec2 f = 2.0 * texture2D(inputImageTexture2, textureCoordinate).xy - 1.0;
    if (f.x * f.x + f.y * f.y < 0.02) {
        gl_FragColor = vec4(b.rgb, 1.0);
        return;
    }
    float k = -0.5 / (input_sigma * input_sigma);
    vec4 sum = c;
    float wsum = 1.0;
    vec2 start = f * vec2(oneInvWidth, oneInvHeight);
    vec2 p = textureCoordinate;
    vec2 step = start;
    for (int i = 0; i < 5; i++) {
        p += step;
        vec4 t = texture2D(inputImageTexture, p);
        float w = exp(k * (c.a - t.a) * (c.a - t.a));
        sum += t * w;
        wsum += w;
        step = flowAt(p);
    }
    p = textureCoordinate;
    step = start;
    for (int i = 0; i < 5; i++) {
        p -= step;
        vec4 t = texture2D(inputImageTexture, p);
        float w = exp(k * (c.a - t.a) * (c.a - t.a));
        sum += t * w;
        wsum += w;
        step = flowAt(p);
    }
    vec3 walked = sum.rgb / wsum;
    gl_FragColor = vec4(mix(walked, b.rgb, input_alpha), 1.0);
}
)";

// Sharpening only where the pixel stands out from a direct neighbour. The flow field
// linked into slot 1 does not steer it.
const std::string kSharpenShader = R"(
precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform int width;
uniform int height;
bool differs(vec3 a, vec3 b) {
    vec3 d = abs(a - b);
    return max(d.r, max(d.g, d.b)) > 15.0 / 255.0;
}
void main() {
    vec2 h = vec2(1.0 / float(width), 1.0 / float(height));
    vec3 c = texture2D(inputImageTexture, textureCoordinate).rgb;
    vec3 up = texture2D(inputImageTexture, textureCoordinate + vec2(0.0, -h.y)).rgb;
    vec3 down = texture2D(inputImageTexture, textureCoordinate + vec2(0.0, h.y)).rgb;
    vec3 left = texture2D(inputImageTexture, textureCoordinate + vec2(-h.x, 0.0)).rgb;
    vec3 right = texture2D(inputImageTexture, textureCoordinate + vec2(h.x, 0.0)).rgb;
    vec3 outc = c;
    if (differs(c, up) || differs(c, down) || differs(c, left) || differs(c, right))
        outc = 5.0 * c - up - down - left - right;
    gl_FragColor = vec4(outc, 1.0);
}
)";

// Gives the one-dimensional passes and the sharpening their texel steps: 1/640 across and 1/852
// down.
void loadPictureSize(GlintFilter& stage) {
  stage.setIntegerForUniform(kWidth, "width");
  stage.setIntegerForUniform(kHeight, "height");
}

}  // namespace

// ---- stages ---------------------------------------------------------------------------

FBBBilateralOneDim::FBBBilateralOneDim(int isVertical) : BaseImageFilter(kBilateralShader, false) {
  // These defaults equal setInputSigma(10, 1, 5): 0.5 / 10² = 0.005 and 0.5 / (10/255)² = 325.125.
  // Each tap weighs exp(-d² · dist_exp) · exp(-clr_exp · |Δrgb|²), with d = step · i texels,
  // against 1 for the centre.
  setFloatForUniform(0.005f, "dist_exp");
  setFloatForUniform(325.125f, "clr_exp");
  setIntegerForUniform(isVertical, "isVertical");
  setIntegerForUniform(1, "step");
  setIntegerForUniform(5, "radius");
  loadPictureSize(*this);
}

// Sigma is in pixels for the spatial term and in 0..255 levels for the colour term; sigma 30 gives
// dist_exp ≈ 0.00056 and clr_exp ≈ 36.1. Step 2 spreads the taps two texels apart and doubles
// their distance in the spatial Gaussian; radii above 16 are cut by the shader's fixed loop
// bounds.
void FBBBilateralOneDim::setInputSigma(float sigma, int step, int radius) {
  const double s = sigma, colour = s / 255.0;
  setFloatForUniform(float(0.5 / (s * s)), "dist_exp");
  setFloatForUniform(float(0.5 / (colour * colour)), "clr_exp");
  setIntegerForUniform(step, "step");
  setIntegerForUniform(radius, "radius");
}

// The tensor pass sums the four corner gradients (red and green minus 0.5) into E, F, G and writes
// (λmax - E, -F), perpendicular to the major eigenvector (F, λmax - E), so along the edge, encoded
// as (v + 1) / 2. A near-zero vector is written as (0.5, 0.5), which the flow walk reads as no
// flow.
FBBSST::FBBSST() : FlowStage(kCornerVertexShader, kTensorShader, false) {
  loadPictureSize(*this);
  const float s = scaleFact;
  loadSteps(2 * s / kWidth, 2 * s / kHeight);
  useNearestOutput();
}

// The flow walk copies slot 2 where the decoded flow's squared length is below 0.02; elsewhere it
// takes five flow-scaled steps each way, re-reading the flow at each point, and weights the ten
// taps by exp(-(Δalpha)² / (2σ²)) against 1 for the centre.
FBB::FBB() : BaseImageFilter(kFlowWalkShader, false) {
  setFloatForUniform(1.0f / kWidth, "oneInvWidth");
  setFloatForUniform(1.0f / kHeight, "oneInvHeight");
}

// Sigma is in the 0..1 units of slot 0's alpha; alpha blends the walked average toward slot 2.
void FBB::setInputSigma(float sigma, float alpha) {
  setFloatForUniform(sigma, "input_sigma");
  setFloatForUniform(alpha, "input_alpha");
}

FBBSurfaceOneDim::FBBSurfaceOneDim(int isVertical) : BaseImageFilter(kSurfaceShader, false) {
  setFloatForUniform(10.0f / 255.0f, "threshold");
  setIntegerForUniform(5, "radius");
  setIntegerForUniform(isVertical, "isVertical");
  loadPictureSize(*this);
}

void FBBSurfaceOneDim::setInputThreshold(float threshold, int radius) {
  setFloatForUniform(threshold, "threshold");
  setIntegerForUniform(radius, "radius");
}

// Where any direct neighbour differs by more than 15/255 in some channel, the pixel becomes 5c
// minus its four neighbours; elsewhere it is kept.
FBBSharpeness::FBBSharpeness() : BaseImageFilter(kSharpenShader, false) { loadPictureSize(*this); }

// ---- the composite ----------------------------------------------------------------------

FBBSmoothBigNoise::FBBSmoothBigNoise(int rotate, int flag) : MultiFilterConnect(1.0f), rotate_(rotate), flag_(flag) {
  // Runs in the body, after rotate_ and flag_ are set, because the stage list depends on both.
  NewFilter();
}

void FBBSmoothBigNoise::NewFilter() {
  bilateral_H = std::make_shared<FBBBilateralOneDim>(0);
  bilateral_V = std::make_shared<FBBBilateralOneDim>(1);
  sobel = std::make_shared<DirectionFilterP>();
  fbb = std::make_shared<FBB>();
  bilateral_H2 = std::make_shared<FBBBilateralOneDim>(0);
  bilateral_V2 = std::make_shared<FBBBilateralOneDim>(1);
  sobel2 = std::make_shared<DirectionFilterP>();
  fbb2 = std::make_shared<FBB>();
  // Must follow the eight creations above: setParam touches all of them, the second-round ones too
  // even when they are never added.
  setParam(70, 20, 50, 20, 5, 1, 1);

  // Positions follow addFilter order (0 lens, 1 and 2 bilateral, 3 grey, 4 direction, 5 tensor, 6
  // flow walk); the links name these positions, so inserting a stage shifts them.
  addFilter(std::make_shared<Lens>(rotate_));
  addFilter(bilateral_H);
  addFilter(bilateral_V);
  addFilter(std::make_shared<GrayFilterP>(0));
  addFilter(sobel);
  addFilter(std::make_shared<FBBSST>());
  addFilter(fbb);
  // The grey copy reads the lens output rather than the smoothed frame; the flow walk takes the
  // grey frame in slot 0, the tensor's flow in slot 1 and the bilateral result in slot 2.
  setOutputForInputForIndex(0, 3, 0);
  setOutputForInputForIndex(3, 6, 0);
  setOutputForInputForIndex(5, 6, 1);
  setOutputForInputForIndex(2, 6, 2);
  int lastFlow = 5;
  // The second round repeats the chain on the first flow walk's output at positions 7 to 12, with
  // its tensor at 11.
  if (flag_ & kSecondRound) {
    addFilter(bilateral_H2);
    addFilter(bilateral_V2);
    addFilter(std::make_shared<GrayFilterP>(0));
    addFilter(sobel2);
    addFilter(std::make_shared<FBBSST>());
    addFilter(fbb2);
    setOutputForInputForIndex(6, 9, 0);
    setOutputForInputForIndex(9, 12, 0);
    setOutputForInputForIndex(11, 12, 1);
    setOutputForInputForIndex(8, 12, 2);
    lastFlow = 11;
    // The two surface passes exist only inside the second round, at positions 13 and 14.
    if (flag_ & kSurfaceBlur) {
      addFilter(std::make_shared<FBBSurfaceOneDim>(0));
      addFilter(std::make_shared<FBBSurfaceOneDim>(1));
    }
  }
  if (flag_ & kSharpen) {
    addFilter(std::make_shared<FBBSharpeness>());
    // Sharpening is added last, so its position is the stage count minus one; it gets the last
    // tensor's flow in slot 1.
    setOutputForInputForIndex(lastFlow, int(stages().size()) - 1, 1);
  }
}

void FBBSmoothBigNoise::setParam(float param, float sigmaFlat, float sigmaEdge, float sigmaFlat2, int radius,
                                 int bStep1, int bStep2) {
  // Example for the band below 0.6: direction threshold 60/255 ≈ 0.235, first bilateral sigma 30
  // at step 2 and radius 4, flow walk sigma 40/255 ≈ 0.157.
  sobel->setThreshold(param / 255.0f);
  bilateral_H->setInputSigma(sigmaFlat, bStep1, radius);
  bilateral_V->setInputSigma(sigmaFlat, bStep1, radius);
  // Alpha 0 keeps the walked average alone wherever the flow is strong enough.
  fbb->setInputSigma(sigmaEdge / 255.0f, 0);
  sobel2->setThreshold(param / 255.0f);
  // The second-round bilateral keeps at most 3 taps each way, so band radius 5 becomes 3.
  const int radius2 = std::min(radius, 3);
  bilateral_H2->setInputSigma(sigmaFlat2, bStep2, radius2);
  bilateral_V2->setInputSigma(sigmaFlat2, bStep2, radius2);
  fbb2->setInputSigma(sigmaEdge / 255.0f, 0);
}
