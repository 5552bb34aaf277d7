/*
 * Builds the fragment shaders of the grey, gradient and structure-tensor stages by joining shared
 * shader text, and implements the FlowStage base that every stage derives from. Each stage
 * constructor hands its shader to BaseImageFilter, then loads its texel steps or a fixed width and
 * height. The tensor stages also switch their output texture to nearest sampling, and FlowStage
 * applies that again whenever a framebuffer is set up for a new size. setInputSize scales the
 * incoming size by the stage's size factor before the base sees it.
 */
#include "app/engine/looks/FlowStages.h"

#include <cmath>
#include <string>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintShaders.h"
#include "app/engine/looks/FlowStageShaderText.h"
#include "app/engine/looks/LookShaderText.h"
#include "platform/gl/GLTexture.h"

using namespace flowstage;

// Starts at 1, the value the watercolour stages' default argument reads until a composite stores
// another.
std::atomic<float> scaleForOilPaint{1.0f};

namespace {

// ---- grey preparation: the colour lightly smoothed over the four diagonal taps, its
// luma in alpha (picture contract).
const std::string kGrayShader = kHeader + R"(
varying highp vec2 vTexture0;
varying highp vec2 vTexture1;
varying highp vec2 vTexture2;
varying highp vec2 vTexture3;
void main() {
    vec3 c = texture2D(inputImageTexture, textureCoordinate).rgb * 0.5 +
             (texture2D(inputImageTexture, vTexture0).rgb + texture2D(inputImageTexture, vTexture1).rgb +
              texture2D(inputImageTexture, vTexture2).rgb + texture2D(inputImageTexture, vTexture3).rgb) * 0.125;
    gl_FragColor = vec4(c, luma(c));
}
)";

// ---- gradient: the 3 x 3 Sobel operator (kSobel) on the luma and the colour channels.
std::string directionShader(bool threshold) {
  // The threshold uniform and its test are spliced in only when asked, so DirectionFilter's shader
  // has no threshold uniform at all. The Sobel sum is divided by four times the tap distance in
  // units: with DirectionFilterP's steps of 2 / kLookFrameWidth, stepPx is 2 and the divisor 8.
  return kHeader + kStepUnit + kLookShaderEightNeighbourVaryings + kSobel +
         (threshold ? "uniform float threshold;\n" : "") + R"(
void main() {
    vec2 s = sobel(C(vTexture0), C(vTexture1), C(vTexture2), C(vTexture3), C(vTexture4), C(vTexture5),
                   C(vTexture6), C(vTexture7));
    vec2 stepPx = (vTexture7 - textureCoordinate) / unit();
    vec2 g = s / (4.0 * stepPx);
)" + (threshold ? "    if (length(g) < threshold) g = vec2(0.0);\n" : "") +
         R"(    gl_FragColor = gradientTexel(g);
}
)";
}

// Its taps sit one unit() away, computed in the shader rather than taken from varyings, so the
// divisor is the fixed 4 of a one-step Sobel.
const std::string kDirectionEditShader = kHeader + sizeUnit(2) + kSobel + R"(
void main() {
    vec2 u = unit();
    vec2 c = textureCoordinate;
    vec2 g = sobel(C(c - u), C(c + vec2(-u.x, 0.0)), C(c + vec2(-u.x, u.y)), C(c + vec2(0.0, -u.y)),
                   C(c + vec2(0.0, u.y)), C(c + vec2(u.x, -u.y)), C(c + vec2(u.x, 0.0)), C(c + u)) / 4.0;
    gl_FragColor = gradientTexel(g);
}
)";

// ---- structure tensor: the gradient's outer products (E, F, G) = (gx^2, gx gy, gy^2)
// smoothed by a Gaussian-like kernel over a 3 x 3 neighbourhood and a ring at twice its
// spacing, then the eigen-decomposition of [[E F] [F G]]: the eigenvector of the smaller
// eigenvalue is the flow (edge tangent).
const std::string kTensor = R"(
vec3 outer(vec2 uv) {
    vec2 g = decodeVec(texture2D(inputImageTexture, uv).rg);
    return vec3(g.x * g.x, g.x * g.y, g.y * g.y);
}
vec4 tensorTexel(vec2 c, vec2 inner, vec2 outerStep) {
    vec2 ix = vec2(inner.x, 0.0), iy = vec2(0.0, inner.y);
    vec2 ox = vec2(outerStep.x, 0.0), oy = vec2(0.0, outerStep.y);
    vec3 J = outer(c) * 4.0 + (outer(c - ix) + outer(c + ix) + outer(c - iy) + outer(c + iy)) * 2.0 +
             (outer(c - ix - iy) + outer(c - ix + iy) + outer(c + ix - iy) + outer(c + ix + iy)) +
             (outer(c - ox) + outer(c + ox) + outer(c - oy) + outer(c + oy)) +
             (outer(c - ox - oy) + outer(c - ox + oy) + outer(c + ox - oy) + outer(c + ox + oy)) * 0.5;
    J /= 22.0;
    float E = J.x, F = J.y, G = J.z;
    float d = sqrt((E - G) * (E - G) + 4.0 * F * F);
    float l1 = 0.5 * (E + G + d), l2 = 0.5 * (E + G - d);
    vec2 v = E >= G ? vec2(l1 - G, F) : vec2(F, l1 - E);
    float len = length(v);
    vec2 t = len > 1e-9 ? vec2(-v.y, v.x) / len : vec2(1.0, 0.0);
    if (t.y < 0.0 || (t.y == 0.0 && t.x < 0.0)) t = -t;
    float anisotropy = l1 + l2 > 1e-7 ? (l1 - l2) / (l1 + l2) : 0.0;
    return vec4(encodeVec(t), anisotropy, min(sqrt(max(l1, 0.0)), 1.0));
}
)";

// tensorTexel's weights are 4, 4 × 2, 4 × 1, 4 × 1 and 4 × 0.5, which sum to the divisor 22, so a
// uniform gradient keeps its tensor. A near-zero eigenvector falls back to (1, 0), and l1 + l2
// under 1e-7 gives anisotropy 0 rather than a division by zero.
const std::string kTensorShader = kHeader + kLookShaderEightNeighbourVaryings + kTensor + R"(
void main() {
    vec2 inner = vTexture7 - textureCoordinate;
    gl_FragColor = tensorTexel(textureCoordinate, inner, 2.0 * inner);
}
)";

// The print's tensor also holds the size pair; the ring never comes closer than one
// pixel of that size.
const std::string kTensorPShader = kHeader + kLookShaderEightNeighbourVaryings + R"(
uniform int width;
uniform int height;
)" + kTensor + R"(
void main() {
    vec2 inner = vTexture7 - textureCoordinate;
    vec2 ring = max(2.0 * inner, 1.0 / max(vec2(float(height), float(width)), vec2(1.0)));
    gl_FragColor = tensorTexel(textureCoordinate, inner, ring);
}
)";

// std::to_string always writes a decimal point, for example "1.000000" or "1.500000", so the
// spliced value is a valid GLSL float literal.
std::string tensorSizedShader(float scale, float spacing) {
  return kHeader + sizeUnit(scale) + kTensor + "void main() {\n    vec2 u = unit() * " + std::to_string(spacing) +
         ";\n    gl_FragColor = tensorTexel(textureCoordinate, u, 2.0 * u);\n}\n";
}

}  // namespace

// ---- FlowStage ---------------------------------------------------------------------

FlowStage::FlowStage(const char* vertexShader, const std::string& fragmentShader, bool isRotate, float sizeFactor)
    : BaseImageFilter(vertexShader, fragmentShader, isRotate), sizeFactor_(sizeFactor) {}

// snap pulls a side within 1e-3 of a whole number onto it, so 639.9996 becomes 640 while 426.5 is
// passed on unchanged.
void FlowStage::setInputSize(kit::Size size) {
  auto snap = [](double v) {
    const double whole = std::round(v);
    return std::fabs(v - whole) < 1e-3 ? whole : v;
  };
  BaseImageFilter::setInputSize({snap(size.width * sizeFactor_), snap(size.height * sizeFactor_)});
}

// The flag is set first so that setupFilterForSize keeps reapplying the sampling; the immediate
// call changes the texture that already exists.
void FlowStage::useNearestOutput() {
  nearest_ = true;
  applyOutputFiltering();
}

// Only stages that called useNearestOutput reset their new output texture to nearest sampling; the
// others keep the base's sampling.
void FlowStage::setupFilterForSize(kit::Size) {
  if (nearest_) applyOutputFiltering();
}

void FlowStage::applyOutputFiltering() {
  // The returned context handle is held for the whole function so that the texture calls go to the
  // image-processing context; unit 0 is unbound afterwards so later code does not inherit the
  // binding.
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, getOutputTexture());
  kit::glSetNearestClampSampling();
  glBindTexture(GL_TEXTURE_2D, 0);
}

void FlowStage::loadSteps(float dx, float dy) {
  setFloatForUniform(dx, "oneInvWidth");
  setFloatForUniform(dy, "oneInvHeight");
}

// ---- grey ----------------------------------------------------------------------------

GrayFilter::GrayFilter(float scale) : FlowStage(kGlintFourCornerVertexShaderString, kGrayShader, true) {
  // With scale 2 the taps land two frame pixels apart.
  loadSteps(scale / kLookFrameWidth, scale / kLookFrameHeight);
}

// GlintFilter's handler runs first, then the frame is forwarded to the targets with time 0.
void GrayFilter::newImageReady() {
  GlintFilter::newImageReady();
  informTargetsAboutNewFrameAtTime(0);
}

// A flag of 0 gives an unrotated stage; any other value rotates.
GrayFilterP::GrayFilterP(int flag) : FlowStage(kGlintFourCornerVertexShaderString, kGrayShader, flag != 0) {
  loadSteps(1.0f / kLookFrameWidth, 1.0f / kLookFrameHeight);
}

// ---- gradient --------------------------------------------------------------------------

DirectionFilter::DirectionFilter(float scale)
    : FlowStage(kGlintEightNeighbourVertexShaderString, directionShader(false), false) {
  loadSteps(scale / kLookFrameWidth, scale / kLookFrameHeight);
}

DirectionFilterP::DirectionFilterP(float sizeFactor)
    : FlowStage(kGlintEightNeighbourVertexShaderString, directionShader(true), false, sizeFactor) {
  // The tap distance is fixed at two pixels whatever scale the composite uses. A threshold of 0
  // zeroes nothing, since no length is below 0.
  loadSteps(2.0f / kLookFrameWidth, 2.0f / kLookFrameHeight);
  setThreshold(0);
}

void DirectionFilterP::setThreshold(float threshold) { setFloatForUniform(threshold, "threshold"); }

DirectionFilterEdit::DirectionFilterEdit() : FlowStage(kGlintVertexShaderString, kDirectionEditShader, false) {
  setWidthAndHeight(426, 320);
}

// ---- tensor ---------------------------------------------------------------------------

StructTensorFIlter::StructTensorFIlter(float scale, float sizeFactor)
    : FlowStage(kGlintEightNeighbourVertexShaderString, kTensorShader, false, sizeFactor) {
  loadSteps(scale / kLookFrameWidth, scale / kLookFrameHeight);
  // Nearest sampling is switched on after the steps are loaded; the two calls touch separate
  // state.
  useNearestOutput();
}

StructTensorFIlterP::StructTensorFIlterP(float scale)
    : FlowStage(kGlintEightNeighbourVertexShaderString, kTensorPShader, false) {
  setWidthAndHeight(426, 320);
  loadSteps(scale / kLookFrameWidth, scale / kLookFrameHeight);
  useNearestOutput();
}

// The inner taps are one unit apart and the ring two.
StructTensorFIlterEdit::StructTensorFIlterEdit() : FlowStage(kGlintVertexShaderString, tensorSizedShader(2, 1), false) {
  setWidthAndHeight(426, 320);
  useNearestOutput();
}

StructTensorFIlter2::StructTensorFIlter2()
    : FlowStage(kGlintVertexShaderString, tensorSizedShader(1, 1.5f), false) {
  setWidthAndHeight(kLookFrameWidth, kLookFrameHeight);
  useNearestOutput();
}
